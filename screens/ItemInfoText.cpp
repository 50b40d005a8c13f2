/*
 * Builds the strings of the item detail screen from a weapon's or part's values. The abilities are
 * first gathered into one structure, then formatted a line at a time, with templates taken from
 * the string table.
 */
#include "screens/ItemInfoText.h"

#include <sstream>

#include "catalogue/Language.h"
#include "catalogue/TextFormat.h"
#include "ui/KvUtil.h"

namespace {

constexpr float kBaseCriticalChance = 20;
constexpr float kBaseCriticalDamage = 150;

// Takes a fraction and rounds to a whole percent without the sign: 0.25 gives "25".
std::string percentText(float fraction) {
    return TextFormat::Format("%.0f", static_cast<double>(fraction) * 100);
}

}  // namespace

ItemInfoText::Abilities ItemInfoText::GetUnmountedAbilities(const InfoAmmo& weapon) {
    Abilities abilities;
    abilities.damage = weapon.getPower(weapon.getGrade(), weapon.getLevel());
    abilities.values = {weapon.getDelay(), weapon.getRange(), kBaseCriticalChance, kBaseCriticalDamage};
    return abilities;
}

std::string ItemInfoText::GetAbilityLine(const Abilities& abilities, int i) {
    if (i < 0 || i >= kAbilityCount) return std::string();
    // Damage is a double held apart from the array, so later lines sit one place lower, while the
    // string keys count from 1: i = 2 reads values[1], the range, and uses "ammo_abildesc_3".
    const std::string value = i == 0 ? KvUtil::ToShortString(abilities.damage)
                                     : FloatText(abilities.values[static_cast<std::size_t>(i - 1)]);
    return TextFormat::Format(Language::Lang(TextFormat::Format("ammo_abildesc_%d", i + 1)), value);
}

std::string ItemInfoText::GetBonusText(float bonus) {
    // The bonus is already in percent, so unlike percentText nothing is multiplied here.
    return TextFormat::Format("(+%.0f%%)", static_cast<double>(bonus));
}

std::array<std::string, 4> ItemInfoText::GetStatistics(const InfoAmmo& weapon) {
    // A splash range of zero marks a weapon without splash.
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
    stream << value;
    return stream.str();
}
