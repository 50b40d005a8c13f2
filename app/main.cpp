// Entry point of the desktop program: reads the command line, makes the view (a window, or headless
// when there is no display or none was wanted) and runs the game (or, with --demo, the engine demo) in
// it: paced by the clock in a window, frame by frame or under a script headless. Every run ends
// through the application's exit path, as closing the window does. The program's own lines, errors
// and the run's summary alike, go to standard error, so standard output holds only what a script writes
// to "-" (a scene dump, the game's state as JSON).
#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/AppDelegate.h"
#include "app/EngineDemo.h"
#include "app/GameStateReport.h"
#include "app/LaunchOptions.h"
#include "app/ScratchFolder.h"
#include "app/ScriptRunner.h"
#include "battle/GameScene.h"
#include "battle/ServerLink.h"
#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/services/UserDefault.h"
#include "engine/view/HeadlessView.h"
#include "engine/view/WindowView.h"
#include "ui/SceneShutdown.h"
#include "ui/ToolkitFiles.h"

namespace {

// Stand in for a width or height that is not above zero, each on its own: a width of 800 alone
// gives 800 by 960.
constexpr int kHeadlessWidth = 540;
constexpr int kHeadlessHeight = 960;

// The server address is set before the game's delegate is built, so it is in place from the
// delegate's constructor on. The demo returns earlier and leaves it alone.
std::unique_ptr<eng::Application> makeApplication(const LaunchOptions& options) {
    if (options.demo) return std::make_unique<EngineDemoApp>();
    ServerLink::setBaseUrl(options.serverUrl);
    return std::make_unique<AppDelegate>();
}

// The whole file; false (logged) when it cannot be read. An empty file is an empty script.
bool readScript(const std::string& path, std::string& script) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        eng::logError("cannot read script %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    std::ostringstream text;
    // Inserting an empty buffer sets the fail state on `text`, not on `in`. Testing only in.bad()
    // therefore lets an empty file through as an empty script.
    text << in.rdbuf();
    if (in.bad()) {
        eng::logError("cannot read script %s", path.c_str());
        return false;
    }
    script = text.str();
    return true;
}

// The frame statistics overlay: the game's font, the battle's enemies below the engine's figures, and
// shown from the first frame when asked for (the application hides it while it launches).
void setUpStats(const LaunchOptions& options) {
    eng::Director* director = eng::Director::getInstance();
    director->setStatsFont(toolkit::kMainFont);
    director->setStatsExtra([director] {
        const auto* battle = dynamic_cast<const GameScene*>(director->getRunningScene());
        return battle ? "enemies " + std::to_string(battle->enemies.size()) : std::string();
    });
    if (options.stats) director->getTaskQueue().post([director] { director->setDisplayStats(true); });
}

int runInWindow(eng::Application& app, eng::WindowView* window, const LaunchOptions& options) {
    eng::Director* director = eng::Director::getInstance();
    if (!options.screenshot.empty()) window->screenshotNextFrame(options.screenshot);
    director->setView(window);
    if (app.run(static_cast<std::uint64_t>(options.frames.value_or(0))) != 0) {
        eng::logError("the application did not start");
        return 1;
    }
    std::fprintf(stderr, "brickmoor: %llu frames in a window\n",
                 static_cast<unsigned long long>(director->getTotalFrames()));
    return 0;
}

int runHeadless(eng::Application& app, const LaunchOptions& options) {
    std::string script;
    if (!options.script.empty() && !readScript(options.script, script)) return 1;
    eng::HeadlessView* view =
        eng::HeadlessView::create(options.width > 0 ? options.width : kHeadlessWidth,
                                  options.height > 0 ? options.height : kHeadlessHeight, options.renderer);
    if (!view) return 1;
    eng::Director* director = eng::Director::getInstance();
    director->setView(view);
    if (!app.launch()) {
        eng::logError("the application did not start");
        return 1;
    }

    int rc = 0;
    if (!options.script.empty()) {
        std::string error;
        ScriptRunner runner(view);
        if (!options.demo) runner.setStateProvider(&GameStateReport::toJson);
        if (!runner.run(script, error)) {
            eng::logError("%s: %s", options.script.c_str(), error.c_str());
            rc = 1;
        }
    } else {
        const int frames = options.frames.value_or(LaunchOptions::kDefaultHeadlessFrames);
        for (int frame = 0; frame < frames && !director->isEnded(); ++frame)
            director->mainLoop(ScriptRunner::kFrameTime);
    }
    if (!director->isEnded()) app.requestExit();

    if (!options.screenshot.empty()) {
        if (!view->screenshot(options.screenshot)) return 1;
        std::fprintf(stderr, "brickmoor: wrote %s\n", options.screenshot.c_str());
    }
    const eng::FrameStats stats = view->getLastFrameStats();
    std::fprintf(stderr, "brickmoor: %llu frames headless (%s), last frame %zu draw calls, %zu triangles\n",
                 static_cast<unsigned long long>(director->getTotalFrames()), view->getRendererName(),
                 stats.drawCalls, stats.triangles);
    return rc;
}

int runProgram(const LaunchOptions& options) {
    std::unique_ptr<eng::Application> app = makeApplication(options);
    if (!options.runsHeadless()) {
        // Without --size the window takes the design's shape (the demo shares it), so that the launch
        // keeps the design 1334 tall. The view says why when it fails.
        const char* title = AppDelegate::kViewName;
        eng::WindowView* window =
            options.width > 0
                ? eng::WindowView::create(title, options.width, options.height, options.renderer)
                : eng::WindowView::createFitting(
                      title, {AppDelegate::kDesignWidth, AppDelegate::kDesignHeight}, options.renderer);
        if (window) return runInWindow(*app, window, options);
        if (options.window) {
            eng::logError("cannot open the window that --window asks for");
            return 1;
        }
        eng::logError("cannot open a window: running headless instead");
    }
    return runHeadless(*app, options);
}

// Goes from users to what they use: the scene first, then the caches its sprites draw on, and SDL
// last. Call it only after runProgram has returned.
void shutDownEngine() {
    ShutDownGameScene();
    eng::SpriteFrameCache::destroyInstance();
    eng::TextureCache::destroyInstance();
    eng::UserDefault::destroyInstance();
    SDL_Quit();
}

}  // namespace

int main(int argc, char** argv) {
    LaunchOptions options;
    std::string error;
    switch (LaunchOptions::parse(argc, argv, options, error)) {
        case LaunchOptions::Parse::Help:
            LaunchOptions::printUsage(stdout);
            return 0;
        case LaunchOptions::Parse::Version:
            LaunchOptions::printVersion(stdout);
            return 0;
        case LaunchOptions::Parse::Error:
            eng::logError("%s", error.c_str());
            LaunchOptions::printUsage(stderr);
            return 2;
        case LaunchOptions::Parse::Run:
            break;
    }
    // A script plays on a fresh profile of its own unless --data-dir names one, so that it never
    // changes the player's save and every run starts from the same profile.
    std::optional<ScratchFolder> scriptProfile;
    if (!options.script.empty() && options.dataDir.empty()) {
        scriptProfile.emplace("brickmoor-script-");
        if (scriptProfile->path().empty()) {
            eng::logError("cannot make a fresh profile for the script: %s", scriptProfile->error().c_str());
            return 1;
        }
        options.dataDir = scriptProfile->path().string();
    }
    options.applyToEngine();
    setUpStats(options);
    const int rc = runProgram(options);
    // Closes the stored settings before their scratch folder goes.
    shutDownEngine();
    return rc;
}
