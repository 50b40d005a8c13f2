// The application's life-cycle call-ins and the frame loop that drives the director.
#pragma once

#include <cstdint>

namespace eng {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one application object, or null before it is constructed.
    static Application* getInstance();

    // Called before the view is made: the surface attributes the game wants.
    virtual void initGLContextAttrs() {}
    // Returns false to quit at once.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationWillResignActive() {}
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    virtual void applicationDidBecomeActive() {}
    // The user closed the application (the window's close button): last chance to save.
    virtual void applicationWillTerminate() {}

    // Asks for the surface attributes, then launches; false when the application refused to start.
    bool launch();
    // Launches, then runs frames at the director's animation interval until the director ends. A
    // frameLimit above zero bounds the run: after that many frames the exit path runs, as when the
    // window is closed. Returns the process exit code.
    int run(std::uint64_t frameLimit = 0);
    // Runs applicationWillTerminate and ends the director.
    void requestExit();
};

}  // namespace eng
