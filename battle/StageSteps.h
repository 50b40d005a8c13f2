// Where the stage moves when a rule steps it: one level up as the right arrow does, and the step
// back after a defeat.
#pragma once

struct StagePosition {
    int grade;
    int level;

    bool operator==(const StagePosition&) const = default;
};

class StageSteps {
public:
    static constexpr int kTopLevel = 1000;
    static constexpr int kRetreatLevels = 10;

    // One level up; from the top level into level 1 of the next grade when that grade is open
    // (`gradeMax`); at the top of the highest open grade it stays.
    static StagePosition Up(StagePosition at, int gradeMax);
    // One level down; from level 1 into the top level of the grade below; level 1 of grade 1 stays.
    static StagePosition Down(StagePosition at);
    // Back kRetreatLevels levels within the grade, never below its level 1.
    static StagePosition Retreat(StagePosition at);
};
