/*
 * Checks the KvUtil helpers against fixed expectations: number and time texts, replacement in
 * text, compass angles, and the actions and pausing applied to nodes. Tests with many cases walk a
 * table of inputs and expected outputs. ConvertToSeparator, ConvertToShort and ReplaceString
 * change the string passed to them, so their tests work on a local string and look at it
 * afterwards. The node tests share a fixture that steps the action manager by hand, which lets
 * them look at exact moments of an action.
 */
#include "ui/KvUtil.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/actions/ActionManager.h"
#include "engine/app/Director.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Node.h"

namespace {

TEST(KvUtilTest, ToStringRoundsToWholeNumbers) {
    EXPECT_EQ(KvUtil::ToString(1234567.0), "1234567");
    EXPECT_EQ(KvUtil::ToString(0), "0");
    EXPECT_EQ(KvUtil::ToString(12.6), "13");
    // Larger than a 64-bit integer can hold, so the digits cannot come from a conversion to one.
    EXPECT_EQ(KvUtil::ToString(1e20), "100000000000000000000");
}

TEST(KvUtilTest, Separator) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Groups are counted leftwards from the decimal point, or from the end without one. The sign
    // is no digit: "-123" has three digits and gets no separator, where counting the sign would
    // give "-,123".
    for (const Case& c : {Case{"123", "123"}, Case{"1234", "1,234"}, Case{"1234567", "1,234,567"},
                          Case{"1234567.89", "1,234,567.89"}, Case{"1234.5", "1,234.5"}, Case{"", ""},
                          Case{"-123456", "-123,456"}, Case{"-123", "-123"}}) {
        std::string text = c.in;
        EXPECT_EQ(KvUtil::ConvertToSeparator(text, 3, ','), c.out);
        EXPECT_EQ(text, c.out) << "changes the caller's text";
    }
}

TEST(KvUtilTest, ShortForm) {
    struct Case {
        std::string in;
        std::string out;
    };
    // Two decimals are kept by cutting, not rounding: 1999 is 1.999 thousands and reads 1.99A.
    // Each letter step is a factor of 1000. 10^77 is 100 times 1000^25 and takes Y, the 25th
    // letter; 10^78 is 1000^26 and moves on to AA.
    for (const Case& c :
         {Case{"999", "999"}, Case{"1000", "1.00A"}, Case{"1999", "1.99A"}, Case{"12345", "12.34A"},
          Case{"123456", "123.45A"}, Case{"1234567", "1.23B"}, Case{"1" + std::string(77, '0'), "100.00Y"},
          Case{"1" + std::string(78, '0'), "1.00AA"}, Case{"1" + std::string(81, '0'), "1.00AB"},
          Case{"-1234", "-1.23A"}}) {
        std::string text = c.in;
        EXPECT_EQ(KvUtil::ConvertToShort(text), c.out) << c.in;
        EXPECT_EQ(text, c.out);
    }
    // No single-letter form uses Z, and the widest double still gets a form.
    std::string huge = KvUtil::ToString(1.7e308);
    KvUtil::ConvertToShort(huge);
    // The value has 309 digits, so it holds 102 full steps of 1000. AA is step 26, which leaves 76
    // = 2 * 26 + 24: third letter C, then 25th letter Y. Pairs therefore do use Z, unlike single
    // letters.
    EXPECT_EQ(huge.substr(huge.size() - 2), "CY");
}

TEST(KvUtilTest, ChangeShowsBothShortValuesOnlyWhenTheyDiffer) {
    EXPECT_EQ(KvUtil::ToShortChange(10, 11), "10 \u2192 11");
    EXPECT_EQ(KvUtil::ToShortChange(20000, 22000), "20.00A \u2192 22.00A");
    EXPECT_EQ(KvUtil::ToShortChange(25.3, 25.4), "25") << "the same when read";
}

TEST(KvUtilTest, TimeTexts) {
    struct Case {
        double seconds;
        int type;
        const char* out;
    };
    // Type 1 shows seconds and hundredths, cut and without minutes: 61.5 gives 01:50. Type 3 lets
    // minutes run past 59, and type 4 lets hours run past 23: 90061 = 25 * 3600 + 61. Types 0 and
    // 5 give an empty text.
    for (const Case& c : {Case{59.999, 1, "59:99"}, Case{61.5, 1, "01:50"}, Case{7, 2, "07"},
                          Case{3599, 3, "59:59"}, Case{3600, 3, "60:00"}, Case{90061, 4, "25:01:01"},
                          Case{0, 4, "00:00:00"}, Case{20, 5, ""}, Case{20, 0, ""}}) {
        EXPECT_EQ(KvUtil::ConvertToTime(c.seconds, static_cast<KvUtil::ConvertTimeType>(c.type)), c.out)
            << c.seconds << " type " << c.type;
    }
}

TEST(KvUtilTest, ReplaceEveryOccurrence) {
    std::string text = "{prob} then {effect} and {prob}";
    KvUtil::ReplaceString(text, "{prob}", "35");
    KvUtil::ReplaceString(text, "{effect}", "1.5");
    EXPECT_EQ(text, "35 then 1.5 and 35");
    // The search resumes where the replacement went, so a pattern formed by it is replaced too.
    std::string formed = "abbb";
    // Three replacements in a row: "abbb" to "abb" to "ab" to "a".
    KvUtil::ReplaceString(formed, "ab", "a");
    EXPECT_EQ(formed, "a");
    // A replacement holding the pattern ends instead of looping.
    std::string grow = "aa";
    KvUtil::ReplaceString(grow, "a", "aa");
    EXPECT_EQ(grow, "aaaa");
    std::string same = "abc";
    KvUtil::ReplaceString(same, "", "x");
    EXPECT_EQ(same, "abc");
}

TEST(KvUtilTest, CompassAngles) {
    struct Case {
        float angle;
        float x;
        float y;
    };
    // Angles run clockwise from straight up, so 90 points along positive x, and x comes from the
    // sine: 10 * sin 45 = 7.07.
    for (const Case& c : {Case{0, 0, 10}, Case{90, 10, 0}, Case{180, 0, -10}, Case{270, -10, 0},
                          Case{45, 7.0710678f, 7.0710678f}}) {
        const eng::Vec2 p = KvUtil::GetPosition({0, 0}, c.angle, 10);
        EXPECT_NEAR(p.x, c.x, 1e-4) << c.angle;
        EXPECT_NEAR(p.y, c.y, 1e-4) << c.angle;
        // The direction to the point is the angle it was placed at.
        const float back = KvUtil::GetRotation({0, 0}, p);
        EXPECT_NEAR(back, c.angle, 1e-3) << c.angle;
    }
    EXPECT_EQ(KvUtil::GetRotation({0, 0}, {0, 10}), 0.0f);
    EXPECT_EQ(KvUtil::GetRotation({5, 5}, {15, 5}), 90.0f);
    EXPECT_EQ(KvUtil::GetRotation({0, 0}, {0, -10}), 180.0f);
    EXPECT_EQ(KvUtil::GetRotation({0, 0}, {-10, 0}), 270.0f);
    // The raw angle is about -0.0000006 degrees. Adding 360 in float rounds to exactly 360,
    // because neighbouring floats there lie about 0.00003 apart, so the result needs care to stay
    // below 360.
    const float nearlyUp = KvUtil::GetRotation({0, 0}, {-1e-7f, 10});
    EXPECT_GE(nearlyUp, 0.0f);
    EXPECT_LT(nearlyUp, 360.0f);
}

class KvUtilNodeTest : public ::testing::Test {
protected:
    void TearDown() override { eng::AutoreleasePool::current().drain(); }
    // Advances actions directly, without a running scene or a frame loop.
    void step(float dt) { eng::Director::getInstance()->getActionManager()->update(dt); }
};

TEST_F(KvUtilNodeTest, PopInOvershootsThenSettles) {
    eng::Node* node = eng::Node::create();
    // The node belongs to no scene, so the test itself makes the onEnter and onExit calls.
    node->onEnter();
    node->setVisible(false);
    KvUtil::ShowPopupAction(node, 2.0f);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getScaleX(), 0.0f);
    // The steps add up: 0.1 s in, the scale is past its target of 2, and at 0.15 s it is back on
    // it with the action finished.
    step(0.1f);
    EXPECT_NEAR(node->getScaleX(), 2.1f, 1e-4);
    step(0.05f);
    EXPECT_NEAR(node->getScaleX(), 2.0f, 1e-4);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    node->onExit();
}

TEST_F(KvUtilNodeTest, PauseAndResumeTheWholeSubtree) {
    eng::Node* root = eng::Node::create();
    eng::Node* child = eng::Node::create();
    eng::Node* grandchild = eng::Node::create();
    eng::Node* sibling = eng::Node::create();
    root->addChild(child);
    child->addChild(grandchild);
    root->addChild(sibling);
    KvUtil::Pause(root);
    for (eng::Node* n : {root, child, grandchild, sibling})
        EXPECT_TRUE(n->isPaused());
    // Resuming works downwards only: the parent and the sibling stay paused.
    KvUtil::Resume(child);
    EXPECT_TRUE(root->isPaused());
    EXPECT_FALSE(child->isPaused());
    EXPECT_FALSE(grandchild->isPaused());
    EXPECT_TRUE(sibling->isPaused());
    KvUtil::Resume(root);
    for (eng::Node* n : {root, child, grandchild, sibling})
        EXPECT_FALSE(n->isPaused());
}

}  // namespace
