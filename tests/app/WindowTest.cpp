// The real program in a real window: a private Xvfb display, a button clicked through real X input
// events (xdotool), the window closed with the message a desktop sends, and the program checked to have
// saved and exited cleanly. Skipped, saying why, where Xvfb or xdotool is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "app/ChildProcess.h"
#include "app/EngineDemo.h"
#include "app/XDesktop.h"
#include "engine/services/UserDefault.h"

namespace {

using namespace std::chrono_literals;

constexpr int kFrameBound = 3600;

// An Xvfb server on a display number it picks itself (-displayfd), stopped by its process id.
class XvfbServer {
public:
    bool start(const std::string& program, std::string& error) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            error = "cannot make a pipe";
            return false;
        }
        ChildProcess::Setup setup;
        setup.args = {program,     "-displayfd", std::to_string(fds[1]), "-screen", "0", "1600x1400x24",
                      "-nolisten", "tcp"};
        setup.inheritedFd = fds[1];
        const bool started = process_.start(setup, error);
        close(fds[1]);
        if (started) display_ = readDisplayNumber(fds[0]);
        close(fds[0]);
        if (started && display_.empty()) error = "Xvfb did not report a display: " + process_.errors();
        return !display_.empty();
    }
    const std::string& display() const { return display_; }

private:
    static std::string readDisplayNumber(int fd) {
        std::string number;
        pollfd ready{fd, POLLIN, 0};
        char c = 0;
        while (poll(&ready, 1, 15000) > 0 && read(fd, &c, 1) == 1 && c != '\n')
            number += c;
        return c == '\n' && !number.empty() ? ":" + number : "";
    }

    ChildProcess process_;
    std::string display_;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        xdotool_ = findOnPath("xdotool");
        const std::string xvfb = findOnPath("Xvfb");
        if (xvfb.empty() || xdotool_.empty())
            GTEST_SKIP() << "the real-window test needs " << (xvfb.empty() ? "Xvfb" : "xdotool")
                         << " on PATH (scripts/setup installs it)";
        std::string error;
        ASSERT_TRUE(xvfb_.start(xvfb, error)) << error;
        dir_ = std::filesystem::temp_directory_path() /
               ("brickmoor-window-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    // The engine demo on the private display, by default in a 375 x 667 window (half the design size).
    bool startProgram(int frames, std::string& error, bool defaultSize = false) {
        ChildProcess::Setup setup;
        setup.args = {
            BRICKMOOR_PROGRAM,       "--demo", "--window", "--frames", std::to_string(frames), "--data-dir",
            (dir_ / "data").string()};
        if (!defaultSize) setup.args.insert(setup.args.end(), {"--size", "375x667"});
        setup.environment = {{"DISPLAY", xvfb_.display()},
                             {"WAYLAND_DISPLAY", std::nullopt},
                             {"SDL_VIDEODRIVER", std::nullopt},
                             withoutLeakChecks()};
        return program_.start(setup, error);
    }
    ProgramRun xdotool(std::vector<std::string> args) {
        ChildProcess::Setup setup;
        setup.args = std::move(args);
        setup.args.insert(setup.args.begin(), xdotool_);
        setup.environment = {{"DISPLAY", xvfb_.display()}};
        return runProgram(setup, 30s);
    }
    // The program's window once it is mapped, or empty text.
    std::string findWindow() {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline && program_.isRunning()) {
            const ProgramRun search = xdotool({"search", "--onlyvisible", "--name", "^Brickmoor$"});
            if (search.exitCode == 0 && !search.output.empty())
                return search.output.substr(0, search.output.find('\n'));
            std::this_thread::sleep_for(50ms);
        }
        return "";
    }
    int storedPresses() {
        eng::UserDefault::setDatabasePath((dir_ / "data" / "UserDefault.sqlite").string());
        const int presses = eng::UserDefault::getInstance()->getIntegerForKey(EngineDemoApp::kPressesKey, -1);
        eng::UserDefault::destroyInstance();
        eng::UserDefault::setDatabasePath("");
        return presses;
    }
    static std::string framesLine(int frames) {
        return "brickmoor: " + std::to_string(frames) + " frames in a window\n";
    }

    std::string xdotool_;
    XvfbServer xvfb_;
    ChildProcess program_;
    std::filesystem::path dir_;
};

TEST_F(WindowTest, AClickedButtonIsSavedWhenTheDesktopClosesTheWindow) {
    std::string error;
    ASSERT_TRUE(startProgram(kFrameBound, error)) << error;
    const std::string window = findWindow();
    ASSERT_FALSE(window.empty()) << "no window appeared: " << program_.errors();

    // SDL takes a click that comes with the window's focus for the focusing click and drops it, as
    // desktops expect: the pointer goes in once the program reads its events, and clicks a moment later.
    ASSERT_TRUE(pingWindow(xvfb_.display(), std::stoul(window), 30s, error)) << error;
    // The demo's Tint button sits at design (535, 170); the window shows the design at half size.
    const ProgramRun click =
        xdotool({"mousemove", "--sync", "--window", window, "267", "582", "sleep", "0.5", "click", "1"});
    ASSERT_EQ(click.exitCode, 0) << click.errors;
    ASSERT_TRUE(askWindowToClose(xvfb_.display(), std::stoul(window), error)) << error;

    const std::optional<int> exitCode = program_.waitFor(60s);
    ASSERT_EQ(exitCode, 0) << program_.errors();
    // It was the close that ended the run, not the frame bound.
    const std::string summary = program_.errors();
    EXPECT_EQ(summary.find(framesLine(kFrameBound)), std::string::npos) << summary;
    EXPECT_NE(summary.find(" frames in a window\n"), std::string::npos) << summary;
    EXPECT_EQ(storedPresses(), 1);
}

TEST_F(WindowTest, WithoutASizeTheWindowFitsTheScreenAtTheDesignsShapeRoundedWider) {
    std::string error;
    ASSERT_TRUE(startProgram(kFrameBound, error, true)) << error;
    const std::string window = findWindow();
    ASSERT_FALSE(window.empty()) << "no window appeared: " << program_.errors();
    const ProgramRun geometry = xdotool({"getwindowgeometry", "--shell", window});
    ASSERT_EQ(geometry.exitCode, 0) << geometry.errors;
    // Nine tenths of the 1400-pixel screen, and 1260 x 750 / 1334 = 708.4 rounded up: 708 would be a
    // hair narrower than the design, which the launch would then make 1334 wide.
    EXPECT_NE(geometry.output.find("WIDTH=709\nHEIGHT=1260\n"), std::string::npos) << geometry.output;
    ASSERT_TRUE(askWindowToClose(xvfb_.display(), std::stoul(window), error)) << error;
    EXPECT_EQ(program_.waitFor(60s), 0) << program_.errors();
}

TEST_F(WindowTest, FramesBoundAWindowRunWhichEndsThroughTheExitPath) {
    std::string error;
    ASSERT_TRUE(startProgram(20, error)) << error;
    ASSERT_EQ(program_.waitFor(60s), 0) << program_.errors();
    EXPECT_NE(program_.errors().find(framesLine(20)), std::string::npos) << program_.errors();
    EXPECT_EQ(program_.output(), "");
    EXPECT_EQ(storedPresses(), 0);
}

}  // namespace
