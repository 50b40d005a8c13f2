/*
 * Keeps the result of the latest backup attempt and the time of the last successful one in the
 * user settings. Outcomes are stored as words, and one table translates them both ways for Record
 * and Load.
 */
#include "profile/BackupStatus.h"

#include <array>
#include <utility>

#include "engine/services/UserDefault.h"

namespace {

// These words are what the settings hold: changing one makes outcomes already stored under it read
// as None.
constexpr std::array<std::pair<BackupOutcome, const char*>, 6> kWords = {{
    {BackupOutcome::None, "none"},
    {BackupOutcome::Ok, "ok"},
    {BackupOutcome::NoServer, "noServer"},
    {BackupOutcome::Refused, "refused"},
    {BackupOutcome::Busy, "busy"},
    {BackupOutcome::Failed, "failed"},
}};

}  // namespace

const char* BackupStatus::Word(BackupOutcome outcome) {
    for (const auto& [known, word] : kWords) {
        if (known == outcome) return word;
    }
    return "none";
}

BackupOutcome BackupStatus::FromWord(const std::string& word) {
    for (const auto& [outcome, known] : kWords) {
        if (word == known) return outcome;
    }
    return BackupOutcome::None;
}

BackupStatus BackupStatus::Load() {
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    BackupStatus status;
    const auto success = settings->readInteger64ForKey(kLastSuccessSetting);
    // Otherwise lastSuccess stays empty, whether the time is missing or could not be read.
    if (success.status == eng::UserDefault::ReadStatus::Found) status.lastSuccess = success.value;
    status.lastOutcome = FromWord(settings->getStringForKey(kLastOutcomeSetting));
    return status;
}

void BackupStatus::Record(BackupOutcome outcome, std::int64_t now) {
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    settings->setStringForKey(kLastOutcomeSetting, Word(outcome));
    // Other outcomes leave the earlier success time in place.
    if (outcome == BackupOutcome::Ok) settings->setInteger64ForKey(kLastSuccessSetting, now);
}
