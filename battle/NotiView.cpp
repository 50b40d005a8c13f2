/*
 * Builds a banner with a frame, a round badge with an icon and two lines of text, and moves it in
 * and out at the top of the screen. init lays out the parts once, leaves the node invisible and
 * works out two resting positions from the visible size. showView then reuses the same node for
 * each message: it starts the slide sequence from the hidden position and fills in the labels, and
 * the sequence ends in hideView.
 */
#include "battle/NotiView.h"

#include "battle/BattleFiles.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/PropertyActions.h"
#include "engine/app/Director.h"
#include "engine/base/Ref.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/text/Label.h"
#include "ui/ToolkitFiles.h"

namespace {
const eng::Color3B kInk{41, 37, 33};

eng::Scale9Sprite* box(const char* frame, const eng::Size& size, const eng::Color3B& colour) {
    eng::Scale9Sprite* sprite = eng::Scale9Sprite::createWithSpriteFrameName(frame);
    sprite->setContentSize(size);
    sprite->setColor(colour);
    return sprite;
}

// When the font yields no label, an empty one stands in, so the setters here and the later
// setString calls still have an object to work on. Anchored at the left middle, the text grows
// rightwards from `at` whatever its length.
eng::Label* label(const char* text, float size, const eng::Vec2& at, eng::Node* parent) {
    eng::Label* made = eng::Label::createWithTTF(text, toolkit::kMainFont, size);
    if (!made) made = eng::createAutoreleased<eng::Label>();
    made->setColor(kInk);
    made->setAnchorPoint({0, 0.5f});
    made->setPosition(at);
    parent->addChild(made);
    return made;
}
}  // namespace

NotiView* NotiView::create() {
    return eng::createAutoreleased<NotiView>();
}

NotiView::~NotiView() = default;

bool NotiView::init() {
    if (!eng::Node::init()) return false;
    const eng::Size size{700, 100};
    setContentSize(size);
    // The opacity of 200 set on the banner reaches its children only through this cascade; the
    // badge needs its own below to pass it on to the icon.
    setCascadeOpacityEnabled(true);
    setOpacity(200);
    setVisible(false);

    eng::Scale9Sprite* frame = box(toolkit::kDotFrame, size, kInk);
    frame->setPosition({size.width / 2, size.height / 2});
    addChild(frame);
    // Smaller than the frame by 8 each way, so 4 units of the dark frame show on each side as a
    // border.
    eng::Scale9Sprite* inner = box(toolkit::kDotFrame, {692, 92}, {225, 225, 225});
    inner->setPosition({size.width / 2, size.height / 2});
    addChild(inner);
    eng::Scale9Sprite* badge = box(toolkit::kCircle72Frame, {72, 72}, {64, 61, 57});
    badge->setPosition({50, 50});
    badge->setCascadeOpacityEnabled(true);
    addChild(badge);
    eng::Sprite* icon = eng::Sprite::createWithSpriteFrameName(BattleFiles::kMissionFrame);
    icon->setScale(1.2f);
    icon->setPosition({badge->getContentSize().width / 2, badge->getContentSize().height / 2});
    badge->addChild(icon);

    titleLabel_ = label("name", 32, {100, 66}, this);
    textLabel_ = label("desc", 28, {100, 30}, this);

    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    shownPosition_ = {visible.width / 2, visible.height};
    // 100 is the banner's own height, so the two positions lie one full banner apart.
    hiddenPosition_ = {visible.width / 2, visible.height + 100};
    return true;
}

void NotiView::showView(const std::string& title, const std::string& text) {
    setVisible(true);
    setPosition(hiddenPosition_);
    // One run lasts 3 seconds: 0.2 in, 2.6 at rest, 0.2 out. Hiding comes last, so the node stays
    // visible for the whole slide out.
    runAction(eng::Sequence::create(eng::MoveTo::create(0.2f, shownPosition_), eng::DelayTime::create(2.6f),
                                    eng::MoveTo::create(0.2f, hiddenPosition_),
                                    eng::CallFunc::create([this] { hideView(); })));
    titleLabel_->setString(title);
    textLabel_->setString(text);
}

void NotiView::hideView() {
    setVisible(false);
}
