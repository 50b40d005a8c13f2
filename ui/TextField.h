// A one-line text field: tap to focus, type (SDL text input, including an input method's
// composition, e.g. Korean), caret with Left/Right/Home/End, Backspace/Delete, Ctrl+V pastes
// the clipboard's first line, Enter submits.
//
// The text is kept by code point, so the caret, Backspace, Delete and the length limit never split a
// UTF-8 sequence. At most one field has focus; while one has, the engine's text input is on. A tap
// elsewhere leaves the focus where it is; only another field takes it. The field unfocuses itself when
// it leaves the scene (onExit) or is hidden, so a closed popup never keeps text input on.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace eng {
class Event;
class EventListenerKeyboard;
class EventListenerTextInput;
class EventListenerTouchOneByOne;
class Label;
class LayerColor;
class Scale9Sprite;
class Touch;
enum class KeyCode;
}  // namespace eng

class TextField : public eng::Node {
public:
    // size in design pixels; placeholder shown (dimmed) while empty and unfocused.
    static TextField* create(const eng::Size& size, const std::string& placeholder, float fontSize);
    ~TextField() override;

    const std::string& getText() const { return textUtf8_; }  // UTF-8
    // Kept as one line within the length limit; the caret goes to its end. Runs no change callback.
    void setText(const std::string& text);
    void setPlaceholder(const std::string& text);
    // At most this many characters (code points) are kept; 0 = no limit.
    void setMaxLength(std::size_t characters);
    // Each typed or pasted piece passes through the filter first (e.g. upper-case, drop what a code
    // cannot hold); the filter returns what is inserted.
    void setFilter(std::function<std::string(const std::string&)> filter);
    void setOnChange(std::function<void(const std::string&)> callback);
    void setOnSubmit(std::function<void(const std::string&)> callback);

    void focus();    // starts SDL text input; the previously focused field loses focus
    void unfocus();  // stops text input when no field is focused
    bool isFocused() const { return focused_ == this; }
    static TextField* focused();  // the focused field, or null

    // The caret, in code points from the start of the text.
    std::size_t getCaret() const { return caret_; }
    // The input method's composition shown at the caret, not yet part of the text (UTF-8).
    std::string getComposition() const;

    void onEnter() override;
    void onExit() override;
    // While focused: blinks the caret, keeps the input method's window at the field, and unfocuses
    // a field that was hidden.
    void update(float dt) override;

private:
    TextField() = default;
    void initField(const eng::Size& size, const std::string& placeholder, float fontSize);

    bool isUnder(const eng::Touch* touch) const;
    bool onTouchBegan(eng::Touch* touch);
    void onTouchEnded(eng::Touch* touch);
    void onKey(eng::KeyCode key, bool pressed, eng::Event* event);
    void onTextInput(const std::string& text, eng::Event* event);
    void onTextComposition(const std::string& composition, int cursor, eng::Event* event);

    // Inserts a typed or pasted piece at the caret, through the one-line rule, the filter and the limit.
    void insert(const std::string& piece);
    void erase(std::size_t at);
    void moveCaret(std::size_t to);
    void submit();
    // After the text changed: the UTF-8 copy, the looks, the change callback.
    void textChanged();
    void loseFocus();
    // Puts the caret at the character boundary nearest to x (the field's space).
    void placeCaretAt(float x);
    eng::Rect worldRect() const;
    // Shows the text with the composition, scrolls the caret into view, places caret and underline.
    void refresh();

    static TextField* focused_;

    std::u32string text_;
    std::string textUtf8_;
    std::u32string composition_;
    std::size_t compositionCursor_ = 0;
    std::size_t caret_ = 0;
    std::size_t maxLength_ = 0;
    std::function<std::string(const std::string&)> filter_;
    std::function<void(const std::string&)> onChange_;
    std::function<void(const std::string&)> onSubmit_;
    // How far the text is scrolled left, in design units, to keep the caret in view.
    float scroll_ = 0;
    float blinkTime_ = 0;
    bool tracking_ = false;

    eng::Scale9Sprite* frame_ = nullptr;
    eng::Node* clip_ = nullptr;
    eng::Label* label_ = nullptr;
    eng::Label* placeholder_ = nullptr;
    eng::LayerColor* caretBar_ = nullptr;
    eng::LayerColor* underline_ = nullptr;
    eng::RefPtr<eng::EventListenerTouchOneByOne> touchListener_;
    eng::RefPtr<eng::EventListenerKeyboard> keyListener_;
    eng::RefPtr<eng::EventListenerTextInput> textListener_;
};
