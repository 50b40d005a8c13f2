/*
 * Builds the loading popup, the default popup and the toasts once on a scene, then shows, refills
 * and hides those same nodes. initPopupMgr has to run first; until it has, the show calls return
 * without doing anything. A layer is paused while it is hidden and resumed when it is shown. The
 * default popup stores its two callbacks on each show, and a click closes the popup before running
 * one of them. A toast needs no hide call, because the action sequence it is given ends by hiding
 * it.
 */
#include "ui/PopupMgr.h"

#include <algorithm>

#include "catalogue/Language.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/PropertyActions.h"
#include "engine/render/Sprite.h"
#include "services/SoundMgr.h"
#include "ui/KvButton.h"
#include "ui/KvLabel.h"
#include "ui/KvUtil.h"
#include "ui/TextButton.h"
#include "ui/ToolkitFiles.h"

namespace {

// The order of these values decides what covers what. The loading layer lies over an ordinary
// default popup, a YesNoTop popup lies over the loading layer, and toasts start beneath all of
// them, climbing by one with each message.
constexpr int kLoadingZ = 30000000;
constexpr int kDefaultZ = 20000000;
constexpr int kDefaultTopZ = 40000000;
constexpr int kToastZ = 10000000;
constexpr int kBoxTag = 100;
constexpr int kTitleTag = 1001;
constexpr int kTextTag = 1002;
// The message box is at least this tall; its text keeps this much room for the title and the buttons.
constexpr float kDefaultBoxHeight = 500;
// With the default height of 500 this leaves 200 for the text; anything taller makes the box grow.
constexpr float kDefaultTextMargins = 300;
constexpr int kButtonsTag = 1003;
constexpr int kToastLabelTag = 101;
const eng::Color3B kTextColour(225, 225, 225);

PopupMgr* instance = nullptr;

eng::Node* box(KvLayerColor* layer) {
    return layer->getChildByTag(kBoxTag);
}

// One turn of a spinner dot: from h to nothing over h seconds, then from full to h over the rest.
eng::Action* dotCycle(eng::Sprite* dot, float h) {
    // The cast cuts off the fraction: 4/9 gives 113.33, so an opacity of 113.
    const auto opacity = [](float fraction) { return static_cast<std::uint8_t>(fraction * 255); };
    auto jump = [dot, opacity](float fraction, float scale) {
        return eng::CallFunc::create([dot, opacity, fraction, scale] {
            dot->setOpacity(opacity(fraction));
            dot->setScale(scale);
        });
    };
    auto shrink = [opacity](float duration, float fraction, float scale) {
        return eng::Spawn::create(eng::ScaleTo::create(duration, scale),
                                  eng::FadeTo::create(duration, opacity(fraction)));
    };
    // With h = 1/3 a dot starts at a third of its size and opacity 85, vanishes after 1/3 s, jumps
    // to full, and is back at a third after the other 2/3 s, just where the next turn begins. A
    // turn lasts one second whatever h is, so the dots keep their offsets from one another.
    return eng::RepeatForever::create(
        eng::Sequence::create(jump(h, h), shrink(h, 0, 0), jump(1, 1), shrink(1 - h, h, h)));
}

}  // namespace

// After destroyInstance the next call makes a new manager without popups, so initPopupMgr must be
// called again before anything can show.
PopupMgr* PopupMgr::Instance() {
    if (!instance) instance = new PopupMgr();
    return instance;
}

// Gives up the reference that new created in Instance(). Pointers taken from Instance() earlier
// must not be used after this.
void PopupMgr::destroyInstance() {
    if (!instance) return;
    instance->release();
    instance = nullptr;
}

void PopupMgr::initPopupMgr(eng::Node* scene) {
    // The scene comes first because the three builders add their nodes to scene_.
    setCurrentScene(scene);
    initLoadingPopup();
    initDefaultPopup();
    initToastPopup();
}

void PopupMgr::initLoadingPopup() {
    loadingLayer_.reset(KvLayerColor::create(eng::Color4B(0, 0, 0, 150)));
    KvLayerColor* layer = loadingLayer_.get();
    layer->setOpacity(100);
    layer->setVisible(false);
    scene_->addChild(layer, kLoadingZ);

    const eng::Size size = layer->getContentSize();
    const eng::Vec2 centre(size.width / 2, size.height / 2);
    // Nine steps of 40 make a full turn of 360, and h = f / 9 spreads the dots over the one-second
    // cycle in the same even steps.
    for (int f = 1; f <= 9; ++f) {
        eng::Sprite* dot = eng::Sprite::createWithSpriteFrameName(toolkit::kCircle32Frame);
        dot->setPosition(KvUtil::GetPosition(centre, 40.0f * static_cast<float>(f), 80));
        layer->addChild(dot);
        dot->runAction(dotCycle(dot, static_cast<float>(f) / 9));
    }

    if (eng::Label* label = eng::Label::createWithTTF("Loading", toolkit::kMainFont, 24)) {
        // Anchored at its left edge, so the word stays still while the dots after it come and go.
        label->setAnchorPoint({0, 0.5f});
        label->setPosition(size.width / 2 - 30, size.height / 2 - 120);
        label->enableOutline(eng::Color4B(0, 0, 0, 255), 2);
        layer->addChild(label);
        std::vector<eng::Action*> steps;
        // Four texts of 0.25 s each take one second, the same as a spinner turn. Capturing the
        // bare pointer is enough, since string literals live as long as the program.
        for (const char* text : {"Loading", "Loading.", "Loading..", "Loading..."}) {
            steps.push_back(eng::CallFunc::create([label, text] { label->setString(text); }));
            steps.push_back(eng::DelayTime::create(0.25f));
        }
        label->runAction(eng::RepeatForever::create(eng::Sequence::createWithVector(steps)));
    }
    // The layer starts hidden, so it starts paused as well; showLoadingPopup undoes both.
    KvUtil::Pause(layer);
}

void PopupMgr::showLoadingPopup() {
    if (!loadingLayer_) return;
    loadingLayer_->setVisible(true);
    KvUtil::Resume(loadingLayer_.get());
}

// Shows are not counted: one hide ends the popup however often it was shown.
void PopupMgr::hideLoadingPopup() {
    if (!loadingLayer_) return;
    loadingLayer_->setVisible(false);
    KvUtil::Pause(loadingLayer_.get());
}

bool PopupMgr::isLoadingPopup() const {
    return loadingLayer_ && loadingLayer_->isVisible();
}

// Builds the box with empty texts. showDefaultPopup finds the parts again by tag and casts them,
// so a tag and the type of its node must change in both places together.
void PopupMgr::initDefaultPopup() {
    defaultLayer_.reset(KvLayerColor::create(eng::Color4B(0, 0, 0, 100)));
    KvLayerColor* layer = defaultLayer_.get();
    layer->setVisible(false);
    scene_->addChild(layer, kDefaultZ);

    const eng::Size size = layer->getContentSize();
    eng::Scale9Sprite* panel = eng::Scale9Sprite::createWithSpriteFrameName(toolkit::kBoxFrame);
    panel->setAnchorPoint({0.5f, 0.5f});
    panel->setPosition(size.width / 2, size.height / 2);
    panel->setContentSize({600, kDefaultBoxHeight});
    layer->addChild(panel, 0, kBoxTag);
    const eng::Size boxSize = panel->getContentSize();

    // Without the font (the popup may be the one that reports it missing) both labels still hold
    // their texts, though they draw nothing.
    eng::Label* title = eng::Label::createWithTTF("", toolkit::kMainFont, 34);
    if (!title) title = eng::createAutoreleased<eng::Label>();
    title->setColor(kTextColour);
    title->setPosition(boxSize.width / 2, boxSize.height - 80);
    title->setHorizontalAlignment(eng::TextHAlignment::CENTER);
    panel->addChild(title, 0, kTitleTag);
    KvLabel* text = KvLabel::createWithTTF("", toolkit::kMainFont, 28);
    if (!text) text = KvLabel::create();
    text->setColor(kTextColour);
    text->setAnchorPoint({0.5f, 0.5f});
    text->setPosition(boxSize.width / 2, boxSize.height / 2);
    text->setHorizontalAlignment(eng::TextHAlignment::CENTER);
    // Wraps at 564 in the 600-wide box, so a long message gains height, which showDefaultPopup
    // then measures.
    text->setMaxLineWidth(boxSize.width * 0.94f);
    text->setBBCode(true);
    panel->addChild(text, 0, kTextTag);

    // Both buttons share one handler, which tells them apart by tag. The lambda holds a bare this,
    // so the manager has to outlive clicks on these buttons.
    auto click = [this](KvButtonItem* sender) { onClick_DefaultPopup(sender); };
    TextButton* confirm = TextButton::createWithBox({280, 80}, click);
    confirm->setTag(kDefaultConfirmTag);
    TextButton* cancel = TextButton::createWithBox({280, 80}, click);
    cancel->setTag(kDefaultCancelTag);
    // The cancel button has one name for good; the confirm button is named on each show, as its
    // name depends on the type.
    cancel->setName("No");
    KvButton* buttons = KvButton::createWithArray({confirm, cancel});
    buttons->setPosition(0, 0);
    panel->addChild(buttons, 0, kButtonsTag);
    KvUtil::Pause(layer);
}

void PopupMgr::showDefaultPopup(Type type, const std::string& title, const std::string& text,
                                Callback confirm, Callback cancel) {
    if (!defaultLayer_) return;
    // Showing again while open drops the earlier pair of callbacks without calling either.
    confirm_ = std::move(confirm);
    cancel_ = std::move(cancel);
    KvLayerColor* layer = defaultLayer_.get();
    layer->setVisible(true);
    KvUtil::Resume(layer);
    eng::Node* panel = box(layer);
    KvUtil::ShowPopupAction(panel, 1);

    auto* titleLabel = dynamic_cast<eng::Label*>(panel->getChildByTag(kTitleTag));
    auto* textLabel = dynamic_cast<KvLabel*>(panel->getChildByTag(kTextTag));
    if (titleLabel) titleLabel->setString(title);
    if (textLabel) {
        textLabel->setString(text);
        // A long text makes the box taller, so that it never runs under the title or the buttons.
        const float height =
            std::max(kDefaultBoxHeight, textLabel->getContentSize().height + kDefaultTextMargins);
        // A text 260 tall gives a box of 560, with the text centred at 280 and the title at 480.
        // The height is worked out afresh from the default on each show, so a short text after a
        // long one brings the box back to 500.
        panel->setContentSize({panel->getContentSize().width, height});
        textLabel->setPositionY(height / 2);
        if (titleLabel) titleLabel->setPositionY(height - 80);
    }
    eng::Node* buttons = panel->getChildByTag(kButtonsTag);
    auto* yes = static_cast<TextButton*>(buttons->getChildByTag(kDefaultConfirmTag));
    auto* no = static_cast<TextButton*>(buttons->getChildByTag(kDefaultCancelTag));
    yes->setText(Language::Lang("popup_yes"), 0);
    no->setText(Language::Lang("popup_no"), 0);

    const float middle = panel->getContentSize().width / 2;
    switch (type) {
        case YesNoTop:
        case YesNo:
            yes->setName("Yes");
            yes->setVisible(true);
            no->setVisible(true);
            // The centres are 292 apart, which leaves a gap of 12 between two buttons 280 wide.
            yes->setPosition(middle - 146, 54);
            no->setPosition(middle + 146, 54);
            // The same layer serves each show, so its z order is set in both cases; otherwise a
            // YesNo popup would keep the top place of a YesNoTop one before it.
            layer->setLocalZOrder(type == YesNoTop ? kDefaultTopZ : kDefaultZ);
            break;
        case Ok:
            // The single button is the confirm button, so clicking it runs the confirm callback.
            yes->setName("Ok");
            yes->setVisible(true);
            no->setVisible(false);
            yes->setPosition(middle, 50);
            layer->setLocalZOrder(kDefaultZ);
            break;
        default:
            break;
    }
    // Each show turns both flags back on. A caller that wants the popup to stay open must clear
    // them after this call, not before.
    defaultAutoClose_ = true;
    defaultBackClose_ = true;
}

void PopupMgr::hideDefaultPopup() {
    if (!defaultLayer_) return;
    defaultLayer_->setVisible(false);
    KvUtil::Pause(defaultLayer_.get());
}

// A popup that is on screen but has either flag cleared counts as not open here.
bool PopupMgr::isDefaultPopup() const {
    return defaultBackClose_ && defaultAutoClose_ && defaultLayer_ && defaultLayer_->isVisible();
}

// Hides first and calls back second, so a popup opened from the callback is not closed again by
// this click. A null sender, or one without the confirm tag, counts as cancel. With auto close off
// the popup stays until hideDefaultPopup is called.
void PopupMgr::onClick_DefaultPopup(KvButtonItem* sender) {
    SoundMgr::PlayEft(toolkit::kClickSound);
    if (defaultAutoClose_) hideDefaultPopup();
    // Copied first: the callback may open the default popup again with new callbacks.
    Callback callback = sender && sender->getTag() == kDefaultConfirmTag ? confirm_ : cancel_;
    if (callback) callback();
}

void PopupMgr::initToastPopup() {
    const eng::Size size = scene_->getContentSize();
    for (auto& slot : toasts_) {
        eng::Scale9Sprite* toast =
            eng::Scale9Sprite::createWithSpriteFrameName(toolkit::kCircle16Frame, {7, 7, 2, 2});
        toast->setColor({10, 0, 0});
        toast->setVisible(false);
        toast->setContentSize({660, 40});
        toast->setPosition(size.width / 2, size.height / 2);
        scene_->addChild(toast, kToastZ);
        // Without the font a toast has no label, and showToastPopup then shows an empty box 40
        // tall.
        if (eng::Label* label = eng::Label::createWithTTF("", toolkit::kMainFont, 28)) {
            label->setColor(kTextColour);
            label->setAlignment(eng::TextHAlignment::CENTER, eng::TextVAlignment::CENTER);
            label->setMaxLineWidth(600);
            label->setPosition(330, 20);
            toast->addChild(label, 0, kToastLabelTag);
        }
        slot.reset(toast);
    }
}

void PopupMgr::showToastPopup(const std::string& text) {
    // The first slot stands for the whole array, since initToastPopup fills the slots together.
    if (!toasts_[0]) return;
    int zTop = toasts_[0]->getLocalZOrder();
    for (const auto& toast : toasts_)
        zTop = std::max(zTop, toast->getLocalZOrder());
    // Slot 0 is used if it is hidden, otherwise the first hidden slot after it; when none is
    // hidden, slot 0 is taken over with its message still showing.
    eng::Scale9Sprite* toast = toasts_[0].get();
    if (toast->isVisible()) {
        auto hidden = std::find_if(std::begin(toasts_) + 1, std::end(toasts_),
                                   [](const auto& t) { return !t->isVisible(); });
        if (hidden != std::end(toasts_)) toast = hidden->get();
    }
    toast->setVisible(true);
    // One above the highest toast so far, so the newest message is drawn over those still fading.
    toast->setLocalZOrder(zTop + 1);

    const eng::Size sceneSize = scene_->getContentSize();
    auto* label = static_cast<eng::Label*>(toast->getChildByTag(kToastLabelTag));
    // The text must be set before the height is read, because the box is sized from it.
    const float labelHeight = label ? (label->setString(text), label->getContentSize().height) : 0;
    toast->setPosition(sceneSize.width / 2, sceneSize.height / 2);
    toast->setContentSize({700, labelHeight + 40});
    toast->setOpacity(200);
    // A toast taken over while showing still has its old sequence, whose final Hide would cut the
    // new message short. The new one rises for 1 s, holds for 1 s, fades for 0.5 s and hides at
    // 2.5 s.
    toast->stopAllActions();
    toast->runAction(eng::Sequence::create(eng::MoveBy::create(1, {0, 100}), eng::DelayTime::create(1),
                                           eng::FadeOut::create(0.5f), eng::Hide::create()));
    if (label) {
        label->setPosition(350, (labelHeight + 40) / 2);
        label->setOpacity(255);
        label->stopAllActions();
        // The label fades by its own action from 255 while the box fades from 200. Its delay of 2
        // s matches the rise and hold of the box, so both are gone together.
        label->runAction(eng::Sequence::create(eng::DelayTime::create(2), eng::FadeOut::create(0.5f)));
    }
}

bool PopupMgr::isToastPopup() const {
    return std::any_of(std::begin(toasts_), std::end(toasts_),
                       [](const auto& t) { return t && t->isVisible(); });
}
