/*
 * Decodes UTF-8 into code points, encodes them back, and places code points as pens on lines. The
 * layout works by index: text, advances and kerning run in parallel, and the result holds one pen
 * and one line number per code point, spaces and newlines included. A first pass cuts the text
 * into lines with pens measured from x = 0; a second moves them to their aligned place in the box,
 * which it can do only once the line widths and line count are known.
 */
#include "engine/text/TextLayout.h"

#include <algorithm>

namespace eng {

namespace {

// Written by the decoder for a byte it cannot use and by the encoder for a value UTF-8 cannot
// carry, so a malformed text does not survive a round trip unchanged.
constexpr char32_t kReplacement = 0xFFFD;

bool inRange(char32_t c, char32_t low, char32_t high) {
    return c >= low && c <= high;
}

}  // namespace

std::u32string TextLayout::decodeUtf8(const std::string& text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char lead = bytes[i];
        int length = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, c = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, c = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, c = lead & 0x07, minimum = 0x10000;
        }
        // A stray continuation byte or a lead of 0xF8 and up has left length at 0; a sequence cut
        // off by the end of the text fails here before its missing bytes are read.
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= n;
        for (int k = 1; valid && k < length; ++k) {
            const unsigned char next = bytes[i + static_cast<std::size_t>(k)];
            if ((next & 0xC0) != 0x80) valid = false;
            // For the bytes E2 82 AC, c goes 0x2, 0x82, 0x20AC.
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        if (valid && (c < minimum || c > 0x10FFFF || inRange(c, 0xD800, 0xDFFF))) valid = false;
        if (valid) {
            out.push_back(c);
            i += static_cast<std::size_t>(length);
        } else {
            // Only one byte is skipped, so decoding resumes at the next possible lead. The
            // overlong pair C0 80 gives c = 0, below the minimum 0x80, and ends as two
            // replacements, as 80 fails too.
            out.push_back(kReplacement);
            ++i;
        }
    }
    return out;
}

std::string TextLayout::encodeUtf8(const std::u32string& text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c > 0x10FFFF || inRange(c, 0xD800, 0xDFFF)) c = kReplacement;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// canBreakBetween asks this of both neighbours, so an ideograph beside a Latin letter offers no
// break. The ideographic space counts as a space instead: a line may break after it, not before.
bool TextLayout::breaksBetweenCharacters(char32_t c) {
    return inRange(c, 0x2E80, 0x2FDF)        // CJK radicals
           || inRange(c, 0x3001, 0x303F)     // CJK symbols and punctuation (not the ideographic space)
           || inRange(c, 0x3040, 0x30FF)     // Hiragana, Katakana
           || inRange(c, 0x3400, 0x4DBF)     // CJK extension A
           || inRange(c, 0x4E00, 0x9FFF)     // CJK unified ideographs
           || inRange(c, 0xF900, 0xFAFF)     // CJK compatibility ideographs
           || inRange(c, 0xFF00, 0xFFEF)     // full-width forms
           || inRange(c, 0x20000, 0x3FFFF);  // supplementary ideographic planes
}

TextLayout::Result TextLayout::layout(const std::u32string& text, const std::vector<float>& advances,
                                      const std::vector<float>& kerningBefore, const Params& params) {
    const std::size_t n = text.size();
    Result result;
    result.pens.assign(n, Vec2());
    result.lineOf.assign(n, 0);
    const float wrap = params.wrapWidth;
    auto advance = [&](std::size_t i) { return i < advances.size() ? advances[i] : 0.0f; };
    auto kerning = [&](std::size_t i) { return i < kerningBefore.size() ? kerningBefore[i] : 0.0f; };

    // Pass 1: break into lines, placing pens along each line from x = 0.
    std::size_t start = 0;
    int line = 0;
    bool more = n > 0;
    while (more) {
        float x = 0;
        float width = 0;  // right edge of the last non-space character
        bool hasInk = false;
        bool wrapped = false;
        std::size_t lastBreak = start;  // where the next line starts if this one breaks at the last chance
        std::size_t next = n;           // where the next line starts
        more = false;
        for (std::size_t i = start; i < n; ++i) {
            const char32_t c = text[i];
            if (c == U'\n') {
                result.pens[i] = {x, 0};
                result.lineOf[i] = line;
                next = i + 1;
                more = true;  // a line follows a newline, even an empty last one
                break;
            }
            if (i > start && canBreakBetween(text[i - 1], c)) lastBreak = i;
            // The first character of a line has no neighbour on its left, so its kerning is
            // dropped.
            const float pen = x + (i > start ? kerning(i) : 0.0f);
            const float right = pen + advance(i);
            // Spaces may hang past the wrap width, and hasInk lets the first visible character
            // stay however wide it is. So i is greater than start here, each line takes at least
            // one character, and the loop ends.
            if (wrap > 0 && hasInk && !isSpace(c) && right > wrap + 0.001f) {
                // With no chance to break on this line, the word is cut before character i.
                next = lastBreak > start ? lastBreak : i;
                wrapped = more = true;
                break;
            }
            result.pens[i] = {pen, 0};
            result.lineOf[i] = line;
            x = right;
            if (!isSpace(c)) {
                width = right;
                hasInk = true;
            }
        }
        // Broken at an earlier opportunity: the characters after it move to the next line.
        if (wrapped) {
            // width may still count characters that are moving down. With advances of 10, no
            // kerning and a wrap width of 45, "ab cd" stops at d (right edge 50) with width 40;
            // next is 3, the width falls back to 20, and c gets a new pen on the next line.
            width = 0;
            for (std::size_t i = start; i < next; ++i)
                if (!isSpace(text[i])) width = result.pens[i].x + advance(i);
        }
        result.lineWidths.push_back(width);
        start = next;
        ++line;
    }

    // Pass 2: align lines in the box.
    const std::size_t lines = result.lineWidths.size();
    float textWidth = 0;
    for (float w : result.lineWidths)
        textWidth = std::max(textWidth, w);
    // With no lines, lines - 1 would wrap around as an unsigned number.
    const float textHeight = lines == 0 ? 0
                                        : static_cast<float>(lines) * params.lineHeight +
                                              static_cast<float>(lines - 1) * params.lineSpacing;
    result.size.width = params.box.width > 0 ? params.box.width : textWidth;
    result.size.height = params.box.height > 0 ? params.box.height : textHeight;

    // The y of the first line's upper edge. For a text 40 high in a box 100 high it is 100, 70 or
    // 40 for TOP, CENTER and BOTTOM.
    float top = result.size.height;
    if (params.vAlignment == TextVAlignment::CENTER)
        top = result.size.height - (result.size.height - textHeight) / 2;
    else if (params.vAlignment == TextVAlignment::BOTTOM)
        top = textHeight;

    std::vector<float> lineX(lines, 0.0f);
    for (std::size_t l = 0; l < lines; ++l) {
        if (params.hAlignment == TextHAlignment::CENTER)
            lineX[l] = (result.size.width - result.lineWidths[l]) / 2;
        else if (params.hAlignment == TextHAlignment::RIGHT)
            lineX[l] = result.size.width - result.lineWidths[l];
    }
    for (std::size_t i = 0; i < n; ++i) {
        const auto l = static_cast<std::size_t>(result.lineOf[i]);
        result.pens[i].x += lineX[l];
        result.pens[i].y =
            top - params.ascent - static_cast<float>(l) * (params.lineHeight + params.lineSpacing);
    }
    return result;
}

}  // namespace eng
