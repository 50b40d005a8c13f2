/*
 * Builds the instant actions and carries out their effects on the target, or calls the stored
 * function, each in its execute().
 */
#include "engine/actions/InstantActions.h"

#include "engine/scene/Node.h"

namespace eng {

CallFunc* CallFunc::create(std::function<void()> function) {
    auto* action = new CallFunc();
    action->function_ = std::move(function);
    return autoreleased(action);
}

void CallFunc::execute() {
    // Calling an empty std::function throws std::bad_function_call, so an action made without a
    // function does nothing.
    if (function_) function_();
}

Show* Show::create() {
    return autoreleased(new Show());
}
void Show::execute() {
    target_->setVisible(true);
}

Hide* Hide::create() {
    return autoreleased(new Hide());
}
void Hide::execute() {
    target_->setVisible(false);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* action = new RemoveSelf();
    action->cleanup_ = cleanup;
    return autoreleased(action);
}

void RemoveSelf::execute() {
    // The parent's reference goes to the autorelease pool, so the target outlives this step.
    target_->removeFromParentAndCleanup(cleanup_);
}

}  // namespace eng
