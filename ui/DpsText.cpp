/*
 * Turns damage figures into display text: a phrase looked up in Language is filled by TextFormat
 * with a figure shortened by KvUtil, while Chances joins the titles and values the parts
 * themselves supply. Nothing is kept between calls.
 */
#include "ui/DpsText.h"

#include "catalogue/Language.h"
#include "catalogue/TextFormat.h"
#include "ui/KvUtil.h"

namespace {

std::string withFigure(const char* key, double dps) {
    return TextFormat::Format(Language::Lang(key), KvUtil::ToShortString(dps));
}

}  // namespace

std::string DpsText::Full(const FittedWeapon& now, const FittedWeapon& after) {
    return TextFormat::Format(Language::Lang(now.isArea() ? "dps_value_area" : "dps_value"),
                              KvUtil::ToShortChange(now.dps(), after.dps()));
}

std::string DpsText::Short(double dps) {
    return withFigure("dps_short", dps);
}

std::string DpsText::Wall(double dps) {
    return withFigure("dps_wall", dps);
}

std::string DpsText::Chances(const FittedWeapon& weapon) {
    std::string text;
    // The text follows the order of kChanceParts. Slots without a part are skipped, and the comma
    // goes in front of an entry only when text already stands before it.
    for (E_Part kind : FittedWeapon::kChanceParts) {
        const InfoPart* part = weapon.part(kind);
        if (!part) continue;
        if (!text.empty()) text += ", ";
        text += part->getStringUpgradeTitle() + " " + part->getStringUpgradeValue(part->getGrade());
    }
    return text;
}
