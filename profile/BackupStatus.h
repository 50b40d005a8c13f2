// What became of the backups: when one last reached the server and how the last attempt ended. Kept
// in stored settings of its own, outside the save documents, so that a restored profile does not
// bring another computer's status with it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

enum class BackupOutcome {
    // No attempt yet.
    None,
    Ok,
    // No answer: no network, or no server where the game looks.
    NoServer,
    // The server will not take this game's uploads for its id (it belongs to another key).
    Refused,
    // The server is busy or limits how often it takes uploads; a later attempt may pass.
    Busy,
    // Any other answer.
    Failed,
};

struct BackupStatus {
    static constexpr const char* kLastSuccessSetting = "backup.lastSuccess";
    static constexpr const char* kLastOutcomeSetting = "backup.lastOutcome";

    // Seconds since the epoch of the last backup the server took; none before the first.
    std::optional<std::int64_t> lastSuccess;
    BackupOutcome lastOutcome = BackupOutcome::None;

    // The status as stored; an unknown or missing word reads as no attempt.
    static BackupStatus Load();
    // Stores the outcome of an attempt that ended at `now` (epoch seconds); a success also moves the
    // time of the last success.
    static void Record(BackupOutcome outcome, std::int64_t now);

    // The stable word of an outcome: "none", "ok", "noServer", "refused", "busy", "failed".
    static const char* Word(BackupOutcome outcome);
    static BackupOutcome FromWord(const std::string& word);
};
