// How both strategies step the stage: one level up once the wall has stayed whole, with no enemy
// striking it, for a few seconds in a row (kills are quick); several levels back when the wall falls,
// then a pause before climbing again.
#pragma once

namespace balancesim {

class ScreenTaps;
struct Moment;

class StagePilot {
public:
    // Seconds in a row without a strike on the wall before one level up.
    static constexpr int kCalmSecondsPerStep = 5;
    // After a defeat: a tenth of the level back (at least this many) and this long without climbing.
    static constexpr int kMinStepsBack = 3;
    static constexpr int kPauseAfterDefeat = 60;

    void fly(ScreenTaps& taps, const Moment& now);

private:
    int calmSeconds_ = 0;
    int climbFrom_ = 0;
};

}  // namespace balancesim
