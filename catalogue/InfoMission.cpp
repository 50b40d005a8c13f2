/*
 * Builds the mission texts from the record and the player's counts. The title fills the format
 * stored under the mission's name, while the current and target values share one helper, so both
 * are written in the same style.
 */
#include "catalogue/InfoMission.h"

#include "catalogue/GameMgr.h"
#include "catalogue/Language.h"
#include "catalogue/ProfileLink.h"
#include "catalogue/TextFormat.h"
#include "ui/KvUtil.h"

namespace {

// Gold amounts grow large and read best shortened; other counts are grouped in threes.
std::string countText(int type, double value) {
    std::string text = KvUtil::ToString(value);
    if (type == MISSION_GOLD) return KvUtil::ConvertToShort(text);
    return KvUtil::ConvertToSeparator(text, 3, ',');
}

}  // namespace

std::string InfoMission::getStringTitle() const {
    std::string value;
    // Here the target is a grade number, so the title shows that grade's name instead of a count.
    if (getIndex() == MISSION_STAGE_GRADE) {
        value = GameMgr::GetStageGradeName(static_cast<int>(getMaxCount()));
    } else {
        value = KvUtil::ToString(getMaxCount());
        KvUtil::ConvertToShort(value);
    }
    return TextFormat::Format(Language::Lang(getName()), value);
}

std::string InfoMission::getStringCurValue() const {
    return countText(getIndex(), ProfileLink::current().getMissionCount(getIndex()));
}

std::string InfoMission::getStringMaxValue() const {
    return countText(getIndex(), getMaxCount());
}
