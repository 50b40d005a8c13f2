/*
 * Turns a backup status into display text in two independent steps. The age of the last success is
 * reduced to one whole unit, then a second line is appended if the last outcome maps to a failure
 * key. An old success and a newer failure can therefore show together.
 */
#include "screens/BackupStatusText.h"

#include <algorithm>

#include "catalogue/Language.h"
#include "catalogue/TextFormat.h"

namespace {

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;

std::string lastSuccess(const BackupStatus& status, std::int64_t now) {
    if (!status.lastSuccess) return Language::Lang("backup_never");
    // A clock set back since reads as just now.
    const std::int64_t ago = std::max<std::int64_t>(0, now - *status.lastSuccess);
    // The limits must be tested from the smallest up, as each test relies on the earlier ones
    // having failed. Division drops the remainder: 119 seconds reads as 1 minute.
    if (ago < kMinute) return Language::Lang("backup_just_now");
    if (ago < kHour) return TextFormat::Format(Language::Lang("backup_minutes_ago"), ago / kMinute);
    if (ago < kDay) return TextFormat::Format(Language::Lang("backup_hours_ago"), ago / kHour);
    // The day count is used twice, to choose the plural form and to fill the number in: 200000
    // seconds gives 2.
    return TextFormat::Format(Language::LangForCount("backup_days_ago", static_cast<double>(ago / kDay)),
                              ago / kDay);
}

const char* failureKey(BackupOutcome outcome) {
    switch (outcome) {
        case BackupOutcome::NoServer:
            return "backup_failed_no_server";
        case BackupOutcome::Refused:
            return "backup_failed_refused";
        case BackupOutcome::Busy:
            return "backup_failed_busy";
        case BackupOutcome::Failed:
            return "backup_failed_other";
        // These two outcomes give null, which Describe takes as no second line.
        case BackupOutcome::None:
        case BackupOutcome::Ok:
            break;
    }
    return nullptr;
}

}  // namespace

std::string BackupStatusText::Describe(const BackupStatus& status, std::int64_t now) {
    std::string text = lastSuccess(status, now);
    if (const char* key = failureKey(status.lastOutcome)) text += "\n" + Language::Lang(key);
    return text;
}
