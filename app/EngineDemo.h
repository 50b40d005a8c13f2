// The engine demo: every drawable of the engine on one screen, reacting to touches, and the
// application that shows it (the program's --demo).
#pragma once

#include <functional>

#include "engine/app/Application.h"

namespace eng {
class Scene;
}

class EngineDemo {
public:
    // Loads the pictures it needs (the generated atlas, or stand-in shapes) and builds the scene. Its two
    // buttons are the menu items "Pause" and "Tint"; onPress (if any) runs after either's own action.
    static eng::Scene* createScene(std::function<void()> onPress = {});
};

// Shows the demo with the life cycle a game keeps: the frame loop stops in the background and starts
// again in the foreground, and the number of button presses of the run is stored under kPressesKey in
// the stored settings when the application goes to the background and when it closes.
class EngineDemoApp : public eng::Application {
public:
    static constexpr const char* kPressesKey = "demo.buttonPresses";

    // Needs the director's view in place; runs the demo at the 750 x 1334 design size.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationWillTerminate() override;

private:
    void storePresses() const;

    int presses_ = 0;
};
