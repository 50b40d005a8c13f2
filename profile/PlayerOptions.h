// The player's comfort and play options, kept in the progress document. Each one that changes the
// rules starts off, but for the pay for time away, which players expect of the game.
#pragma once

enum class NumberFormat { Short = 0, Full = 1, Scientific = 2 };
enum class TextLanguage { System = 0, Korean = 1, English = 2 };

struct PlayerOptions {
    static constexpr int kNormalSpeed = 1;
    static constexpr int kFastSpeed = 2;

    // How fast the battle's time runs: 1 or 2.
    int speed = kNormalSpeed;
    // After each defeat the stage steps back.
    bool retreat = false;
    // A level held without losing wall hit points steps up by itself.
    bool advance = false;
    NumberFormat numberFormat = NumberFormat::Short;
    TextLanguage language = TextLanguage::System;
    // No white flash on a hit and half the particles.
    bool calmEffects = false;
    // Floating numbers and the goods counters a quarter larger.
    bool largeNumbers = false;
    // Gold for the time away from the game, paid at a start or a return after five minutes or more.
    bool timeAway = true;

    // How much larger the battle's numbers are drawn.
    float numberScale() const { return largeNumbers ? 1.25f : 1.0f; }

    bool operator==(const PlayerOptions&) const = default;
};
