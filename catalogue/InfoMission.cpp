#include "catalogue/InfoMission.h"

#include "catalogue/GameMgr.h"
#include "catalogue/Language.h"
#include "catalogue/ProfileLink.h"
#include "catalogue/TextFormat.h"
#include "ui/KvUtil.h"

namespace {

// Gold amounts grow large and read best in units; other counts show every digit.
std::string countText(int type, double value) {
    return KvUtil::ToShortString(
        value, type == MISSION_GOLD ? KvUtil::ShortForm::Units : KvUtil::ShortForm::GroupedDigits);
}

}  // namespace

std::string InfoMission::getStringTitle() const {
    if (getIndex() == MISSION_STAGE_GRADE)
        return TextFormat::Format(Language::Lang(getName()),
                                  GameMgr::GetStageGradeName(static_cast<int>(getMaxCount())));
    return TextFormat::Format(Language::LangForCount(getName(), getMaxCount()),
                              KvUtil::ToShortString(getMaxCount()));
}

std::string InfoMission::getStringCurValue() const {
    return countText(getIndex(), ProfileLink::current().getMissionCount(getIndex()));
}

std::string InfoMission::getStringMaxValue() const {
    return countText(getIndex(), getMaxCount());
}
