// The real game against the real server: the program, run headless with --server, asks the time at
// start and uploads its saved profile after five minutes of play; the server keeps that upload, which
// the game's own cipher opens as a profile document.
#include <rapidjson/document.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/ChildProcess.h"
#include "engine/services/UserDefault.h"
#include "platform/DesktopHost.h"
#include "profile/KvEncrypt.h"
#include "server/ServerTestSupport.h"

namespace servertest {
namespace {

using namespace std::chrono_literals;

class GameEndToEndTest : public StoreFixture {};

TEST_P(GameEndToEndTest, TheGameAsksTheTimeAndBacksItsProfileUp) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    const std::string url = "http://127.0.0.1:" + std::to_string(server->port());
    const std::string dataDir = scratch_.file("game-data");
    const std::string script = scratch_.file("session.txt");
    const std::string state = scratch_.file("state.json");
    // Five minutes of play step fast; the frames after them are drawn one by one, which gives the upload
    // sent at the five-minute mark real time to reach the server before the program ends.
    std::ofstream(script) << "advance 301\nframes 240\nstate " << state << "\n";

    ChildProcess::Setup setup;
    setup.args = {BRICKMOOR_PROGRAM, "--script", script,       "--seed", "3",
                  "--server",        url,        "--data-dir", dataDir};
    const ProgramRun run = runProgram(setup, 60s);
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    std::ifstream stateFile(state);
    const std::string stateText((std::istreambuf_iterator<char>(stateFile)),
                                std::istreambuf_iterator<char>());
    rapidjson::Document dump;
    dump.Parse(stateText.c_str());
    ASSERT_TRUE(dump.IsObject()) << stateText;
    EXPECT_TRUE(dump["serverTimeReceived"].GetBool());

    // The device id the game sent is the one its host stored.
    eng::UserDefault::setDatabasePath(dataDir + "/UserDefault.sqlite");
    const auto deviceId = eng::UserDefault::getInstance()->readInteger64ForKey("tmpId");
    ASSERT_EQ(deviceId.status, eng::UserDefault::ReadStatus::Found);
    eng::UserDefault::setDatabasePath("");

    httplib::Client support = clientOf(*server);
    auto backup = operatorGet(support, "/info/get?userId=" + std::to_string(deviceId.value));
    ASSERT_TRUE(backup);
    ASSERT_EQ(backup->status, 200) << server->log();
    platform::DesktopHost::install();
    const std::string profile = KvEncrypt::AesDecrypt(backup->body.c_str());
    rapidjson::Document document;
    document.Parse(profile.c_str());
    EXPECT_TRUE(document.IsObject()) << "the backup is the game's cipher text of its progress document";
}

INSTANTIATE_TEST_SUITE_P(Stores, GameEndToEndTest, ::testing::Values(StoreKind::SQLite), storeName);

}  // namespace
}  // namespace servertest
