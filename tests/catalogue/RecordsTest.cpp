/*
 * Exercises the catalogue records on their own: storage, copying, slots, scaling by level, sort
 * order and the texts shown for parts and missions. Most tests create records by hand through
 * adopt, which leaves the returned pointer as the only owner, and set just the fields they need.
 * Slots and mission progress are read through the profile that CatalogueTest installs, so a test
 * changes them there and not on the record. Titles come from the Language table, which has to be
 * loaded first; the mission test also needs the game tables.
 */
#include <string>
#include <vector>

#include "CatalogueTestSupport.h"
#include "catalogue/GameMgr.h"
#include "catalogue/InfoEffect.h"
#include "engine/base/RefPtr.h"

namespace catalogue_test {
namespace {

using RecordsTest = CatalogueTest;

// A new record starts with one reference, and the RefPtr adds a second. Releasing the first leaves
// the pointer as sole owner. The order matters: releasing before the RefPtr holds the object would
// destroy it. The argument must not be null.
template <typename T>
eng::RefPtr<T> adopt(T* object) {
    eng::RefPtr<T> held(object);
    object->release();
    return held;
}

TEST_F(RecordsTest, NumbersAreNeverHeldInTheClear) {
    auto ammo = adopt(new InfoAmmo());
    ammo->setDataPower(123456.0f);
    ammo->setIndex(777777);
    // Looks at the object's own bytes for the digits as text, then reads the values back to show
    // that hiding them loses nothing.
    const auto* bytes = reinterpret_cast<const unsigned char*>(ammo.get());
    const std::string memory(reinterpret_cast<const char*>(bytes), sizeof(InfoAmmo));
    EXPECT_EQ(memory.find("123456"), std::string::npos);
    EXPECT_EQ(memory.find("777777"), std::string::npos);
    EXPECT_EQ(ammo->getDataPower(), 123456.0f);
    EXPECT_EQ(ammo->getIndex(), 777777);
}

TEST_F(RecordsTest, DefaultsAndCopies) {
    auto row = adopt(new InfoAmmo());
    EXPECT_EQ(row->getLevel(), 1);
    EXPECT_EQ(row->getGrade(), 1);
    EXPECT_EQ(row->getUniqueIndex(), 0);
    EXPECT_EQ(row->getRange(), 0.0f);
    EXPECT_FALSE(row->getGradeAlarm());
    EXPECT_EQ(row->getSaveData(), 0u);
    row->setIndex(5);
    row->setName("ammo_name_5");
    row->setDataPower(120);
    row->setRange(1150);
    row->setDelay(2);
    row->setCount(1);
    row->setSplashRange(7);
    row->setSplashAngle(9);
    row->setUniqueIndex(4);
    row->setGradeAlarm(true);
    row->setSaveData(3);
    // A copy carries over the table columns but starts without the unique number and the grade
    // alarm, since these belong to one owned item. It also starts with its own reference count of
    // 1.
    auto copy = adopt(new InfoAmmo(*row));
    EXPECT_EQ(copy->getIndex(), 5);
    EXPECT_EQ(copy->getName(), "ammo_name_5");
    EXPECT_EQ(copy->getDataPower(), 120.0f);
    EXPECT_EQ(copy->getRange(), 1150.0f);
    EXPECT_EQ(copy->getSplashAngle(), 9.0f);
    EXPECT_EQ(copy->getUniqueIndex(), 0);
    EXPECT_FALSE(copy->getGradeAlarm());
    EXPECT_EQ(copy->getReferenceCount(), 1u);

    auto part = adopt(new InfoPart());
    part->setIndex(6);
    part->setDesc("part_desc_6");
    part->setDataEffectAdd(-0.05f);
    part->setUniqueIndex(8);
    auto partCopy = adopt(new InfoPart(*part));
    EXPECT_EQ(partCopy->getDesc(), "part_desc_6");
    EXPECT_EQ(partCopy->getDataEffectAdd(), -0.05f);
    EXPECT_EQ(partCopy->getUniqueIndex(), 0);

    auto wall = adopt(new InfoWall());
    EXPECT_EQ(wall->getLevel(), 1);
    auto effect = adopt(new InfoEffect());
    EXPECT_EQ(effect->getKind(), 0);
    EXPECT_EQ(effect->getTime(), 0.0f);
}

TEST_F(RecordsTest, SlotsComeFromTheProfile) {
    auto ammo = adopt(new InfoAmmo());
    ammo->setUniqueIndex(7);
    EXPECT_FALSE(ammo->isSlot());
    // The record was created earlier and still sees the change, because the slot is looked up in
    // the profile on each call and not stored.
    profile.ammoSlots[7] = 4;
    EXPECT_TRUE(ammo->isSlot());
    EXPECT_EQ(ammo->getSlot(), 4);
    // A table row has no unique number and is never in a slot.
    auto row = adopt(new InfoAmmo(*ammo));
    EXPECT_FALSE(row->isSlot());
    auto part = adopt(new InfoPart());
    part->setUniqueIndex(2);
    profile.partSlots[2] = 3;
    EXPECT_EQ(part->getSlot(), 3);
}

TEST_F(RecordsTest, PartChanceAndStrength) {
    auto part = adopt(new InfoPart());
    part->setIndex(9);
    part->setDataProb(0.1f);
    part->setDataProbAdd(0.3f);
    part->setDataEffect(0.6f);
    part->setDataEffectAdd(-0.04f);
    // Both values grow by their step for each level above 1. Level 2 gives 0.1 + 0.3 = 0.4, and
    // level 5 would give 0.1 + 4 * 0.3 = 1.3 but is capped at 1. The effect at level 3 is 0.6 - 2
    // * 0.04 = 0.52.
    EXPECT_FLOAT_EQ(part->getProb(1), 0.1f);
    EXPECT_FLOAT_EQ(part->getProb(2), 0.4f);
    EXPECT_EQ(part->getProb(5), 1.0f);
    EXPECT_EQ(part->getEffect(1), 0.6f);
    EXPECT_FLOAT_EQ(part->getEffect(3), 0.52f);
    EXPECT_TRUE(part->isProb());
    EXPECT_EQ(part->getStringUpgradeValue(1), "10%");
    EXPECT_EQ(part->getStringUpgradeValue(5), "100%");

    struct Case {
        int kind;
        bool prob;
        const char* value;
    };
    // Bonus kinds show their strength, chance kinds their chance; unknown kinds show nothing.
    part->setDataProb(0.35f);
    part->setDataProbAdd(0);
    part->setDataEffect(0.1f);
    part->setDataEffectAdd(0.05f);
    // At level 3 the effect is 0.1 + 2 * 0.05 = 0.2, shown as "20%". The chance has no step, so it
    // stays at "35%". Kinds 1 and 5 bound the bonus range, 6 and 10 the chance range, and 0 and 11
    // lie just outside.
    for (const Case& c : {Case{1, false, "20%"}, Case{5, false, "20%"}, Case{6, true, "35%"},
                          Case{10, true, "35%"}, Case{0, false, ""}, Case{11, false, ""}}) {
        part->setIndex(c.kind);
        EXPECT_EQ(part->isProb(), c.prob) << c.kind;
        EXPECT_EQ(part->getStringUpgradeValue(3), c.value) << c.kind;
    }
}

TEST_F(RecordsTest, PartTitlesSwapTheChanceKinds) {
    // Titles are looked up in the language table, so it is loaded before the first one is asked
    // for.
    Language::LoadData();
    auto part = adopt(new InfoPart());
    const std::vector<const char*> expected = {
        "Damage bonus", "Critical chance bonus", "Critical damage bonus", "Range bonus",
        "Delay cut",    "Weaken chance",         "Stun chance",           "Stop chance",
        "Slow chance",  "Knock-back chance"};
    for (int kind = 1; kind <= 10; ++kind) {
        // Kinds count from 1 and the expected list from 0, hence the offset below. Inserting a
        // kind in the middle would shift the titles after it.
        part->setIndex(kind);
        EXPECT_EQ(part->getStringUpgradeTitle(), expected[kind - 1]) << kind;
    }
    part->setIndex(11);
    EXPECT_EQ(part->getStringUpgradeTitle(), "");
}

TEST_F(RecordsTest, SortOrder) {
    struct Item {
        unsigned key;
        int grade, level, kind;
    };
    // The rows differ so that each rule decides at least one pair: keys 1 and 2 come before 999,
    // grade 3 at level 1 beats grade 2 at level 5, and with grade and level equal, kind 4 precedes
    // kind 3.
    const std::vector<Item> items = {{999, 2, 1, 1}, {999, 2, 5, 3}, {999, 3, 1, 2},
                                     {2, 1, 1, 1},   {999, 2, 5, 4}, {1, 1, 1, 1}};
    eng::RefVector<InfoAmmo> ammo;
    eng::RefVector<InfoPart> parts;
    for (const Item& item : items) {
        auto* a = new InfoAmmo();
        auto* p = new InfoPart();
        a->setSaveData(item.key);
        p->setSaveData(item.key);
        a->setGrade(item.grade);
        p->setGrade(item.grade);
        a->setLevel(item.level);
        p->setLevel(item.level);
        a->setIndex(item.kind);
        p->setIndex(item.kind);
        ammo.pushBack(a);
        parts.pushBack(p);
        // The lists hold references of their own, so giving up the creating reference leaves them
        // as the only owners.
        a->release();
        p->release();
    }
    ammo.sort(InfoAmmo::sort);
    parts.sort(InfoPart::sort);
    // Equipped by slot, then grade, level and kind, each higher first.
    const std::vector<std::vector<int>> expected = {{1, 1, 1, 1},   {2, 1, 1, 1},   {999, 3, 1, 2},
                                                    {999, 2, 5, 4}, {999, 2, 5, 3}, {999, 2, 1, 1}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The save key is unsigned; the cast lets all four fields be compared as one list of ints.
        const std::vector<int> gotAmmo = {static_cast<int>(ammo.at(i)->getSaveData()), ammo.at(i)->getGrade(),
                                          ammo.at(i)->getLevel(), ammo.at(i)->getIndex()};
        const std::vector<int> gotPart = {static_cast<int>(parts.at(i)->getSaveData()),
                                          parts.at(i)->getGrade(), parts.at(i)->getLevel(),
                                          parts.at(i)->getIndex()};
        EXPECT_EQ(gotAmmo, expected[i]) << i;
        EXPECT_EQ(gotPart, expected[i]) << i;
    }
}

TEST_F(RecordsTest, ScaledValues) {
    auto ammo = adopt(new InfoAmmo());
    ammo->setDataPower(10);
    // The test leaves FakeProfile at its defaults, and the expected numbers hold for those;
    // changing a default there means working these out again.
    EXPECT_NEAR(ammo->getPower(1, 26), 35.0, 1e-4);
    // Ammo power does not depend on the first argument.
    EXPECT_EQ(ammo->getPower(7, 26), ammo->getPower(1, 26));
    auto wall = adopt(new InfoWall());
    wall->setDataValue(20000);
    wall->setDataPrice(500);
    // Level 1 is the plain table value, so it is compared exactly. Higher levels are computed,
    // such as 20000 * 1.1 = 22000 for level 2, and get a tolerance.
    EXPECT_EQ(wall->getValue(1), 20000.0);
    EXPECT_NEAR(wall->getValue(2), 22000.0, 1e-2);
    EXPECT_EQ(wall->getPrice(1), 500.0);
    EXPECT_NEAR(wall->getPrice(2), 1375.0, 1e-3);
    auto enemy = adopt(new InfoEnemy());
    enemy->setDataPower(10);
    enemy->setLife(20);
    EXPECT_NEAR(enemy->getPower(1, 26, STAGE_MODE_FEW), 240.0, 1e-3);
    EXPECT_NEAR(enemy->getMaxHp(1, 26, STAGE_MODE_MANY), 30.0, 1e-4);
}

TEST_F(RecordsTest, MissionTexts) {
    TempResources resources;
    ASSERT_TRUE(GameMgr::LoadData());
    // The missions come from the fixture tables but the sentences from the shipped strings, so the
    // root moves between the two loads. The loaded missions stay in memory.
    eng::FileUtils::getInstance()->setResourceRoot(BRICKMOOR_RESOURCES_DIR);
    Language::LoadData();
    InfoMission* kills = GameMgr::GetMissionInfo(MISSION_KILL_NORMAL, 1);
    InfoMission* stage = GameMgr::GetMissionInfo(MISSION_STAGE_GRADE, 1);
    InfoMission* gold = GameMgr::GetMissionInfo(MISSION_GOLD, 1);
    // Stops here if a mission is absent, since the lines below dereference all three.
    ASSERT_TRUE(kills && stage && gold);

    profile.missionCounts[MISSION_KILL_NORMAL] = 1234567;
    profile.missionCounts[MISSION_GOLD] = 1234567;
    // The same count reads differently by type: kills are written out with separators, while gold
    // is shortened to three digits and a unit letter.
    EXPECT_EQ(kills->getStringCurValue(), "1,234,567");
    EXPECT_EQ(kills->getStringMaxValue(), "50");
    EXPECT_EQ(gold->getStringCurValue(), "1.23B");
    EXPECT_EQ(gold->getStringMaxValue(), "1.23B");
    EXPECT_EQ(GameMgr::GetMissionInfo(MISSION_KILL_NORMAL, 2)->getStringMaxValue(), "2,501");

    EXPECT_EQ(kills->getStringTitle(), "Defeat 50 enemies in Normal mode");
    EXPECT_EQ(GameMgr::GetMissionInfo(MISSION_KILL_NORMAL, 3)->getStringTitle(),
              "Defeat 5.00A enemies in Normal mode");
    // The stage-grade chain names the grade: target 7 is the second master grade.
    EXPECT_EQ(stage->getStringTitle(), "Reach the Master 2 grade");
    EXPECT_EQ(gold->getStringTitle(), "Earn 1.23B gold");
}

}  // namespace
}  // namespace catalogue_test
