// Line breaking, alignment and UTF-8 decoding of label text, with fixed-width stand-in metrics.
#include "engine/text/TextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using eng::TextHAlignment;
using eng::TextLayout;
using eng::TextVAlignment;

constexpr float kAdvance = 10;

TextLayout::Result layOut(const std::u32string& text, const TextLayout::Params& params) {
    return TextLayout::layout(text, std::vector<float>(text.size(), kAdvance),
                              std::vector<float>(text.size(), 0.0f), params);
}

// The text of each line as laid out (a newline belongs to the line it ends and is left out).
std::vector<std::u32string> linesOf(const std::u32string& text, const TextLayout::Result& result) {
    std::vector<std::u32string> lines(result.lineWidths.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != U'\n') lines[static_cast<std::size_t>(result.lineOf[i])] += text[i];
    return lines;
}

TEST(TextLayoutTest, DecodesUtf8ByCodePoint) {
    EXPECT_EQ(TextLayout::decodeUtf8("A가 나"), std::u32string(U"A가 나"));
    EXPECT_EQ(TextLayout::decodeUtf8("골드가 부족합니다").size(), 9u) << "Hangul syllables are one each";
    EXPECT_EQ(TextLayout::decodeUtf8("\xF0\x9F\x98\x80").size(), 1u);
    // A cut sequence, a stray continuation byte and an overlong form each become replacement characters.
    EXPECT_EQ(TextLayout::decodeUtf8("a\xEA\xB0"), std::u32string(U"a\uFFFD\uFFFD"));
    EXPECT_EQ(TextLayout::decodeUtf8("\x80z"), std::u32string(U"\uFFFDz"));
    EXPECT_EQ(TextLayout::decodeUtf8("\xC0\xAF"), std::u32string(U"\uFFFD\uFFFD"));
    const std::string mixed = "Lv.3 강화 完了 \xF0\x9F\x98\x80";
    EXPECT_EQ(TextLayout::encodeUtf8(TextLayout::decodeUtf8(mixed)), mixed);
}

TEST(TextLayoutTest, BreaksLinesAtSpacesInKoreanAsInEnglishAndBetweenChineseCharacters) {
    struct Case {
        std::u32string text;
        float wrap;
        std::vector<std::u32string> lines;
    };
    const Case cases[] = {
        {U"aaa bbb", 0, {U"aaa bbb"}},
        {U"aaa bbb", 65, {U"aaa ", U"bbb"}},
        {U"aaa bbb ccc", 75, {U"aaa bbb ", U"ccc"}},
        // Spaces may hang past the edge; the next word starts the new line.
        {U"aaa     bbb", 40, {U"aaa     ", U"bbb"}},
        // No break opportunity: the word is cut where it overflows.
        {U"abcdefgh", 35, {U"abc", U"def", U"gh"}},
        // Korean breaks between words, and cuts a word only when it is wider than the line.
        {U"골드가 부족합니다", 75, {U"골드가 ", U"부족합니다"}},
        {U"ab 가나다", 45, {U"ab ", U"가나다"}},
        {U"가나다라마", 25, {U"가나", U"다라", U"마"}},
        {U"골드가 부족합니다", 45, {U"골드가 ", U"부족합니", U"다"}},
        // Chinese and Japanese have no spaces: a line may break between any two of their characters.
        {U"ab 日本語", 45, {U"ab 日", U"本語"}},
        {U"日本語です", 25, {U"日本", U"語で", U"す"}},
        // Latin next to Hangul is no break opportunity; the overflow cuts there.
        {U"ab가나", 35, {U"ab가", U"나"}},
        {U"a\n\nb", 0, {U"a", U"", U"b"}},
        {U"a\n", 0, {U"a", U""}},
        {U"aaaa\nbb cc", 45, {U"aaaa", U"bb ", U"cc"}},
        // A first character wider than the line still goes on it.
        {U"abc", 5, {U"a", U"b", U"c"}},
    };
    for (const Case& c : cases) {
        TextLayout::Params params;
        params.wrapWidth = c.wrap;
        params.lineHeight = 20;
        const TextLayout::Result result = layOut(c.text, params);
        EXPECT_EQ(linesOf(c.text, result), c.lines) << TextLayout::encodeUtf8(c.text) << " at " << c.wrap;
        for (float width : result.lineWidths) {
            if (c.wrap >= kAdvance) {
                EXPECT_LE(width, c.wrap) << TextLayout::encodeUtf8(c.text);
            }
        }
    }
}

TEST(TextLayoutTest, LineWidthsLeaveOutTrailingSpacesAndWrappedLinesStartAtZero) {
    TextLayout::Params params;
    params.wrapWidth = 65;
    params.lineHeight = 20;
    const std::u32string text = U"aaa bbb";
    const TextLayout::Result result = layOut(text, params);
    ASSERT_EQ(result.lineWidths.size(), 2u);
    EXPECT_EQ(result.lineWidths[0], 30);
    EXPECT_EQ(result.lineWidths[1], 30);
    EXPECT_EQ(result.pens[4].x, 0) << "the second line begins at the left edge";
    EXPECT_EQ(result.size, eng::Size(30, 40)) << "a fitted box is the widest line by the lines' height";
    EXPECT_TRUE(layOut(U"", params).lineWidths.empty());
    EXPECT_EQ(layOut(U"", params).size, eng::Size(0, 0));
}

TEST(TextLayoutTest, AlignsLinesInTheBox) {
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        float firstLineX, secondLineX;
        float top;  // top of the text block
    };
    // Lines "aaa" (30) and "bbbbb" (50) in a 100 × 100 box, lines 20 high with 4 between: block 44 high.
    const Case cases[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP, 0, 0, 100},
        {TextHAlignment::CENTER, TextVAlignment::CENTER, 35, 25, 72},
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, 70, 50, 44},
    };
    const std::u32string text = U"aaa\nbbbbb";
    for (const Case& c : cases) {
        TextLayout::Params params;
        params.lineHeight = 20;
        params.lineSpacing = 4;
        params.ascent = 16;
        params.hAlignment = c.h;
        params.vAlignment = c.v;
        params.box = eng::Size(100, 100);
        const TextLayout::Result result = layOut(text, params);
        EXPECT_EQ(result.size, eng::Size(100, 100));
        EXPECT_FLOAT_EQ(result.pens[0].x, c.firstLineX);
        EXPECT_FLOAT_EQ(result.pens[4].x, c.secondLineX);
        EXPECT_FLOAT_EQ(result.pens[0].y, c.top - 16) << "the first baseline is an ascent below the top";
        EXPECT_FLOAT_EQ(result.pens[4].y, c.top - 16 - 24)
            << "lines are a line height plus the spacing apart";
    }
    // With no box, the narrower line centres within the widest, and line spacing adds to the height.
    TextLayout::Params fitted;
    fitted.lineHeight = 20;
    fitted.lineSpacing = 4;
    fitted.hAlignment = TextHAlignment::CENTER;
    const TextLayout::Result result = layOut(text, fitted);
    EXPECT_EQ(result.size, eng::Size(50, 44));
    EXPECT_FLOAT_EQ(result.pens[0].x, 10);
}

TEST(TextLayoutTest, KerningMovesAPenExceptAtTheStartOfALine) {
    const std::u32string text = U"AV AV";
    const std::vector<float> advances(text.size(), kAdvance);
    const std::vector<float> kerning = {0, -3, 0, 0, -3};
    TextLayout::Params params;
    params.lineHeight = 20;
    TextLayout::Result result = TextLayout::layout(text, advances, kerning, params);
    EXPECT_FLOAT_EQ(result.pens[1].x, 7);
    EXPECT_FLOAT_EQ(result.lineWidths[0], 44);
    // Wrapped before the second "AV", whose "A" now starts a line and gets no kerning against the space.
    const std::vector<float> kerningAfterSpace = {0, -3, 0, -5, -3};
    params.wrapWidth = 30;
    result = TextLayout::layout(text, advances, kerningAfterSpace, params);
    EXPECT_FLOAT_EQ(result.pens[3].x, 0);
    EXPECT_FLOAT_EQ(result.pens[4].x, 7);
}

}  // namespace
