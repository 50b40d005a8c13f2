// The real game against the real server: the program, run headless with --server, asks the time at
// start and uploads its saved profile after five minutes of play; the server keeps that upload, which
// the game's own cipher opens as a profile document. A player moves a profile to another computer
// with a restore code, and the code serves once.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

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

class GameEndToEndTest : public StoreFixture {
protected:
    // Runs the game on the data folder with the script's steps; its exit code and output.
    ProgramRun play(const ServerProcess& server, const std::string& dataDir, const std::string& steps) {
        const std::string script = scratch_.file("session-" + std::to_string(++sessions_) + ".txt");
        std::ofstream(script) << steps;
        ChildProcess::Setup setup;
        setup.args = {BRICKMOOR_PROGRAM,
                      "--script",
                      script,
                      "--seed",
                      "3",
                      "--server",
                      "http://127.0.0.1:" + std::to_string(server.port()),
                      "--data-dir",
                      dataDir,
                      "--language",
                      "en"};
        return runProgram(setup, 60s);
    }
    static rapidjson::Document stateOf(const std::string& path) {
        std::ifstream file(path);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        rapidjson::Document state;
        state.Parse(text.c_str());
        EXPECT_TRUE(state.IsObject()) << text;
        return state;
    }
    // A stored setting of the game's data folder.
    static std::string storedIn(const std::string& dataDir, const char* key) {
        eng::UserDefault::setDatabasePath(dataDir + "/UserDefault.sqlite");
        const std::string value = eng::UserDefault::getInstance()->getStringForKey(key);
        eng::UserDefault::destroyInstance();
        eng::UserDefault::setDatabasePath("");
        return value;
    }
    // A progress document without what each run counts for itself (its time played and the times it
    // was last seen), as compact JSON.
    static std::string progressOf(const std::string& json) {
        rapidjson::Document document;
        document.Parse(json.c_str());
        if (!document.IsObject()) return json;
        document.RemoveMember("away");
        if (document.HasMember("stats") && document["stats"].IsObject())
            document["stats"].RemoveMember("playSeconds");
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        return buffer.GetString();
    }
    static std::string opened(const std::string& cipher) {
        platform::DesktopHost::install();
        return KvEncrypt::AesDecrypt(cipher.c_str());
    }

    int sessions_ = 0;
};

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

// Needs the server's restore endpoints and the text field's "type" step.
TEST_P(GameEndToEndTest, ARestoreCodeCarriesTheProfileToAnotherComputerOnce) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    const std::string first = scratch_.file("first-computer");
    const std::string second = scratch_.file("second-computer");
    const std::string third = scratch_.file("third-computer");
    const std::string shown = scratch_.file("shown.json");
    const std::string restored = scratch_.file("restored.json");
    const std::string refused = scratch_.file("refused.json");

    // A minute of play earns goods; moving out backs the profile up and shows the code.
    ProgramRun run = play(*server, first,
                          "settle\nadvance 60\ntap-node OPTION\ntap-node BackupRestore\ntap-node MoveOut\n"
                          "settle\nsettle\nframes 2\nstate " +
                              shown + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors << server->log();
    const rapidjson::Document before = stateOf(shown);
    ASSERT_TRUE(before["restoreCode"].IsString()) << server->log();
    const std::string code = before["restoreCode"].GetString();
    EXPECT_STREQ(before["backup"]["lastOutcome"].GetString(), "ok");
    EXPECT_GT(before["goods"]["gold"].GetDouble(), 0);

    const std::string restoreSteps =
        "settle\ntap-node OPTION\ntap-node BackupRestore\ntap-node RestoreFromCode\n"
        "tap-node RestoreCode\ntype " +
        code + "\ntap-node RestoreFetch\nsettle\nframes 2\n";
    run = play(*server, second, restoreSteps + "tap-node RestoreConfirm\nframes 2\nstate " + restored + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors << server->log();
    const rapidjson::Document after = stateOf(restored);
    EXPECT_EQ(after["stage"], before["stage"]);
    EXPECT_EQ(after["storage"], before["storage"]);
    EXPECT_EQ(after["slots"], before["slots"]);
    EXPECT_STREQ(after["defaultPopup"]["title"].GetString(), "Restored");
    EXPECT_TRUE(after["backup"]["lastSuccess"].IsNull()) << "the status stays this computer's";

    // The second computer holds the documents the first one backed up.
    eng::UserDefault::setDatabasePath(first + "/UserDefault.sqlite");
    const auto deviceId = eng::UserDefault::getInstance()->readInteger64ForKey("tmpId");
    eng::UserDefault::destroyInstance();
    eng::UserDefault::setDatabasePath("");
    ASSERT_EQ(deviceId.status, eng::UserDefault::ReadStatus::Found);
    httplib::Client support = clientOf(*server);
    const std::string backup = "/info/get?userId=" + std::to_string(deviceId.value);
    const auto progress = operatorGet(support, backup);
    const auto goods = operatorGet(support, backup + "&part=goods");
    ASSERT_TRUE(progress && goods);
    ASSERT_EQ(progress->status, 200);
    ASSERT_EQ(goods->status, 200);
    EXPECT_EQ(progressOf(opened(storedIn(second, "dt2"))), progressOf(opened(progress->body)));
    EXPECT_EQ(opened(storedIn(second, "dt1")), opened(goods->body));

    // Used once: a third computer is refused and keeps its own new profile.
    run = play(*server, third, restoreSteps + "state " + refused + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const rapidjson::Document again = stateOf(refused);
    EXPECT_EQ(again["stage"]["grade"].GetInt(), 1);
    EXPECT_EQ(again["stage"]["level"].GetInt(), 1);
    EXPECT_EQ(again["goods"]["gold"].GetDouble(), 0);
    const auto direct = support.Get("/restore/" + code);
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->status, 404);
}

INSTANTIATE_TEST_SUITE_P(Stores, GameEndToEndTest,
                         ::testing::Values(StoreKind::SQLite, StoreKind::PostgreSQL), storeName);

}  // namespace
}  // namespace servertest
