// How both strategies step the stage: one level up once the wall has stayed whole, with no enemy
// striking it, for a few seconds in a row (kills are quick); several levels back when the wall falls,
// then a pause before climbing again, and no return to the level that fell until the weapons are
// clearly stronger than they were then.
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
    // How much more damage per second the slots need before the level that fell is tried again.
    static constexpr double kDpsGainToRetry = 1.1;

    void fly(ScreenTaps& taps, const Moment& now);

private:
    int calmSeconds_ = 0;
    int climbFrom_ = 0;
    // The stage level where the wall last fell (0 before any defeat) and the slots' DPS then.
    int fallenLevel_ = 0;
    double dpsAtFall_ = 0;
};

}  // namespace balancesim
