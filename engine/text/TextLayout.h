// Line breaking and placement of text for labels: UTF-8 decoding, wrapping at spaces (Korean included) and
// between Chinese or Japanese characters, horizontal and vertical alignment, independent of where the
// glyphs come from.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace eng {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class TextLayout {
public:
    struct Params {
        // Lines are broken before a character whose right edge would pass this width; 0 for no wrapping.
        float wrapWidth = 0;
        // Baseline-to-baseline distance of the font, and extra distance added between lines.
        float lineHeight = 0;
        float lineSpacing = 0;
        // Distance from the top of a line to its baseline.
        float ascent = 0;
        TextHAlignment hAlignment = TextHAlignment::LEFT;
        TextVAlignment vAlignment = TextVAlignment::TOP;
        // The box the text is aligned in; a zero width or height is fitted to the text.
        Size box;
    };

    struct Result {
        // Per code point: pen position (left of the character, on its baseline) in box coordinates,
        // origin bottom-left, y up; and the line it is on.
        std::vector<Vec2> pens;
        std::vector<int> lineOf;
        // Width of each line without its trailing spaces.
        std::vector<float> lineWidths;
        // The box: the given size, or the text's extent where the box was zero.
        Size size;
    };

    // Code points of a UTF-8 text; each byte of a malformed sequence becomes U+FFFD.
    static std::u32string decodeUtf8(const std::string& text);
    static std::string encodeUtf8(const std::u32string& text);

    static bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }
    // Kana, CJK ideographs and CJK punctuation: scripts written without spaces, so a line may break
    // between any two of them. Hangul is not among them: Korean puts spaces between words and breaks
    // there, as English does.
    static bool breaksBetweenCharacters(char32_t c);
    // Whether a wrapped line may start at `next` when it follows `previous`.
    static bool canBreakBetween(char32_t previous, char32_t next) {
        return (isSpace(previous) && !isSpace(next)) ||
               (breaksBetweenCharacters(previous) && breaksBetweenCharacters(next));
    }

    // Lays text out given each code point's advance and the kerning applied before it (relative to the
    // code point before it on the same line); both vectors have one entry per code point.
    static Result layout(const std::u32string& text, const std::vector<float>& advances,
                         const std::vector<float>& kerningBefore, const Params& params);
};

}  // namespace eng
