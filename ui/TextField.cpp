/*
 * Keeps an editable line of text as code points and draws it in a clipped, scrolling box. Touch,
 * key and text listeners change the text, the caret or the composition, and each such change ends
 * in refresh, which rebuilds the looks from those members. A single static pointer says which
 * field has focus, and the key and text handlers return at once in the others. Edits made by the
 * user also go through textChanged, which renews the UTF-8 copy before the change callback runs.
 * The caret must never pass the end of the text.
 */
#include "ui/TextField.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/app/Director.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTextInput.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/KeyCode.h"
#include "engine/events/Touch.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Renderer.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/text/Label.h"
#include "engine/text/TextLayout.h"
#include "ui/ToolkitFiles.h"

namespace {

const eng::Color3B kTextColour(225, 225, 225);
const eng::Color3B kPlaceholderColour(130, 130, 130);
const eng::Color3B kCompositionColour(160, 160, 160);
const eng::Color3B kFocusedFrame = eng::Color3B::WHITE;
const eng::Color3B kUnfocusedFrame(170, 170, 170);
// Taken off both sides: a field 200 wide leaves 200 - 2 * 18 = 164 for the text.
constexpr float kPadding = 18;
constexpr float kCaretWidth = 2;
constexpr float kUnderlineHeight = 2;
// The caret shows for the first half of each second and after every edit or move.
constexpr float kBlinkPeriod = 1.0f;

// Draws its children cut to its own rectangle, so that long text scrolls under the frame's edges.
class ClipBox : public eng::Node {
public:
    static ClipBox* create() { return eng::createAutoreleased<ClipBox>(); }
    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform) override {
        // Returns before the clip is pushed, so every pushClip has its popClip.
        if (!isVisible()) return;
        const eng::Size size = getContentSize();
        renderer.pushClip(
            (parentTransform * getNodeToParentTransform()).apply(eng::Rect(0, 0, size.width, size.height)));
        eng::Node::visit(renderer, parentTransform);
        renderer.popClip();
    }
};

// Besides CR and LF, the Unicode line and paragraph separators end a line.
bool isLineBreak(char32_t c) {
    return c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029;
}

// The ranges are the C0 controls, then DEL with the C1 controls.
bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// What a one-line field takes of a text: its first line without control characters.
std::u32string oneLine(std::u32string text) {
    // The cut at the first break has to come before the controls are dropped, because CR and LF
    // are controls too: "ab\ncd" gives "ab", but in the other order it would give "abcd". A text
    // that starts with a break gives an empty one.
    text.erase(std::find_if(text.begin(), text.end(), isLineBreak), text.end());
    std::erase_if(text, isControl);
    return text;
}

// Keep this list in step with the switch in onKey: a key named here without a case there would be
// swallowed and do nothing.
bool isEditingKey(eng::KeyCode key) {
    switch (key) {
        case eng::KeyCode::KEY_BACKSPACE:
        case eng::KeyCode::KEY_DELETE:
        case eng::KeyCode::KEY_LEFT_ARROW:
        case eng::KeyCode::KEY_RIGHT_ARROW:
        case eng::KeyCode::KEY_HOME:
        case eng::KeyCode::KEY_END:
        case eng::KeyCode::KEY_ENTER:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Holds no reference; unfocus and the destructor clear it, so it does not outlive its field.
TextField* TextField::focused_ = nullptr;

TextField* TextField::create(const eng::Size& size, const std::string& placeholder, float fontSize) {
    auto* field = new TextField();
    field->initField(size, placeholder, fontSize);
    // initField stops early when a label could not be made. The field is not autoreleased yet, so
    // this release drops its only reference.
    if (!field->label_ || !field->placeholder_) {
        field->release();
        return nullptr;
    }
    field->autorelease();
    return field;
}

TextField* TextField::focused() {
    return focused_;
}

TextField::~TextField() {
    // Covers a field destroyed while it still has focus, for instance one focused without ever
    // entering a scene. The director is asked for only if it exists, since the field may go during
    // shutdown.
    if (focused_ != this) return;
    focused_ = nullptr;
    if (eng::Director::hasInstance()) eng::Director::getInstance()->stopTextInput();
}

void TextField::initField(const eng::Size& size, const std::string& placeholder, float fontSize) {
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(size);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);

    frame_ = eng::Scale9Sprite::createWithSpriteFrameName(toolkit::kBoxFrame);
    frame_->setAnchorPoint({0, 0});
    frame_->setContentSize(size);
    addChild(frame_);

    clip_ = ClipBox::create();
    clip_->setCascadeColorEnabled(true);
    clip_->setCascadeOpacityEnabled(true);
    clip_->setPosition(kPadding, 0);
    // A field narrower than the two paddings gets a clip of width 0, not a negative one.
    clip_->setContentSize({std::max(0.0f, size.width - 2 * kPadding), size.height});
    addChild(clip_, 1);

    placeholder_ = eng::Label::createWithTTF(placeholder, toolkit::kMainFont, fontSize);
    label_ = eng::Label::createWithTTF("", toolkit::kMainFont, fontSize);
    if (!label_ || !placeholder_) return;
    for (eng::Label* label : {placeholder_, label_}) {
        // With the anchor at the left edge, a label's x is simply minus the scroll, and caret
        // offsets count from the start of the text.
        label->setAnchorPoint({0, 0.5f});
        label->setPosition(0, size.height / 2);
        clip_->addChild(label);
    }
    placeholder_->setColor(kPlaceholderColour);
    label_->setColor(kTextColour);

    const float lineHeight = label_->getLineHeight();
    caretBar_ = eng::LayerColor::create(eng::Color4B(kTextColour, 255), kCaretWidth, lineHeight);
    underline_ = eng::LayerColor::create(eng::Color4B(kCompositionColour, 255), 0, kUnderlineHeight);
    clip_->addChild(caretBar_, 1);
    clip_->addChild(underline_, 1);

    // The listeners are made once and held by the field; onEnter is what registers them.
    touchListener_.reset(eng::EventListenerTouchOneByOne::create());
    touchListener_->setSwallowTouches(true);
    touchListener_->onTouchBegan = [this](eng::Touch* touch, eng::Event*) { return onTouchBegan(touch); };
    touchListener_->onTouchMoved = [this](eng::Touch* touch, eng::Event*) {
        // Once the finger has left the field, tracking stays false even if it comes back, so that
        // touch no longer focuses.
        tracking_ = tracking_ && isUnder(touch);
    };
    touchListener_->onTouchEnded = [this](eng::Touch* touch, eng::Event*) { onTouchEnded(touch); };
    touchListener_->onTouchCancelled = [this](eng::Touch*, eng::Event*) { tracking_ = false; };
    keyListener_.reset(eng::EventListenerKeyboard::create());
    keyListener_->onKeyPressed = [this](eng::KeyCode key, eng::Event* event) { onKey(key, true, event); };
    keyListener_->onKeyReleased = [this](eng::KeyCode key, eng::Event* event) { onKey(key, false, event); };
    textListener_.reset(eng::EventListenerTextInput::create());
    textListener_->onTextInput = [this](const std::string& text, eng::Event* event) {
        onTextInput(text, event);
    };
    textListener_->onTextComposition = [this](const std::string& text, int cursor, eng::Event* event) {
        onTextComposition(text, cursor, event);
    };
    // Comes last because it uses the frame, both labels, the caret bar and the underline.
    refresh();
}

void TextField::onEnter() {
    eng::Node::onEnter();
    // Listeners go with the node's clean-up when it is removed; a field put back listens again.
    eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    for (eng::EventListener* listener : {static_cast<eng::EventListener*>(touchListener_.get()),
                                         static_cast<eng::EventListener*>(keyListener_.get()),
                                         static_cast<eng::EventListener*>(textListener_.get())}) {
        // The check keeps a listener that is still registered from being added twice.
        if (!listener->isRegistered()) dispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    }
}

void TextField::onExit() {
    unfocus();
    tracking_ = false;
    eng::Node::onExit();
}

// The text is not passed through the filter. A composition in progress is dropped, as it belonged
// to the old text.
void TextField::setText(const std::string& text) {
    text_ = oneLine(eng::TextLayout::decodeUtf8(text));
    if (maxLength_ > 0 && text_.size() > maxLength_) text_.resize(maxLength_);
    textUtf8_ = eng::TextLayout::encodeUtf8(text_);
    caret_ = text_.size();
    composition_.clear();
    refresh();
}

void TextField::setPlaceholder(const std::string& text) {
    placeholder_->setString(text);
}

void TextField::setMaxLength(std::size_t characters) {
    maxLength_ = characters;
    if (maxLength_ == 0 || text_.size() <= maxLength_) return;
    text_.resize(maxLength_);
    textUtf8_ = eng::TextLayout::encodeUtf8(text_);
    // Cutting 10 characters to 6 with the caret at 8 moves the caret to 6. Left at 8, it would
    // make the insert in refresh throw. The change callback does not run.
    caret_ = std::min(caret_, text_.size());
    refresh();
}

void TextField::setFilter(std::function<std::string(const std::string&)> filter) {
    filter_ = std::move(filter);
}

void TextField::setOnChange(std::function<void(const std::string&)> callback) {
    onChange_ = std::move(callback);
}

void TextField::setOnSubmit(std::function<void(const std::string&)> callback) {
    onSubmit_ = std::move(callback);
}

std::string TextField::getComposition() const {
    return eng::TextLayout::encodeUtf8(composition_);
}

void TextField::focus() {
    if (focused_ == this) return;
    TextField* previous = focused_;
    // The pointer moves first, so the previous field already redraws as unfocused. That field gets
    // loseFocus rather than unfocus, which would do nothing now that the pointer has moved.
    focused_ = this;
    if (previous) previous->loseFocus();
    blinkTime_ = 0;
    scheduleUpdate();
    eng::Director::getInstance()->startTextInput(worldRect());
    refresh();
}

void TextField::unfocus() {
    if (focused_ != this) return;
    focused_ = nullptr;
    loseFocus();
    eng::Director::getInstance()->stopTextInput();
}

// Shared by focus and unfocus, which must change focused_ before the call because refresh reads
// it. An unfinished composition is discarded, not inserted.
void TextField::loseFocus() {
    composition_.clear();
    unscheduleUpdate();
    refresh();
}

void TextField::update(float dt) {
    // Updates are scheduled only while the field has focus, so this is where a focused field
    // notices that it was hidden.
    if (!isVisibleInTree()) {
        unfocus();
        return;
    }
    // The remainder stays below one period: 0.95 + 0.1 wraps to 0.05, and the caret shows again.
    blinkTime_ = std::fmod(blinkTime_ + dt, kBlinkPeriod);
    caretBar_->setVisible(blinkTime_ < kBlinkPeriod / 2);
    // Repeated each frame, so the rectangle follows a field that moves.
    eng::Director::getInstance()->startTextInput(worldRect());
}

// Both corners are converted, so the size takes in the scale of the field and its parents.
eng::Rect TextField::worldRect() const {
    const eng::Size size = getContentSize();
    const eng::Vec2 bottomLeft = convertToWorldSpace({0, 0});
    const eng::Vec2 topRight = convertToWorldSpace({size.width, size.height});
    return {bottomLeft, eng::Size(topRight.x - bottomLeft.x, topRight.y - bottomLeft.y)};
}

bool TextField::isUnder(const eng::Touch* touch) const {
    return eng::Rect({}, getContentSize()).containsPoint(convertToNodeSpace(touch->getLocation()));
}

bool TextField::onTouchBegan(eng::Touch* touch) {
    // Refusing the touch leaves it to whatever lies beneath; accepting it swallows it.
    if (!isVisibleInTree() || !isUnder(touch)) return false;
    tracking_ = true;
    return true;
}

void TextField::onTouchEnded(eng::Touch* touch) {
    if (!tracking_) return;
    tracking_ = false;
    // The field may have been hidden between the press and the release.
    if (!isVisibleInTree()) return;
    focus();
    // During a composition the label also shows characters that are not in text_, so its offsets
    // would not match positions in the text; the caret stays put.
    if (composition_.empty()) placeCaretAt(convertToNodeSpace(touch->getLocation()).x);
}

void TextField::placeCaretAt(float x) {
    // Turns the field's x into an offset along the text: x 100 with scroll 30 gives 100 - 18 + 30
    // = 112. In the scan below, a tie keeps the earlier boundary.
    const float target = x - kPadding + scroll_;
    std::size_t nearest = 0;
    for (std::size_t i = 1; i <= text_.size(); ++i) {
        const float distance = std::fabs(label_->getCaretX(static_cast<int>(i)) - target);
        if (distance < std::fabs(label_->getCaretX(static_cast<int>(nearest)) - target)) nearest = i;
    }
    moveCaret(nearest);
}

void TextField::onKey(eng::KeyCode key, bool pressed, eng::Event* event) {
    if (!isFocused() || !isEditingKey(key)) return;
    // The keys that edit belong to the field while it has focus: nothing under it acts on them.
    event->stopPropagation();
    // Releases are swallowed as well, but only presses edit.
    if (!pressed) return;
    switch (key) {
        case eng::KeyCode::KEY_BACKSPACE:
            if (caret_ > 0) {
                // The caret steps back first, then the character now after it goes: in "abc" with
                // the caret at 2, it moves to 1 and "b" is erased. At 0 nothing changes and no
                // callback runs.
                --caret_;
                erase(caret_);
            }
            break;
        case eng::KeyCode::KEY_DELETE:
            if (caret_ < text_.size()) erase(caret_);
            break;
        case eng::KeyCode::KEY_LEFT_ARROW:
            // The position is unsigned, so 0 must not be decremented: it would wrap to a huge
            // value.
            moveCaret(caret_ > 0 ? caret_ - 1 : 0);
            break;
        case eng::KeyCode::KEY_RIGHT_ARROW:
            moveCaret(std::min(caret_ + 1, text_.size()));
            break;
        case eng::KeyCode::KEY_HOME:
            moveCaret(0);
            break;
        case eng::KeyCode::KEY_END:
            moveCaret(text_.size());
            break;
        case eng::KeyCode::KEY_ENTER:
            submit();
            break;
        default:
            break;
    }
}

void TextField::onTextInput(const std::string& text, eng::Event* event) {
    if (!isFocused()) return;
    event->stopPropagation();
    // Cleared before the insert, or the committed text would be drawn together with the
    // composition it replaces.
    composition_.clear();
    insert(text);
}

void TextField::onTextComposition(const std::string& composition, int cursor, eng::Event* event) {
    if (!isFocused()) return;
    event->stopPropagation();
    composition_ = oneLine(eng::TextLayout::decodeUtf8(composition));
    // A cursor below 0 becomes 0 and one past the end becomes the length. The filter and the
    // length limit do not apply to a composition; they apply to the text once it is committed.
    compositionCursor_ = std::min(static_cast<std::size_t>(std::max(0, cursor)), composition_.size());
    blinkTime_ = 0;
    refresh();
}

void TextField::insert(const std::string& piece) {
    std::string accepted = eng::TextLayout::encodeUtf8(oneLine(eng::TextLayout::decodeUtf8(piece)));
    if (filter_) accepted = filter_(accepted);
    // The one-line rule runs again because the filter may return line breaks or controls of its
    // own.
    std::u32string incoming = oneLine(eng::TextLayout::decodeUtf8(accepted));
    // Only the part that fits is kept: with a limit of 8, 6 characters present and 5 arriving, 2
    // remain. The inner minimum keeps the unsigned subtraction from wrapping.
    if (maxLength_ > 0)
        incoming.resize(std::min(incoming.size(), maxLength_ - std::min(maxLength_, text_.size())));
    if (incoming.empty()) {
        // Nothing is inserted, but onTextInput has just cleared the composition, which must vanish
        // from the label.
        refresh();
        return;
    }
    text_.insert(caret_, incoming);
    caret_ += incoming.size();
    textChanged();
}

// Removes one code point. The caller sees to it that the position is inside the text and that the
// caret is still valid afterwards.
void TextField::erase(std::size_t at) {
    text_.erase(at, 1);
    textChanged();
}

void TextField::moveCaret(std::size_t to) {
    caret_ = to;
    blinkTime_ = 0;
    refresh();
}

void TextField::submit() {
    if (!onSubmit_) return;
    // The callback may close the popup that holds the field, or replace itself.
    eng::RefPtr<TextField> keep(this);
    const auto callback = onSubmit_;
    callback(textUtf8_);
}

void TextField::textChanged() {
    textUtf8_ = eng::TextLayout::encodeUtf8(text_);
    blinkTime_ = 0;
    // The looks and the UTF-8 copy are up to date before the callback runs, so it may read the
    // field or call setText, which does not call back in turn.
    refresh();
    if (!onChange_) return;
    eng::RefPtr<TextField> keep(this);
    const auto callback = onChange_;
    callback(textUtf8_);
}

void TextField::refresh() {
    const bool focused = isFocused();
    frame_->setColor(focused ? kFocusedFrame : kUnfocusedFrame);
    placeholder_->setVisible(text_.empty() && composition_.empty() && !focused);

    std::u32string shown = text_;
    // The composition is merged into this copy only; text_ stays as it was until the input is
    // committed.
    shown.insert(caret_, composition_);
    label_->setString(eng::TextLayout::encodeUtf8(shown));
    // The label keeps its colours while its text stays the same, as when a composition is committed
    // as it was shown: they are taken back explicitly.
    if (!composition_.empty()) {
        // One colour per code point: "abc" with the caret at 1 and the composition "xy" shows
        // "axybc", and indices 1 and 2 get the composition colour.
        std::vector<eng::Color3B> colours(shown.size(), kTextColour);
        std::fill_n(colours.begin() + static_cast<std::ptrdiff_t>(caret_), composition_.size(),
                    kCompositionColour);
        label_->setCharacterColors(std::move(colours));
    } else if (!label_->getCharacterColors().empty()) {
        label_->setCharacterColors({});
    }

    // Scroll so that the caret is inside the field, and no further than the text needs.
    const auto caretAt = [this](std::size_t index) { return label_->getCaretX(static_cast<int>(index)); };
    const std::size_t caretIndex = caret_ + (composition_.empty() ? 0 : compositionCursor_);
    const float caretX = caretAt(caretIndex);
    // Leaves space for the caret bar, so at the right edge it is not clipped away.
    const float room = std::max(0.0f, clip_->getContentSize().width - kCaretWidth);
    // Moves the scroll only as far as the caret needs. In a field 200 wide the room is 162, so a
    // caret at 200 with scroll 0 gives scroll 38 and is drawn at 162.
    scroll_ = std::clamp(scroll_, caretX - room, caretX);
    // Takes back scroll that the text no longer fills: if it shrinks to 180, the scroll is at most
    // 18, and a text shorter than the room returns to 0.
    scroll_ = std::max(0.0f, std::min(scroll_, caretAt(shown.size()) - room));
    const float height = getContentSize().height;
    label_->setPosition(-scroll_, height / 2);

    const float lineHeight = label_->getLineHeight();
    caretBar_->setPosition(caretX - scroll_, (height - lineHeight) / 2);
    caretBar_->setVisible(focused && blinkTime_ < kBlinkPeriod / 2);
    underline_->setVisible(!composition_.empty());
    if (!composition_.empty()) {
        // Measured on the merged text, so the underline covers just the composition, and it is
        // shifted by the same scroll as the label.
        const float start = caretAt(caret_);
        underline_->setContentSize({caretAt(caret_ + composition_.size()) - start, kUnderlineHeight});
        underline_->setPosition(start - scroll_, (height - lineHeight) / 2);
    }
}
