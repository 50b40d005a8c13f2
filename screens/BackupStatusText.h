// The backup status in the player's words: when a backup last went up ("Backed up 3 min ago") and,
// after an attempt that failed, why ("Last backup failed: no server").
#pragma once

#include <cstdint>
#include <string>

#include "profile/BackupStatus.h"

class BackupStatusText {
public:
    // One line, or two when the last attempt failed; `now` in epoch seconds.
    static std::string Describe(const BackupStatus& status, std::int64_t now);
};
