// The application's life-cycle call-ins and the frame loop that drives the director.
#pragma once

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

    // Launches, then runs frames at the director's animation interval until the director ends.
    // Returns the process exit code.
    int run();
    // Runs applicationWillTerminate and ends the director.
    void requestExit();
};

}  // namespace eng
