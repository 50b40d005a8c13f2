/*
 * Checks how the materials of a grade-up are offered, picked and consumed. The picks are kept on
 * the profile, in a main and a sub list: Toggle() and AutoPick() fill them, ArePaid() holds them
 * against the grade's cost, and Merge() checks them again before it takes the items and raises the
 * target's grade. Since the lists are shared state, they have to be cleared between cases. Most
 * tests use weapons, and one repeats the path with parts.
 */
#include <gtest/gtest.h>

#include <vector>

#include "catalogue/GameMgr.h"
#include "screens/EconomyTestEnv.h"
#include "screens/GradeUpMerge.h"
#include "screens/MaterialPicks.h"

namespace {

using AmmoPicks = MaterialPicks<InfoAmmo>;
using PartPicks = MaterialPicks<InfoPart>;

// Grade 1 asks for one grade-1 main material of the target's kind and one grade-1 sub material.
class GradeUpTest : public EconomyTest {
protected:
    // The base SetUp() must run first: it makes the fresh profile these four weapons are added to,
    // which gives seven with the three starting pistols. The target's level is 7 so that a merge
    // resetting it would show.
    void SetUp() override {
        EconomyTest::SetUp();
        target_ = ownAmmo(5, 7, 1);
        sameKind_ = ownAmmo(5, 1, 1);
        otherKind_ = ownAmmo(6, 1, 1);
        secondGrade_ = ownAmmo(5, 1, 2);
    }
    // Keeps the list's order, so comparing the result checks the order of the picks as well as
    // their choice.
    static std::vector<int> uniques(const eng::RefVector<InfoAmmo>& items) {
        std::vector<int> numbers;
        for (const InfoAmmo* item : items)
            numbers.push_back(item->getUniqueIndex());
        return numbers;
    }

    // The profile owns these items. After a merge or a new profile a pointer may no longer be
    // valid, and the item is to be looked up by its number.
    InfoAmmo* target_ = nullptr;
    InfoAmmo* sameKind_ = nullptr;
    InfoAmmo* otherKind_ = nullptr;
    InfoAmmo* secondGrade_ = nullptr;
};

TEST_F(GradeUpTest, CandidatesByRole) {
    // The three starting pistols are fitted to slots; the target is never offered.
    EXPECT_EQ(uniques(AmmoPicks::GetCandidates(*target_, MATERIAL_MAIN, 1)),
              std::vector<int>{sameKind_->getUniqueIndex()});
    // These are sameKind_ and otherKind_: sub material may be of any kind. The pistols are left
    // out as fitted, secondGrade_ for its grade.
    std::vector<int> sub = uniques(AmmoPicks::GetCandidates(*target_, MATERIAL_SUB, 1));
    EXPECT_EQ(sub.size(), 2u);
    EXPECT_EQ(uniques(AmmoPicks::GetCandidates(*target_, MATERIAL_MAIN, 2)),
              std::vector<int>{secondGrade_->getUniqueIndex()});

    ASSERT_TRUE(AmmoPicks::Toggle(sameKind_, MATERIAL_MAIN, 1));
    EXPECT_EQ(uniques(AmmoPicks::GetCandidates(*target_, MATERIAL_SUB, 1)),
              std::vector<int>{otherKind_->getUniqueIndex()})
        << "a main pick is not offered as sub material";
    EXPECT_EQ(uniques(AmmoPicks::GetCandidates(*target_, MATERIAL_MAIN, 1)),
              std::vector<int>{sameKind_->getUniqueIndex()})
        << "a picked item stays a candidate of its own role";
}

TEST_F(GradeUpTest, AutoPickTakesTheLowestLevelsAndNeverFittedItemsOrTheTarget) {
    // Grade 2 asks for one grade-2 sniper and two grade-1 sub materials of any kind.
    const InfoGradeData* cost = GameMgr::GetGradeData(2);
    // Guards the shipped table: the picks expected below hold only while this row asks for these
    // numbers.
    ASSERT_EQ(cost->getMaterialMainGrade(), 2);
    ASSERT_EQ(cost->getMaterialSubCount(), 2);
    target_->setGrade(2);
    InfoAmmo* fitted = ownAmmo(5, 1, 2);
    // Same kind, grade and level as secondGrade_, so being fitted is all that keeps it from being
    // picked.
    user()->setAmmoSlotUniqueIndex(5, fitted->getUniqueIndex());
    InfoAmmo* highMain = ownAmmo(5, 9, 2);
    InfoAmmo* highSub = ownAmmo(2, 30, 1);
    InfoAmmo* lowSub = ownAmmo(7, 3, 1);

    AmmoPicks::AutoPick(*target_, *cost);
    EXPECT_EQ(uniques(AmmoPicks::GetPicks(MATERIAL_MAIN)), std::vector<int>{secondGrade_->getUniqueIndex()})
        << "the level-1 sniper, not the fitted one nor the level-9 one";
    EXPECT_EQ(uniques(AmmoPicks::GetPicks(MATERIAL_SUB)),
              (std::vector<int>{otherKind_->getUniqueIndex(), sameKind_->getUniqueIndex()}))
        << "the two level-1 items, before levels 3 and 30";
    EXPECT_TRUE(AmmoPicks::ArePaid(*target_, *cost));

    // The player swaps a pick for another; a second auto-pick keeps the player's picks.
    ASSERT_TRUE(AmmoPicks::Toggle(sameKind_, MATERIAL_SUB, 2));
    ASSERT_TRUE(AmmoPicks::Toggle(highSub, MATERIAL_SUB, 2));
    // The auto-pick fills only free places. highSub, at level 30, keeps the place the player gave
    // it although lowSub is at level 3.
    AmmoPicks::AutoPick(*target_, *cost);
    EXPECT_EQ(uniques(AmmoPicks::GetPicks(MATERIAL_SUB)),
              (std::vector<int>{otherKind_->getUniqueIndex(), highSub->getUniqueIndex()}));
    EXPECT_FALSE(AmmoPicks::GetPicks(MATERIAL_SUB).contains(lowSub));
    EXPECT_FALSE(AmmoPicks::GetPicks(MATERIAL_MAIN).contains(highMain));

    // Not enough eligible items: what there is is picked, and the grade-up is still unpaid.
    AmmoPicks::Clear();
    target_->setGrade(1);
    // At grade 1 the target needs a grade-1 sniper, and fitting sameKind_ to a slot takes away the
    // one there is.
    user()->setAmmoSlotUniqueIndex(1, sameKind_->getUniqueIndex());
    AmmoPicks::AutoPick(*target_, *GameMgr::GetGradeData(1));
    EXPECT_TRUE(AmmoPicks::GetPicks(MATERIAL_MAIN).empty()) << "the only other grade-1 sniper is fitted";
    EXPECT_FALSE(AmmoPicks::ArePaid(*target_, *GameMgr::GetGradeData(1)));
}

TEST_F(GradeUpTest, ToggleRespectsTheCount) {
    EXPECT_FALSE(AmmoPicks::Toggle(otherKind_, MATERIAL_SUB, 0)) << "a count of 0 takes nothing";
    EXPECT_FALSE(AmmoPicks::Toggle(nullptr, MATERIAL_SUB, 1)) << "an empty tile picks nothing";
    EXPECT_TRUE(AmmoPicks::Toggle(otherKind_, MATERIAL_SUB, 1));
    EXPECT_FALSE(AmmoPicks::Toggle(sameKind_, MATERIAL_SUB, 1)) << "the list is full";
    // The refused item neither joined the list nor pushed out the first pick.
    EXPECT_EQ(user()->selectAmmoSub.size(), 1u);
    EXPECT_TRUE(AmmoPicks::Toggle(otherKind_, MATERIAL_SUB, 1)) << "a full list still unpicks";
    EXPECT_TRUE(user()->selectAmmoSub.empty());
}

TEST_F(GradeUpTest, ConsumesExactlyThePicks) {
    // Numbers are taken before the merge, because the consumed items can afterwards be asked for
    // only by number.
    const int targetUnique = target_->getUniqueIndex();
    const int mainUnique = sameKind_->getUniqueIndex();
    const int subUnique = otherKind_->getUniqueIndex();
    ASSERT_TRUE(AmmoPicks::Toggle(sameKind_, MATERIAL_MAIN, 1));
    ASSERT_TRUE(AmmoPicks::Toggle(otherKind_, MATERIAL_SUB, 1));

    ASSERT_TRUE(GradeUpMerge::Merge(*target_).isDone());
    EXPECT_EQ(target_->getGrade(), 2);
    EXPECT_EQ(target_->getLevel(), 7) << "the level stays";
    EXPECT_EQ(user()->getAmmo(mainUnique), nullptr);
    EXPECT_EQ(user()->getAmmo(subUnique), nullptr);
    EXPECT_NE(user()->getAmmo(secondGrade_->getUniqueIndex()), nullptr) << "unpicked items stay";
    // Three pistols and four weapons from SetUp() make seven, less the two consumed.
    EXPECT_EQ(user()->getAmmo().size(), 5u);
    EXPECT_EQ(user()->getAmmoVector().size(), 5u) << "the sorted list drops consumed items at once";
    EXPECT_TRUE(user()->selectAmmoMain.empty());
    EXPECT_TRUE(user()->selectAmmoSub.empty());
    EXPECT_EQ(user()->getMissionCount(MISSION_AMMO_GRADE), 2);

    // Nothing in the test saves, so what comes back from the store was written by the merge
    // itself.
    reloadFromStore();
    EXPECT_EQ(user()->getAmmo().size(), 5u) << "saved";
    EXPECT_EQ(user()->getAmmo(targetUnique)->getGrade(), 2);
}

TEST_F(GradeUpTest, RefusesPicksThatDoNotPay) {
    struct Case {
        const char* name;
        // A plain function pointer, which only lambdas without captures convert to, so each row
        // gets its items as parameters.
        void (*arrange)(InfoAmmo* sameKind, InfoAmmo* otherKind);
    };
    const Case cases[] = {
        {"no picks", [](InfoAmmo*, InfoAmmo*) {}},
        {"main only", [](InfoAmmo* sameKind, InfoAmmo*) { AmmoPicks::Toggle(sameKind, MATERIAL_MAIN, 1); }},
        {"sub only", [](InfoAmmo*, InfoAmmo* otherKind) { AmmoPicks::Toggle(otherKind, MATERIAL_SUB, 1); }},
        {"main pick consumed since",
         [](InfoAmmo* sameKind, InfoAmmo* otherKind) {
             AmmoPicks::Toggle(sameKind, MATERIAL_MAIN, 1);
             AmmoPicks::Toggle(otherKind, MATERIAL_SUB, 1);
             // The pick list still holds the item after the profile has dropped it, so the merge
             // must check that a pick is still owned.
             user()->eraseAmmo(sameKind->getUniqueIndex());
         }},
        {"sub pick's number reused by a new item",
         [](InfoAmmo* sameKind, InfoAmmo* otherKind) {
             AmmoPicks::Toggle(sameKind, MATERIAL_MAIN, 1);
             AmmoPicks::Toggle(otherKind, MATERIAL_SUB, 1);
             // Erasing frees the number and the next weapon takes it, with the same kind, level
             // and grade. A check by number alone would find an item there and consume the wrong
             // one.
             user()->eraseAmmo(otherKind->getUniqueIndex());
             user()->addAmmo(6, 1, 1);
         }},
        {"sub pick fitted to a slot since",
         [](InfoAmmo* sameKind, InfoAmmo* otherKind) {
             AmmoPicks::Toggle(sameKind, MATERIAL_MAIN, 1);
             AmmoPicks::Toggle(otherKind, MATERIAL_SUB, 1);
             // The pick was allowed when it was made, so the merge has to look at the slots again.
             user()->setAmmoSlotUniqueIndex(1, otherKind->getUniqueIndex());
         }},
        {"one item in both roles",
         [](InfoAmmo* sameKind, InfoAmmo*) {
             // Put into the lists directly, past Toggle(). The item would fit either role by
             // itself, but it cannot pay for both.
             user()->selectAmmoMain.pushBack(sameKind);
             user()->selectAmmoSub.pushBack(sameKind);
         }},
    };
    for (const Case& c : cases) {
        // Each row starts afresh, because some of them erase, add or fit items. This also replaces
        // the weapons of SetUp(), so the row uses its own and not the fixture's members.
        freshProfile();
        user()->selectAmmoMain.clear();
        user()->selectAmmoSub.clear();
        InfoAmmo* target = ownAmmo(5, 7, 1);
        InfoAmmo* sameKind = ownAmmo(5, 1, 1);
        InfoAmmo* otherKind = ownAmmo(6, 1, 1);
        c.arrange(sameKind, otherKind);
        // Counted after arrange(), which may itself change the number of weapons, so a difference
        // can come only from the merge.
        const std::size_t owned = user()->getAmmo().size();

        const Outcome outcome = GradeUpMerge::Merge(*target);
        ASSERT_FALSE(outcome.isDone()) << c.name;
        EXPECT_STREQ(outcome.refusal(), "pool_item") << c.name;
        EXPECT_EQ(target->getGrade(), 1) << c.name;
        EXPECT_EQ(user()->getAmmo().size(), owned) << c.name << ": nothing consumed";
    }
}

TEST_F(GradeUpTest, PartsFollowTheSameRules) {
    InfoPart* target = ownPart(2, 1, 1);
    InfoPart* sameKind = ownPart(2, 1, 1);
    InfoPart* otherKind = ownPart(9, 1, 1);
    EXPECT_TRUE(PartPicks::GetCandidates(*target, MATERIAL_MAIN, 1).size() == 1);
    ASSERT_TRUE(PartPicks::Toggle(sameKind, MATERIAL_MAIN, 1));
    ASSERT_TRUE(PartPicks::Toggle(otherKind, MATERIAL_SUB, 1));
    ASSERT_TRUE(GradeUpMerge::Merge(*target).isDone());
    EXPECT_EQ(target->getGrade(), 2);
    // The starting part and the three added here make four, less the two consumed.
    EXPECT_EQ(user()->getPart().size(), 2u) << "the starting part and the target remain";
    EXPECT_EQ(user()->getPartVector().size(), 2u);
    EXPECT_EQ(user()->getMissionCount(MISSION_PART_GRADE), 2);
}

TEST_F(GradeUpTest, ClearingDropsEveryPick) {
    AmmoPicks::Toggle(sameKind_, MATERIAL_MAIN, 1);
    AmmoPicks::Toggle(otherKind_, MATERIAL_SUB, 1);
    ClearAllMaterialPicks();
    EXPECT_TRUE(user()->selectAmmoMain.empty());
    EXPECT_TRUE(user()->selectAmmoSub.empty());
    // All seven are still there, the three pistols and the four from SetUp(): clearing empties the
    // lists and leaves the items alone.
    EXPECT_EQ(user()->getAmmo().size(), 7u) << "nothing consumed";
}

}  // namespace
