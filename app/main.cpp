// Entry point of the desktop program: reads the command line, then runs the engine demo (until the game
// scene exists) in a window, headless for a number of frames, or headless under a script.
#include <SDL.h>

#include <cstdio>
#include <string>

#include "app/EngineDemo.h"
#include "app/LaunchOptions.h"
#include "app/ScriptRunner.h"
#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "engine/services/HttpClient.h"
#include "engine/view/HeadlessView.h"
#include "engine/view/WindowView.h"

namespace {

constexpr float kDesignWidth = 750;
constexpr float kDesignHeight = 1334;

class DemoApp : public eng::Application {
public:
    explicit DemoApp(const LaunchOptions& options) : options_(options) {}
    bool applicationDidFinishLaunching() override {
        eng::Director* director = eng::Director::getInstance();
        director->setDesignResolutionSize(kDesignWidth, kDesignHeight);
        eng::WindowView* view = eng::WindowView::create("Brickmoor", options_.width, options_.height);
        if (!view) return false;
        if (!options_.screenshot.empty()) view->screenshotNextFrame(options_.screenshot);
        director->setView(view);
        director->runWithScene(EngineDemo::createScene());
        return true;
    }

private:
    LaunchOptions options_;
};

int runHeadless(const LaunchOptions& options) {
    eng::Director* director = eng::Director::getInstance();
    director->setDesignResolutionSize(kDesignWidth, kDesignHeight);
    eng::HeadlessView* view = eng::HeadlessView::create(options.width > 0 ? options.width : 540,
                                                        options.height > 0 ? options.height : 960);
    if (!view) return 1;
    director->setView(view);
    director->runWithScene(EngineDemo::createScene());

    if (!options.script.empty()) {
        const std::string script = eng::FileUtils::getInstance()->getStringFromFile(options.script);
        if (script.empty()) {
            std::fprintf(stderr, "brickmoor: cannot read script %s\n", options.script.c_str());
            return 1;
        }
        std::string error;
        if (!ScriptRunner(view).run(script, error)) {
            std::fprintf(stderr, "brickmoor: %s: %s\n", options.script.c_str(), error.c_str());
            return 1;
        }
    } else {
        for (int frame = 0; frame < options.frames; ++frame)
            director->mainLoop(ScriptRunner::kFrameTime);
    }
    if (!options.screenshot.empty()) {
        if (!view->screenshot(options.screenshot)) return 1;
        std::printf("brickmoor: wrote %s\n", options.screenshot.c_str());
    }
    const eng::FrameStats stats = view->getLastFrameStats();
    std::printf("brickmoor: %llu frames headless, last frame %zu draw calls, %zu triangles\n",
                static_cast<unsigned long long>(director->getTotalFrames()), stats.drawCalls,
                stats.triangles);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    LaunchOptions options;
    std::string error;
    switch (LaunchOptions::parse(argc, argv, options, error)) {
        case LaunchOptions::Parse::Help:
            LaunchOptions::printUsage(stdout);
            return 0;
        case LaunchOptions::Parse::Error:
            std::fprintf(stderr, "brickmoor: %s\n", error.c_str());
            LaunchOptions::printUsage(stderr);
            return 2;
        case LaunchOptions::Parse::Run:
            break;
    }
    options.applyToEngine();

    int rc = 0;
    if (options.runsHeadless()) {
        rc = runHeadless(options);
    } else {
        DemoApp app(options);
        rc = app.run();
    }
    // The audio and HTTP workers post to the director's task queue: stop them before it goes.
    eng::AudioEngine::end();
    eng::HttpClient::destroyInstance();
    eng::Director::destroyInstance();
    eng::SpriteFrameCache::destroyInstance();
    eng::TextureCache::destroyInstance();
    SDL_Quit();
    return rc;
}
