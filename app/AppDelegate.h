// The game's application: at launch it fixes the design resolution and the frame rate, installs the
// host stand-ins and the ads package, and runs the game scene; on the life-cycle call-ins it saves
// the profile, stops and restarts the frame loop and the sound, and on a real return from the
// background asks the server for the time again and has the time away paid. Window and headless runs
// both go through it.
#pragma once

#include "engine/app/Application.h"
#include "engine/base/Size.h"

class AppDelegate : public eng::Application {
public:
    static constexpr float kDesignWidth = 750.0f;
    static constexpr float kDesignHeight = 1334.0f;
    static constexpr const char* kViewName = "Brickmoor";

    AppDelegate();
    ~AppDelegate() override;

    bool applicationDidFinishLaunching() override;
    void applicationWillResignActive() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationWillTerminate() override;

    // Set while the application is in the background, so that only a real return asks for the time.
    static bool wentToBackground();

    // The design size for a screen of this size: 750 x 1334, or 750 x (1334 / r) on screens narrower
    // than 750:1334 (r = width / height). With the fixed-height policy such screens see a design
    // width of 1334.
    static eng::Size designSizeFor(const eng::Size& screen);
};
