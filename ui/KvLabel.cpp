/*
 * Shows text with colour mark-up and animates it. With the mark-up mode on, setString(text) sends
 * the text through stripSymbols, which asks parseSymbol about each "[" and records one colour per
 * character it counts, then hands the bare text and the colours to the base label. The three
 * animated setters store a start and a span, and update() turns elapsed time into the text of the
 * current frame until stopString() writes the final one. start_ and span_ hold a number, a byte
 * count or a count of UTF-16 units, depending on kind_. Typed text passes through the mark-up
 * parser on each step, while counted numbers go straight to the base label.
 */
#include "ui/KvLabel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/services/FileUtils.h"
#include "engine/text/LabelLetter.h"
#include "engine/text/TextLayout.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

std::u16string toUtf16(const std::string& text) {
    std::u16string out;
    for (char32_t c : eng::TextLayout::decodeUtf8(text)) {
        if (c >= 0x10000) {
            c -= 0x10000;
            // A code point above 0xFFFF becomes a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
            // whose upper bits (0x3D) give 0xD83D and lower ten bits (0x200) give 0xDE00.
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

// The first `units` code units as UTF-8; a pair cut in half by the count shows nothing of itself yet.
std::string toUtf8(const std::u16string& text, std::size_t units) {
    std::u32string points;
    for (std::size_t i = 0; i < units && i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= units || i + 1 >= text.size()) break;
            const char16_t low = text[i + 1];
            if (low >= 0xDC00 && low <= 0xDFFF) {
                points.push_back(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
            // The unit after a lone high half is not consumed, so the next pass reads it as a
            // character of its own.
            points.push_back(kReplacement);
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            points.push_back(kReplacement);
        } else {
            points.push_back(u);
        }
    }
    return eng::TextLayout::encodeUtf8(points);
}

// The C library's reading of `length` characters at `at`, keeping the low 8 bits.
std::uint8_t readChannel(const std::string& text, std::size_t at, std::size_t length, int base) {
    const std::string part = text.substr(at, length);
    // strtol stops at the first character that is no digit of the base, and a part without digits
    // gives 0. A decimal 300 wraps to 44.
    return static_cast<std::uint8_t>(std::strtol(part.c_str(), nullptr, base) & 0xFF);
}

}  // namespace

KvLabel* KvLabel::create() {
    auto* label = new KvLabel();
    label->init();
    return eng::autoreleased(label);
}

KvLabel* KvLabel::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const eng::Size& dimensions, eng::TextHAlignment, eng::TextVAlignment) {
    if (!eng::FileUtils::getInstance()->isFileExist(fontFile)) {
        eng::logError("font file %s not found", fontFile.c_str());
        return nullptr;
    }
    auto* label = new KvLabel();
    label->init();
    label->autorelease();
    if (!label->setTTFConfig(fontFile, fontSize)) return label;
    label->setDimensions(dimensions.width, dimensions.height);
    label->setString(text);
    return label;
}

KvLabel* KvLabel::createWithBMFont(const std::string& text, const std::string& fontFile,
                                   eng::TextHAlignment hAlign, int maxLineWidth, const eng::Vec2&) {
    auto* label = new KvLabel();
    // The label joins the autorelease pool only after the font has loaded, so this failure path
    // still owns it and can delete it directly.
    if (!label->init() || !label->setBMFontFilePath(fontFile)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    label->setAlignment(hAlign);
    label->setMaxLineWidth(static_cast<float>(maxLineWidth));
    label->setString(text);
    return label;
}

KvLabel::~KvLabel() = default;

void KvLabel::setString(const std::string& text) {
    if (!bbCode_) {
        eng::Label::setString(text);
        return;
    }
    charColors_.clear();
    // parseColor_ carries over from character to character, so without this reset the last tag of
    // the previous text would colour the start of this one.
    parseColor_ = getColor();
    eng::Label::setString(stripSymbols(text));
    // For example "éa" is three bytes: the parser takes them as one character with one colour
    // while the label counts two, so the colours are dropped.
    if (static_cast<int>(charColors_.size()) != getStringLength()) {
        setCharacterColors({});
        return;
    }
    setCharacterColors(charColors_);
    // Letters already made carry their colour too, fully opaque, so that a letter faded or recoloured by
    // an earlier text shows the new mark-up (the same text shown again leaves the letters as they were);
    // letters made later start from the drawn colours. None are made here: each costs a node to draw.
    if (!hasLetters()) return;
    for (int i = 0; i < getStringLength(); ++i) {
        if (eng::LabelLetter* letter = getLetter(i)) {
            letter->setColor(charColors_[static_cast<std::size_t>(i)]);
            letter->setOpacity(255);
        }
    }
}

std::string KvLabel::stripSymbols(const std::string& text) {
    // Erasing each tag and walking on from the same index reads the same characters as copying the
    // text without its tags, which stays linear however many tags there are.
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // parseSymbol works on a copy of the index; when it refuses, the bracket falls through and
        // is copied as an ordinary character.
        if (text[i] == '[') {
            int pos = static_cast<int>(i);
            if (parseSymbol(text, pos)) {
                i = static_cast<std::size_t>(pos);
                continue;
            }
        }
        charColors_.push_back(parseColor_);
        const std::size_t length = static_cast<unsigned char>(text[i]) >= 0x80 ? 3 : 1;
        const std::size_t end = std::min(text.size(), i + length);
        out.append(text, i, end - i);
        i = end;
    }
    return out;
}

bool KvLabel::parseSymbol(const std::string& text, int& pos) {
    if (pos < 0) return false;
    const std::size_t at = static_cast<std::size_t>(pos);
    const std::size_t left = at < text.size() ? text.size() - at : 0;
    // Three bytes is the shortest tag, "[-]", and this check also makes the two reads below it
    // valid.
    if (left < 3 || static_cast<unsigned char>(text[at + 1]) >= 0x80) return false;
    if (text[at + 1] == '-' && text[at + 2] == ']') {
        // Tags do not nest: this returns to the label's own colour, not to the colour before the
        // last tag.
        parseColor_ = getColor();
        pos += 3;
        return true;
    }
    // The place of the closing bracket tells the two colour forms apart: offset 7 in "[FF8000]",
    // offset 10 in "[255128000]".
    if (left >= 8 && text[at + 7] == ']') {
        parseColor_ = parseColor3B_16(text, pos);
        pos += 8;
        return true;
    }
    if (left >= 11 && text[at + 10] == ']') {
        parseColor_ = parseColor3B_10(text, pos);
        pos += 11;
        return true;
    }
    return false;
}

eng::Color3B KvLabel::parseColor3B_16(const std::string& text, int pos) const {
    const std::size_t at = static_cast<std::size_t>(pos);
    if (pos < 0 || at + 7 > text.size()) return getColor();
    // With pos on the bracket of "[FF8000]", the pairs at offsets 1, 3 and 5 give 255, 128 and 0.
    return {readChannel(text, at + 1, 2, 16), readChannel(text, at + 3, 2, 16),
            readChannel(text, at + 5, 2, 16)};
}

eng::Color3B KvLabel::parseColor3B_10(const std::string& text, int pos) const {
    const std::size_t at = static_cast<std::size_t>(pos);
    if (pos < 0 || at + 10 > text.size()) return getColor();
    return {readChannel(text, at + 1, 3, 10), readChannel(text, at + 4, 3, 10),
            readChannel(text, at + 7, 3, 10)};
}

// There is one set of animation fields, so a new animation replaces a running one without calling
// the finished callback. A plain setString(text) does not end an animation; a later update
// overwrites that text.
void KvLabel::startAnimation(Kind kind, float duration, EaseType ease) {
    kind_ = kind;
    ease_ = ease;
    duration_ = duration;
    elapsed_ = 0;
    scheduleUpdate();
}

void KvLabel::setString(double target, float duration, EaseType ease, int decimals) {
    // The start is read from the text itself: "12 pcs" counts from 12, and text without a leading
    // number counts from 0.
    double shown = std::strtod(getString().c_str(), nullptr);
    if (!std::isfinite(shown)) shown = 0;
    start_ = shown;
    span_ = target - shown;
    decimals_ = decimals;
    startAnimation(Kind::Number, duration, ease);
}

void KvLabel::setString(const std::string& text, float duration, EaseType ease) {
    fullText_ = text;
    start_ = 0;
    span_ = static_cast<double>(text.size());
    setString(std::string());
    startAnimation(Kind::Bytes, duration, ease);
}

void KvLabel::setString2(const std::string& text, float interval, EaseType ease) {
    // Steps are counted in UTF-16 units, so a character stored as a surrogate pair takes two
    // intervals to appear.
    fullText16_ = toUtf16(text);
    start_ = 0;
    span_ = static_cast<double>(fullText16_.size());
    setString(std::string());
    // A non-positive (or NaN) interval adds one character per frame.
    startAnimation(Kind::Characters, interval > 0 ? interval : 0, ease);
}

float KvLabel::progress() const {
    // Written as a negation so that a NaN duration also counts as finished, like zero or a
    // negative one.
    if (!(duration_ > 0)) return 1;
    const float linear = elapsed_ / duration_;
    // Halfway through a duration of 2, EaseIn gives 0.25 and EaseOut about 0.71; with a duration
    // of 1 both are linear.
    switch (ease_) {
        case EaseIn:
            return std::pow(linear, duration_);
        case EaseOut:
            return std::pow(linear, 1 / duration_);
        default:
            return linear;
    }
}

std::string KvLabel::numberText(double value) const {
    static const char* const kFormats[] = {"%.0f", "%.1f", "%.2f", "%.3f"};
    const char* format = decimals_ >= 0 && decimals_ <= 3 ? kFormats[decimals_] : "%.4f";
    // The first call only measures, so a number of any length fits; the second writes its
    // terminator over the string's own.
    const int length = std::snprintf(nullptr, 0, format, value);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, format, value);
    return text;
}

void KvLabel::update(float dt) {
    if (kind_ == Kind::None) return;
    elapsed_ += dt;
    if (kind_ == Kind::Characters) {
        if (elapsed_ < duration_) return;
        // Keeping the remainder holds the average pace: with an interval of 0.05 and frames of
        // 0.02, the third frame adds a character and carries 0.01 over. At most one is added per
        // frame.
        elapsed_ -= duration_;
        start_ += 1;
        if (start_ >= span_)
            stopString();
        else
            setString(toUtf8(fullText16_, static_cast<std::size_t>(start_)));
        return;
    }
    const float p = progress();
    if (p >= 1) {
        stopString();
    } else if (kind_ == Kind::Number) {
        eng::Label::setString(numberText(start_ + static_cast<double>(p) * span_));
    } else {
        // The byte count rounds down, so the complete text appears only through stopString().
        setString(fullText_.substr(0, static_cast<std::size_t>(static_cast<double>(p) * span_)));
    }
}

bool KvLabel::stopString() {
    const Kind kind = kind_;
    if (kind == Kind::None) return false;
    // The state is cleared and the update unscheduled before the callback runs; done afterwards,
    // this would cancel an animation the callback had just started.
    kind_ = Kind::None;
    unscheduleUpdate();
    if (kind == Kind::Number)
        eng::Label::setString(numberText(start_ + span_));
    else if (kind == Kind::Bytes)
        setString(fullText_);
    else
        setString(toUtf8(fullText16_, fullText16_.size()));
    // The callback may start another animation or remove the label.
    if (finished_) {
        // Calling a copy keeps the function alive even if it replaces finished_ or destroys the
        // label, and no member is touched after it returns.
        std::function<void()> finished = finished_;
        finished();
    }
    return true;
}
