// Grade stars: how many, which colour, which shape and where, per grade.
#include "ui/GradeStar.h"

#include <gtest/gtest.h>

#include "ui/UiTestFixture.h"

namespace {

class GradeStarTest : public uitest::UiTest {};

TEST_F(GradeStarTest, CountColourAndLayoutPerGrade) {
    struct Case {
        int grade;
        int stars;
        eng::Color3B colour;
    };
    const eng::Color3B yellow(255, 255, 150), red(255, 150, 150);
    // One row serves every case in turn, so each setGrade must also undo the last one: going from
    // 5 to 6 hides four stars and recolours the one left.
    GradeStar* row = GradeStar::create();
    scene_->addChild(row);
    // Grades 1 to 5 show that many yellow stars, 6 to 10 show the grade less 5 in red, and 11 and
    // 12 stay at five. Grades 0 and -3 show none, so their colour is never compared.
    for (const Case& c : {Case{0, 0, yellow}, Case{1, 1, yellow}, Case{5, 5, yellow}, Case{6, 1, red},
                          Case{10, 5, red}, Case{11, 5, red}, Case{12, 5, red}, Case{-3, 0, red}}) {
        row->setGrade(c.grade);
        int shown = 0;
        for (int i = 0; i < GradeStar::kStarCount; ++i) {
            eng::Sprite* star = row->getStar(i);
            if (!star->isVisible()) continue;
            ++shown;
            EXPECT_EQ(star->getColor(), c.colour) << "grade " << c.grade;
            // Stars sit at the middle of slots 22 wide: the first at 11, the fifth at 99.
            EXPECT_FLOAT_EQ(star->getPositionX(), 11 + 22 * i);
            EXPECT_FLOAT_EQ(star->getPositionY(), row->getContentSize().height / 2);
            // Without colour the two ranges still differ: grades from 6 wear a badge.
            EXPECT_EQ(row->getBadge(i)->isVisible(), c.grade >= 6) << "grade " << c.grade;
            EXPECT_EQ(row->getBadge(i)->getPosition(), star->getPosition());
        }
        // The loop above skips hidden stars, so a badge left showing without its star is caught
        // here.
        for (int i = c.stars; i < GradeStar::kStarCount; ++i)
            EXPECT_FALSE(row->getBadge(i)->isVisible()) << "grade " << c.grade;
        EXPECT_EQ(shown, c.stars) << "grade " << c.grade;
        if (c.stars > 0) {
            EXPECT_FLOAT_EQ(row->getContentSize().width, 22.0f * static_cast<float>(c.stars));
        }
    }
}

}  // namespace
