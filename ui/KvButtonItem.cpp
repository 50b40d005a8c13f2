/*
 * Runs a push button made of one background, up to two labels and two icons, with a picture and
 * optional colour, scale, opacity and position effects for its normal, pressed and disabled
 * states. State changes go through selected, unselected and setEnabled, which update the effects
 * first and then let changeTexture pick the picture. Touches reach the handlers here only after
 * setTouchEnabled or setScrollView has registered a listener. A press is then tracked from
 * onTouchBegan until it is released, cancelled, dragged too far or leaves the item, and only a
 * release while still tracked can run the click callback.
 */
#include "ui/KvButtonItem.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/PropertyActions.h"
#include "engine/app/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/text/Label.h"
#include "engine/widgets/ScrollView.h"

namespace {

// Clamped before the cast, because converting a float outside the byte's range is undefined. The
// fraction is cut off, not rounded: 0.5 gives 127.5 and so 127.
std::uint8_t toOpacity(float fraction) {
    return static_cast<std::uint8_t>(std::clamp(fraction * 255.0f, 0.0f, 255.0f));
}

}  // namespace

KvButtonItem* KvButtonItem::make(bool nineSlice, bool frames, const std::string& normal,
                                 const std::string& selected, const std::string& disabled, Callback cb) {
    auto* item = new KvButtonItem();
    // Has to be set before initWithSprite, which reads it to decide whether the names are sprite
    // frames or image files.
    item->spriteFrame_ = frames;
    item->initWithSprite(nineSlice, normal, selected, disabled, std::move(cb));
    // Gives up the reference held since new, so the caller must add the item to a parent or retain
    // it to keep it.
    item->autorelease();
    return item;
}

KvButtonItem* KvButtonItem::createWithSprite(const std::string& normal, Callback cb) {
    return make(false, false, normal, normal, normal, std::move(cb));
}
// With two names the second serves for both the pressed and the disabled state; with one name all
// three states share it. The other create families follow the same rule.
KvButtonItem* KvButtonItem::createWithSprite(const std::string& normal, const std::string& selected,
                                             Callback cb) {
    return make(false, false, normal, selected, selected, std::move(cb));
}
KvButtonItem* KvButtonItem::createWithSprite(const std::string& normal, const std::string& selected,
                                             const std::string& disabled, Callback cb) {
    return make(false, false, normal, selected, disabled, std::move(cb));
}
KvButtonItem* KvButtonItem::createWithScale9Sprite(const std::string& normal, Callback cb) {
    return make(true, false, normal, normal, normal, std::move(cb));
}
KvButtonItem* KvButtonItem::createWithScale9Sprite(const std::string& normal, const std::string& selected,
                                                   Callback cb) {
    return make(true, false, normal, selected, selected, std::move(cb));
}
KvButtonItem* KvButtonItem::createWithScale9Sprite(const std::string& normal, const std::string& selected,
                                                   const std::string& disabled, Callback cb) {
    return make(true, false, normal, selected, disabled, std::move(cb));
}
KvButtonItem* KvButtonItem::createWithSpriteFrame(const std::string& normal, Callback cb) {
    return make(false, true, normal, normal, normal, std::move(cb));
}
KvButtonItem* KvButtonItem::createWithSpriteFrame(const std::string& normal, const std::string& selected,
                                                  Callback cb) {
    return make(false, true, normal, selected, selected, std::move(cb));
}
KvButtonItem* KvButtonItem::createWithSpriteFrame(const std::string& normal, const std::string& selected,
                                                  const std::string& disabled, Callback cb) {
    return make(false, true, normal, selected, disabled, std::move(cb));
}
KvButtonItem* KvButtonItem::createWithScale9SpriteFrame(const std::string& normal, Callback cb) {
    return make(true, true, normal, normal, normal, std::move(cb));
}
KvButtonItem* KvButtonItem::createWithScale9SpriteFrame(const std::string& normal,
                                                        const std::string& selected, Callback cb) {
    return make(true, true, normal, selected, selected, std::move(cb));
}
KvButtonItem* KvButtonItem::createWithScale9SpriteFrame(const std::string& normal,
                                                        const std::string& selected,
                                                        const std::string& disabled, Callback cb) {
    return make(true, true, normal, selected, disabled, std::move(cb));
}

KvButtonItem::KvButtonItem() = default;

KvButtonItem::~KvButtonItem() {
    // An item destroyed while held still has to take its share back out of trackingCount_.
    setTracking(false);
    // The listener's lambdas hold a bare pointer to this item, so it must leave the dispatcher
    // before the item is gone. The check keeps this from calling on a Director that no longer
    // exists.
    if (listener_ && eng::Director::hasInstance())
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_.get());
}

bool KvButtonItem::initWithSprite(bool nineSlice, const std::string& normal, const std::string& selected,
                                  const std::string& disabled, Callback cb) {
    clickCallback_ = std::move(cb);
    normalImage_ = normal;
    selectedImage_ = selected;
    disabledImage_ = disabled;
    nineSlice_ = nineSlice;

    if (nineSlice) {
        if (normal.empty())
            background_ = eng::Scale9Sprite::create();
        else if (spriteFrame_)
            background_ = eng::Scale9Sprite::createWithSpriteFrameName(normal);
        else
            background_ = eng::Scale9Sprite::create(normal);
    } else {
        if (normal.empty())
            background_ = eng::Sprite::create();
        else if (spriteFrame_)
            background_ = eng::Sprite::createWithSpriteFrameName(normal);
        else
            background_ = eng::Sprite::create(normal);
    }
    addChild(background_, 0);

    // The item starts at the size of its picture. An empty name gives a blank background, so such
    // an item needs a size set by its owner or a picture set later.
    setTextureSize(background_->getContentSize());
    setAnchorPoint({0.5f, 0.5f});
    setEnabled(true, false);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

eng::Scale9Sprite* KvButtonItem::getScale9Background() const {
    // The cast is valid because nineSlice_ records which kind of background initWithSprite built;
    // a plain sprite gives null.
    return nineSlice_ ? static_cast<eng::Scale9Sprite*>(background_) : nullptr;
}

// Resizes the picture together with the item, whereas setContentSize changes the item's size and
// only moves the picture.
void KvButtonItem::setTextureSize(const eng::Size& size) {
    if (background_) background_->setContentSize(size);
    setContentSize(size);
}

// The insets matter to a nine-slice background only. For a plain sprite the picture keeps its size
// and just the item's own size, and with it the touch area, changes.
void KvButtonItem::setTextureSize(const eng::Size& size, const eng::Rect& capInsets) {
    if (eng::Scale9Sprite* nine = getScale9Background()) {
        nine->setCapInsets(capInsets);
        nine->setContentSize(size);
    }
    setContentSize(size);
}

void KvButtonItem::setContentSize(const eng::Size& size) {
    eng::MenuItem::setContentSize(size);
    placeBackground();
}

void KvButtonItem::setAnchorPoint(const eng::Vec2& anchor) {
    eng::MenuItem::setAnchorPoint(anchor);
    // The background shares the item's anchor, which placeBackground relies on to make the two
    // rectangles coincide.
    if (background_) background_->setAnchorPoint(anchor);
    placeBackground();
}

void KvButtonItem::placeBackground() {
    if (!background_) return;
    const eng::Size size = getContentSize();
    const eng::Vec2 anchor = getAnchorPoint();
    // A child's position is counted from the item's lower left corner. For a 200 × 80 item
    // anchored at (0.5, 0.5) the background goes to (100, 40); anchored at (0, 1) it goes to (0,
    // 80). When both have the same size, the picture covers the item exactly.
    background_->setPosition(size.width * anchor.x, size.height * anchor.y);
}

void KvButtonItem::setTexture(const std::string& normal) {
    setTexture(normal, normal, normal);
}

void KvButtonItem::setTexture(const std::string& normal, const std::string& selected) {
    setTexture(normal, selected, selected);
}

void KvButtonItem::setTexture(const std::string& normal, const std::string& selected,
                              const std::string& disabled) {
    normalImage_ = normal;
    selectedImage_ = selected;
    disabledImage_ = disabled;
    changeTexture();
}

eng::Label* KvButtonItem::makeLabel(const std::string& text, const std::string& fontFile, float fontSize,
                                    const eng::Color3B& colour) {
    eng::Label* label = eng::Label::createWithTTF(text, fontFile, fontSize);
    if (!label) return nullptr;  // the engine has logged the font by name
    const eng::Size size = getContentSize();
    // Centred on the size the item has now. A later resize moves only the background, so set the
    // size before creating texts and icons.
    label->setPosition(size.width * 0.5f, size.height * 0.5f);
    label->setColor(colour);
    addChild(label);
    return label;
}

void KvButtonItem::createText(const std::string& text, const std::string& fontFile, float fontSize,
                              const eng::Color3B& colour) {
    // The old label goes first, so a font that fails to load leaves the item with no label and
    // label_ null.
    if (label_) removeChild(label_);
    label_ = makeLabel(text, fontFile, fontSize, colour);
}

void KvButtonItem::createText2(const std::string& text, const std::string& fontFile, float fontSize,
                               const eng::Color3B& colour) {
    if (label2_) removeChild(label2_);
    label2_ = makeLabel(text, fontFile, fontSize, colour);
}

eng::Sprite* KvButtonItem::makeIcon(const std::string& name, bool frame) {
    // An empty name gives a blank sprite. An item built from sprite frames looks up its icons as
    // frames too, even when the frame argument is false.
    eng::Sprite* icon = name.empty()              ? eng::Sprite::create()
                        : (frame || spriteFrame_) ? eng::Sprite::createWithSpriteFrameName(name)
                                                  : eng::Sprite::create(name);
    const eng::Size size = getContentSize();
    icon->setPosition(size.width * 0.5f, size.height * 0.5f);
    addChild(icon);
    return icon;
}

void KvButtonItem::createIcon(const std::string& name, bool frame) {
    if (icon_) removeChild(icon_);
    icon_ = makeIcon(name, frame);
}

void KvButtonItem::createIcon2(const std::string& name, bool frame) {
    if (icon2_) removeChild(icon2_);
    icon2_ = makeIcon(name, frame);
}

void KvButtonItem::actionColor(float duration, const eng::Color3B& normal, const eng::Color3B& selected,
                               const eng::Color3B& disabled) {
    // The first member switches the effect on: animateLook and applyLook leave a property alone
    // until its action method has been called. The normal value is applied at once, without a
    // tween. The other three action methods store their settings in the same way.
    color_ = {true, duration, normal, selected, disabled};
    setColor(normal);
}

void KvButtonItem::actionScale(float duration, float normal, float selected, float disabled) {
    scale_ = {true, duration, normal, selected, disabled};
    setScale(normal);
}

void KvButtonItem::actionOpacity(float duration, float normal, float selected, float disabled) {
    opacity_ = {true, duration, normal, selected, disabled};
    setOpacity(toOpacity(normal));
}

void KvButtonItem::actionMoved(float duration, const eng::Vec2& normal, const eng::Vec2& selected,
                               const eng::Vec2& disabled) {
    move_ = {true, duration, normal, selected, disabled};
    setPosition(normal);
}

eng::Vec2 KvButtonItem::movedPosition(const eng::Vec2& offset) const {
    const eng::Size size = getContentSize();
    const eng::Vec2 anchor = getAnchorPoint();
    return {size.width * anchor.x + offset.x, size.height * anchor.y + offset.y};
}

// Moves to the pressed or the resting look over each effect's own duration. The disabled look is
// not reached here, since setEnabled sets it through applyLook without a tween.
void KvButtonItem::animateLook(Look look) {
    const bool sel = look == Look::Selected;
    // A tween still running from the last change would compete with the new ones. This stops every
    // action on the item, including those started by other code, so run independent animations on
    // a parent or child instead.
    if (anyEffect()) stopAllActions();
    // Only the colour follows restLook: an item whose resting look is Disabled returns from a
    // press to the disabled colour, but to the normal scale, opacity and position.
    const eng::Color3B& rest = restLook() == Look::Disabled ? color_.disabled : color_.normal;
    if (color_.on) runAction(eng::TintTo::create(color_.duration, sel ? color_.selected : rest));
    if (scale_.on) runAction(eng::ScaleTo::create(scale_.duration, sel ? scale_.selected : scale_.normal));
    if (opacity_.on)
        runAction(
            eng::FadeTo::create(opacity_.duration, toOpacity(sel ? opacity_.selected : opacity_.normal)));
    if (move_.on)
        runAction(eng::MoveTo::create(move_.duration, movedPosition(sel ? move_.selected : move_.normal)));
}

// Sets the values at once. Running tweens would overwrite them on their next step, which is why
// setEnabled stops the actions before calling this.
void KvButtonItem::applyLook(Look look) {
    const bool dis = look == Look::Disabled;
    if (color_.on) setColor(dis || restLook() == Look::Disabled ? color_.disabled : color_.normal);
    if (scale_.on) setScale(dis ? scale_.disabled : scale_.normal);
    if (opacity_.on) setOpacity(toOpacity(dis ? opacity_.disabled : opacity_.normal));
    if (move_.on) setPosition(movedPosition(dis ? move_.disabled : move_.normal));
}

void KvButtonItem::selected() {
    animateLook(Look::Selected);
    eng::MenuItem::selected();
    // Comes after the base class has handled the change, because changeTexture chooses the picture
    // by selected_.
    changeTexture();
}

void KvButtonItem::unselected() {
    animateLook(Look::Normal);
    eng::MenuItem::unselected();
    changeTexture();
}

void KvButtonItem::setEnabled(bool enabled, bool force) {
    // Setting the state it already has does nothing, so a running press effect survives repeated
    // calls; force applies the look and picture again regardless.
    if (!force && enabled == enabled_) return;
    eng::MenuItem::setEnabled(enabled);
    if (anyEffect()) stopAllActions();
    if (enabled) {
        applyLook(Look::Normal);
        // Cleared so that changeTexture below shows the normal picture and not the pressed one.
        // Disabling needs no such step, as changeTexture tests enabled_ first.
        selected_ = false;
    } else {
        applyLook(Look::Disabled);
    }
    changeTexture();
}

// Leaves enabled_ alone, so a dimmed item still takes touches and clicks.
void KvButtonItem::setDimmed(bool dimmed) {
    if (dimmed == dimmed_) return;
    dimmed_ = dimmed;
    // During a press only the flag is stored, as applying the resting look now would undo the
    // pressed one; unselected brings in the resting look later.
    if (enabled_ && !selected_) applyLook(Look::Normal);
}

void KvButtonItem::changeTexture() {
    // Without a normal picture the background stays as it is, even if names for the other states
    // were given.
    if (normalImage_.empty() || !background_) return;
    // Disabled wins over pressed, and pressed over normal.
    const std::string& name = !enabled_ ? disabledImage_ : selected_ ? selectedImage_ : normalImage_;
    if (spriteFrame_) {
        // A frame is looked up by name, while a file goes through the texture cache; if the cache
        // returns null the present picture stays.
        background_->setSpriteFrame(name);
    } else if (eng::Texture* texture = eng::TextureCache::getInstance()->addImage(name)) {
        background_->setTexture(texture);
    }
    // An item that has no width yet takes the size of its background; one already sized keeps its
    // size when the picture changes.
    if (getContentSize().width == 0) setTextureSize(background_->getContentSize());
}

void KvButtonItem::setTouchEnabled(bool enable, bool swallow) {
    eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    // Any earlier listener is removed first, so repeated calls never leave two registered and a
    // call with another swallow value takes effect.
    if (listener_) {
        dispatcher->removeEventListener(listener_.get());
        listener_.reset();
    }
    if (!enable) return;
    // listener_ keeps a reference so that the destructor or the next call can remove this same
    // listener.
    listener_.reset(eng::EventListenerTouchOneByOne::create());
    listener_->setSwallowTouches(swallow);
    listener_->onTouchBegan = [this](eng::Touch* touch, eng::Event*) { return onTouchBegan(touch); };
    listener_->onTouchMoved = [this](eng::Touch* touch, eng::Event*) { onTouchMoved(touch); };
    listener_->onTouchEnded = [this](eng::Touch* touch, eng::Event*) { onTouchEnded(touch); };
    listener_->onTouchCancelled = [this](eng::Touch* touch, eng::Event*) { onTouchCancelled(touch); };
    dispatcher->addEventListenerWithSceneGraphPriority(listener_.get(), this);
}

void KvButtonItem::setScrollView(eng::ScrollView* scrollView) {
    scrollView_ = scrollView;
    // Inside a scroll view the touch must not be swallowed, so that the view can also receive it
    // and scroll. With null the item swallows its touches.
    setTouchEnabled(true, scrollView == nullptr);
}

bool KvButtonItem::isItemForTouch(eng::Touch* touch) const {
    if (!isVisible() || !enabled_ || !getParent()) return false;
    // The bounding box is in the parent's coordinates, so the touch is converted to the parent's
    // space and not to the item's own.
    const eng::Vec2 local = getParent()->convertToNodeSpace(touch->getLocation());
    return getBoundingBox().containsPoint(local);
}

// Tests the visible window of the scroll view. Without it, an item scrolled outside that window
// could still be pressed at a place where it is not seen.
bool KvButtonItem::isScrollForTouch(eng::Touch* touch) const {
    if (!scrollView_) return false;
    const eng::Vec2 local = scrollView_->convertToNodeSpace(touch->getLocation());
    const eng::Size view = scrollView_->getViewSize();
    return eng::Rect(0, 0, view.width, view.height).containsPoint(local);
}

bool KvButtonItem::onTouchBegan(eng::Touch* touch) {
    // isItemForTouch looks at the item's own visible flag only, so hidden ancestors are checked
    // here. Returning false declines the touch, and the later handlers then do nothing for it.
    if (!enabled_ || !isVisibleInTree() || !isItemForTouch(touch)) return false;
    if (scrollView_ && !isScrollForTouch(touch)) return false;
    touchStart_ = touch->getLocation();
    setTracking(true);
    selected();
    if (pressCallback_) pressCallback_(this);
    return true;
}

void KvButtonItem::onTouchMoved(eng::Touch* touch) {
    // Once a press is given up, the rest of the touch is ignored: sliding back onto the item does
    // not press it again.
    if (!tracking_) return;
    const eng::Vec2 at = touch->getLocation();
    // In a scroll view, a finger that has travelled too far counts as scrolling and not as a tap.
    // Each axis is compared separately with touchDistance_: if that were 10, a move of (8, 8)
    // would still be a press and one of (11, 0) would not.
    if (scrollView_ && (std::fabs(touchStart_.x - at.x) > touchDistance_ ||
                        std::fabs(touchStart_.y - at.y) > touchDistance_)) {
        setTracking(false);
        unselected();
    }
    if (!isItemForTouch(touch)) {
        setTracking(false);
        unselected();
    } else if (moveCallback_) {
        moveCallback_(this);
    }
}

void KvButtonItem::onTouchEnded(eng::Touch* touch) {
    if (!tracking_) return;
    // The click may remove this item (a popup closing through its own close button): keep it alive
    // until the handler returns.
    eng::RefPtr<KvButtonItem> keep(this);
    // The press is ended before the callback runs, so a handler that disables, hides or restyles
    // the item has the last word on its look.
    setTracking(false);
    unselected();
    // An item hidden while it was held can no longer be tapped, so its release clicks nothing.
    if (clickCallback_ && isVisibleInTree()) {
        // Runs a copy, since the handler may replace clickCallback_ and so destroy the function
        // object while it is still executing.
        Callback callback = clickCallback_;
        callback(this);
    }
}

void KvButtonItem::onTouchCancelled(eng::Touch* touch) {
    // A cancelled touch restores the resting look and clicks nothing.
    cancelTracking();
}

void KvButtonItem::setTracking(bool tracking) {
    // Ignoring an unchanged state keeps the count exact: an item adds one when its press starts
    // and takes one off when it ends, however many paths call this.
    if (tracking == tracking_) return;
    tracking_ = tracking;
    trackingCount_ += tracking ? 1 : -1;
}

// Gives up a press in progress without a click. Later move and end events of the same touch find
// tracking_ false and return.
void KvButtonItem::cancelTracking() {
    if (!tracking_) return;
    setTracking(false);
    unselected();
}
