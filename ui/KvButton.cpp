/*
 * Passes a single touch through the states Waiting and TrackingTouch, with tracked_ naming the
 * item that currently looks pressed. A touch is taken only when it starts on an item; while it
 * lasts, tracked_ follows the finger and becomes null over empty space. Release, cancel and
 * leaving the scene all clear tracked_ and return to Waiting, without which no later touch would
 * be accepted.
 */
#include "ui/KvButton.h"

#include "engine/app/Director.h"
#include "engine/events/Touch.h"
#include "ui/KvButtonItem.h"

KvButton* KvButton::create() {
    return createWithArray({});
}

// Null entries are skipped here and the items after them still count, unlike the argument-list
// create, which stops at the first null.
KvButton* KvButton::createWithItems(KvButtonItem* first, const std::vector<KvButtonItem*>& rest) {
    std::vector<KvButtonItem*> items;
    if (first) items.push_back(first);
    for (KvButtonItem* item : rest)
        if (item) items.push_back(item);
    return createWithArray(items);
}

KvButton* KvButton::createWithArray(const std::vector<KvButtonItem*>& items) {
    auto* bar = new KvButton();
    if (!bar->initWithArray(items)) {
        delete bar;
        return nullptr;
    }
    bar->autorelease();
    return bar;
}

bool KvButton::initWithArray(const std::vector<KvButtonItem*>& items) {
    std::vector<eng::MenuItem*> menuItems(items.begin(), items.end());
    if (!eng::Menu::initWithArray(menuItems)) return false;
    setEnabled(true);
    // Placed by its origin: the anchor does not shift the bar.
    const eng::Size window = eng::Director::getInstance()->getVisibleSize();
    setAnchorPoint({0, 0});
    setPosition(window.width / 2, window.height / 2);
    setColor(eng::Color3B::WHITE);
    setState(State::Waiting);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

KvButtonItem* KvButton::getItemForTouch(eng::Touch* touch) const {
    const auto& children = getChildren();
    // Later children are tested first, so where items overlap the one added last wins. The touch
    // is converted into the parent's space because an item's bounding box is expressed there.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<KvButtonItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        const eng::Vec2 local = item->getParent()->convertToNodeSpace(touch->getLocation());
        if (item->getBoundingBox().containsPoint(local)) return item;
    }
    return nullptr;
}

bool KvButton::onTouchBegan(eng::Touch* touch) {
    if (getState() != State::Waiting || !isEnabled() || !isVisibleInTree()) return false;
    KvButtonItem* item = getItemForTouch(touch);
    if (!item) return false;
    tracked_.reset(item);
    setState(State::TrackingTouch);
    item->selected();
    if (item->getPressCallback()) item->getPressCallback()(item);
    return true;
}

void KvButton::onTouchMoved(eng::Touch* touch) {
    KvButtonItem* item = getItemForTouch(touch);
    if (item != tracked_.get()) {
        if (tracked_) tracked_->unselected();
        tracked_.reset(item);
        // The finger is over no item: the touch stays tracked, so sliding back onto an item
        // presses it again.
        if (!item) return;
        item->selected();
    }
    if (tracked_ && tracked_->getMoveCallback()) tracked_->getMoveCallback()(tracked_.get());
}

void KvButton::onTouchEnded(eng::Touch* touch) {
    // A click may remove the bar (its popup closing): keep it alive until the handler returns.
    eng::RefPtr<KvButton> keep(this);
    eng::RefPtr<KvButtonItem> item = tracked_;
    tracked_.reset();
    // State and tracked_ are reset before the click, so a handler finds the bar ready for a new
    // touch; the local reference keeps the item alive meanwhile.
    setState(State::Waiting);
    if (item) {
        item->unselected();
        // An item hidden while it was held can no longer be tapped, so its release clicks nothing.
        KvButtonItem::Callback click = item->getClickCallback();
        if (click && item->isVisibleInTree()) click(item.get());
    }
}

void KvButton::onTouchCancelled(eng::Touch* touch) {
    if (tracked_) tracked_->unselected();
    tracked_.reset();
    setState(State::Waiting);
}

void KvButton::onExit() {
    // A bar that leaves mid-touch drops the press look here and clicks nothing.
    if (getState() == State::TrackingTouch) {
        if (tracked_) tracked_->unselected();
        tracked_.reset();
        setState(State::Waiting);
    }
    eng::Menu::onExit();
}
