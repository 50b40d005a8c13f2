/*
 * Checks the damage per second, the area flag and the single values that a weapon gives once its
 * level and fitted parts are counted. The helpers build weapons and parts in memory, so the
 * expected figures rest on numbers set here. One test runs a table of worked cases with grade and
 * level handed to FittedWeapon, and the other lets it take the level from the weapon. FittedWeapon
 * receives the parts as bare pointers, so a RefPtr in the test has to keep each part alive while
 * it is in use.
 */
#include <initializer_list>
#include <string>
#include <vector>

#include "CatalogueTestSupport.h"
#include "catalogue/FittedWeapon.h"
#include "engine/base/RefPtr.h"

namespace catalogue_test {
namespace {

using FittedWeaponTest = CatalogueTest;

eng::RefPtr<InfoAmmo> weaponRow(float power, float count, float delay, float splashRange) {
    eng::RefPtr<InfoAmmo> weapon(new InfoAmmo());
    // The new object already counts one reference and the RefPtr adds its own. Giving up the first
    // leaves the RefPtr as sole owner, and without this the weapon would leak.
    weapon->release();
    weapon->setDataPower(power);
    weapon->setCount(count);
    weapon->setDelay(delay);
    weapon->setRange(600);
    weapon->setSplashRange(splashRange);
    return weapon;
}

// Strengths and chances of the shipped part rows: grade g adds (g − 1) × the step.
eng::RefPtr<InfoPart> partRow(E_Part kind, int grade) {
    struct Row {
        E_Part kind;
        float prob, probAdd, effect, effectAdd;
    };
    // A damage part of grade 3 has 0.15 + 2 × 0.05 = 0.25, which turns 10 into 12.5. The slow part
    // has a negative step, so its effect goes from 0.6 at grade 1 to 0.56 at grade 2.
    static const Row rows[] = {
        {PART_DAMAGE, 1, 0, 0.15f, 0.05f},        {PART_CRITICAL_PROB, 1, 0, 0.05f, 0.025f},
        {PART_CRITICAL_DAMAGE, 1, 0, 0.2f, 0.1f}, {PART_DELAY, 1, 0, 0.05f, 0.03f},
        {PART_STUN, 0.05f, 0.02f, 1, 0},          {PART_SLOW, 0.15f, 0.04f, 0.6f, -0.04f}};
    eng::RefPtr<InfoPart> part(new InfoPart());
    part->release();
    // A kind that has no row here leaves the part with its values unset.
    for (const Row& row : rows) {
        if (row.kind != kind) continue;
        part->setIndex(kind);
        part->setDataProb(row.prob);
        part->setDataProbAdd(row.probAdd);
        part->setDataEffect(row.effect);
        part->setDataEffectAdd(row.effectAdd);
    }
    part->setGrade(grade);
    return part;
}

struct FittedPart {
    E_Part kind;
    int grade;
};

// Worked by hand with the start tuning values (level 2 multiplies damage by 1.1, level 26 by 3.5) and
// the base criticals (20 % for 150 %: × 1.1).
TEST_F(FittedWeaponTest, DamagePerSecondMatchesHandWorkedCases) {
    struct Case {
        std::string name;
        float power, count, delay, splash;
        int grade, level;
        std::vector<FittedPart> parts;
        double dps;
        bool area;
    };
    // The figure is power × count / delay, times the level rate and the critical factor 1 + chance
    // × (damage − 1). The pistol gives 10 / 0.5 × 1.1 = 22. With three bonuses it is 12.5 × 2 × (1
    // + 0.3 × 0.8) = 31. A splash range above 0 makes the weapon an area one.
    const Case cases[] = {
        {"pistol: 10 every 0.5 s", 10, 1, 0.5f, 0, 1, 1, {}, 22, false},
        {"tank: 90 x 2 every 1.8 s, per target", 90, 2, 1.8f, 90, 1, 1, {}, 110, true},
        {"machine gun: 6 x 5 every 1 s", 6, 5, 1, 0, 1, 1, {}, 33, false},
        {"level 2", 10, 1, 0.5f, 0, 1, 2, {}, 24.2, false},
        {"level 26", 10, 1, 0.5f, 0, 1, 26, {}, 77, false},
        {"grade leaves damage alone", 10, 1, 0.5f, 0, 5, 1, {}, 22, false},
        {"damage part: 11.5 a hit", 10, 1, 0.5f, 0, 1, 1, {{PART_DAMAGE, 1}}, 25.3, false},
        {"damage part of grade 3: 12.5 a hit", 10, 1, 0.5f, 0, 1, 1, {{PART_DAMAGE, 3}}, 27.5, false},
        {"critical chance 25 %: x 1.125", 10, 1, 0.5f, 0, 1, 1, {{PART_CRITICAL_PROB, 1}}, 22.5, false},
        {"critical damage 170 %: x 1.14", 10, 1, 0.5f, 0, 1, 1, {{PART_CRITICAL_DAMAGE, 1}}, 22.8, false},
        {"delay part: every 0.475 s", 10, 1, 0.5f, 0, 1, 1, {{PART_DELAY, 1}}, 22 / 0.95, false},
        {"only the first damage part counts",
         10,
         1,
         0.5f,
         0,
         1,
         1,
         {{PART_DAMAGE, 1}, {PART_DAMAGE, 3}},
         25.3,
         false},
        {"chance parts add no damage", 10, 1, 0.5f, 0, 1, 1, {{PART_STUN, 1}, {PART_SLOW, 2}}, 22, false},
        {"three bonuses: 12.5 x 2 every 1 s, 30 % for 180 % (x 1.24)",
         10,
         2,
         1,
         110,
         1,
         1,
         {{PART_DAMAGE, 3}, {PART_CRITICAL_PROB, 3}, {PART_CRITICAL_DAMAGE, 2}},
         31,
         true},
        {"no delay: no figure", 10, 1, 0, 0, 1, 1, {}, 0, false},
    };
    for (const Case& c : cases) {
        eng::RefPtr<InfoAmmo> weapon = weaponRow(c.power, c.count, c.delay, c.splash);
        // Owns the parts until the checks are done, since the slots below hold plain pointers.
        std::vector<eng::RefPtr<InfoPart>> held;
        // The braces null the slots, so those a case does not fill count as empty. A case must not
        // list more parts than there are slots.
        FittedWeapon::Parts parts{};
        for (std::size_t i = 0; i < c.parts.size(); ++i) {
            held.push_back(partRow(c.parts[i].kind, c.parts[i].grade));
            parts[i] = held.back().get();
        }
        const FittedWeapon fitted(*weapon, c.grade, c.level, parts);
        // The tolerance is relative because the inputs are floats. The added 1e-9 keeps it above
        // zero for the case that expects 0.
        EXPECT_NEAR(fitted.dps(), c.dps, 1e-4 * c.dps + 1e-9) << c.name;
        EXPECT_EQ(fitted.isArea(), c.area) << c.name;
    }
}

TEST_F(FittedWeaponTest, ValuesCountTheFirstPartOfEachKind) {
    eng::RefPtr<InfoAmmo> weapon = weaponRow(10, 1, 0.5f, 0);
    weapon->setLevel(2);
    eng::RefPtr<InfoPart> stun = partRow(PART_STUN, 3), damage = partRow(PART_DAMAGE, 1),
                          secondDamage = partRow(PART_DAMAGE, 3);
    // The damage part sits in the second slot behind the stun part, so a part must be found by its
    // kind and not by its place.
    const FittedWeapon fitted(*weapon, {stun.get(), damage.get(), secondDamage.get()});
    EXPECT_EQ(fitted.part(PART_DAMAGE), damage.get());
    EXPECT_EQ(fitted.part(PART_SLOW), nullptr);
    // Level 2 makes 10 into 11 and the first damage part adds 15 %, giving 12.65. The grade 3 part
    // behind it adds nothing.
    EXPECT_NEAR(fitted.damage(), 11 * 1.15, 1e-4) << "the weapon's own level";
    // Grade 3 adds two steps: 0.05 + 2 × 0.02.
    EXPECT_NEAR(fitted.partProb(PART_STUN), 0.09, 1e-6);
    EXPECT_EQ(fitted.partProb(PART_SLOW), 0);
    EXPECT_FLOAT_EQ(fitted.range(), 600);
    // No critical part is fitted, so the base values come through unchanged.
    EXPECT_FLOAT_EQ(fitted.criticalChance(), FittedWeapon::kBaseCriticalChance);
    EXPECT_FLOAT_EQ(fitted.criticalDamage(), FittedWeapon::kBaseCriticalDamage);
}

}  // namespace
}  // namespace catalogue_test
