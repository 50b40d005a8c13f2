/*
 * Builds the texts a mission shows: title, progress and target. Progress and target share one
 * formatter chosen by mission type, so they read alike. Each call builds its text anew.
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
    // The target here is a grade number, so the title shows that grade's name.
    if (getIndex() == MISSION_STAGE_GRADE)
        return TextFormat::Format(Language::Lang(getName()),
                                  GameMgr::GetStageGradeName(static_cast<int>(getMaxCount())));
    std::string value = KvUtil::ToString(getMaxCount());
    KvUtil::ConvertToShort(value);
    return TextFormat::Format(Language::LangForCount(getName(), getMaxCount()), value);
}

std::string InfoMission::getStringCurValue() const {
    // Looked up by type alone, without the level, so levels of one chain show the same count.
    return countText(getIndex(), ProfileLink::current().getMissionCount(getIndex()));
}

std::string InfoMission::getStringMaxValue() const {
    return countText(getIndex(), getMaxCount());
}
