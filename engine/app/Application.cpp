/*
 * Registers the application object and drives the director's frame loop. run() launches first,
 * then for each frame measures the time step on a steady clock, calls the director and sleeps
 * until the next frame is due. When the director ends or the frame limit is reached, the loop
 * stops and the view, if there is one, is closed.
 */
#include "engine/app/Application.h"

#include <chrono>
#include <thread>

#include "engine/app/Director.h"
#include "engine/app/View.h"

namespace eng {

namespace {
Application* instance = nullptr;
}

Application::Application() {
    instance = this;
}

Application::~Application() {
    // Clears the pointer only if it still names this object, so a later instance stays registered.
    if (instance == this) instance = nullptr;
}

Application* Application::getInstance() {
    return instance;
}

bool Application::launch() {
    initGLContextAttrs();
    return applicationDidFinishLaunching();
}

int Application::run(std::uint64_t frameLimit) {
    if (!launch()) return 1;
    Director* director = Director::getInstance();
    using Clock = std::chrono::steady_clock;
    // Taken just before the loop, so the first frame gets a time step near zero.
    auto last = Clock::now();
    for (std::uint64_t frame = 0; !director->isEnded(); ++frame) {
        // With a limit of 2, frames 0 and 1 run and the exit path is taken before a third.
        if (frameLimit > 0 && frame == frameLimit) {
            requestExit();
            break;
        }
        const auto frameStart = Clock::now();
        const float dt = std::chrono::duration<float>(frameStart - last).count();
        last = frameStart;
        director->mainLoop(dt);
        const auto interval = std::chrono::duration<double>(director->getAnimationInterval());
        // Counted from the start of the frame, so its work is part of the interval: at 1/60 s, 5
        // ms of work leaves about 11.7 ms of sleep, and a frame that overruns does not sleep.
        std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<Clock::duration>(interval));
    }
    if (View* view = director->getView()) view->end();
    return 0;
}

void Application::requestExit() {
    applicationWillTerminate();
    Director::getInstance()->end();
}

}  // namespace eng
