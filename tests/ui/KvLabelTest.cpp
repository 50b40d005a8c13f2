// The rich label: the colour mark-up walked case by case, per-character colours on the drawn letters,
// the three animations and text that breaks the mark-up.
#include "ui/KvLabel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/LabelLetter.h"
#include "ui/ToolkitFiles.h"
#include "ui/UiTestFixture.h"

namespace {

const eng::Color3B kOwn(225, 225, 225);
// The same colour as the tag [00ADB5]: hex AD is 173 and B5 is 181.
const eng::Color3B kTeal(0, 173, 181);

struct MarkupCase {
    // Ends up in the name of the generated test, so gtest needs it unique among the cases and made
    // of letters, digits and underscores.
    const char* name;
    std::string text;
    // What the label shows once the tags are gone; brackets that form no tag stay in it.
    std::string shown;
    // One entry per shown character: 'o' the label's own colour, or a key of colourOf.
    std::string colours;
};

// The keys stand for what the tags in the cases work out to. For 'm', 999 keeps its low eight
// bits, 999 - 768 = 231. For 'l', LV.123 is read as the pairs LV, .1 and 23, of which only the
// last is a hex number. A mistyped key falls through to the label's own colour, so check new keys
// here.
eng::Color3B colourOf(char key) {
    switch (key) {
        case 't':
            return kTeal;
        case 'r':
            return {255, 0, 0};
        case 'g':
            return {255, 128, 0};
        case 'k':
            return {0, 0, 0};
        case 'w':
            return {171, 205, 239};
        case 'm':
            return {231, 1, 2};
        case 'l':
            return {0, 0, 0x23};
        default:
            return kOwn;
    }
}

class MarkupTest : public uitest::UiTest, public ::testing::WithParamInterface<MarkupCase> {
protected:
    KvLabel* label() {
        // The label starts empty and gets its text only after the mark-up is switched on, so the
        // string under test goes through the tag parser.
        KvLabel* l = KvLabel::createWithTTF("", toolkit::kMainFont, 24);
        l->setColor(kOwn);
        l->setBBCode(true);
        scene_->addChild(l);
        return l;
    }
};

TEST_P(MarkupTest, StripsTagsAndColoursEachCharacter) {
    const MarkupCase& c = GetParam();
    KvLabel* l = label();
    l->setString(c.text);
    EXPECT_EQ(l->getString(), c.shown);
    // Stops the test on a mismatch, since the loop below indexes the label's colours by the
    // expected count.
    ASSERT_EQ(l->getCharColors().size(), c.colours.size());
    for (std::size_t i = 0; i < c.colours.size(); ++i)
        EXPECT_EQ(l->getCharColors()[i], colourOf(c.colours[i])) << "character " << i;
    // The label draws the colours when the counts agree, and its own colour otherwise; each letter
    // carries its colour at full opacity.
    if (static_cast<int>(c.colours.size()) == l->getStringLength()) {
        EXPECT_EQ(l->getCharacterColors(), l->getCharColors());
        for (int i = 0; i < l->getStringLength(); ++i) {
            if (eng::LabelLetter* letter = l->getLetter(i)) {
                EXPECT_EQ(letter->getColor(), colourOf(c.colours[static_cast<std::size_t>(i)]))
                    << "letter " << i;
                EXPECT_EQ(letter->getOpacity(), 255) << "letter " << i;
            }
        }
    } else {
        EXPECT_TRUE(l->getCharacterColors().empty());
    }
    frames(1);
}

// A tag is six characters, nine digits or a single dash between brackets. [LV.3] has four, so it
// stays as text and its six characters take the teal opened before it, while [LV.123] has six and
// becomes a colour. In the last case the parser takes three bytes for any character outside ASCII:
// é and the bracket after it count as one, which leaves 9 colours for 10 characters, so the label
// falls back to its own colour.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkupTest,
    ::testing::Values(
        MarkupCase{"LevelTagIsText", "[00ADB5][LV.3][-] Gun", "[LV.3] Gun", "ttttttoooo"},
        MarkupCase{"SixLettersAreAColour", "[ABCDEF]x[LV.123]y", "xy", "wl"},
        MarkupCase{"DecimalTriples", "[255128000]a[-]b", "ab", "go"},
        MarkupCase{"CloseAtTheEnd", "abc[-]", "abc", "ooo"}, MarkupCase{"OnlyTags", "[FF0000][-]", "", ""},
        MarkupCase{"Unclosed", "[FF0000", "[FF0000", "ooooooo"}, MarkupCase{"LoneBracket", "a[", "a[", "oo"},
        MarkupCase{"EmptyBrackets", "[]x", "[]x", "ooo"}, MarkupCase{"HalfClose", "x[-", "x[-", "ooo"},
        MarkupCase{"UnfitDigitsReadAsZero", "[zz0000]a", "a", "k"},
        MarkupCase{"ChannelsKeepTheLowBits", "[999001002]a", "a", "m"},
        MarkupCase{"SecondByteHighIsNoTag", "[\xEA\xB0\x80\xEA\xB0\x80]", "[\xEA\xB0\x80\xEA\xB0\x80]",
                   "oooo"},
        MarkupCase{"HangulCountsOnePerCharacter", "\xEA\xB0\x80[FF0000]\xEB\x82\x98[-]!",
                   "\xEA\xB0\x80\xEB\x82\x98!", "oro"},
        MarkupCase{"CutInsideACharacter", "ab[FF0000]\xEA\xB0", "ab\xEA\xB0", "oor"},
        MarkupCase{"TwoByteCharactersSwallowTheBracket", "\xC3\xA9[FF0000]x", "\xC3\xA9[FF0000]x",
                   "ooooooooo"}),
    [](const auto& info) { return std::string(info.param.name); });

class KvLabelTest : public uitest::UiTest {
protected:
    // Mark-up is off on these labels; a test that needs it calls setBBCode before it sets the
    // text.
    KvLabel* label(const std::string& text = "") {
        KvLabel* l = KvLabel::createWithTTF(text, toolkit::kMainFont, 24);
        scene_->addChild(l);
        return l;
    }
};

TEST_F(KvLabelTest, WithoutBBCodeTagsAreShownAsTyped) {
    KvLabel* l = label("[FF0000]red");
    EXPECT_EQ(l->getString(), "[FF0000]red");
    EXPECT_TRUE(l->getCharColors().empty());
}

// Both strings show "ab", so comparing the visible text alone would wrongly keep the red.
TEST_F(KvLabelTest, ANewMarkupWithTheSameTextReplacesTheColours) {
    KvLabel* l = label();
    l->setBBCode(true);
    l->setString("[FF0000]ab");
    l->setString("[00FF00]ab");
    ASSERT_EQ(l->getCharacterColors().size(), 2u);
    EXPECT_EQ(l->getCharacterColors()[0], eng::Color3B(0, 255, 0));
    // é swallows the bracket, giving 10 colours for 11 characters. The counts disagree, and the
    // green of the string before must not linger on the letters.
    l->setString("\xC3\xA9[FF0000]ab");
    EXPECT_TRUE(l->getCharacterColors().empty());
}

TEST_F(KvLabelTest, ANewMarkupRestoresLettersFadedAndRecolouredSinceTheLast) {
    KvLabel* l = label();
    l->setBBCode(true);
    l->setString("[FF0000]ab");
    // These changes go straight to the letters, behind the label's back. The next string shows the
    // same text, yet it has to reset the opacity as well as the colour.
    l->getLetter(0)->setOpacity(0);
    l->getLetter(1)->setColor(eng::Color3B::BLUE);
    l->setString("[00FF00]ab");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(l->getLetter(i)->getColor(), eng::Color3B(0, 255, 0)) << "letter " << i;
        EXPECT_EQ(l->getLetter(i)->getOpacity(), 255) << "letter " << i;
    }
}

TEST_F(KvLabelTest, AbsurdlyLongMarkupIsShownWithoutCrashing) {
    KvLabel* l = label();
    l->setBBCode(true);
    std::string text;
    // Even steps add a lone bracket, odd ones a whole tag. The 10000 tags vanish and the 10000
    // brackets stay, which is the length expected below.
    for (int i = 0; i < 20000; ++i)
        text += i % 2 ? "[00FF00]" : "[";
    l->setString(text);
    EXPECT_EQ(l->getString().size(), 10000u);
    frames(1);
}

TEST_F(KvLabelTest, MissingFontsGiveNull) {
    // Declared ahead of the calls so that it is in place when they log the path that failed.
    eng::LogCapture log;
    EXPECT_EQ(KvLabel::createWithTTF("x", "fonts/missing.ttf", 20), nullptr);
    EXPECT_EQ(KvLabel::createWithBMFont("x", "fonts/missing.fnt"), nullptr);
    EXPECT_TRUE(log.contains("fonts/missing.ttf"));
    EXPECT_TRUE(log.contains("fonts/missing.fnt"));
}

TEST_F(KvLabelTest, CountsUpWithEachEaseAndEndsOnTheTarget) {
    struct Case {
        KvLabel::EaseType ease;
        float duration;
        int decimals;
        float at;
        const char* midway;
        const char* end;
    };
    // Halfway through, EaseIn has counted a quarter (0.5 squared, so 25.0). A quarter of the way
    // through, EaseOut has already counted half, the square root of 0.25. Nine decimals are cut to
    // four.
    for (const Case& c :
         {Case{KvLabel::EaseLinear, 1, 0, 0.5f, "50", "100"}, Case{KvLabel::EaseIn, 2, 1, 1, "25.0", "100.0"},
          Case{KvLabel::EaseOut, 2, 2, 0.5f, "50.00", "100.00"},
          Case{KvLabel::EaseLinear, 1, 9, 0.5f, "50.0000", "100.0000"}}) {
        // A fresh label per case, because a count starts from the number on show.
        KvLabel* l = label("0");
        int finished = 0;
        l->setFinishedCallback([&finished] { ++finished; });
        l->setString(100.0, c.duration, c.ease, c.decimals);
        step(c.at);
        EXPECT_EQ(l->getString(), c.midway) << c.ease;
        // Runs well past the end: the callback must still come once, and stopString then returns
        // false because nothing is left to stop.
        step(c.duration);
        EXPECT_EQ(l->getString(), c.end);
        EXPECT_EQ(finished, 1);
        EXPECT_FALSE(l->stopString());
    }
}

TEST_F(KvLabelTest, CountsFromTheShownNumberAndEndsOnLargeTargetsExactly) {
    KvLabel* l = label("1000 gold");
    // The target fits neither a 32-bit integer nor a float exactly, so going through either would
    // change the digits checked at the end.
    l->setString(1234567890123.0, 1, KvLabel::EaseLinear, 0);
    step(0.25f);
    EXPECT_NE(l->getString(), "1000 gold");
    // Stopping a running count returns true and jumps to the target instead of freezing the number
    // on show.
    EXPECT_TRUE(l->stopString());
    EXPECT_EQ(l->getString(), "1234567890123");
}

TEST_F(KvLabelTest, TypesByBytesAndByCharacters) {
    KvLabel* l = label();
    l->setString(std::string("Hello"), 1.0f, KvLabel::EaseLinear);
    EXPECT_EQ(l->getString(), "");
    // Half of five bytes is 2.5, rounded down to two.
    step(0.5f);
    EXPECT_EQ(l->getString(), "He");
    step(0.6f);
    EXPECT_EQ(l->getString(), "Hello");

    int finished = 0;
    // Set only after the first text has finished, so the count belongs to the second one alone.
    l->setFinishedCallback([&finished] { ++finished; });
    // Here the time is per character, not for the whole text. Progress runs in UTF-16 units: the
    // four characters are five units, as the emoji takes two, hence the five steps below.
    l->setString2("\xEA\xB0\x80\xEB\x82\x98\xF0\x9F\x98\x80!", 0.1f, KvLabel::EaseLinear);
    step(0.1f);
    EXPECT_EQ(l->getString(), "\xEA\xB0\x80");
    step(1.0f);  // one character per frame at most
    EXPECT_EQ(l->getString(), "\xEA\xB0\x80\xEB\x82\x98");
    step(0.1f);  // half of the surrogate pair: nothing of it shows yet
    EXPECT_EQ(l->getString(), "\xEA\xB0\x80\xEB\x82\x98");
    step(0.1f);
    EXPECT_EQ(l->getString(), "\xEA\xB0\x80\xEB\x82\x98\xF0\x9F\x98\x80");
    step(0.1f);
    EXPECT_EQ(l->getString(), "\xEA\xB0\x80\xEB\x82\x98\xF0\x9F\x98\x80!");
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(l->isAnimating());
}

TEST_F(KvLabelTest, TypingMarkupColoursWhatIsShownAndStopJumpsToTheEnd) {
    KvLabel* l = label();
    l->setBBCode(true);
    // The tags are parsed anew on each cut of the text, so a tag shows as typed until its closing
    // bracket arrives.
    l->setString(std::string("[FF0000]abc"), 1.0f, KvLabel::EaseLinear);
    step(0.5f);  // 5 of 11 bytes: the tag is still cut
    EXPECT_EQ(l->getString(), "[FF00");
    EXPECT_TRUE(l->stopString());
    EXPECT_EQ(l->getString(), "abc");
    EXPECT_EQ(l->getCharColors().front(), eng::Color3B(255, 0, 0));
}

TEST_F(KvLabelTest, AFinishedCallbackMayRemoveTheLabel) {
    KvLabel* l = label();
    // Keeps the label alive after the callback takes it off the scene, so the checks below read a
    // living object. The callback holds a plain pointer instead, as a counted one stored in the
    // label would make it own itself.
    const eng::RefPtr<KvLabel> watch(l);
    l->setFinishedCallback([l] { l->removeFromParent(); });
    l->setString2("ab", 0, KvLabel::EaseLinear);
    // With no delay, typing still adds at most one character per frame, so two letters need at
    // least two frames.
    frames(4);
    EXPECT_EQ(watch->getParent(), nullptr);
    EXPECT_EQ(watch->getString(), "ab");
}

}  // namespace
