/*
 * Sums gold into a ring of minute slots that only play time advances, so the rate holds still
 * while no play is added.
 */
#include "profile/TimeAwayRecord.h"

#include <cmath>

void GoldWindow::addGold(double amount) {
    if (std::isfinite(amount) && amount > 0) gold_[static_cast<std::size_t>(current_)] += amount;
}

void GoldWindow::addPlay(double seconds) {
    // The negated test also turns away NaN.
    if (!(seconds > 0)) return;
    currentSeconds_ += seconds;
    // A pause longer than the window empties it at once.
    for (int step = 0; currentSeconds_ >= kMinuteSeconds && step < kMinutes; ++step) {
        currentSeconds_ -= kMinuteSeconds;
        current_ = (current_ + 1) % kMinutes;
        // The slot stepped into held the oldest minute; clearing it drops that gold from the
        // window.
        gold_[static_cast<std::size_t>(current_)] = 0;
    }
    // After 700 seconds from zero, ten steps leave 100, which is dropped.
    if (currentSeconds_ >= kMinuteSeconds) currentSeconds_ = 0;
}

double GoldWindow::goldPerSecond() const {
    double total = 0;
    for (double minute : gold_)
        total += minute;
    // Divides by all 600 seconds even early on: 300 gold gives 0.5.
    return total / (kMinutes * kMinuteSeconds);
}

void GoldWindow::restore(const std::array<double, kMinutes>& gold, int current, double currentSeconds) {
    *this = GoldWindow();
    if (current < 0 || current >= kMinutes || !(currentSeconds >= 0 && currentSeconds < kMinuteSeconds))
        return;
    for (std::size_t i = 0; i < gold.size(); ++i)
        gold_[i] = std::isfinite(gold[i]) && gold[i] > 0 ? gold[i] : 0;
    current_ = current;
    currentSeconds_ = currentSeconds;
}
