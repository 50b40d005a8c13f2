// The ×1 / ×10 / Max toggle beside a level-up button: how many levels one tap buys. One choice, held
// by the profile, shared by the weapon detail and the wall tab. Named "LevelStep" for scripted taps.
#pragma once

#include <functional>
#include <string>

#include "catalogue/LevelPurchase.h"
#include "engine/base/Size.h"

class TextButton;

class LevelStepToggle {
public:
    // A tap moves the profile's step on (×1, ×10, Max, ×1 ...), shows it and runs `onChange`.
    static TextButton* Create(const eng::Size& size, std::function<void()> onChange);
    // Shows the profile's current step (the other screen may have changed it).
    static void Draw(TextButton* toggle);
    // The level-up button's title: "Level up" on ×1, else with the levels a tap buys ("Level +10").
    static std::string LevelUpTitle(LevelStep step, int levels);
};
