// The player's lifetime figures, kept in the progress document and shown on the statistics page.
#pragma once

#include <array>
#include <cstddef>

struct PlayStatistics {
    static constexpr int kModes = 3;

    // The highest stage reached: its grade, then its level within the grade.
    int highestGrade = 1;
    int highestLevel = 1;
    // Enemies defeated in each stage mode (0, 1, 2).
    std::array<double, kModes> kills{};
    double goldEarned = 0;
    // Weapons and parts drawn (a ten-draw counts ten).
    double draws = 0;
    double defeats = 0;
    // Real seconds of play.
    double playSeconds = 0;

    // Raises the highest stage to (grade, level) when that lies beyond it.
    void reach(int grade, int level) {
        if (grade > highestGrade || (grade == highestGrade && level > highestLevel)) {
            highestGrade = grade;
            highestLevel = level;
        }
    }
    void addKill(int mode) {
        if (mode >= 0 && mode < kModes) kills[static_cast<std::size_t>(mode)] += 1;
    }

    bool operator==(const PlayStatistics&) const = default;
};
