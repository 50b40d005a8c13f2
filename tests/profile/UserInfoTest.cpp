/*
 * Checks the rules of the profile in memory and the moment at which changes become stored
 * documents. Each test starts from a fresh new-player profile, acts on the shared user() object
 * and reads the result back from it or from the store. Many changes only mark a document as
 * waiting; endFrame then writes each waiting document once, while flushSaves, saveAllData and the
 * end of the director do not wait for the frame. Goods feed the mission counts, mission counts can
 * raise a notice, and the sorted item lists are snapshots that change only when a sort is asked
 * for.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "catalogue/Language.h"
#include "config/BuildSettings.h"
#include "platform/DesktopCipher.h"
#include "platform/HostBridge.h"
#include "profile/ProfileTestEnv.h"

namespace {

class UserInfoTest : public ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        // The tests count on these start values: no goods, weapons 1 to 3 in slots 2 to 4, and
        // part 1 in slot 3.
        freshProfile();
    }
    // Owns exactly the weapons with these unique numbers (kind 1), in no slot.
    static void ownAmmo(const std::vector<int>& uniques) {
        // Walks over a copy of the map, because eraseAmmo removes entries from the original and
        // would invalidate the loop's position.
        for (const auto& [unique, ammo] : std::map(user()->getAmmo()))
            user()->eraseAmmo(unique);
        // Erasing a weapon does not empty the slot that holds it, so the slots are cleared by
        // hand.
        for (int slot = 1; slot <= UserInfo::kSlotCount; ++slot)
            user()->setAmmoSlotUniqueIndex(slot, 0);
        for (int unique : uniques)
            user()->loadAmmo(unique, 1, 1, 1);
    }
};

TEST_F(UserInfoTest, GoodsAreWholeAndCountTowardsTheirMissions) {
    user()->addGoods(GOODS_GOLD, 12.6);
    // The amount is rounded before it is used, so goods and mission both grow by 13 and cannot
    // drift apart.
    EXPECT_EQ(user()->getGoods(GOODS_GOLD), 13);
    EXPECT_EQ(user()->getMissionCount(MISSION_GOLD), 13);

    user()->addGoods(GOODS_COIN, 4);
    user()->addGoods(GOODS_RUBY, 7);
    EXPECT_EQ(user()->getMissionCount(MISSION_COIN), 4);
    EXPECT_EQ(user()->getMissionCount(MISSION_RUBY), 7);

    // A plain set is no gain: the ruby mission keeps its 7 from the add above.
    user()->setGoods(GOODS_RUBY, 30, false);
    user()->subGoods(GOODS_RUBY, 50);
    // 30 less 50 gives -20. The profile does not stop at zero, so callers have to check the price
    // first.
    EXPECT_EQ(user()->getGoods(GOODS_RUBY), -20);
    EXPECT_EQ(user()->getMissionCount(MISSION_RUBY), 7);  // spending counts nothing

    // Goods kinds run from 1 to 3. Others are ignored when written and read as 0, and the add to
    // kind 4 reaches no mission.
    user()->setGoods(0, 5, true);
    user()->setGoods(4, 5, true);
    user()->addGoods(4, 5);
    EXPECT_EQ(user()->getGoods(0), 0);
    EXPECT_EQ(user()->getGoods(4), 0);
    EXPECT_EQ(user()->getMissionCount(MISSION_GOLD), 13);
}

TEST_F(UserInfoTest, GoodsChangesReachTheGoodsDocumentBeforeTheFrameEnds) {
    const std::string start = R"({"goods1_count":0.0,"goods2_count":0.0,"goods3_count":0.0})";
    user()->addGoods(GOODS_GOLD, 12.6);
    EXPECT_EQ(storedJson(UserInfo::kGoodsKey), start);  // written once, when the frame ends
    endFrame();
    EXPECT_EQ(storedJson(UserInfo::kGoodsKey),
              R"({"goods1_count":13.0,"goods2_count":0.0,"goods3_count":0.0})");
    // With false the amount changes in memory only and the document is not marked, so the frame
    // end below writes nothing.
    user()->setGoods(GOODS_COIN, 9, false);
    endFrame();
    EXPECT_EQ(storedJson(UserInfo::kGoodsKey),
              R"({"goods1_count":13.0,"goods2_count":0.0,"goods3_count":0.0})");
    user()->subGoods(GOODS_GOLD, 3);
    endFrame();
    // The document is written whole, so the 9 coins set earlier without a save now go out along
    // with the gold, 13 less 3.
    EXPECT_EQ(storedJson(UserInfo::kGoodsKey),
              R"({"goods1_count":10.0,"goods2_count":0.0,"goods3_count":9.0})");
}

// Counts the documents written (each one cipher pass) while it lives.
class CountingCipher {
public:
    CountingCipher() {
        // Takes the place of the host's Encrypt. The function keeps a pointer to this object, so
        // it must not stay registered once the counter is gone.
        platform::HostBridge::instance().registerStaticMethod(
            config::kHostClass, "Encrypt", platform::DesktopHost::kCipherSignature,
            [this](const std::vector<std::string>& args) {
                ++written;
                // Passes the text on to the real cipher, so the documents written while counting
                // can still be read back.
                return platform::DesktopCipher::encrypt(args.at(0), args.at(1));
            });
    }
    // Installing the desktop host again removes the counting function before the counter it points
    // to disappears.
    ~CountingCipher() { platform::DesktopHost::install(); }
    int written = 0;
};

TEST_F(UserInfoTest, AHundredGoodsLandingInOneFrameWriteEachDocumentOnce) {
    CountingCipher cipher;
    // The kinds go round 1, 2, 3: of the indexes 0 to 99, 34 leave remainder 0 and 33 each leave 1
    // and 2, which gives 34 gold and 33 of each of the others.
    for (int i = 0; i < 100; ++i)
        user()->addGoods(i % 3 + 1, 1);  // coins and rubies also mark the progress document
    EXPECT_EQ(cipher.written, 0);
    endFrame();
    // One pass for goods and one for progress, however many changes came before.
    EXPECT_EQ(cipher.written, 2);
    EXPECT_EQ(storedJson(UserInfo::kGoodsKey),
              R"({"goods1_count":34.0,"goods2_count":33.0,"goods3_count":33.0})");
    EXPECT_NE(storedJson(UserInfo::kProgressKey).find(R"({"index":7,"level":1,"count":33.0})"),
              std::string::npos);
    endFrame();
    EXPECT_EQ(cipher.written, 2);  // nothing left to write
}

TEST_F(UserInfoTest, LifeCycleSavesAndFlushesWriteAtOnce) {
    CountingCipher cipher;
    user()->addGoods(GOODS_GOLD, 5);
    // Only the goods document was waiting, since gold does not mark progress, so the flush makes a
    // single cipher pass.
    user()->flushSaves();
    EXPECT_EQ(cipher.written, 1);
    EXPECT_EQ(storedJson(UserInfo::kGoodsKey),
              R"({"goods1_count":5.0,"goods2_count":0.0,"goods3_count":0.0})");
    user()->addGoods(GOODS_GOLD, 5);
    // A direct assignment marks nothing; this value reaches the store because saveAllData writes
    // both documents regardless of marks.
    user()->stageMode = 0;
    user()->saveAllData();  // going to the background: both documents, the waiting one included
    EXPECT_EQ(cipher.written, 3);
    EXPECT_EQ(storedJson(UserInfo::kGoodsKey),
              R"({"goods1_count":10.0,"goods2_count":0.0,"goods3_count":0.0})");
    EXPECT_NE(storedJson(UserInfo::kProgressKey).find(R"("stage":0,)"), std::string::npos);
    endFrame();
    // The full save also cleared the waiting mark, otherwise the frame end would write goods a
    // fourth time.
    EXPECT_EQ(cipher.written, 3);

    // A change made just before the program ends is written when the director goes.
    user()->addGoods(GOODS_GOLD, 1);
    // Stands in for the end of the program: there is no further frame end, so the waiting gold has
    // to be written during this call.
    eng::Director::destroyInstance();
    EXPECT_EQ(storedJson(UserInfo::kGoodsKey),
              R"({"goods1_count":11.0,"goods2_count":0.0,"goods3_count":0.0})");
}

TEST_F(UserInfoTest, MissionCountsAddUpOrKeepTheHighest) {
    struct Case {
        int type;
        double before;
        double value;
        double after;
    };
    // The three grade types keep the larger of old and new value, so 5 and 3 stay 5. The others
    // add and round: 10 and 0.4 give 10, 10 and 0.6 give 11. A negative value is added too, 5 and
    // -2 give 3.
    const Case cases[] = {
        {MISSION_AMMO_GRADE, 5, 3, 5},  {MISSION_AMMO_GRADE, 2, 3, 3},  {MISSION_PART_GRADE, 4, 4, 4},
        {MISSION_STAGE_GRADE, 1, 6, 6}, {MISSION_KILL_NORMAL, 5, 3, 8}, {MISSION_FREE_SHOP, 0, 1, 1},
        {MISSION_GOLD, 10, 0.4, 10},    {MISSION_GOLD, 10, 0.6, 11},    {MISSION_KILL_MANY, 5, -2, 3},
    };
    for (const Case& c : cases) {
        user()->setMissionCount(c.type, c.before);
        user()->addMissionCount(c.type, c.value);
        EXPECT_EQ(user()->getMissionCount(c.type), c.after) << "type " << c.type << " value " << c.value;
    }
}

TEST_F(UserInfoTest, MissionTypesOutsideTheRangeAreClampedOrIgnored) {
    // The value tells which type was read: 100 can only come from type 1 and 1000 from type 10.
    for (int type = 1; type <= UserInfo::kMissionCount; ++type)
        user()->setMissionCount(type, type * 100);
    // Adding to a type outside the range is ignored, while the setters and getters below move to
    // the nearest valid type. A clamp here would credit progress to the wrong mission.
    user()->addMissionCount(11, 1);
    user()->addMissionCount(0, 1);
    for (int type = 1; type <= UserInfo::kMissionCount; ++type)
        EXPECT_EQ(user()->getMissionCount(type), type * 100);
    EXPECT_EQ(user()->getMissionCount(0), 100);
    // Type 12 is read as 10, the last one, hence 1000.
    EXPECT_EQ(user()->getMissionCount(12), 1000);
    user()->setMissionLevel(-3, 4);
    user()->setMissionLevel(99, 6);
    // -3 went to type 1 and 99 to type 10, the two ends of the range.
    EXPECT_EQ(user()->getMissionLevel(MISSION_KILL_NORMAL), 4);
    EXPECT_EQ(user()->getMissionLevel(MISSION_STAGE_GRADE), 6);
    user()->setMissionCount(0, 7.5);
    // Type 0 is clamped to 1 and 7.5 is rounded up to 8, so both rules apply in the same call.
    EXPECT_EQ(user()->getMissionCount(MISSION_KILL_NORMAL), 8);
}

TEST_F(UserInfoTest, MissionClearNeedsARecordAtTheCurrentLevelAndItsTarget) {
    // Taken from the catalogue so that the test still holds when the mission's target is changed
    // there.
    const double target = GameMgr::GetMissionInfo(MISSION_KILL_NORMAL, 1)->getMaxCount();
    user()->setMissionCount(MISSION_KILL_NORMAL, target - 1);
    EXPECT_FALSE(user()->isMissionClear(MISSION_KILL_NORMAL));
    user()->setMissionCount(MISSION_KILL_NORMAL, target);
    EXPECT_TRUE(user()->isMissionClear(MISSION_KILL_NORMAL));
    // Every level of the chain claimed: never clear again.
    user()->setMissionLevel(MISSION_KILL_NORMAL, GameMgr::GetMissionMax(MISSION_KILL_NORMAL) + 1);
    // One level past the last has no catalogue record, so there is no target to reach and even a
    // huge count does not clear it.
    user()->setMissionCount(MISSION_KILL_NORMAL, 1e9);
    EXPECT_FALSE(user()->isMissionClear(MISSION_KILL_NORMAL));
}

TEST_F(UserInfoTest, TheNoticeIsRaisedOnceWhenAMissionBecomesClear) {
    // The title is looked up in the language table, so that has to be loaded before a notice is
    // raised.
    Language::LoadData();
    std::vector<std::tuple<int, std::string, std::string>> notices;
    // The callback is shared by the whole class and refers to the local vector, so it has to be
    // taken out before the test ends; setting nullptr further down does this.
    UserInfo::setMissionNotice([&](int type, const std::string& title, const std::string& text) {
        notices.emplace_back(type, title, text);
    });
    const InfoMission* first = GameMgr::GetMissionInfo(MISSION_KILL_NORMAL, 1);
    const double target = first->getMaxCount();

    // One short of the target is silent; the single step that follows crosses it and raises the
    // notice.
    user()->addMissionCount(MISSION_KILL_NORMAL, target - 1);
    EXPECT_TRUE(notices.empty());
    user()->addMissionCount(MISSION_KILL_NORMAL, 1);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(std::get<0>(notices[0]), MISSION_KILL_NORMAL);
    EXPECT_EQ(std::get<1>(notices[0]), Language::Lang("mission_noti_title"));
    // A title missing from the table would be NONE_TEXT on both sides of the comparison above and
    // pass it, so that case is excluded here.
    EXPECT_NE(std::get<1>(notices[0]), "NONE_TEXT");
    EXPECT_EQ(std::get<2>(notices[0]), first->getStringTitle());
    user()->addMissionCount(MISSION_KILL_NORMAL, 1);  // already clear
    EXPECT_EQ(notices.size(), 1u);

    // A highest-value type that does not rise stays silent; one that reaches its target speaks.
    const double gradeTarget = GameMgr::GetMissionInfo(MISSION_AMMO_GRADE, 1)->getMaxCount();
    // Setting a count directly raises no notice; only addMissionCount compares the state before
    // and after.
    user()->setMissionCount(MISSION_AMMO_GRADE, gradeTarget - 1);
    user()->addMissionCount(MISSION_AMMO_GRADE, gradeTarget - 1);
    EXPECT_EQ(notices.size(), 1u);
    // For a highest-value type the argument is the new value and not a step, so the target itself
    // has to be passed.
    user()->addMissionCount(MISSION_AMMO_GRADE, gradeTarget);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(std::get<0>(notices[1]), MISSION_AMMO_GRADE);

    // Without a banner nothing is shown and counting goes on.
    UserInfo::setMissionNotice(nullptr);
    // Starts this mission from a known unclear state, so that the add below really crosses the
    // target with no banner set.
    user()->setMissionLevel(MISSION_KILL_FEW, 1);
    user()->setMissionCount(MISSION_KILL_FEW, 0);
    user()->addMissionCount(MISSION_KILL_FEW, 1e6);
    EXPECT_TRUE(user()->isMissionClear(MISSION_KILL_FEW));
    EXPECT_EQ(notices.size(), 2u);
}

TEST_F(UserInfoTest, CoinAndRubyMissionsWriteTheProgressDocument) {
    const std::string before = storedJson(UserInfo::kProgressKey);
    user()->addMissionCount(MISSION_KILL_NORMAL, 3);
    user()->addMissionCount(MISSION_GOLD, 3);
    endFrame();
    // Kill and gold counts change in memory without marking the progress document, which spares a
    // write for these frequent events.
    EXPECT_EQ(storedJson(UserInfo::kProgressKey), before);
    user()->addMissionCount(MISSION_COIN, 3);
    endFrame();
    const std::string afterCoin = storedJson(UserInfo::kProgressKey);
    EXPECT_NE(afterCoin, before);
    EXPECT_NE(afterCoin.find(R"({"index":6,"level":1,"count":3.0})"), std::string::npos) << afterCoin;
    // The kill count from before is in the text as well: once coins mark the document, whatever
    // has gathered in memory is written with it.
    EXPECT_NE(afterCoin.find(R"({"index":1,"level":1,"count":3.0})"), std::string::npos) << afterCoin;
    user()->addGoods(GOODS_RUBY, 2);
    endFrame();
    EXPECT_NE(storedJson(UserInfo::kProgressKey).find(R"({"index":7,"level":1,"count":2.0})"),
              std::string::npos);
}

TEST_F(UserInfoTest, StageGradeCountsTheHighestGradeReached) {
    user()->setStageGrade(4);
    user()->setStageGrade(2);
    // The current grade follows the last call, 2, while the mission keeps the 4 reached before.
    EXPECT_EQ(user()->getStageGrade(), 2);
    EXPECT_EQ(user()->getMissionCount(MISSION_STAGE_GRADE), 4);
}

TEST_F(UserInfoTest, UniqueNumbersReuseTheFirstGap) {
    ownAmmo({1, 2, 4});
    // 1 and 2 are taken and 4 leaves a gap, so 3 is the lowest free number. Once it is used, the
    // next one is 5.
    EXPECT_EQ(user()->findAmmoUniqueIndex(), 3);
    // addAmmo picks the unique number itself; its arguments are kind, level and grade, one fewer
    // than loadAmmo takes.
    user()->addAmmo(5, 2, 3);
    ASSERT_NE(user()->getAmmo(3), nullptr);
    EXPECT_EQ(user()->getAmmo(3)->getIndex(), 5);
    EXPECT_EQ(user()->getAmmo(3)->getLevel(), 2);
    EXPECT_EQ(user()->getAmmo(3)->getGrade(), 3);
    EXPECT_EQ(user()->getAmmo(3)->getUniqueIndex(), 3);
    EXPECT_EQ(user()->findAmmoUniqueIndex(), 5);
    ownAmmo({});
    EXPECT_EQ(user()->findAmmoUniqueIndex(), 1);

    // Loading under a used number replaces that item; the catalogue row is copied, not shared.
    user()->loadAmmo(1, 2, 7, 1);
    user()->loadAmmo(1, 4, 9, 2);
    EXPECT_EQ(user()->getAmmo().size(), 1u);
    EXPECT_EQ(user()->getAmmo(1)->getIndex(), 4);
    // Owned items are separate records. If they shared the catalogue's row, giving one a level or
    // number would change each item of that kind.
    EXPECT_NE(user()->getAmmo(1), GameMgr::GetAmmoInfo(4));
    EXPECT_EQ(GameMgr::GetAmmoInfo(4)->getUniqueIndex(), 0);

    EXPECT_EQ(user()->findPartUniqueIndex(), 2);  // the new player's part is number 1
    user()->addPart(3, 1, 1);
    EXPECT_EQ(user()->getPart(2)->getIndex(), 3);
    user()->erasePart(1);
    EXPECT_EQ(user()->getPart(1), nullptr);
    // Number 1 is free again although part 2 is still owned, so a number kept somewhere after its
    // item was erased may later mean another item.
    EXPECT_EQ(user()->findPartUniqueIndex(), 1);
}

TEST_F(UserInfoTest, SlotMembershipNeedsAnOwnedItem) {
    ownAmmo({7, 8});
    EXPECT_EQ(user()->isAmmoSlot(7), 0);  // owned, in no slot
    user()->setAmmoSlotUniqueIndex(4, 7);
    user()->setAmmoSlotUniqueIndex(5, 7);
    EXPECT_EQ(user()->isAmmoSlot(7), 4);  // the first slot holding it
    user()->eraseAmmo(7);
    EXPECT_EQ(user()->getAmmoSlotUniqueIndex(4), 7);  // slots are left as they are
    EXPECT_EQ(user()->isAmmoSlot(7), 0);              // not owned
    user()->eraseAmmo(7);                             // nothing to erase

    // Moves part 1 from the first to the second sub-slot. isPartSlot answers with the slot, 3,
    // whichever sub-slot holds the part.
    user()->setPartSlotUniqueIndex(3, 1, 0);
    user()->setPartSlotUniqueIndex(3, 2, 1);
    EXPECT_EQ(user()->isPartSlot(1), 3);
    EXPECT_EQ(user()->getPart(1)->getSlot(), 3);  // records ask the profile
    EXPECT_EQ(user()->isPartSlot(9), 0);

    // Slot numbers outside 1 to 5 are ignored and read as 0. They are not clamped as mission types
    // are, since that would overwrite what is fitted in an end slot.
    for (int bad : {0, 6, -1}) {
        user()->setAmmoSlotUniqueIndex(bad, 8);
        user()->setPartSlotUniqueIndex(bad, 1, 8);
        EXPECT_EQ(user()->getAmmoSlotUniqueIndex(bad), 0);
        EXPECT_EQ(user()->getPartSlotUniqueIndex(bad, 1), 0);
    }
    for (int badSub : {0, 4}) {
        user()->setPartSlotUniqueIndex(1, badSub, 8);
        EXPECT_EQ(user()->getPartSlotUniqueIndex(1, badSub), 0);
    }
    // Weapon 8 is owned, so 0 shows that none of the bad calls put it into a real slot.
    EXPECT_EQ(user()->isAmmoSlot(8), 0);
    EXPECT_EQ(user()->getAmmo(8)->getSlot(), 0);
}

TEST_F(UserInfoTest, SortPutsEquippedFirstThenGradeLevelKind) {
    ownAmmo({});
    user()->loadAmmo(1, 1, 1, 2);
    user()->loadAmmo(2, 3, 5, 2);
    user()->loadAmmo(3, 2, 1, 3);
    user()->loadAmmo(4, 1, 1, 1);
    user()->loadAmmo(5, 1, 1, 1);
    // Weapons 4 and 5 are the weakest here and are fitted in the opposite order to their numbers,
    // so being equipped and the slot number alone decide their places.
    user()->setAmmoSlotUniqueIndex(5, 4);
    user()->setAmmoSlotUniqueIndex(2, 5);
    user()->sortAmmo();
    std::vector<int> order;
    for (const InfoAmmo* ammo : user()->getAmmoVector())
        order.push_back(ammo->getUniqueIndex());
    // Slot 2 comes before slot 5, giving 5 and 4. Then grade 3 puts weapon 3 next, and of the two
    // with grade 2 the one at level 5, weapon 2, goes before weapon 1.
    EXPECT_EQ(order, (std::vector<int>{5, 4, 3, 2, 1}));
    // The sort leaves its ranking value in the record: the slot number for a fitted item, and 999
    // for the rest, which places them behind each real slot.
    EXPECT_EQ(user()->getAmmo(5)->getSaveData(), 2u);
    EXPECT_EQ(user()->getAmmo(4)->getSaveData(), 5u);
    EXPECT_EQ(user()->getAmmo(1)->getSaveData(), 999u);

    // An erased weapon stays listed until the next sort.
    user()->eraseAmmo(3);
    EXPECT_EQ(user()->getAmmoVector().size(), 5u);
    // The erased record can still be read through the list, so a screen that shows the list keeps
    // working until it sorts again.
    EXPECT_EQ(user()->getAmmoVector().at(2)->getUniqueIndex(), 3);
    user()->sortAmmo();
    EXPECT_EQ(user()->getAmmoVector().size(), 4u);

    user()->addPart(2, 1, 4);
    // An added part is missing from the list in the same way until sortPart is called.
    EXPECT_EQ(user()->getPartVector().size(), 1u);
    user()->sortPart();
    ASSERT_EQ(user()->getPartVector().size(), 2u);
    // Part 1 stands first because it is fitted, ahead of the new part with grade 4.
    EXPECT_EQ(user()->getPartVector().at(0)->getUniqueIndex(), 1);  // fitted to slot 3
    EXPECT_EQ(user()->getPartVector().at(1)->getSaveData(), 999u);
}

TEST_F(UserInfoTest, TheCatalogueReadsTheProfileThroughItsLink) {
    // The link must point to the profile itself and not to a copy or a default, so the addresses
    // are compared; the cast gives the address of the profile's ProfileLink base.
    EXPECT_EQ(&ProfileLink::current(), static_cast<const ProfileLink*>(user()));
    user()->stageMode = 2;
    // The changes are made on the profile and read through the link, which shows that it looks up
    // current values on each call.
    EXPECT_EQ(ProfileLink::current().getStageMode(), 2);
    user()->setMissionCount(MISSION_COIN, 77);
    EXPECT_EQ(ProfileLink::current().getMissionCount(MISSION_COIN), 77);
    EXPECT_EQ(ProfileLink::current().getTmpUseGold(), 1.5f);
    user()->stageMode = 1;
}

}  // namespace
