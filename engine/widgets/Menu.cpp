/*
 * Runs a menu as a two-state machine driven by one touch. A touch that begins on an item stores it
 * in selectedItem_ and moves state_ to TrackingTouch; moving changes the selection, and ending,
 * cancelling or leaving the scene returns to Waiting. The factories and init all lead to
 * initWithArray, which places the layer and registers the listener.
 */
#include "engine/widgets/Menu.h"

#include "engine/app/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"

namespace eng {

Menu* Menu::create() {
    return createWithArray({});
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu();
    if (!menu->initWithArray(items)) {
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool Menu::init() {
    return initWithArray({});
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    Layer::init();
    const Size visible = Director::getInstance()->getVisibleSize();
    setAnchorPoint({0.5f, 0.5f});
    setPosition(visible.width / 2, visible.height / 2);
    int z = 0;
    // Later items get a higher z; null entries are skipped without using one up.
    for (MenuItem* item : items)
        if (item) addChild(item, z++);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // The lambdas call the virtual handlers, so a subclass's overrides receive the touches.
    listener->onTouchBegan = [this](Touch* touch, Event*) { return onTouchBegan(touch); };
    listener->onTouchMoved = [this](Touch* touch, Event*) { onTouchMoved(touch); };
    listener->onTouchEnded = [this](Touch* touch, Event*) { onTouchEnded(touch); };
    listener->onTouchCancelled = [this](Touch* touch, Event*) { onTouchCancelled(touch); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

MenuItem* Menu::getItemForTouch(Touch* touch) const {
    const auto& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // The item's rect is compared in its parent's space, so the touch is converted through the
        // parent.
        const Vec2 local = item->getParent()->convertToNodeSpace(touch->getLocation());
        if (item->rect().containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    // A second touch during tracking is refused here, so it cannot replace the selection.
    if (state_ != State::Waiting || !enabled_ || !isVisibleInTree()) return false;
    MenuItem* item = getItemForTouch(touch);
    if (!item) return false;
    selectedItem_.reset(item);
    state_ = State::TrackingTouch;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (state_ != State::TrackingTouch) return;
    // Null when the touch is over no item; tracking goes on, so sliding back onto an item selects
    // it again.
    MenuItem* item = getItemForTouch(touch);
    if (item == selectedItem_.get()) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_.reset(item);
    if (selectedItem_) selectedItem_->selected();
}

void Menu::onTouchEnded(Touch* touch) {
    if (state_ != State::TrackingTouch) return;
    // State and selection are reset before activate, so the callback finds the menu idle; the
    // local RefPtr keeps the item alive meanwhile.
    state_ = State::Waiting;
    RefPtr<MenuItem> item = selectedItem_;
    selectedItem_.reset();
    if (item) {
        item->unselected();
        if (item->getParent() == this) item->activate();
    }
}

void Menu::onTouchCancelled(Touch* touch) {
    if (state_ != State::TrackingTouch) return;
    state_ = State::Waiting;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_.reset();
}

void Menu::onExit() {
    // Without this reset a menu removed mid-press would stay in TrackingTouch and refuse new
    // touches when shown again.
    if (state_ == State::TrackingTouch) {
        if (selectedItem_) selectedItem_->unselected();
        selectedItem_.reset();
        state_ = State::Waiting;
    }
    Layer::onExit();
}

}  // namespace eng
