/*
 * Formats the figures of weapons and parts for display. GetAbilities collects a weapon's values
 * and part bonuses once, and GetAbilityLine then turns them into text one line at a time.
 * Fractions become percentages when they are collected, so the later steps print them as they are.
 */
#include "screens/ItemInfoText.h"

#include <sstream>

#include "catalogue/Language.h"
#include "catalogue/TextFormat.h"
#include "ui/KvUtil.h"

namespace {

// Part kinds whose bonus each ability line shows: damage, delay, range, critical chance and damage.
constexpr E_Part kBonusParts[ItemInfoText::kAbilityCount] = {PART_DAMAGE, PART_DELAY, PART_RANGE,
                                                             PART_CRITICAL_PROB, PART_CRITICAL_DAMAGE};

// Gives the number without a percent sign: 0.25 becomes "25".
std::string percentText(float fraction) {
    return TextFormat::Format("%.0f", static_cast<double>(fraction) * 100);
}

}  // namespace

ItemInfoText::Abilities ItemInfoText::GetAbilities(const FittedWeapon& weapon) {
    Abilities abilities;
    abilities.damage = weapon.damage();
    // This order must match entries 1 to 4 of kBonusParts, since a line and its bonus share an
    // index. Damage is kept apart as a double, which leaves these values one place behind the line
    // numbers.
    abilities.values = {weapon.delay(), weapon.range(), weapon.criticalChance() * 100,
                        weapon.criticalDamage() * 100};
    for (std::size_t i = 0; i < abilities.bonuses.size(); ++i)
        abilities.bonuses[i] = weapon.partValue(kBonusParts[i]) * 100;
    return abilities;
}

std::string ItemInfoText::GetAbilityLine(const Abilities& abilities, int i) {
    if (i < 0 || i >= kAbilityCount) return std::string();
    // Passing the same figure twice gives the damage line without a change.
    if (i == 0) return GetDamageLine(abilities.damage, abilities.damage);
    return TextFormat::Format(Language::Lang(TextFormat::Format("ammo_abildesc_%d", i + 1)),
                              FloatText(abilities.values[static_cast<std::size_t>(i - 1)]));
}

std::string ItemInfoText::GetDamageLine(double now, double after) {
    return TextFormat::Format(Language::Lang("ammo_abildesc_1"), KvUtil::ToShortChange(now, after));
}

std::string ItemInfoText::GetBonusText(float bonus) {
    // The bonus is already in percent, so it is not multiplied again; the doubled sign prints one
    // "%".
    return TextFormat::Format("(+%.0f%%)", static_cast<double>(bonus));
}

std::array<std::string, 4> ItemInfoText::GetStatistics(const InfoAmmo& weapon) {
    // A splash range of zero is what marks a weapon as having no splash; the angle is not
    // consulted.
    const bool splash = weapon.getSplashRange() != 0;
    return {
        FloatText(weapon.getCount()), Language::Lang(splash ? "attack_splash_name1" : "attack_splash_name2"),
        splash ? FloatText(weapon.getSplashRange()) : "-", splash ? FloatText(weapon.getSplashAngle()) : "-"};
}

std::string ItemInfoText::GetPartDescription(const InfoPart& part) {
    std::string text = Language::Lang(part.getDesc());
    const int grade = part.getGrade();
    KvUtil::ReplaceString(text, "{prob}", percentText(part.getProb(grade)).c_str());
    KvUtil::ReplaceString(text, "{effect}", percentText(part.getEffect(grade)).c_str());
    return text;
}

std::string ItemInfoText::FloatText(float value) {
    std::ostringstream stream;
    // Large values switch to exponent form: 1234567 is written as 1.23457e+06.
    stream << value;
    return stream.str();
}
