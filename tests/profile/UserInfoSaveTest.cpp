/*
 * Checks how the profile's goods and progress documents are written, read back, limited to valid
 * values and protected when they cannot be read. Typically a test plants JSON or changes the
 * profile in memory, goes through saveAllData and loadData, and compares the members or the stored
 * text; others hand JSON straight to SaveDocuments, without cipher or store. loadData also writes
 * both documents back, so a stored text read after a load shows what the load made of it. The
 * profile, the wall levels in GameMgr and the host's cipher outlive a single step, so tests first
 * bring them to a known state with freshProfile, buildRichProfile or a load. GoldWindow is also
 * tested by itself, with no store involved.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "config/BuildSettings.h"
#include "engine/base/Log.h"
#include "platform/DesktopCipher.h"
#include "platform/HostBridge.h"
#include "profile/ProfileTestEnv.h"
#include "profile/SaveDocuments.h"

namespace {

// keptCopies uses the same text as a key prefix, so it finds an entry of exactly this name as well
// as entries whose longer names begin with it.
const std::string kGoodsUnreadable = std::string(UserInfo::kGoodsKey) + UserInfo::kUnreadableSuffix;
const std::string kProgressUnreadable = std::string(UserInfo::kProgressKey) + UserInfo::kUnreadableSuffix;

// Adds readers for values that are awkward to reach, checks of a new player's state, and a profile
// whose members hold recognisable values.
class UserInfoSaveTest : public ProfileTest {
protected:
    // The texts kept aside for a document, oldest first.
    static std::vector<std::string> keptCopies(const char* key) {
        // The texts come in the order in which getKeysWithPrefix gives their keys. Tests compare
        // whole lists, so that order has to be the order of keeping.
        std::vector<std::string> texts;
        for (const std::string& kept :
             store()->getKeysWithPrefix(std::string(key) + UserInfo::kUnreadableSuffix))
            texts.push_back(store()->getStringForKey(kept));
        return texts;
    }
    // The hit points are held in memory in SimpleEncrypt's form, so they have to be decrypted
    // before a comparison.
    static double wallHp() { return KvEncrypt::SimpleDecrypt(user()->wallHp); }
    // The maximum follows the wall's present level: 20000 at level 1, more at level 5. Ask for it
    // after the load whose result is being checked, since a load sets that level.
    static double wallMax() {
        const InfoWall* wall = GameMgr::GetWallInfo(WALL_MAX_HP);
        return wall->getValue(wall->getLevel());
    }
    // A new player owns weapons 1 to 3 and part 1. A failed ASSERT leaves just this helper, and
    // the calling test goes on.
    static void expectNewPlayerItems() {
        ASSERT_EQ(user()->getAmmo().size(), 3u);
        for (int unique = 1; unique <= 3; ++unique) {
            const InfoAmmo* ammo = user()->getAmmo(unique);
            ASSERT_NE(ammo, nullptr);
            EXPECT_EQ(ammo->getIndex(), 1);
            EXPECT_EQ(ammo->getLevel(), 1);
            EXPECT_EQ(ammo->getGrade(), 1);
        }
        // Indexed by slot number, so the first entry is unused: slots 2, 3 and 4 hold weapons 1, 2
        // and 3, while slots 1 and 5 are empty (0). The table ends at slot 5 and must grow with
        // kSlotCount.
        const int expectedSlots[] = {0, 0, 1, 2, 3, 0};
        for (int slot = 1; slot <= UserInfo::kSlotCount; ++slot)
            EXPECT_EQ(user()->getAmmoSlotUniqueIndex(slot), expectedSlots[slot]) << "slot " << slot;
        ASSERT_EQ(user()->getPart().size(), 1u);
        EXPECT_EQ(user()->getPart(1)->getIndex(), 1);
        // The starting part sits in the first part slot of weapon slot 3; the other part slots
        // must read 0.
        for (int slot = 1; slot <= UserInfo::kSlotCount; ++slot) {
            for (int sub = 1; sub <= UserInfo::kPartSlotCount; ++sub)
                EXPECT_EQ(user()->getPartSlotUniqueIndex(slot, sub), slot == 3 && sub == 1 ? 1 : 0);
        }
    }
    // Covers the wall levels as well, which live in GameMgr and not in the profile: a load has to
    // reset them too, or the levels of an earlier profile would remain.
    static void expectStartValues() {
        EXPECT_EQ(user()->stageMode, 1);
        EXPECT_EQ(user()->getStageGrade(), 1);
        EXPECT_EQ(user()->getStageGradeMax(), 1);
        EXPECT_EQ(user()->getStageLevel(), 1);
        EXPECT_EQ(user()->getAmmoStorage(), 100);
        EXPECT_EQ(user()->getPartStorage(), 100);
        EXPECT_EQ(wallHp(), 20000);
        for (int goods = 1; goods <= 3; ++goods)
            EXPECT_EQ(user()->getGoods(goods), 0);
        EXPECT_EQ(GameMgr::GetWallInfo(WALL_MAX_HP)->getLevel(), 1);
        EXPECT_EQ(GameMgr::GetWallInfo(WALL_HEAL)->getLevel(), 1);
        for (int timer = 1; timer <= UserInfo::kTimerCount; ++timer)
            EXPECT_EQ(user()->adTimer[timer], 0u);
        expectNewPlayerItems();
    }
    // A profile with something in every stored member.
    static void buildRichProfile() {
        // Starts from the new player's items, so the calls below add to weapons 1 to 3 and part 1.
        // The changes are made in memory, and the callers save them.
        freshProfile();
        user()->setGoods(GOODS_GOLD, 123456789, false);
        user()->setGoods(GOODS_RUBY, 250, false);
        user()->setGoods(GOODS_COIN, 31, false);
        // The arguments are unique number, index, level and grade: weapon 4 has index 7, level 12
        // and grade 3. loadPart takes them in the same order.
        user()->loadAmmo(4, 7, 12, 3);
        user()->loadAmmo(9, 2, 40, 5);
        // Weapon 2 was in slot 3, which is given weapon 4 below. Weapons 1, 3, 4 and 9 remain.
        user()->eraseAmmo(2);
        user()->loadPart(2, 6, 3, 2);
        user()->loadPart(5, 10, 8, 4);
        user()->setAmmoSlotUniqueIndex(1, 9);
        user()->setAmmoSlotUniqueIndex(3, 4);
        user()->setPartSlotUniqueIndex(1, 3, 5);
        user()->setPartSlotUniqueIndex(3, 2, 2);
        GameMgr::GetWallInfo(WALL_MAX_HP)->setLevel(6);
        GameMgr::GetWallInfo(WALL_HEAL)->setLevel(4);
        // Each mission gets a count of its own, so values stored under the wrong index would show:
        // mission 5 has level 5 % 4 + 1 = 2 and count 5007.
        for (int type = 1; type <= UserInfo::kMissionCount; ++type) {
            user()->setMissionLevel(type, type % 4 + 1);
            user()->setMissionCount(type, type * 1000 + 7);
        }
        user()->adTimer[1] = 17;
        // Above 2147483647, the largest signed 32-bit value, so a timer read as a signed int would
        // not survive.
        user()->adTimer[4] = 4000000000u;
        user()->stageMode = 2;
        user()->setStageGrade(3);
        user()->setStageLevel(999);
        user()->setStageGradeMax(4);
        user()->setAmmoStorage(130);
        user()->setPartStorage(115);
        // More than the 20000 a level 1 wall holds. A load keeps it only if it measures it against
        // the stored wall level, here 6.
        user()->wallHp = KvEncrypt::SimpleEncrypt(21000);
        user()->options = {PlayerOptions::kFastSpeed, true, true, NumberFormat::Scientific,
                           TextLanguage::Korean,      true, true, false};
        user()->stats = richStatistics();
        // Gold, then two and a half minutes of play, then more gold: the amounts land in different
        // minutes of the window, so both the amounts and the current minute have to be stored.
        user()->away.window.addGold(600);
        user()->away.window.addPlay(150);
        user()->away.window.addGold(1200);
        user()->adPromise = {3, RESOURCES_GOODS, GOODS_COIN, 30, 5000};
    }
    // Builds the statistics anew at each call, so the check after a load does not rest on the
    // object that was saved. The reached stage 4-12 differs from the 3-999 the profile stands on,
    // which shows if a load puts the present stage in its place.
    static PlayStatistics richStatistics() {
        PlayStatistics stats;
        stats.reach(4, 12);
        stats.kills = {7, 1200, 33};
        stats.goldEarned = 9876543;
        stats.draws = 41;
        stats.defeats = 6;
        stats.playSeconds = 7322.5;
        return stats;
    }
};

TEST_F(UserInfoSaveTest, FirstStartSeedsTheStartingItemsAndWritesBothDocuments) {
    // SetUp gives each test a database in a folder of its own, so this really is a first start.
    ASSERT_FALSE(store()->hasKey(UserInfo::kGoodsKey));
    user()->loadData();
    expectStartValues();
    EXPECT_EQ(user()->getAmmoVector().size(), 3u);  // sorted at the end of the load
    EXPECT_EQ(user()->getAmmoVector().at(0)->getUniqueIndex(), 1);
    // The starting weapons and part have grade 1, and the load counts that as reached, so these
    // missions begin at 1 and not at 0.
    EXPECT_EQ(user()->getMissionCount(MISSION_AMMO_GRADE), 1);
    EXPECT_EQ(user()->getMissionCount(MISSION_PART_GRADE), 1);
    EXPECT_EQ(user()->getMissionCount(MISSION_STAGE_GRADE), 1) << "the start grade is reached";
    // The whole text is compared with the fixture, whose trailing line ends are stripped by
    // fixture().
    EXPECT_EQ(storedJson(UserInfo::kGoodsKey), fixture("goods_new.json"));
    EXPECT_EQ(storedJson(UserInfo::kProgressKey), fixture("progress_new.json"));
    // A restart reads the new profile's missions the same.
    std::vector<double> counts;
    for (int type = 1; type <= UserInfo::kMissionCount; ++type)
        counts.push_back(user()->getMissionCount(type));
    // Loads what the first load wrote. A load that added the reached grades to the counts, instead
    // of raising them to those grades, would give 2 here.
    user()->loadData();
    for (int type = 1; type <= UserInfo::kMissionCount; ++type)
        EXPECT_EQ(user()->getMissionCount(type), counts.at(type - 1)) << "mission " << type;
    // The stored form is the host's cipher text, never the plain document.
    EXPECT_NE(store()->getStringForKey(UserInfo::kProgressKey).front(), '{');
    EXPECT_FALSE(store()->hasKey(kGoodsUnreadable));
    EXPECT_FALSE(store()->hasKey(kProgressUnreadable));
}

// Compares text, not values: the order of the members, and whether a number is written as an
// integer or with a decimal point, are part of the stored format.
TEST_F(UserInfoSaveTest, CompactDocumentsKeepMemberOrderAndNumberForms) {
    freshProfile();
    user()->addGoods(GOODS_GOLD, 12.6);
    // Far beyond 32 bits but exact in a double, so its written form can be compared digit by
    // digit.
    user()->setGoods(GOODS_COIN, 1234567890123.0, false);
    user()->loadAmmo(4, 7, 12, 3);
    user()->setAmmoSlotUniqueIndex(5, 4);
    user()->setPartSlotUniqueIndex(5, 2, 1);
    GameMgr::GetWallInfo(WALL_HEAL)->setLevel(3);
    user()->setMissionLevel(MISSION_KILL_NORMAL, 2);
    user()->setMissionCount(MISSION_KILL_NORMAL, 57);
    user()->adTimer[2] = 4000000000u;
    user()->stageMode = 0;
    user()->setStageGrade(3);
    user()->setStageLevel(999);
    user()->setStageGradeMax(4);
    // The half is exact in binary, so it can be written without a rounding tail.
    user()->wallHp = KvEncrypt::SimpleEncrypt(12345.5);
    user()->options.speed = PlayerOptions::kFastSpeed;
    user()->options.retreat = true;
    user()->options.numberFormat = NumberFormat::Full;
    user()->options.language = TextLanguage::English;
    // No load follows before the comparison, so the texts show the writer's work alone, without a
    // load's limits and defaults.
    user()->saveAllData();
    EXPECT_EQ(storedJson(UserInfo::kGoodsKey), fixture("goods_small.json"));
    EXPECT_EQ(storedJson(UserInfo::kProgressKey), fixture("progress_small.json"));
}

// The round trip: save, spoil the memory, load, then compare members and text. Spoiling matters
// because the profile object stays the same; without it a load that did nothing would pass.
TEST_F(UserInfoSaveTest, SaveThenLoadRestoresEveryStoredMember) {
    buildRichProfile();
    user()->saveAllData();
    // Kept for the end of the test, where the load's rewrite has to match them character for
    // character.
    const std::string goods = storedJson(UserInfo::kGoodsKey);
    const std::string progress = storedJson(UserInfo::kProgressKey);

    // Scramble the memory, then load.
    user()->setGoods(GOODS_GOLD, 1, false);
    // Weapon 20 is in no stored document, so the load has to clear the owned weapons before
    // reading; otherwise the count below would be 5.
    user()->loadAmmo(20, 3, 3, 3);
    user()->stageMode = 0;
    GameMgr::GetWallInfo(WALL_HEAL)->setLevel(1);
    user()->loadData();

    EXPECT_EQ(user()->getGoods(GOODS_GOLD), 123456789);
    EXPECT_EQ(user()->getGoods(GOODS_RUBY), 250);
    EXPECT_EQ(user()->getGoods(GOODS_COIN), 31);
    // Three starting weapons, less weapon 2, plus weapons 4 and 9.
    ASSERT_EQ(user()->getAmmo().size(), 4u);
    EXPECT_EQ(user()->getAmmo(2), nullptr);
    EXPECT_EQ(user()->getAmmo(4)->getIndex(), 7);
    EXPECT_EQ(user()->getAmmo(4)->getLevel(), 12);
    EXPECT_EQ(user()->getAmmo(4)->getGrade(), 3);
    EXPECT_EQ(user()->getAmmo(9)->getLevel(), 40);
    ASSERT_EQ(user()->getPart().size(), 3u);
    EXPECT_EQ(user()->getPart(5)->getIndex(), 10);
    EXPECT_EQ(user()->getPart(5)->getGrade(), 4);
    EXPECT_EQ(user()->getPart(2)->getLevel(), 3);
    // Indexed from 1 as above. Slots 2 and 4 still hold the starting weapons 1 and 3, slot 1 was
    // given 9 and slot 3 was given 4.
    const int slots[] = {0, 9, 1, 4, 3, 0};
    for (int slot = 1; slot <= UserInfo::kSlotCount; ++slot)
        EXPECT_EQ(user()->getAmmoSlotUniqueIndex(slot), slots[slot]);
    EXPECT_EQ(user()->getPartSlotUniqueIndex(1, 3), 5);
    EXPECT_EQ(user()->getPartSlotUniqueIndex(3, 1), 1);
    EXPECT_EQ(user()->getPartSlotUniqueIndex(3, 2), 2);
    EXPECT_EQ(GameMgr::GetWallInfo(WALL_MAX_HP)->getLevel(), 6);
    EXPECT_EQ(GameMgr::GetWallInfo(WALL_HEAL)->getLevel(), 4);
    for (int type = 1; type <= UserInfo::kMissionCount; ++type) {
        EXPECT_EQ(user()->getMissionLevel(type), type % 4 + 1);
        EXPECT_EQ(user()->getMissionCount(type), type * 1000 + 7);
    }
    EXPECT_EQ(user()->adTimer[1], 17u);
    EXPECT_EQ(user()->adTimer[4], 4000000000u);
    EXPECT_EQ(user()->stageMode, 2);
    EXPECT_EQ(user()->getStageGrade(), 3);
    EXPECT_EQ(user()->getStageLevel(), 999);
    EXPECT_EQ(user()->getStageGradeMax(), 4);
    EXPECT_EQ(user()->getAmmoStorage(), 130);
    EXPECT_EQ(user()->getPartStorage(), 115);
    // Not cut to 20000, so the limit was taken from the restored wall level.
    EXPECT_EQ(wallHp(), 21000);
    EXPECT_EQ(user()->options, (PlayerOptions{PlayerOptions::kFastSpeed, true, true, NumberFormat::Scientific,
                                              TextLanguage::Korean, true, true, false}));
    EXPECT_EQ(user()->stats, richStatistics());
    // A save marks the player seen at the local clock's reading, which SetUp fixes. A running
    // clock could also make the load's rewrite differ from the saved text.
    EXPECT_EQ(user()->away.localSeen, kLocalNow);
    // 600 + 1200 gold over the 600 seconds of the window is 3 a second.
    EXPECT_NEAR(user()->away.window.goldPerSecond(), 1800.0 / 600, 1e-9);
    // 150 seconds of play are two full minutes and a half, so the third minute is current, counted
    // from 0.
    EXPECT_EQ(user()->away.window.current(), 2);
    EXPECT_EQ(user()->adPromise, (AdPromise{3, RESOURCES_GOODS, GOODS_COIN, 30, 5000}));
    // The load's own rewrite gives back the same documents.
    EXPECT_EQ(storedJson(UserInfo::kGoodsKey), goods);
    EXPECT_EQ(storedJson(UserInfo::kProgressKey), progress);
}

TEST_F(UserInfoSaveTest, AWallHpTooLargeToHoldLoadsAsAFullWallAndTheProgressStillSaves) {
    // The planted number itself fits a double, whose largest value is about 1.797e308. Scaled by a
    // factor of 2, say, it would reach -3.4e308 and become infinite; a factor of magnitude 1 or
    // less cannot push it over.
    if (std::abs(config::kHpFactor) <= 1) GTEST_SKIP() << "no stored value overflows with this factor";
    plantJson(UserInfo::kProgressKey, R"({"stage":2,"wallHp":-1.7e308})");
    user()->loadData();
    EXPECT_EQ(wallHp(), wallMax());
    const std::string saved = storedJson(UserInfo::kProgressKey);
    // The rest of the progress has to survive the bad wall value. The comma in the searched text
    // makes sure the number ends there, so 20 would not match.
    EXPECT_NE(saved.find(R"("stage":2,)"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"("wallHp":20000.0,)"), std::string::npos) << saved;
}

// Here the number in the text is already beyond a double: 55555550094037418231e308 is about
// 5.6e327. Such a member counts as missing while the rest of the document is still read, in
// contrast to a text that is not JSON at all.
TEST_F(UserInfoSaveTest, NumbersTooLargeForADoubleReadAsMissing) {
    freshProfile();
    ASSERT_TRUE(
        SaveDocuments::ReadGoods(R"({"goods1_count":5,"goods2_count":55555550094037418231e308})", *user()));
    EXPECT_EQ(user()->getGoods(GOODS_GOLD), 5);
    EXPECT_EQ(user()->getGoods(2), 0);
    // After such a read the profile must still be writable, since an empty text would mean that
    // nothing can be saved.
    EXPECT_FALSE(SaveDocuments::WriteGoods(*user()).empty());
    ASSERT_TRUE(SaveDocuments::ReadProgress(
        R"({"missionList":[{"index":3,"level":2,"count":-12345678901234567890e308}],"wallHp":99999999999999999999e307})",
        *user()));
    // The level beside the oversized count is kept, so one bad number does not cost the whole list
    // element.
    EXPECT_EQ(user()->getMissionLevel(3), 2);
    EXPECT_EQ(user()->getMissionCount(3), 0);
    EXPECT_EQ(wallHp(), wallMax());
    EXPECT_FALSE(SaveDocuments::WriteProgress(*user()).empty());
}

// JSON has no form for infinity or NaN, so one such amount could keep a whole document from being
// written. The setters bring infinity to the largest finite double of the same sign and turn NaN
// away.
TEST_F(UserInfoSaveTest, AmountsThatJsonCannotHoldNeverStopTheDocumentsFromSaving) {
    freshProfile();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    constexpr double kMax = std::numeric_limits<double>::max();
    user()->addGoods(GOODS_GOLD, kInfinity);
    user()->setMissionCount(MISSION_KILL_NORMAL, -kInfinity);
    user()->setGoods(GOODS_COIN, 7, false);
    {
        // The capture has a block of its own so that it ends here, and the message about NaN
        // cannot appear in the log that must stay empty during the save below.
        eng::LogCapture log;
        user()->setGoods(GOODS_COIN, std::nan(""), false);  // no amount: the coins stay
        EXPECT_TRUE(log.contains("NaN")) << log.text();
    }
    // The member is assigned directly, so no setter limits it, and saving and loading have to cope
    // with it themselves.
    user()->wallHp = kInfinity;  // set from outside the profile, as the battle does
    EXPECT_EQ(user()->getGoods(GOODS_GOLD), kMax);
    EXPECT_EQ(user()->getMissionCount(MISSION_KILL_NORMAL), -kMax);
    EXPECT_EQ(user()->getGoods(GOODS_COIN), 7);

    // Later changes are still saved.
    user()->setGoods(GOODS_RUBY, 5, false);
    user()->setStageLevel(42);
    eng::LogCapture log;
    user()->saveAllData();
    // The save goes through without a message, infinite wall value included.
    EXPECT_EQ(log.text(), "");
    const std::string goods = storedJson(UserInfo::kGoodsKey);
    // 1.7976931348623157e308 reads back as exactly the largest double, which is why the load below
    // can be compared with kMax for equality.
    EXPECT_EQ(goods, R"({"goods1_count":1.7976931348623157e308,"goods2_count":5.0,"goods3_count":7.0})");
    const std::string progress = storedJson(UserInfo::kProgressKey);
    EXPECT_NE(progress.find(R"("count":-1.7976931348623157e308)"), std::string::npos) << progress;
    EXPECT_NE(progress.find(R"("level":42,)"), std::string::npos) << progress;
    user()->loadData();
    EXPECT_EQ(user()->getGoods(GOODS_GOLD), kMax);
    EXPECT_EQ(wallHp(), wallMax());
}

// A parser that calls itself for each bracket would need 200000 nested calls here, about 20 MB of
// stack at even 100 bytes each.
TEST_F(UserInfoSaveTest, DeeplyNestedDocumentsParseWithoutExhaustingTheStack) {
    freshProfile();
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    // The nested value belongs to an unknown member and is passed over; the gold before it is
    // still read.
    ASSERT_TRUE(SaveDocuments::ReadGoods(R"({"goods1_count":7,"extra":)" + deep + "}", *user()));
    EXPECT_EQ(user()->getGoods(GOODS_GOLD), 7);
    // This time the known member follows the nested one, so the reader has to find its way out of
    // all the brackets to reach the level.
    ASSERT_TRUE(SaveDocuments::ReadProgress(R"({"extra":)" + deep + R"(,"level":12})", *user()));
    EXPECT_EQ(user()->getStageLevel(), 12);
    // Unclosed, the same nesting is an unreadable document.
    EXPECT_FALSE(SaveDocuments::ReadGoods(R"({"extra":)" + std::string(200000, '['), *user()));
    EXPECT_FALSE(SaveDocuments::ReadProgress(std::string(200000, '{'), *user()));
}

// A load raises a grade mission to the highest grade owned and does not lower it. The weapon of
// grade 5 lifts a count of 2 to 5; the part of grade 3 leaves a count of 6 as it is.
TEST_F(UserInfoSaveTest, GradeMissionsFollowTheOwnedItemsAtLoad) {
    freshProfile();
    user()->loadAmmo(4, 2, 1, 5);
    user()->loadPart(2, 2, 1, 3);
    user()->setMissionCount(MISSION_AMMO_GRADE, 2);
    user()->setMissionCount(MISSION_PART_GRADE, 6);
    user()->saveAllData();
    user()->loadData();
    EXPECT_EQ(user()->getMissionCount(MISSION_AMMO_GRADE), 5);
    EXPECT_EQ(user()->getMissionCount(MISSION_PART_GRADE), 6);
}

TEST_F(UserInfoSaveTest, MissingMembersTakeTheirDefaults) {
    plantJson(UserInfo::kGoodsKey, R"({"goods2_count":40})");
    plantJson(UserInfo::kProgressKey, fixture("progress_sparse.json"));
    user()->loadData();
    EXPECT_EQ(user()->getGoods(GOODS_GOLD), 0);
    EXPECT_EQ(user()->getGoods(GOODS_RUBY), 40);  // an integer is read as a number too
    // A missing "stage" reads as 0, although a new player's stage mode is 1: a document that
    // exists but lacks the member is not treated as a new player's.
    EXPECT_EQ(user()->stageMode, 0);
    EXPECT_EQ(user()->getStageGrade(), 1);
    EXPECT_EQ(user()->getStageLevel(), 1);
    EXPECT_EQ(user()->getStageGradeMax(), 1);
    EXPECT_EQ(user()->getAmmoStorage(), 100);
    EXPECT_EQ(user()->getPartStorage(), 100);
    EXPECT_EQ(wallHp(), wallMax()) << "a wall stored without hit points starts full";
    EXPECT_EQ(user()->getMissionCount(MISSION_STAGE_GRADE), 1);  // the default grade is counted
    // Missing item members read as 0.
    ASSERT_EQ(user()->getAmmo().size(), 1u);
    // Weapon 6 alone is owned: as the document lists a weapon, the starting weapons are not added
    // to it.
    const InfoAmmo* ammo = user()->getAmmo(6);
    ASSERT_NE(ammo, nullptr);
    EXPECT_EQ(ammo->getIndex(), 3);
    EXPECT_EQ(ammo->getLevel(), 0);
    EXPECT_EQ(ammo->getGrade(), 2);
    // The sparse equipment element keeps its weapon and empties the rest.
    EXPECT_EQ(user()->getAmmoSlotUniqueIndex(1), 6);
    EXPECT_EQ(user()->getPartSlotUniqueIndex(1, 1), 0);
    // No parts listed: the new-player part.
    ASSERT_EQ(user()->getPart().size(), 1u);
    // The starting part also comes with its usual place, the first part slot of weapon slot 3.
    EXPECT_EQ(user()->getPartSlotUniqueIndex(3, 1), 1);
    // Missing arrays keep the start values.
    EXPECT_EQ(GameMgr::GetWallInfo(WALL_MAX_HP)->getLevel(), 1);
    EXPECT_EQ(user()->getMissionLevel(MISSION_GOLD), 1);
}

// An option is taken only when it has the right JSON type and a known value; otherwise it falls
// back to its own default without affecting the others.
TEST_F(UserInfoSaveTest, OptionsMissingOrUnknownReadAsTheirDefaults) {
    const PlayerOptions defaults;
    struct Case {
        const char* json;
        PlayerOptions expected;
    };
    // The cases run from no options at all, through options of the wrong kind, to members out of
    // range (3, -1) or of the wrong type: 1 is no boolean, and 2.0 is no integer. The last mixes
    // valid members with an unknown one, and the valid ones are kept.
    const Case cases[] = {
        // A profile saved before the options existed.
        {R"({"stage":1,"level":7})", defaults},
        {R"({"options":[]})", defaults},
        {R"({"options":{"speed":3,"retreat":1,"numberFormat":3,"language":-1}})", defaults},
        {R"({"options":{"speed":2.0,"advance":"yes","numberFormat":2.0}})", defaults},
        {R"({"options":{"advance":true,"numberFormat":2,"future":{"x":1}}})",
         {PlayerOptions::kNormalSpeed, false, true, NumberFormat::Scientific, TextLanguage::System}},
    };
    for (const Case& c : cases) {
        // The options are first moved away from their defaults, so a reader that left missing
        // members untouched would fail.
        user()->options = {PlayerOptions::kFastSpeed, true, true, NumberFormat::Full, TextLanguage::English};
        // ReadProgress still returns true: a bad option does not make the document unreadable.
        ASSERT_TRUE(SaveDocuments::ReadProgress(c.json, *user())) << c.json;
        EXPECT_EQ(user()->options, c.expected) << c.json;
    }
}

TEST_F(UserInfoSaveTest, LoadLimitsStageTimersEquipmentAndWallHp) {
    struct Case {
        const char* json;
        int stageMode;
        bool full;  // the wall's maximum instead of wallHp
        double wallHp;
    };
    // The stage mode is brought into 0 to 2, so 7 becomes 2 and -1 becomes 0. Hit points from 1 up
    // to the wall's maximum are kept, as 15000, 20000 and 1 show; 0, negative or larger values
    // give a full wall.
    const Case cases[] = {
        {R"({"stage":7,"wallHp":1e12})", 2, true, 0},
        {R"({"stage":-1,"wallHp":15000})", 0, false, 15000},
        {R"({"stage":1,"wallHp":20000})", 1, false, 20000},
        {R"({"stage":2.0,"wallHp":-5})", 0, true, 0},  // a number where an int belongs reads as missing
        {R"({"stage":1,"wallHp":0})", 1, true, 0},     // saved while the wall had fallen
        {R"({"stage":1,"wallHp":1})", 1, false, 1},
        {R"({"wallList":[{"index":1,"level":5}],"wallHp":1e9})", 0, true, 0},
    };
    for (const Case& c : cases) {
        plantJson(UserInfo::kProgressKey, c.json);
        user()->loadData();
        EXPECT_EQ(user()->stageMode, c.stageMode) << c.json;
        // wallMax is asked after the load, so the last case is measured against the level 5 wall
        // it has just read.
        EXPECT_EQ(wallHp(), c.full ? wallMax() : c.wallHp) << c.json;
    }
    EXPECT_GT(wallMax(), 20000);  // the last case's maximum is at wall level 5

    // Out-of-range indexes fare differently in the two lists. A timer's index is moved to the
    // nearest valid one, 0 to 1 and 9 to 4, whereas equipment with index 0 is dropped and does not
    // land in slot 1.
    plantJson(
        UserInfo::kProgressKey,
        R"({"timerList":[{"index":0,"timer":11},{"index":9,"timer":44},{"index":2,"timer":-3},)"
        R"({"index":3,"timer":4294967295}],)"
        R"("equipList":[{"index":0,"ammo_index":2,"part1_index":1},{"index":6,"ammo_index":3},)"
        R"({"index":5,"ammo_index":2,"part3_index":1}],)"
        R"("ammoList":[{"unique":2,"index":1,"grade":1,"level":1},{"unique":3,"index":1,"grade":1,"level":1}]})");
    user()->loadData();
    EXPECT_EQ(user()->adTimer[1], 11u);
    EXPECT_EQ(user()->adTimer[4], 44u);
    // The negative time -3 reads as 0.
    EXPECT_EQ(user()->adTimer[2], 0u);
    // The largest unsigned 32-bit value is kept whole.
    EXPECT_EQ(user()->adTimer[3], 4294967295u);
    // Owning weapons, the profile does not get the starting equipment either, so slots the
    // document leaves out stay empty.
    for (int slot = 1; slot <= 4; ++slot)
        EXPECT_EQ(user()->getAmmoSlotUniqueIndex(slot), 0) << slot;
    EXPECT_EQ(user()->getAmmoSlotUniqueIndex(5), 2);
    // The part slots are reseeded, since no part is owned.
    EXPECT_EQ(user()->getPartSlotUniqueIndex(5, 3), 0);
    // Part 1 is back in its starting place instead of the slot named in the document.
    EXPECT_EQ(user()->getPartSlotUniqueIndex(3, 1), 1);
}

// Parts are seeded apart from weapons: an empty part list brings back part 1 and resets the part
// slots, while the weapons and their slots stay as saved.
TEST_F(UserInfoSaveTest, AProfileWithoutPartsGetsTheStartingPartAndEmptySlots) {
    buildRichProfile();
    user()->erasePart(1);
    user()->erasePart(2);
    user()->erasePart(5);
    user()->saveAllData();
    user()->loadData();
    ASSERT_EQ(user()->getPart().size(), 1u);
    EXPECT_EQ(user()->getPart(1)->getIndex(), 1);
    // The rich profile had parts in slots 1-3 and 3-2. Those references would point to parts no
    // longer owned, so they must be empty now.
    for (int slot = 1; slot <= UserInfo::kSlotCount; ++slot) {
        for (int sub = 1; sub <= UserInfo::kPartSlotCount; ++sub)
            EXPECT_EQ(user()->getPartSlotUniqueIndex(slot, sub), slot == 3 && sub == 1 ? 1 : 0);
    }
    EXPECT_EQ(user()->getAmmoSlotUniqueIndex(1), 9);  // weapons are kept
    EXPECT_EQ(user()->getAmmo().size(), 4u);
}

// Without the catalogue the profile's values cannot be relied on, so neither a changed amount nor
// an explicit save may replace the documents of the last good run.
TEST_F(UserInfoSaveTest, NothingIsWrittenWhileTheCatalogueIsNotLoaded) {
    freshProfile();
    const std::string goods = store()->getStringForKey(UserInfo::kGoodsKey);
    const std::string progress = store()->getStringForKey(UserInfo::kProgressKey);
    // The folder does not exist, so the tables cannot be found. The next SetUp sets the real root
    // and loads them again.
    eng::FileUtils::getInstance()->setResourceRoot((dir_ / "no-resources").string());
    ASSERT_FALSE(GameMgr::LoadData());
    // A failed load also takes back the success of the one in SetUp.
    ASSERT_FALSE(GameMgr::IsLoad());
    user()->setGoods(GOODS_GOLD, 99, true);
    user()->addGoods(GOODS_RUBY, 5);
    user()->addMissionCount(MISSION_COIN, 5);
    user()->saveAllData();
    user()->saveData(SAVE_PROGRESS);
    EXPECT_EQ(store()->getStringForKey(UserInfo::kGoodsKey), goods);
    EXPECT_EQ(store()->getStringForKey(UserInfo::kProgressKey), progress);
}

TEST_F(UserInfoSaveTest, OnlyTheTwoDocumentsCanBeSaved) {
    freshProfile();
    // Neither 0 nor 3 stands for a document. The calls must be ignored, without creating an entry
    // under an empty key or touching the goods.
    user()->saveData(0);
    user()->saveData(3);
    EXPECT_FALSE(store()->hasKey(""));
    EXPECT_EQ(storedJson(UserInfo::kGoodsKey), fixture("goods_new.json"));
}

TEST_F(UserInfoSaveTest, AnUnreadableDocumentIsKeptAsideBeforeItIsReplaced) {
    // With a different key the text is well-formed cipher text that the installed cipher still
    // cannot open.
    const std::string foreignKey(32, 'q');
    struct Case {
        const char* what;
        std::string stored;
    };
    // The first two cases fail at the cipher. The other two are encrypted properly and fail as
    // documents: an array, and an object that breaks off.
    const std::vector<Case> cases = {
        {"damaged cipher text", "AAAAnot-a-cipher-text"},
        {"another key's cipher text", platform::DesktopCipher::encrypt(R"({"stage":2})", foreignKey)},
        {"not an object", KvEncrypt::AesEncrypt("[1,2,3]")},
        {"cut-off JSON", KvEncrypt::AesEncrypt(R"({"ammoList":[{"unique":1,)")},
    };
    // The expected copies, growing by one in each round. The four cases have to stay within
    // kKeptUnreadableCopies, or the oldest would be dropped and the lists would differ.
    std::vector<std::string> goodsKept;
    std::vector<std::string> progressKept;
    // One unreadable load after another: each text is kept beside the earlier ones, none replaced.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(store()->setStringForKey(UserInfo::kGoodsKey, c.stored));
        // The added character makes the progress text differ from the goods text, so a copy kept
        // under the wrong document's key would show.
        ASSERT_TRUE(store()->setStringForKey(UserInfo::kProgressKey, c.stored + "2"));
        eng::LogCapture log;
        user()->loadData();
        // Both documents failed, so the load falls back to a new player, whatever the previous
        // round left in memory.
        expectStartValues();
        goodsKept.push_back(c.stored);
        progressKept.push_back(c.stored + "2");
        EXPECT_EQ(keptCopies(UserInfo::kGoodsKey), goodsKept);
        EXPECT_EQ(keptCopies(UserInfo::kProgressKey), progressKept);
        // The log has to name the document and, for the progress, the key under which its text was
        // put aside.
        EXPECT_TRUE(log.contains("\"dt1\"")) << log.text();
        EXPECT_TRUE(log.contains("\"dt2.unreadable.")) << log.text();
        // The documents themselves are the new player's, and readable again.
        EXPECT_EQ(storedJson(UserInfo::kGoodsKey), fixture("goods_new.json"));
        EXPECT_EQ(storedJson(UserInfo::kProgressKey), fixture("progress_new.json"));
    }
    // A readable load leaves the kept texts alone and reports nothing.
    {
        eng::LogCapture log;
        user()->loadData();
        EXPECT_EQ(log.text(), "");
    }
    // A text already kept is not kept twice.
    ASSERT_TRUE(store()->setStringForKey(UserInfo::kProgressKey, cases.front().stored + "2"));
    user()->loadData();
    // The text planted again is the first one kept, not the latest, so a new text has to be
    // compared with all the copies. The order stays as it was.
    EXPECT_EQ(keptCopies(UserInfo::kProgressKey), progressKept);
}

// The number of copies is limited, and the newest ones stay.
TEST_F(UserInfoSaveTest, OnlyBeyondAHandfulOfKeptCopiesDoesTheOldestGo) {
    // The single side copy of earlier versions counts as the oldest.
    ASSERT_TRUE(store()->setStringForKey(kProgressUnreadable, "kept by an earlier version"));
    std::vector<std::string> texts = {"kept by an earlier version"};
    // Six unreadable loads after the first copy make seven texts in all, enough to pass the limit.
    for (int i = 0; i < 6; ++i) {
        texts.push_back("unreadable " + std::to_string(i));
        ASSERT_TRUE(store()->setStringForKey(UserInfo::kProgressKey, texts.back()));
        user()->loadData();
        // The expected copies are the last kKeptUnreadableCopies texts, or all of them while there
        // are fewer. With a limit of 5, say, seven texts would leave those from the third on.
        // std::min needs both arguments of one type, and the cast keeps the iterator arithmetic
        // signed.
        const std::vector<std::string> newest(
            texts.end() -
                static_cast<std::ptrdiff_t>(std::min(texts.size(), UserInfo::kKeptUnreadableCopies)),
            texts.end());
        EXPECT_EQ(keptCopies(UserInfo::kProgressKey), newest) << "after " << texts.size() << " copies";
    }
}

// A failed read is not the same as an unreadable text: the document may be intact, so the run must
// not write over it, and the next start has to find it unchanged.
TEST_F(UserInfoSaveTest, ADocumentTheStoreCouldNotReadIsNeverSavedOver) {
    buildRichProfile();
    for (int unique = 10; unique < 110; ++unique)  // a progress document longer than a database page
        user()->loadAmmo(unique, 2, 3, 4);
    user()->saveAllData();
    const std::string progress = store()->getStringForKey(UserInfo::kProgressKey);
    // Makes sure the text really exceeds 4096 bytes, so that SQLite has to fetch it from more than
    // one page.
    ASSERT_GT(progress.size(), 4096u);
    eng::UserDefault::setDatabasePath(dbPath_);  // a fresh start
    // The store has to be open on its file before SQLite's memory is cut off, so that the
    // profile's load is what runs short.
    ASSERT_TRUE(store()->isPersistent());
    {
        eng::LogCapture log;
        // SQLite has no memory to spare while the profile loads: the long document cannot be read.
        const sqlite3_int64 previous = sqlite3_hard_heap_limit64(sqlite3_memory_used());
        user()->loadData();
        // The limit holds for the whole process. It is lifted before the saves below, so they are
        // held back by the failed load and not by a lack of memory.
        sqlite3_hard_heap_limit64(previous);
        EXPECT_TRUE(log.contains("\"dt2\" could not be read")) << log.text();
        EXPECT_TRUE(log.contains("does not save over it")) << log.text();
        // Later saves of the run leave the stored document alone.
        user()->addGoods(GOODS_GOLD, 5);
        user()->saveAllData();
        // Saves can also be written at the end of a frame, so that path must leave the document
        // alone too.
        endFrame();
    }
    EXPECT_EQ(store()->getStringForKey(UserInfo::kProgressKey), progress);
    // The next start reads it.
    eng::UserDefault::setDatabasePath(dbPath_);
    user()->loadData();
    // The 4 weapons of the rich profile and the 100 added above.
    EXPECT_EQ(user()->getAmmo().size(), 104u);
    EXPECT_EQ(user()->stageMode, 2);
}

// An empty text holds nothing worth keeping, so it is treated like an absent document: no copy, no
// message, and new documents written in its place.
TEST_F(UserInfoSaveTest, EmptyStoredTextIsANewPlayerWithNothingToKeep) {
    ASSERT_TRUE(store()->setStringForKey(UserInfo::kGoodsKey, ""));
    ASSERT_TRUE(store()->setStringForKey(UserInfo::kProgressKey, ""));
    testing::internal::CaptureStderr();
    user()->loadData();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    expectStartValues();
    EXPECT_FALSE(store()->hasKey(kGoodsUnreadable));
    EXPECT_FALSE(store()->hasKey(kProgressUnreadable));
    EXPECT_EQ(storedJson(UserInfo::kProgressKey), fixture("progress_new.json"));
}

// An encryption that fails gives an empty text. Storing it would lose the progress, because the
// next load takes an empty document for a new player's.
TEST_F(UserInfoSaveTest, ADocumentIsNotReplacedWhenTheHostCipherGivesNothing) {
    buildRichProfile();
    user()->saveAllData();
    const std::string progress = store()->getStringForKey(UserInfo::kProgressKey);
    // Registered under the same class, name and signature, it takes the place of the desktop
    // cipher's Encrypt; decryption is not replaced.
    platform::HostBridge::instance().registerStaticMethod(
        config::kHostClass, "Encrypt", platform::DesktopHost::kCipherSignature,
        [](const std::vector<std::string>&) { return std::string(); });
    // A real change, so the save has something new to write.
    user()->stageMode = 0;
    testing::internal::CaptureStderr();
    user()->saveData(SAVE_PROGRESS);
    // The marked document is written at the frame's end, so stderr is captured until then.
    endFrame();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("\"dt2\""), std::string::npos);
    EXPECT_EQ(store()->getStringForKey(UserInfo::kProgressKey), progress);
    // The bridge is a single shared instance, so the working cipher is put back for whatever saves
    // next.
    platform::DesktopHost::install();
}

// The readers take a text completely or not at all. In the case with a trailing x the object
// before it is valid, yet the gold stays 5: the whole text has to parse before a member is
// applied. NaN is no JSON number, so it fails the document, unlike an oversized number.
TEST_F(UserInfoSaveTest, ReadersChangeNothingForTextThatIsNotAnObject) {
    freshProfile();
    user()->setGoods(GOODS_GOLD, 5, false);
    for (const char* text : {"", "null", "[]", "{", "{\"goods1_count\":1}x", "{\"goods1_count\":NaN}"}) {
        EXPECT_FALSE(SaveDocuments::ReadGoods(text, *user())) << text;
        EXPECT_FALSE(SaveDocuments::ReadProgress(text, *user())) << text;
    }
    EXPECT_EQ(user()->getGoods(GOODS_GOLD), 5);
    EXPECT_EQ(user()->stageMode, 1);
}

}  // namespace

// A document without statistics has no record of the highest stage, so the load takes the stage it
// stands on, 3-999, and leaves the other statistics at their starting values.
TEST_F(UserInfoSaveTest, AProfileFromBeforeTheStatisticsLoadsThemFromItsStageAndCountsFromNothing) {
    plantJson(UserInfo::kProgressKey, fixture("progress_before_statistics.json"));
    user()->loadData();
    PlayStatistics expected;
    expected.reach(3, 999);
    EXPECT_EQ(user()->stats, expected) << "the highest stage is the one it stands on";
    EXPECT_TRUE(user()->options.timeAway) << "the pay for time away starts on";
    EXPECT_EQ(user()->getAwayAtLoad(), TimeAwayRecord()) << "never seen: no time away to pay";
    EXPECT_FALSE(user()->adPromise.pending());
    EXPECT_EQ(user()->options.speed, PlayerOptions::kFastSpeed) << "the older members read as before";
}

// A program reads the members it knows by name and passes over the rest: an older one over this
// program's statistics, marks and promise, and this one over the members of a newer one.
TEST_F(UserInfoSaveTest, MembersAProgramDoesNotKnowArePassedOver) {
    buildRichProfile();
    user()->saveAllData();
    // The text that the load's rewrite has to reproduce once the unknown members are added.
    const std::string saved = storedJson(UserInfo::kProgressKey);
    std::string newer = saved;
    // The position before the last character is just inside the closing brace. The nested "stats"
    // must not be taken for the profile's own statistics.
    newer.insert(newer.size() - 1, R"(,"fromANewerProgram":{"list":[1,{"x":2}],"stats":7})");
    // Position 1 is just after the opening brace, hence the comma at the end. The "ammoList"
    // inside must not empty the weapons: member names count at their own level only.
    newer.insert(1, R"("aNewerFirst":[{"ammoList":[]}],)");
    // Replacing no characters inserts before "speed", inside the options. If that member were
    // missing, find would give npos and replace would throw.
    newer.replace(newer.find(R"("speed":)"), 0, R"("newOption":true,)");
    plantJson(UserInfo::kProgressKey, newer);
    user()->loadData();
    EXPECT_EQ(storedJson(UserInfo::kProgressKey), saved) << "read as if the unknown members were not there";
}

// The rate is the gold held in ten one-minute places divided by the window's full 600 seconds,
// however little has been played. The places are reused in turn, so reaching one again drops the
// gold of ten minutes before.
TEST(GoldWindow, SpreadsTheGoldOfTheLastTenMinutesOfPlayOverThemAndForgetsOlderMinutes) {
    GoldWindow window;
    EXPECT_EQ(window.goldPerSecond(), 0);
    window.addGold(600);
    EXPECT_DOUBLE_EQ(window.goldPerSecond(), 1) << "a first minute counts as a tenth of the window";
    // 570 seconds lead into the tenth minute. The first is still held, so the rate becomes (600 +
    // 1200) / 600 = 3.
    window.addPlay(9 * GoldWindow::kMinuteSeconds + 30);
    window.addGold(1200);
    EXPECT_DOUBLE_EQ(window.goldPerSecond(), 3);
    // Now 600 seconds have been played. The first minute's place is reused and its 600 gold
    // dropped, which leaves 1200 / 600 = 2.
    window.addPlay(30);
    EXPECT_DOUBLE_EQ(window.goldPerSecond(), 2) << "the first minute has left the window";
    // A negative amount or NaN is ignored; NaN, once added, would spoil any later sum.
    window.addGold(-5);
    window.addGold(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(window.goldPerSecond(), 2);
    // 60 minutes go round the ten places six times, so all of them are cleared.
    window.addPlay(3600);
    EXPECT_EQ(window.goldPerSecond(), 0) << "an hour of play without gold empties it";

    GoldWindow restored;
    // Valid places are 0 to 9. With 10 the whole stored window is refused and the 60 gold is not
    // kept.
    restored.restore({60, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 10, 0);
    EXPECT_EQ(restored, GoldWindow()) << "a minute outside the ring is no window";
    // The negative amount counts as nothing while the rest is kept: 60 / 600 = 0.1, where adding
    // the -1 would give 59 / 600.
    restored.restore({60, -1, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 12);
    EXPECT_DOUBLE_EQ(restored.goldPerSecond(), 0.1);
}
