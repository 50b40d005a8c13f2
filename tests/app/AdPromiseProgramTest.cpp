// The promise of a rewarded video on the real program: killed while the ads stand-in's video shows,
// the program pays the video's reward at the next start, once, and says so; the start after pays
// nothing more.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/ChildProcess.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestFolder.h"

namespace {

using namespace std::chrono_literals;

// The English text of a string-table key, as the program shows it with `--language en`.
std::string englishText(const std::string& key) {
    std::ifstream in(std::string(BRICKMOOR_RESOURCES_DIR) + "/data/string.txt");
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document table;
    table.Parse(text.str().c_str());
    for (const auto& row : table.GetArray())
        if (row["key"].GetString() == key) return row["en"].GetString();
    return {};
}

}  // namespace

class AdPromiseProgramTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = MakeTestFolder("brickmoor-ad-promise"); }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    ChildProcess::Setup program(const std::string& script) {
        std::ofstream(dir_ / "steps.txt") << script;
        ChildProcess::Setup setup;
        setup.args = {BRICKMOOR_PROGRAM, "--data-dir", "data",       "--server", server_.baseUrl(),
                      "--seed",          "7",          "--language", "en",       "--script",
                      "steps.txt"};
        setup.workingDir = dir_.string();
        return setup;
    }
    // A run to its end: the state its one `state state.json` step wrote.
    rapidjson::Document runToTheEnd(const std::string& script) {
        const ProgramRun run = runProgram(program(script), 60s);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        std::ifstream in(dir_ / "state.json");
        std::stringstream text;
        text << in.rdbuf();
        rapidjson::Document state;
        state.Parse(text.str().c_str());
        EXPECT_TRUE(state.IsObject()) << text.str() << run.errors;
        return state;
    }
    // The text the running program writes into the named pipe, once it has written a whole line.
    static std::string readPipe(const std::filesystem::path& pipe, ChildProcess& child) {
        const int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (fd >= 0 && (text.empty() || text.back() != '\n') && child.isRunning() &&
               std::chrono::steady_clock::now() < deadline) {
            char buffer[4096];
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got > 0)
                text.append(buffer, static_cast<size_t>(got));
            else
                std::this_thread::sleep_for(5ms);
        }
        if (fd >= 0) ::close(fd);
        return text;
    }

    std::filesystem::path dir_;
    LoopbackHttpServer server_{[](const LoopbackHttpServer::Request&) {
        return LoopbackHttpServer::Reply{200, "5000"};
    }};
};

TEST_F(AdPromiseProgramTest, AVideoCutShortByAKillIsPaidOnceAtTheNextStartWithAToast) {
    const std::filesystem::path shown = dir_ / "shown.pipe", hold = dir_ / "hold.pipe";
    ASSERT_EQ(::mkfifo(shown.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(hold.c_str(), 0600), 0);
    // The gold video (offer 2) starts; the state is read while it shows, then the program waits on a
    // pipe nobody opens, and is killed there.
    ChildProcess watching;
    std::string error;
    ASSERT_TRUE(watching.start(program("settle\nadvance 4\ntap-node SHOP\nframes 2\ntap-node ShopRow2\n"
                                       "frames 2\nstate shown.pipe\nstate hold.pipe\n"),
                               error))
        << error;
    rapidjson::Document during;
    during.Parse(readPipe(shown, watching).c_str());
    ASSERT_TRUE(during.IsObject()) << watching.errors();
    ASSERT_TRUE(during["serverTimeReceived"].GetBool());
    ASSERT_EQ(::kill(watching.pid(), SIGKILL), 0);
    EXPECT_EQ(watching.waitFor(10s), 128 + SIGKILL);
    const double gold = during["goods"]["gold"].GetDouble();

    rapidjson::Document paid = runToTheEnd("frames 2\nstate state.json\n");
    EXPECT_EQ(paid["goods"]["gold"].GetDouble(), gold + 3000);
    ASSERT_EQ(paid["toasts"].Size(), 1u);
    EXPECT_EQ(paid["toasts"][0].GetString(), englishText("shop_ad_promise_paid"));

    rapidjson::Document again = runToTheEnd("frames 2\nstate state.json\n");
    EXPECT_EQ(again["goods"]["gold"].GetDouble(), gold + 3000) << "paid once";
    EXPECT_EQ(again["toasts"].Size(), 0u);
}
