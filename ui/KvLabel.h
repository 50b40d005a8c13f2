// A text label that understands colour mark-up (the "BBCode" mode) and animates its text.
//
// Mark-up: "[RRGGBB]" (hexadecimal pairs) or "[RRRGGGBBB]" (decimal triples) switches the colour of
// the characters that follow, "[-]" switches back to the label's own colour; anything else in brackets
// is shown as typed. Every byte of 0x80 or more starts a character counted as three bytes (Hangul and
// CJK in UTF-8); when that count disagrees with the label's character count (other multi-byte
// characters), the whole text is shown in the label's own colour, tags still removed.
//
// Animations: count a number to a target, type a text out by bytes over a duration, or type it one
// character per interval; stopString() jumps to the end and runs the finished callback.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color3B.h"
#include "engine/text/Label.h"

class KvLabel : public eng::Label {
public:
    enum EaseType {
        EaseLinear = 0,
        // progress = (elapsed / duration) ^ duration
        EaseIn = 1,
        // progress = (elapsed / duration) ^ (1 / duration)
        EaseOut = 2,
    };

    // A label with no font: it keeps its text and draws nothing.
    static KvLabel* create();
    // Null when the font file does not exist. The alignment arguments are not used: the label starts
    // left and top aligned.
    static KvLabel* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                  const eng::Size& dimensions = eng::Size(0, 0),
                                  eng::TextHAlignment hAlign = eng::TextHAlignment::LEFT,
                                  eng::TextVAlignment vAlign = eng::TextVAlignment::TOP);
    // Null when the file is missing or cannot be loaded.
    static KvLabel* createWithBMFont(const std::string& text, const std::string& fontFile,
                                     eng::TextHAlignment hAlign = eng::TextHAlignment::LEFT,
                                     int maxLineWidth = 0, const eng::Vec2& imageOffset = eng::Vec2());
    ~KvLabel() override;

    void update(float dt) override;
    virtual bool getBBCode() const { return bbCode_; }
    virtual void setBBCode(bool on) { bbCode_ = on; }

    // With BBCode on the mark-up is parsed; otherwise the text is shown as it is.
    void setString(const std::string& text);
    // Counts from the number shown now to the target.
    void setString(double target, float duration, EaseType ease, int decimals);
    // Types the text out byte by byte over the duration.
    void setString(const std::string& text, float duration, EaseType ease);
    // Types the text out one character every interval (the ease is not used).
    void setString2(const std::string& text, float interval, EaseType ease);
    // Ends the running animation at once; false when none runs.
    bool stopString();
    bool isAnimating() const { return kind_ != Kind::None; }
    void setFinishedCallback(std::function<void()> callback) { finished_ = std::move(callback); }

    // The mark-up parser: the text without its tags, and one colour per shown character.
    std::string stripSymbols(const std::string& text);
    // Recognises a tag at pos; on success moves pos past it and sets the parse colour.
    bool parseSymbol(const std::string& text, int& pos);
    eng::Color3B parseColor3B_16(const std::string& text, int pos) const;
    eng::Color3B parseColor3B_10(const std::string& text, int pos) const;
    const std::vector<eng::Color3B>& getCharColors() const { return charColors_; }

private:
    enum class Kind { None = 0, Number = 1, Bytes = 2, Characters = 3 };

    KvLabel() = default;
    float progress() const;
    std::string numberText(double value) const;
    void startAnimation(Kind kind, float duration, EaseType ease);

    bool bbCode_ = false;
    eng::Color3B parseColor_;
    std::vector<eng::Color3B> charColors_;
    Kind kind_ = Kind::None;
    EaseType ease_ = EaseLinear;
    float duration_ = 0;
    float elapsed_ = 0;
    // Doubles, so that a count to a large amount of goods ends on its exact value.
    double start_ = 0;
    double span_ = 0;
    std::string fullText_;
    std::u16string fullText16_;
    int decimals_ = 0;
    std::function<void()> finished_;
};
