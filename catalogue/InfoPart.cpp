/*
 * Derives a part's chance, strength and display texts from its table values. The grade comes from
 * the caller, so a grade other than the part's own can be shown. Kinds 1 to 5 are displayed by
 * strength and 6 to 10 by chance; other kinds give empty texts.
 */
#include "catalogue/InfoPart.h"

#include <algorithm>
#include <cstdio>

#include "catalogue/Language.h"
#include "catalogue/ProfileLink.h"

InfoPart::InfoPart() {
    setLevel(1);
    setGrade(1);
}

// The base is built anew rather than copied from the row, and the alarm and save data keep their
// defaults.
InfoPart::InfoPart(const InfoPart& row) : eng::Ref() {
    setName(row.getName());
    setDesc(row.getDesc());
    setIndex(row.getIndex());
    setDataPower(row.getDataPower());
    setDataProb(row.getDataProb());
    setDataProbAdd(row.getDataProbAdd());
    setDataEffect(row.getDataEffect());
    setDataEffectAdd(row.getDataEffectAdd());
    setGrade(row.getGrade());
    setLevel(row.getLevel());
}

float InfoPart::getProb(int grade) const {
    // Grade 1 gives the base alone; base 0.1 with step 0.05 makes 0.2 at grade 3.
    return std::min(getDataProb() + static_cast<float>(grade - 1) * getDataProbAdd(), 1.0f);
}

float InfoPart::getEffect(int grade) const {
    return getDataEffect() + static_cast<float>(grade - 1) * getDataEffectAdd();
}

bool InfoPart::isProb() const {
    const int kind = getIndex();
    return kind >= 6 && kind <= 10;
}

std::string InfoPart::getStringUpgradeTitle() const {
    // The chance kinds do not follow their own numbers: slow (9) has title 6, weaken, stun and stop
    // (6 to 8) have titles 7 to 9.
    static constexpr const char* kTitleKeys[] = {
        "part_upgrade_title1", "part_upgrade_title2",  "part_upgrade_title3", "part_upgrade_title4",
        "part_upgrade_title5", "part_upgrade_title7",  "part_upgrade_title8", "part_upgrade_title9",
        "part_upgrade_title6", "part_upgrade_title10",
    };
    const int kind = getIndex();
    if (kind < 1 || kind > 10) return std::string();
    return Language::Lang(kTitleKeys[kind - 1]);
}

std::string InfoPart::getStringUpgradeValue(int grade) const {
    const int kind = getIndex();
    float value;
    if (kind >= 6 && kind <= 10) {
        value = getProb(grade);
    } else if (kind >= 1 && kind <= 5) {
        value = getEffect(grade);
    } else {
        return std::string();
    }
    char buffer[64];
    // Rounds to a whole percent, so 0.126 reads "13%".
    std::snprintf(buffer, sizeof buffer, "%.0f%%", static_cast<double>(value * 100));
    return buffer;
}

int InfoPart::getSlot() const {
    return ProfileLink::current().isPartSlot(getUniqueIndex());
}

bool InfoPart::sort(const InfoPart* a, const InfoPart* b) {
    // Lower save data comes first, then higher grade, level and kind. Full ties give false both
    // ways, as a strict ordering needs.
    if (a->getSaveData() != b->getSaveData()) return a->getSaveData() < b->getSaveData();
    if (a->getGrade() != b->getGrade()) return a->getGrade() > b->getGrade();
    if (a->getLevel() != b->getLevel()) return a->getLevel() > b->getLevel();
    return a->getIndex() > b->getIndex();
}
