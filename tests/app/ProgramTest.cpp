// The real program as a newcomer meets it: run from a scratch folder with relative paths, bad input and
// no reachable display, checking exit codes and every line it prints on standard error.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <map>

#include "app/ChildProcess.h"

namespace {

using namespace std::chrono_literals;

// A display number no X server listens on.
std::string unusedDisplay() {
    for (int number = 1000;; ++number) {
        const std::string n = std::to_string(number);
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + n) &&
            !std::filesystem::exists("/tmp/.X" + n + "-lock"))
            return ":" + n;
    }
}

// Each line of the text up to the usage text, which the program may print after an error.
std::vector<std::string> errorLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line) && line.rfind("Usage:", 0) != 0;)
        lines.push_back(line);
    return lines;
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("brickmoor-program-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        write("steps.txt", "frames 2\nscreenshot shot.png\n");
        write("empty.txt", "");
        write("bad.txt", "frames 1\njump\n");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

    // Runs the program in the scratch folder with its stored settings there too.
    ProgramRun run(std::vector<std::string> args,
                   std::vector<std::pair<std::string, std::optional<std::string>>> environment = {}) {
        args.insert(args.begin(), {"--data-dir", "data"});
        return runWithOwnDataFolder(std::move(args), std::move(environment));
    }
    // Runs the program in the scratch folder, leaving its data folder to it.
    ProgramRun runWithOwnDataFolder(
        std::vector<std::string> args,
        std::vector<std::pair<std::string, std::optional<std::string>>> environment) {
        ChildProcess::Setup setup;
        setup.args = std::move(args);
        setup.args.insert(setup.args.begin(), BRICKMOOR_PROGRAM);
        setup.workingDir = dir_.string();
        setup.environment = std::move(environment);
        return runProgram(setup, 60s);
    }
    // The environment of a machine whose display variable names a display nobody serves.
    std::vector<std::pair<std::string, std::optional<std::string>>> unreachableDisplay() {
        return {{"DISPLAY", unusedDisplay()},
                {"WAYLAND_DISPLAY", std::nullopt},
                {"SDL_VIDEODRIVER", std::nullopt},
                // The Wayland library complains on its own when this is unset, as it never is on a desktop.
                {"XDG_RUNTIME_DIR", dir_.string()},
                withoutLeakChecks()};
    }

    std::filesystem::path dir_;
};

TEST_F(ProgramTest, ScriptPathsAreRelativeToTheCurrentFolder) {
    const ProgramRun result = run({"--script", "steps.txt"});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    const std::vector<std::string> lines = errorLines(result.errors);
    ASSERT_EQ(lines.size(), 1u) << result.errors;
    EXPECT_EQ(lines[0].rfind("brickmoor: 2 frames headless", 0), 0u) << lines[0];
    EXPECT_TRUE(std::filesystem::exists(dir_ / "shot.png"));
    // The run ended through the exit path, which stores the demo's settings.
    EXPECT_TRUE(std::filesystem::exists(dir_ / "data" / "UserDefault.sqlite"));
}

TEST_F(ProgramTest, AScriptWithoutADataFolderNeverTouchesThePlayersSaveAndLeavesNothingBehind) {
    const std::filesystem::path userData = dir_ / "user-data", temporary = dir_ / "tmp";
    std::filesystem::create_directories(temporary);
    write("save.txt", "frames 2\nbackground\nforeground\n");
    const ProgramRun result = runWithOwnDataFolder(
        {"--script", "save.txt"}, {{"XDG_DATA_HOME", userData.string()}, {"TMPDIR", temporary.string()}});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_FALSE(std::filesystem::exists(userData)) << "the player's data folder was made or changed";
    EXPECT_TRUE(std::filesystem::is_empty(temporary)) << "the script's profile was left behind";
}

TEST_F(ProgramTest, AnEmptyScriptRunsNothing) {
    const ProgramRun result = run({"--script", "empty.txt"});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    const std::vector<std::string> lines = errorLines(result.errors);
    ASSERT_EQ(lines.size(), 1u) << result.errors;
    EXPECT_EQ(lines[0].rfind("brickmoor: 0 frames headless", 0), 0u) << lines[0];
}

TEST_F(ProgramTest, StateWrittenToStandardOutputIsTheOnlyThingThere) {
    write("state.txt", "frames 2\nstate -\n");
    const ProgramRun result = run({"--script", "state.txt", "--seed", "1"});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    rapidjson::Document state;
    state.Parse(result.output.c_str());
    ASSERT_FALSE(state.HasParseError()) << result.output;
    ASSERT_TRUE(state.IsObject()) << result.output;
    EXPECT_EQ(state["frame"].GetInt(), 2);
    EXPECT_NE(result.errors.find("brickmoor: 2 frames headless"), std::string::npos) << result.errors;
}

TEST_F(ProgramTest, ErrorsSayWhatWentWrongOnLinesOfTheirOwn) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string firstLine;
        bool usage;
    };
    const std::vector<Case> cases = {
        {{"--script", "missing.txt"},
         1,
         "brickmoor: cannot read script missing.txt: No such file or directory",
         false},
        {{"--script", "bad.txt"}, 1, "brickmoor: bad.txt: line 2: unknown step \"jump\"", false},
        {{"--headless", "--frames", "1", "--screenshot", "no-such-folder/shot.png"},
         1,
         "brickmoor: HeadlessView: cannot write screenshot no-such-folder/shot.png",
         false},
        {{"--bogus"}, 2, "brickmoor: unknown option --bogus", true},
        {{"--frames"}, 2, "brickmoor: --frames needs a value (N)", true},
    };
    for (const Case& c : cases) {
        const ProgramRun result = run(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.args.front();
        const std::vector<std::string> lines = errorLines(result.errors);
        ASSERT_FALSE(lines.empty()) << c.args.front();
        EXPECT_EQ(lines.front().rfind(c.firstLine, 0), 0u) << lines.front();
        for (const std::string& line : lines)
            EXPECT_EQ(line.rfind("brickmoor: ", 0), 0u) << line;
        EXPECT_EQ(result.errors.find("\nUsage: brickmoor [options]\n") != std::string::npos, c.usage)
            << result.errors;
    }
}

TEST_F(ProgramTest, AnUnreachableDisplayFallsBackToHeadlessUnlessAWindowWasAskedFor) {
    const ProgramRun fallback = run({"--frames", "3"}, unreachableDisplay());
    EXPECT_EQ(fallback.exitCode, 0) << fallback.errors;
    const std::vector<std::string> lines = errorLines(fallback.errors);
    ASSERT_EQ(lines.size(), 3u) << fallback.errors;
    EXPECT_EQ(lines[0].rfind("brickmoor: WindowView: no display is reachable (DISPLAY=:", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "brickmoor: cannot open a window: running headless instead");
    EXPECT_EQ(lines[2].rfind("brickmoor: 3 frames headless", 0), 0u) << lines[2];

    const ProgramRun window = run({"--window", "--frames", "3"}, unreachableDisplay());
    EXPECT_EQ(window.exitCode, 1);
    const std::vector<std::string> windowLines = errorLines(window.errors);
    ASSERT_EQ(windowLines.size(), 2u) << window.errors;
    EXPECT_EQ(windowLines[1], "brickmoor: cannot open the window that --window asks for");
}

}  // namespace

namespace {

// The share of pixels of picture a (RGBA32) with no pixel of b within one pixel of it that is within
// `tolerance` in every channel: the two renderers may place an edge half a pixel apart.
double shareUnmatched(SDL_Surface* a, SDL_Surface* b, int tolerance) {
    auto pixel = [](SDL_Surface* s, int x, int y) {
        return static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    };
    int unmatched = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            const std::uint8_t* p = pixel(a, x, y);
            bool matched = false;
            for (int dy = -1; dy <= 1 && !matched; ++dy)
                for (int dx = -1; dx <= 1 && !matched; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= b->w || ny >= b->h) continue;
                    const std::uint8_t* q = pixel(b, nx, ny);
                    matched = std::abs(p[0] - q[0]) <= tolerance && std::abs(p[1] - q[1]) <= tolerance &&
                              std::abs(p[2] - q[2]) <= tolerance;
                }
            unmatched += !matched;
        }
    return static_cast<double>(unmatched) / (a->w * a->h);
}

// The same seeded battle drawn through each renderer, screenshots read back the same way.
TEST_F(ProgramTest, TheOpenGlAndSoftwareRenderersDrawTheSameBattle) {
    write("battle.txt", "advance 120\nframes 2\nscreenshot battle.png\n");
    std::map<std::string, SDL_Surface*> shots;
    for (const std::string renderer : {"gl", "software"}) {
        // Each run on a fresh profile of its own, so that both play the same battle.
        const ProgramRun result =
            runWithOwnDataFolder({"--script", "battle.txt", "--seed", "1", "--renderer", renderer}, {});
        if (renderer == "gl" && result.exitCode != 0)
            GTEST_SKIP() << "no OpenGL renderer can be made without a display here: " << result.errors;
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        EXPECT_NE(
            result.errors.find("frames headless (" + std::string(renderer == "gl" ? "opengl" : "software")),
            std::string::npos)
            << result.errors;
        SDL_Surface* loaded = IMG_Load((dir_ / "battle.png").c_str());
        ASSERT_NE(loaded, nullptr);
        shots[renderer] = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
    }
    SDL_Surface* gl = shots["gl"];
    SDL_Surface* software = shots["software"];
    ASSERT_EQ(gl->w, software->w);
    ASSERT_EQ(gl->h, software->h);
    // The software path draws upright pictures on whole pixels, OpenGL between them with filtering:
    // edges may lie a pixel apart and soften, nothing else may differ.
    EXPECT_LE(shareUnmatched(gl, software, 32), 0.005);
    EXPECT_LE(shareUnmatched(software, gl, 32), 0.005);
    SDL_FreeSurface(gl);
    SDL_FreeSurface(software);
}

}  // namespace
