// What the pay for time away reads, kept in the progress document: when the player was last seen (the
// last save or payment, on the local clock and on the server clock when one was known), and the gold
// the battle earned over the last ten minutes of play.
#pragma once

#include <array>

// Battle gold in minutes of real play: the minute being filled and the nine before it.
class GoldWindow {
public:
    static constexpr int kMinutes = 10;
    static constexpr double kMinuteSeconds = 60;

    void addGold(double amount);
    void addPlay(double seconds);
    // The gold earned over the window, spread over its ten minutes.
    double goldPerSecond() const;

    const std::array<double, kMinutes>& minutes() const { return gold_; }
    int current() const { return current_; }
    double currentSeconds() const { return currentSeconds_; }
    // Restores a stored window; a current minute outside the ring or a negative time reads as none.
    void restore(const std::array<double, kMinutes>& gold, int current, double currentSeconds);

    bool operator==(const GoldWindow&) const = default;

private:
    std::array<double, kMinutes> gold_{};
    int current_ = 0;
    double currentSeconds_ = 0;
};

struct TimeAwayRecord {
    // Local clock (Unix seconds) when the player was last seen; 0 for never.
    long long localSeen = 0;
    // The server clock at that moment; 0 when none was known.
    unsigned int serverSeen = 0;
    GoldWindow window;

    bool operator==(const TimeAwayRecord&) const = default;
};
