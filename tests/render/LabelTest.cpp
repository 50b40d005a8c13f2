// TrueType and bitmap-font labels: creation failures, character indexing, wrapping, per-letter colours and
// outlines checked on rendered pixels, and the glyph atlas growing under a label.
#include "engine/text/Label.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "RenderTestScene.h"
#include "engine/base/Log.h"
#include "engine/services/FileUtils.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/LabelLetter.h"
#include "engine/text/TextLayout.h"

using eng::Color3B;
using eng::Color4B;
using eng::Label;
using eng::TextHAlignment;
using eng::TextVAlignment;

namespace {

// The tests with Hangul and Latin text all load this one face from an absolute system path, so it
// has to be installed on the machine and hold glyphs for both scripts.
const std::string kFont = "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf";
// Several tests depend on the exact numbers in this fixture, among them the advances of A and B
// and the kerning between them. It also serves as a readable file that is not TrueType.
const std::string kTinyFnt = std::string(BRICKMOOR_FIXTURES_DIR) + "/render/tiny_font.fnt";

// The colour tests leave wide gaps between them, so a blended edge pixel counts for none:
// half-covered red on black is about (128, 0, 0) and fails the 180 limit. A pixel can't satisfy
// two of them either, since red needs green below 70 where yellow needs it above 180, and white
// needs blue above 200 where yellow needs it below 70.
bool isRed(Color4B c) {
    return c.r > 180 && c.g < 70 && c.b < 70;
}
bool isBlue(Color4B c) {
    return c.b > 180 && c.r < 70 && c.g < 70;
}
bool isWhite(Color4B c) {
    return c.r > 200 && c.g > 200 && c.b > 200;
}
bool isYellow(Color4B c) {
    return c.r > 180 && c.g > 180 && c.b < 70;
}

class LabelTest : public rendertest::RenderTest {
protected:
    // Both font caches are static and outlive a test. Emptying them here keeps one test from
    // starting with a font or a grown atlas that another one loaded.
    void TearDown() override {
        rendertest::RenderTest::TearDown();
        eng::FontAtlas::purgeCache();
        eng::BitmapFont::purgeCache();
    }

    // The letter's rectangle in world (here: pixel) coordinates.
    static eng::Rect worldBox(Label* label, eng::Node* letter) {
        // A letter's bounding box is in the label's coordinates, so it is the label that converts
        // it. Two opposite corners are enough only while the label is not rotated; a turned label
        // would need all four.
        const eng::Rect box = letter->getBoundingBox();
        const eng::Vec2 a = label->convertToWorldSpace(box.origin);
        const eng::Vec2 b = label->convertToWorldSpace({box.getMaxX(), box.getMaxY()});
        return {a, eng::Size(b.x - a.x, b.y - a.y)};
    }

    // Pixels of the last frame inside a world rectangle that satisfy the test.
    int count(const eng::Rect& r, const std::function<bool(Color4B)>& test) const {
        int n = 0;
        // The casts drop the fraction and the upper edge is exclusive, so a span of 25.6 to 45.2
        // visits pixels 25 to 44. Letters may reach past the picture, hence the 0 to 99 check
        // before a pixel is read.
        for (int y = static_cast<int>(r.getMinY()); y < static_cast<int>(r.getMaxY()); ++y)
            for (int x = static_cast<int>(r.getMinX()); x < static_cast<int>(r.getMaxX()); ++x)
                if (x >= 0 && y >= 0 && x < 100 && y < 100 && test(at(x, y))) ++n;
        return n;
    }
};

TEST_F(LabelTest, MissingOrUnreadableFontsGiveNoLabel) {
    EXPECT_EQ(Label::createWithTTF("x", "fonts/no_such_font.ttf", 20), nullptr);
    EXPECT_EQ(Label::createWithTTF("x", "", 20), nullptr);
    // The file exists and can be read, so here the refusal has to come from its contents and not
    // from a failed lookup.
    EXPECT_EQ(Label::createWithTTF("x", kTinyFnt, 20), nullptr) << "not a TrueType file";
    EXPECT_EQ(Label::createWithBMFont("fonts/no_such_font.fnt", "x"), nullptr);

    // The process id in the name keeps test runs that go on at the same time out of each other's
    // folder.
    const auto dir = std::filesystem::temp_directory_path() / ("brickmoor-fnt-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Each stream is a temporary that closes at the end of its statement, so the text is on disk
    // before a label tries to load it.
    std::ofstream(dir / "junk.fnt") << "not a font\n";
    // The description itself is well formed and defines the character asked for below. Only the
    // page image is absent, so that alone must make creation fail.
    std::ofstream(dir / "nopage.fnt") << "common lineHeight=10 base=8 pages=1\npage id=0 file=\"gone.png\"\n"
                                         "char id=65 x=0 y=0 width=4 height=6 xadvance=6 page=0\n";
    EXPECT_EQ(Label::createWithBMFont((dir / "junk.fnt").string(), "x"), nullptr);
    EXPECT_EQ(Label::createWithBMFont((dir / "nopage.fnt").string(), "A"), nullptr);
    std::filesystem::remove_all(dir);

    eng::BitmapFont::Description description;
    // With pages=1 the only valid page index is 0, so page=3 must be refused. Parsing from a
    // string needs neither a file nor an image.
    EXPECT_FALSE(eng::BitmapFont::parse("common lineHeight=10 pages=1\nchar id=65 page=3\n", description))
        << "a char on a page the file does not have";
}

TEST_F(LabelTest, BitmapFontsWithAbsurdNumbersAreCheckedAtLoad) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("brickmoor-fnt-absurd-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // A real page image is supplied so that the numbers in the description are the only thing that
    // can be rejected.
    std::filesystem::copy_file(std::string(BRICKMOOR_FIXTURES_DIR) + "/render/tiny_font.png",
                               dir / "tiny_font.png");
    const std::string head = "common lineHeight=10 base=8 pages=1\npage id=0 file=\"tiny_font.png\"\n";
    // Only char 66 is usable. Char 65 has extreme sizes, 67 an offset of 5000, 68 a width far
    // beyond the page and 69 an advance too large for an int, and the kerning of -100000 is out of
    // range as well.
    std::ofstream(dir / "absurd.fnt")
        << head
        // Extreme integers (and one beyond an int) that overflowed the quad arithmetic while drawing.
        << "char id=65 x=-2147483648 y=0 width=2147483647 height=2147483647 yoffset=2147483647 "
           "xadvance=2147483647 page=0\n"
        << "char id=66 x=8 y=0 width=6 height=6 xoffset=0 yoffset=2 xadvance=7 page=0\n"
        << "char id=67 x=8 y=0 width=6 height=6 xoffset=5000 yoffset=2 xadvance=7 page=0\n"
        << "char id=68 x=10 y=4 width=100000 height=4 xadvance=7 page=0\n"
        << "char id=69 x=0 y=0 width=4 height=6 xadvance=99999999999 page=0\n"
        << "kerning first=66 second=66 amount=-100000\n";
    std::ofstream(dir / "tall.fnt")
        << "common lineHeight=2147483647 base=8 pages=1\npage id=0 file=\"tiny_font.png\"\n"
        << "char id=65 x=0 y=0 width=4 height=6 xadvance=6 page=0\n";

    // The capture has to exist before the font is loaded, because the message is written during
    // loading.
    eng::LogCapture log;
    Label* label = Label::createWithBMFont((dir / "absurd.fnt").string(), "ABCDEB");
    ASSERT_NE(label, nullptr);
    // The five are the chars 65, 67, 68 and 69 plus the one kerning. Comparing the whole text also
    // shows that they are reported together in a single message and that nothing else was logged.
    EXPECT_EQ(log.text(), "BitmapFont: 5 chars or kernings of \"" + (dir / "absurd.fnt").string() +
                              "\" lie outside their page or reach beyond 4096 pixels; they are left out\n");
    const eng::BitmapFont::Description& d =
        eng::BitmapFont::getOrCreate((dir / "absurd.fnt").string())->getDescription();
    EXPECT_EQ(d.chars.size(), 1u);
    EXPECT_TRUE(d.kernings.empty());
    // Only the two B's draw: one glyph of 6 pixels beside the other, 7 apart.
    EXPECT_EQ(label->getContentSize(), eng::Size(14, 10));
    label->setPosition(50, 50);
    scene_->addChild(label);
    // No pixel is read back; the frame is there to run the drawing arithmetic over what is left of
    // the font.
    frame();

    // A bad char can be dropped by itself, but the line height applies to the whole font, so here
    // the font is refused.
    EXPECT_EQ(Label::createWithBMFont((dir / "tall.fnt").string(), "A"), nullptr);
    // The capture still holds the message about the first font, so this looks for a part of the
    // text instead of comparing all of it.
    EXPECT_TRUE(
        log.contains("the line height or base of \"" + (dir / "tall.fnt").string() + "\" is beyond 4096"));
    std::filesystem::remove_all(dir);
}

TEST_F(LabelTest, CountsEveryCodePointAndGivesLettersOnlyToDrawnCharacters) {
    Label* label = Label::createWithTTF("안녕 하세요\nOK", kFont, 20);
    ASSERT_NE(label, nullptr);
    // Code points are counted, not bytes: five syllables, a space, a newline and two Latin letters
    // make 9, while the UTF-8 text is 19 bytes long. Indices 0 to 5 are the first line, 6 is the
    // newline, and 7 and 8 are "OK".
    EXPECT_EQ(label->getStringLength(), 9);
    EXPECT_EQ(label->getStringNumLines(), 2);
    EXPECT_EQ(label->getLetter(2), nullptr) << "a space draws nothing";
    EXPECT_EQ(label->getLetter(6), nullptr) << "nor does the newline";
    // Valid indices end at 8, so 9 is the first one past the text. It and -1 give null rather than
    // the nearest letter.
    EXPECT_EQ(label->getLetter(9), nullptr);
    EXPECT_EQ(label->getLetter(-1), nullptr);
    ASSERT_NE(label->getLetter(0), nullptr);
    ASSERT_NE(label->getLetter(3), nullptr);
    ASSERT_NE(label->getLetter(7), nullptr);
    EXPECT_GT(label->getLetter(3)->getPositionX(), label->getLetter(1)->getPositionX());
    // World y grows upwards, so a letter on a lower line has the smaller y.
    EXPECT_LT(label->getLetter(7)->getPositionY(), label->getLetter(0)->getPositionY() - 10)
        << "\"OK\" is on the second line";
    EXPECT_GT(label->getContentSize().width, 0);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 2 * label->getLineHeight());

    // Line spacing goes between lines only, so two lines gain 7 once, not twice.
    label->setLineSpacing(7);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 2 * label->getLineHeight() + 7);
    // A carriage return before a newline takes no room and draws nothing.
    Label* plain = Label::createWithTTF("ab\nc", kFont, 20);
    Label* crlf = Label::createWithTTF("ab\r\nc", kFont, 20);
    // The carriage return keeps its own index even though it has no letter: a, b, return, newline
    // and c make 5. Dropping it from the count would shift every later index.
    EXPECT_EQ(crlf->getStringLength(), 5);
    EXPECT_EQ(crlf->getStringNumLines(), 2);
    EXPECT_EQ(crlf->getLetter(2), nullptr);
    EXPECT_EQ(crlf->getContentSize(), plain->getContentSize());

    label->setString("");
    EXPECT_EQ(label->getStringLength(), 0);
    EXPECT_EQ(label->getContentSize(), eng::Size(0, 0));
}

TEST_F(LabelTest, CaretPositionsStepByCodePointFromTheStartToTheEndOfTheText) {
    Label* label = Label::createWithTTF("가a 나", kFont, 20);
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint({0, 0});
    float previous = label->getCaretX(0);
    EXPECT_FLOAT_EQ(previous, 0);
    // Four code points have five caret positions, 0 to 4. The step over the space must move the
    // caret too, although a space has no letter.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_GT(label->getCaretX(i), previous) << "caret " << i;
        previous = label->getCaretX(i);
    }
    EXPECT_NEAR(label->getCaretX(4), label->getContentSize().width, 1) << "after the last character";
    // Indices outside the text are clamped to its ends: 9 gives the position after the last
    // character and -1 the one before the first.
    EXPECT_FLOAT_EQ(label->getCaretX(9), label->getCaretX(4));
    EXPECT_FLOAT_EQ(label->getCaretX(-1), 0);
    label->setString("");
    EXPECT_FLOAT_EQ(label->getCaretX(0), 0);
}

TEST_F(LabelTest, CutsAHangulWordWiderThanTheLineWithinTheMaximumLineWidth) {
    // These 14 syllables have no space between them, so a line can only be broken inside the word.
    Label* label = Label::createWithTTF("가나다라마바사아자차카타파하", kFont, 20);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getStringNumLines(), 1);
    const float oneLine = label->getContentSize().width;
    label->setMaxLineWidth(100);
    EXPECT_GE(label->getStringNumLines(), 3);
    EXPECT_LE(label->getContentSize().width, 100);
    // The text holds only drawn characters, so getLetter gives a letter at each index. That also
    // relies on the line breaks from wrapping not being counted in the string length. The boxes
    // are in label coordinates, and half a pixel is allowed for rounding.
    for (int i = 0; i < label->getStringLength(); ++i)
        EXPECT_LE(label->getLetter(i)->getBoundingBox().getMaxX(), 100.5f) << "letter " << i;
    // Dimensions take precedence and set the box.
    label->setDimensions(oneLine + 1, 0);
    EXPECT_EQ(label->getStringNumLines(), 1);
    EXPECT_FLOAT_EQ(label->getContentSize().width, oneLine + 1);

    // Centred in a box, a line's letters sit around the box's middle.
    Label* centred = Label::createWithTTF("가나", kFont, 20, eng::Size(200, 80), TextHAlignment::CENTER,
                                          TextVAlignment::CENTER);
    ASSERT_NE(centred, nullptr);
    EXPECT_EQ(centred->getContentSize(), eng::Size(200, 80));
    // The middle is taken between the left edge of the first glyph and the right edge of the last.
    // Glyph boxes need not fill their advances evenly, which is why the check against 100 allows a
    // few pixels.
    const float middle = (centred->getLetter(0)->getBoundingBox().getMinX() +
                          centred->getLetter(1)->getBoundingBox().getMaxX()) /
                         2;
    EXPECT_NEAR(middle, 100, 3);
    EXPECT_NEAR(centred->getLetter(0)->getPositionY(), 40, 4);
}

TEST_F(LabelTest, LettersCarryTheirOwnColoursAndTheRestShowTheLabelColour) {
    Label* label = Label::createWithTTF("HHH", kFont, 34);
    ASSERT_NE(label, nullptr);
    label->setPosition(50, 50);
    label->setColor(Color3B::YELLOW);
    scene_->addChild(label);
    label->getLetter(0)->setColor(Color3B::RED);
    label->getLetter(1)->setColor(Color3B::BLUE);
    frame();

    // The boxes are worked out once and used again after later frames, which holds because
    // changing a colour or an opacity does not move a letter.
    const eng::Rect first = worldBox(label, label->getLetter(0));
    const eng::Rect second = worldBox(label, label->getLetter(1));
    const eng::Rect third = worldBox(label, label->getLetter(2));
    EXPECT_GT(count(first, isRed), 40);
    EXPECT_EQ(count(first, isBlue), 0);
    EXPECT_GT(count(second, isBlue), 40);
    EXPECT_EQ(count(second, isRed), 0);
    EXPECT_GT(count(third, isYellow), 40) << "an uncoloured letter shows the label's colour";
    EXPECT_EQ(count(third, isRed) + count(third, isBlue), 0);

    // A letter's colour replaces the label's (it is not darkened by it); its opacity fades only it.
    label->setColor(Color3B(0, 255, 0));
    label->getLetter(1)->setOpacity(0);
    frame();
    EXPECT_GT(count(first, isRed), 40);
    // The background is black, so any visible remainder of the faded letter, in whatever colour,
    // would lift the channel sum above 30.
    EXPECT_EQ(count(second, [](Color4B c) { return c.r + c.g + c.b > 30; }), 0);

    // The same text again keeps the letters as they are; a new text puts them back to the label's looks.
    eng::LabelLetter* kept = label->getLetter(0);
    label->setString("HHH");
    EXPECT_EQ(label->getLetter(0), kept);
    EXPECT_TRUE(label->getLetter(0)->hasOwnColor());
    // Only the third character differs, yet the first two letters are checked: the reset covers
    // the whole label, not just the characters that changed.
    label->setString("HHI");
    EXPECT_FALSE(label->getLetter(0)->hasOwnColor());
    EXPECT_EQ(label->getLetter(1)->getOpacity(), 255);
}

TEST_F(LabelTest, CharacterColoursPaintTheirCharactersUntilTheTextChanges) {
    Label* label = Label::createWithTTF("HHH", kFont, 34);
    ASSERT_NE(label, nullptr);
    label->setPosition(50, 50);
    label->setColor(Color3B::YELLOW);
    scene_->addChild(label);
    // Two colours for three characters leave the last one without an entry.
    label->setCharacterColors({Color3B::RED, Color3B::BLUE});
    frame();
    const eng::Rect first = worldBox(label, label->getLetter(0));
    const eng::Rect second = worldBox(label, label->getLetter(1));
    const eng::Rect third = worldBox(label, label->getLetter(2));
    EXPECT_GT(count(first, isRed), 40);
    EXPECT_GT(count(second, isBlue), 40);
    EXPECT_GT(count(third, isYellow), 40) << "a character past the list shows the label's colour";

    // A letter's own colour wins; a new text drops the list.
    label->getLetter(1)->setColor(Color3B::RED);
    frame();
    EXPECT_EQ(count(second, isBlue), 0);
    label->setString("HHI");
    EXPECT_TRUE(label->getCharacterColors().empty());
}

TEST_F(LabelTest, AnOutlineSurroundsTheTextBeneathTheFillInOneDrawCall) {
    Label* plain = Label::createWithTTF("I", kFont, 60);
    ASSERT_NE(plain, nullptr);
    const float plainWidth = plain->getContentSize().width;

    Label* label = Label::createWithTTF("I", kFont, 60);
    label->enableOutline(Color4B(255, 0, 0, 255), 4);
    EXPECT_FLOAT_EQ(label->getContentSize().width, plainWidth + 8) << "room for the outline on both sides";
    label->setPosition(50, 50);
    scene_->addChild(label);
    const eng::FrameStats stats = frame();
    EXPECT_EQ(stats.drawCalls, 1u) << "outline and fill quads share the atlas page";

    const eng::Rect stem = worldBox(label, label->getLetter(0));
    // The scan runs along one pixel row through the middle of the letter, where an "I" is just its
    // upright stem.
    const int row = static_cast<int>(stem.getMidY());
    int firstWhite = -1, lastWhite = -1;
    for (int x = 0; x < 100; ++x)
        if (isWhite(at(x, row))) {
            if (firstWhite < 0) firstWhite = x;
            lastWhite = x;
        }
    // This also fails when no white was found, since firstWhite is then still -1.
    ASSERT_GT(firstWhite, 0);
    ASSERT_GT(lastWhite - firstWhite, 3) << "the stem is drawn in white on top";
    auto redWithin = [&](int from, int to) {
        for (int x = from; x <= to; ++x)
            if (isRed(at(x, row))) return true;
        return false;
    };
    // The outline is 4 pixels wide but 5 are searched, because blended pixels at the stem's edge
    // may count as neither white nor red. Beyond 8 pixels, twice the outline's width, no red may
    // appear at all.
    EXPECT_TRUE(redWithin(firstWhite - 5, firstWhite - 1)) << "outline left of the stem";
    EXPECT_TRUE(redWithin(lastWhite + 1, lastWhite + 5)) << "outline right of the stem";
    EXPECT_FALSE(redWithin(0, firstWhite - 8));
    EXPECT_FALSE(redWithin(lastWhite + 8, 99));
    // The letter's box covers the fill without the outline, so the pixel just above its top edge
    // already belongs to the outline.
    const int topOfStem = static_cast<int>(stem.getMaxY());
    EXPECT_TRUE(isRed(at((firstWhite + lastWhite) / 2, topOfStem + 1))) << "outline above the stem";

    label->disableOutline();
    // redWithin reads the pixels of the last frame, so the label has to be drawn again before the
    // check. The whole row is searched, since the label gets narrower without its outline.
    frame();
    EXPECT_FALSE(redWithin(0, 99));
}

TEST_F(LabelTest, LabelsKeepDrawingRightWhileTheAtlasGrows) {
    Label* label = Label::createWithTTF("H", kFont, 40);
    ASSERT_NE(label, nullptr);
    label->setPosition(50, 50);
    scene_->addChild(label);
    frame();
    const eng::Rect box = worldBox(label, label->getLetter(0));
    const int whiteBefore = count(box, isWhite);
    EXPECT_GT(whiteBefore, 50);

    // Some hundreds of new glyphs at the same size make the shared atlas grow and move coordinates.
    eng::FontAtlas* atlas = eng::FontAtlas::getOrCreate(kFont, 40, 0);
    const unsigned generation = atlas->getGeneration();
    std::u32string many;
    // These are 300 consecutive code points from the start of the Hangul syllables block, none of
    // which the label on screen uses.
    for (char32_t c = 0xAC00; c < 0xAC00 + 300; ++c)
        many.push_back(c);
    ASSERT_NE(Label::createWithTTF(eng::TextLayout::encodeUtf8(many), kFont, 40), nullptr);
    // Without this check the comparison below could pass simply because the atlas never grew.
    EXPECT_NE(atlas->getGeneration(), generation);
    frame();
    // The same glyph in the same place must give exactly the same count. A label that kept its old
    // texture coordinates would sample other parts of the grown atlas.
    EXPECT_EQ(count(box, isWhite), whiteBefore);
}

TEST_F(LabelTest, BitmapFontsReadTheFntFileAndDrawTheirPages) {
    eng::BitmapFont* font = eng::BitmapFont::getOrCreate(kTinyFnt);
    ASSERT_NE(font, nullptr);
    const eng::BitmapFont::Description& d = font->getDescription();
    EXPECT_EQ(d.face, "Tiny Blocks");
    EXPECT_EQ(d.size, 10);
    EXPECT_EQ(d.lineHeight, 10);
    EXPECT_EQ(d.base, 8);
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_EQ(d.pages[0], "tiny_font.png");
    ASSERT_EQ(d.chars.size(), 3u);
    EXPECT_EQ(d.chars.at(U'B').x, 8);
    EXPECT_EQ(d.chars.at(U'B').xAdvance, 7);
    // Kerning belongs to an ordered pair: A before B has an entry, while B before A has none and
    // gives 0.
    EXPECT_EQ(font->getKerning(U'A', U'B'), -1);
    EXPECT_EQ(font->getKerning(U'B', U'A'), 0);

    Label* label = Label::createWithBMFont(kTinyFnt, "AB");
    ASSERT_NE(label, nullptr);
    // A at pen 0 (advance 6), B kerned one pixel closer (advance 7): 12 wide, one 10-pixel line.
    EXPECT_EQ(label->getContentSize(), eng::Size(12, 10));
    // The font's own size is 10, so 50 scales everything by 5 and 12 by 10 becomes 60 by 50.
    label->setBMFontSize(50);
    EXPECT_EQ(label->getContentSize(), eng::Size(60, 50));
    // The label then spans x 20..80 and y 25..75. The probes at x 22 and y 68 below are therefore
    // inside the label but in the empty margins that the glyph offsets leave, so they would catch
    // an offset that was ignored.
    label->setPosition(50, 50);
    scene_->addChild(label);
    frame();
    // At five times the size: A covers x 25..45 and B x 45..75, both y 35..65.
    EXPECT_TRUE(rendertest::near(at(35, 50), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(rendertest::near(at(60, 50), Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(rendertest::near(at(22, 50), Color4B(0, 0, 0, 255))) << "A is drawn from its x offset";
    EXPECT_TRUE(rendertest::near(at(35, 68), Color4B(0, 0, 0, 255))) << "and below its y offset";

    // Under a resource root given relative to the working folder, a relative name finds its page beside it.
    const auto dir =
        std::filesystem::temp_directory_path() / ("brickmoor-bmfont-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "fonts");
    std::filesystem::copy_file(kTinyFnt, dir / "fonts" / "tiny_font.fnt");
    std::filesystem::copy_file(std::string(BRICKMOOR_FIXTURES_DIR) + "/render/tiny_font.png",
                               dir / "fonts" / "tiny_font.png");
    eng::FileUtils* files = eng::FileUtils::getInstance();
    // The resource root and the working folder apply to the whole process, so both are saved here
    // and put back below. The check between uses EXPECT, which lets the test go on to the
    // restoring lines even when it fails.
    const std::string root = files->getResourceRoot();
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.parent_path());
    // Only the folder's name is set, so the root can be resolved only from the working folder
    // chosen just before.
    files->setResourceRoot(dir.filename().string());
    EXPECT_NE(Label::createWithBMFont("fonts/tiny_font.fnt", "AB"), nullptr);
    files->setResourceRoot(root);
    std::filesystem::current_path(cwd);
    std::filesystem::remove_all(dir);

    // A file giving neither a usable size nor a line height still lays out at finite sizes.
    for (const char* info : {"info size=0", "info size=-2147483648"}) {
        // Each round removes the folder at its end, so it has to be created again.
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(std::string(BRICKMOOR_FIXTURES_DIR) + "/render/tiny_font.png",
                                   dir / "tiny_font.png", std::filesystem::copy_options::overwrite_existing);
        std::ofstream(dir / "sizeless.fnt") << info << "\ncommon lineHeight=0 base=8 pages=1\n"
                                            << "page id=0 file=\"tiny_font.png\"\n"
                                            << "char id=65 x=0 y=0 width=4 height=6 xadvance=6 page=0\n";
        Label* sizeless = Label::createWithBMFont((dir / "sizeless.fnt").string(), "A");
        ASSERT_NE(sizeless, nullptr) << info;
        sizeless->setBMFontSize(20);
        const eng::Size size = sizeless->getContentSize();
        // Dividing by a size or line height of 0 would show up here as an infinite or NaN extent.
        // The other size, -2147483648, has no positive counterpart in an int.
        EXPECT_TRUE(std::isfinite(size.width) && size.width >= 0 && std::isfinite(size.height)) << info;
        // Both rounds use the same file paths. Without emptying the caches, the second could be
        // given the font and page of the first and never read its own file.
        eng::BitmapFont::purgeCache();
        eng::TextureCache::getInstance()->removeAllTextures();
        std::filesystem::remove_all(dir);
    }

    // One "AB" is 12 wide and fits into 14, but two do not, so the line breaks at the space. The
    // space keeps index 2 without a letter, and the second A stays at index 3.
    Label* wrapped = Label::createWithBMFont(kTinyFnt, "AB AB", TextHAlignment::LEFT, 14);
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(wrapped->getStringNumLines(), 2);
    EXPECT_EQ(wrapped->getStringLength(), 5);
    EXPECT_EQ(wrapped->getLetter(2), nullptr);
    EXPECT_NE(wrapped->getLetter(3), nullptr);
}

}  // namespace
