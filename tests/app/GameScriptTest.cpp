// Scripted sessions of the game: a script drives the real launch and writes the game's state, and the
// same script with the same seed writes the same state.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "GameAppFixture.h"
#include "app/GameStateReport.h"
#include "app/ScriptRunner.h"
#include "catalogue/GameMgr.h"
#include "catalogue/Language.h"
#include "profile/LocalClock.h"
#include "profile/UserInfo.h"
#include "services/SoundMgr.h"
#include "support/LoopbackHttpServer.h"

namespace {

// A file that cannot be opened gives empty text instead of an error, so a state that was never
// written shows up later as JSON that does not parse.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// A test calls `launch` before `run`, because the script drives the view that `launch` creates.
// Several `run` calls after one launch continue the same game, while `stop` and another `launch`
// act as a restart of the program.
class GameScriptTest : public GameAppTest {
protected:
    // Runs the script (with STATE replaced by a file of the test's folder) and returns that file's
    // parsed state.
    rapidjson::Document run(std::string script, const std::string& stateName = "state.json") {
        const std::filesystem::path state = dir_ / stateName;
        // The search is case-sensitive, so the script's own `state` command stays as it is and
        // only the upper-case placeholder becomes the path. Each pass searches from the start
        // again, so the path put in must not contain the placeholder itself.
        for (size_t at; (at = script.find("STATE")) != std::string::npos;)
            script.replace(at, 5, state.string());
        ScriptRunner runner(view_);
        runner.setStateProvider(&GameStateReport::toJson);
        std::string error;
        // The checks here are EXPECT and not ASSERT because this method returns a value, and
        // ASSERT may only be used in functions that return nothing. A failed script therefore
        // still goes on to the parse below.
        EXPECT_TRUE(runner.run(script, error)) << error;
        rapidjson::Document document;
        document.Parse(readFile(state).c_str());
        EXPECT_TRUE(document.IsObject()) << readFile(state);
        return document;
    }
};

TEST_F(GameScriptTest, AScriptedSessionDescribesTheBattleAndItsPopups) {
    launch(LoopbackHttpServer::refusedUrl());
    rapidjson::Document state =
        run("advance 5\ntap-node SHOP\nframes 1\nkey back\nframes 1\nkey back\nframes 1\nstate STATE\n");
    // Only the presence of these names is checked here. HasMember is also true for a member that
    // is null, as `dieCountdown`, `stageClearTime` and `timeAwayPaid` are in this session.
    const char* fields[] = {
        "frame",       "seconds",     "stage",        "wall",           "goods",
        "enemies",     "projectiles", "slots",        "popups",         "defaultPopup",
        "toasts",      "storage",     "dieCountdown", "stageClearTime", "serverTimeReceived",
        "timeAwayPaid"};
    for (const char* field : fields)
        EXPECT_TRUE(state.HasMember(field)) << field;
    // The three `frames 1` steps come on top of the five seconds. The tolerance of 0.05 s is three
    // frames at 60 a second, so anything from two to eight frames after the `advance` passes.
    EXPECT_NEAR(state["seconds"].GetDouble(), 5.0 + 5.0 / 60, 0.05);
    EXPECT_EQ(state["stage"]["level"].GetInt(), 1);
    EXPECT_EQ(state["stage"]["mode"].GetInt(), 1);
    EXPECT_GT(state["enemies"].GetInt(), 0);
    EXPECT_EQ(state["wall"]["hp"].GetDouble(), state["wall"]["max"].GetDouble());
    ASSERT_EQ(state["slots"].Size(), 5u);
    // A new player's pistols (10 every 0.5 s, with the base criticals) stand in slots 2 to 4, the
    // middle one with a damage part (+15 %).
    const double slotDps[] = {0, 22, 25.3, 22, 0};
    // 10 damage every 0.5 s is 20 a second, and the criticals bring it to 22. The damage part
    // makes the middle slot 22 * 1.15 = 25.3, so the wall's total below is 22 + 25.3 + 22 = 69.3.
    for (rapidjson::SizeType i = 0; i < 5; ++i)
        EXPECT_NEAR(state["slots"][i]["dps"].GetDouble(), slotDps[i], 1e-3) << "slot " << i + 1;
    EXPECT_NEAR(state["wall"]["dps"].GetDouble(), 69.3, 1e-3) << "the five slots together";
    EXPECT_EQ(state["storage"]["ammo"][0].GetInt(), 3) << "a new player owns three weapons";
    ASSERT_TRUE(state["toasts"].IsArray());
    ASSERT_TRUE(state["popups"].IsArray());
    EXPECT_EQ(state["popups"].Size(), 0u) << "the first back key closed the shop";
    // The default popup is reported apart from the `popups` list, which is why that list can be
    // empty while this question is open.
    ASSERT_TRUE(state["defaultPopup"].IsObject()) << "the second asks to leave";
    EXPECT_EQ(state["defaultPopup"]["title"].GetString(), Language::Lang("close_game_name"));
    EXPECT_TRUE(state["dieCountdown"].IsNull());
    EXPECT_TRUE(state["stageClearTime"].IsNull());
    EXPECT_FALSE(state["serverTimeReceived"].GetBool());
    EXPECT_TRUE(state["timeAwayPaid"].IsNull()) << "a new player was never away";
}

// Frames of `advance` outrun the network, so a script waits for the answers with `settle`.
TEST_F(GameScriptTest, SettleLetsTheServerTimeArriveBeforeTheNextStep) {
    // The delay keeps the answer from being there already when the script begins, so the test
    // depends on `settle` really waiting for it.
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return LoopbackHttpServer::Reply{200, "5000", false};
    });
    launch(server.baseUrl());
    rapidjson::Document state = run("settle\nstate STATE\n");
    EXPECT_TRUE(state["serverTimeReceived"].GetBool());
    // Waiting runs no frames: the frame counter is still 0 after `settle`, so a script can wait
    // for the network without moving the battle on.
    EXPECT_EQ(state["frame"].GetInt(), 0);
}

TEST_F(GameScriptTest, TheSameScriptAndSeedGiveTheSameState) {
    const char* script = "advance 30\nstate STATE\n";
    // Each launch gets a database of its own, so both sessions begin as a new player. On a shared
    // one the second would continue from what the first had saved. `launch` also seeds the random
    // engine with the same number each time.
    launch(LoopbackHttpServer::refusedUrl(), "first");
    run(script, "first.json");
    stop();
    launch(LoopbackHttpServer::refusedUrl(), "second");
    run(script, "second.json");
    // Everything but the frame timings, which are wall-clock figures.
    auto withoutTimings = [](const std::string& json) {
        rapidjson::Document state;
        state.Parse(json.c_str());
        EXPECT_TRUE(state.IsObject() && state["frameStats"].IsObject()) << json;
        // RemoveMember gives false when the name is missing, so a timing that is renamed in the
        // report fails here. It may also reorder the members that remain, but it does so in the
        // same way for both documents, and their texts stay comparable.
        for (const char* timing : {"fps", "updateMs", "drawMs"})
            EXPECT_TRUE(state["frameStats"].RemoveMember(timing)) << timing;
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> out(text);
        state.Accept(out);
        return std::string(text.GetString());
    };
    EXPECT_EQ(withoutTimings(readFile(dir_ / "first.json")), withoutTimings(readFile(dir_ / "second.json")));
}

TEST_F(GameScriptTest, ATableThatFailsToLoadIsDescribedByTheErrorInTheDefaultPopup) {
    // The broken table goes into a copy of the resources in the test's folder, so the shipped
    // files, which other tests read, stay untouched.
    const std::filesystem::path root = dir_ / "resources";
    std::filesystem::copy(std::filesystem::path(BRICKMOOR_RESOURCES_DIR), root,
                          std::filesystem::copy_options::recursive);
    // The stream is a temporary that closes at the end of this statement, so the new content is on
    // disk before the launch reads it.
    std::ofstream(root / "data" / "ammo.txt", std::ios::trunc) << "{}";
    // The fixture's SetUp has already pointed at the shipped files, so the root has to be changed
    // after it and before `launch`.
    eng::FileUtils::getInstance()->setResourceRoot(root.string());
    launch(LoopbackHttpServer::refusedUrl());
    rapidjson::Document state = run("frames 5\nstate STATE\n");
    ASSERT_TRUE(state["defaultPopup"].IsObject());
    EXPECT_EQ(state["defaultPopup"]["title"].GetString(), GameMgr::GetParseErrorTitle());
    EXPECT_EQ(state["defaultPopup"]["text"].GetString(), GameMgr::GetParseErrorDesc());
    EXPECT_EQ(state["enemies"].GetInt(), 0);
    EXPECT_EQ(state["slots"].Size(), 0u);
    EXPECT_NEAR(state["seconds"].GetDouble(), 0, 1e-9) << "the battle never runs";
    // The resource root and the loaded tables belong to the whole process and outlive this test's
    // launch. Setting the root back does not replace tables already in memory, so they are loaded
    // again for the tests that follow.
    eng::FileUtils::getInstance()->setResourceRoot(BRICKMOOR_RESOURCES_DIR);
    GameMgr::LoadData();
}

TEST_F(GameScriptTest, QuittingDuringADefeatStartsTheNextRunWithAFullWall) {
    launch(LoopbackHttpServer::refusedUrl(), "player");
    // The damage is far beyond a new player's wall, so a single hit brings it down. The x of 375
    // is the middle of the 750 wide design.
    GameScene::Instance()->hitWall(1e15, {375, GameScene::kWallTop});
    rapidjson::Document fallen = run("frames 1\nstate STATE\n", "fallen.json");
    ASSERT_EQ(fallen["wall"]["hp"].GetDouble(), 0);
    ASSERT_FALSE(fallen["dieCountdown"].IsNull());
    app_->requestExit();
    stop();

    // The same database name makes this the same player's next start, not a new game.
    launch(LoopbackHttpServer::refusedUrl(), "player");
    rapidjson::Document next = run("frames 1\nstate STATE\n", "next.json");
    // Checked first because the equality below would also hold for a wall with 0 of 0.
    EXPECT_GT(next["wall"]["max"].GetDouble(), 0);
    EXPECT_EQ(next["wall"]["hp"].GetDouble(), next["wall"]["max"].GetDouble());
    EXPECT_TRUE(next["dieCountdown"].IsNull()) << "the defeat ended with the program";
}

TEST_F(GameScriptTest, EveryOptionIsTappedByNameShownInTheStateAndKeptAcrossARestart) {
    launch(LoopbackHttpServer::refusedUrl(), "player");
    rapidjson::Document before = run("frames 1\nstate STATE\n", "before.json");
    ASSERT_TRUE(before["options"].IsObject());
    // This refers into `before`, so that document has to stay alive while the defaults are
    // checked.
    const rapidjson::Value& defaults = before["options"];
    EXPECT_EQ(defaults["speed"].GetInt(), 1);
    EXPECT_FALSE(defaults["retreat"].GetBool());
    EXPECT_FALSE(defaults["advance"].GetBool());
    EXPECT_STREQ(defaults["numberFormat"].GetString(), "short");
    EXPECT_TRUE(defaults["music"].GetBool());
    EXPECT_STREQ(defaults["language"].GetString(), "system");
    EXPECT_FALSE(defaults["calmEffects"].GetBool());
    EXPECT_FALSE(defaults["largeNumbers"].GetBool());
    EXPECT_TRUE(defaults["timeAway"].GetBool());

    // `Speed` is tapped before the option page is opened. The number format and the language are
    // tapped twice because each tap moves them one choice on: the second takes the format from
    // "short" to "scientific" and the language from "system" to "en". The on/off options need one
    // tap each.
    rapidjson::Document changed =
        run("tap-node Speed\ntap-node OPTION\nframes 10\ntap-node Retreat\ntap-node Advance\n"
            "tap-node NumberFormat\ntap-node NumberFormat\ntap-node Music\ntap-node Language\n"
            "tap-node Language\ntap-node CalmEffects\ntap-node LargeNumbers\ntap-node TimeAway\nframes 1\n"
            "state STATE\n",
            "changed.json");
    // The same expectations serve twice, once right after the taps and once after the restart, so
    // an option that changes on screen but is not stored fails the second time.
    const auto expectChanged = [](const rapidjson::Value& options) {
        EXPECT_EQ(options["speed"].GetInt(), 2);
        EXPECT_TRUE(options["retreat"].GetBool());
        EXPECT_TRUE(options["advance"].GetBool());
        EXPECT_STREQ(options["numberFormat"].GetString(), "scientific");
        EXPECT_FALSE(options["music"].GetBool());
        EXPECT_STREQ(options["language"].GetString(), "en");
        EXPECT_TRUE(options["calmEffects"].GetBool());
        EXPECT_TRUE(options["largeNumbers"].GetBool());
        EXPECT_FALSE(options["timeAway"].GetBool());
    };
    expectChanged(changed["options"]);
    app_->requestExit();
    stop();

    launch(LoopbackHttpServer::refusedUrl(), "player");
    // The document is a temporary that lives until this whole statement ends, so the reference to
    // its options stays valid inside the call.
    expectChanged(run("frames 1\nstate STATE\n", "after.json")["options"]);
    // The volume is held by the static SoundMgr and not by the game scene. The test switched music
    // off, so it is put back to 1, the value used when none was ever stored.
    SoundMgr::SetBgmVolume(1);
}

// At x2 the battle covers two seconds for each second of frames, and every rule counts battle time.
TEST_F(GameScriptTest, DoubleSpeedRunsTheBattleAndItsCountdownsInBattleSeconds) {
    launch(LoopbackHttpServer::refusedUrl());
    rapidjson::Document fast = run("tap-node Speed\nadvance 5\nstate STATE\n");
    EXPECT_NEAR(fast["seconds"].GetDouble(), 10.0, 0.1);

    // The following scripts continue this same launch, so the battle is still at double speed when
    // the defeat countdown starts.
    GameScene::Instance()->hitWall(1e15, {375, GameScene::kWallTop});
    rapidjson::Document defeated = run("advance 5\nstate STATE\n", "defeated.json");
    // Five seconds of frames take ten battle seconds off the countdown. The next script adds 10.2
    // more, which makes 20.2 in all and passes the 20 second limit without depending on rounding
    // at the exact end.
    EXPECT_EQ(defeated["dieCountdown"].GetInt(), GameScene::kDefeatSeconds - 10);
    rapidjson::Document recovered = run("advance 5.1\nstate STATE\n", "recovered.json");
    EXPECT_TRUE(recovered["dieCountdown"].IsNull()) << "20 battle seconds pass in 10 s";

    UserInfo* user = UserInfo::Instance();
    // The level is changed in the profile directly, which spares playing up to it. `drawStage`
    // follows so that the scene works with the new level before the next script runs.
    user->setStageLevel(GameScene::kTopStageLevel);
    GameScene::Instance()->drawStage();
    rapidjson::Document clearing = run("advance 30\nstate STATE\n", "clearing.json");
    // 30 s of frames are 60 battle seconds, half of the 120 needed. The last script's 30.1 s add
    // 60.2, which clears the stage, raises the grade and starts the levels from 1 again.
    EXPECT_NEAR(clearing["stageClearTime"].GetDouble(), GameScene::kStageClearSeconds - 60, 0.1);
    rapidjson::Document cleared = run("advance 30.1\nstate STATE\n", "cleared.json");
    EXPECT_EQ(cleared["stage"]["grade"].GetInt(), 2) << "120 battle seconds pass in 60 s";
    EXPECT_EQ(cleared["stage"]["level"].GetInt(), 1);
}

// The backup page's buttons by name, against a server speaking the restore contract: the status and
// the shown code in the state, and a restore from a code whose backup is this very profile.
TEST_F(GameScriptTest, BackupAndRestoreAreTappedByNameAndDescribedInTheState) {
    // The handler below uses the mutex and the upload by reference, possibly from another thread
    // than the test's. Both are declared before the server so that they are destroyed after it.
    std::mutex mutex;
    std::string lastUpload;
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request& request) {
        std::lock_guard<std::mutex> lock(mutex);
        if (request.path == ServerLink::kBackupPath) {
            lastUpload = request.body;
            return LoopbackHttpServer::Reply{200, "stored 1"};
        }
        if (request.path == ServerLink::kRestoreCodePath) return LoopbackHttpServer::Reply{200, "K7MPQ2XZ"};
        // Only the code in upper case and without its hyphen is matched, so the restore below
        // succeeds only if the game turns the typed `k7mp-q2xz` into this form. Another path would
        // get the time answer instead of a backup.
        if (request.path == "/restore/K7MPQ2XZ") {
            // The upload's documents, as the server serves them back.
            const size_t data = lastUpload.find("&userData1=");
            // The reply is cut from the stored body, from after the `&` before `userData1` up to
            // the `&` before `userKey`. For `x=1&userData1=A&userKey=B` the positions are 3 and
            // 15, so 11 characters from position 4 give `userData1=A`. This needs an earlier
            // upload with the key after the data.
            const size_t key = lastUpload.find("&userKey=");
            return LoopbackHttpServer::Reply{200, lastUpload.substr(data + 1, key - data - 1)};
        }
        return LoopbackHttpServer::Reply{200, "5000"};
    });
    launch(server.baseUrl());
    rapidjson::Document fresh = run("settle\nstate STATE\n", "fresh.json");
    EXPECT_TRUE(fresh["backup"]["lastSuccess"].IsNull());
    EXPECT_STREQ(fresh["backup"]["lastOutcome"].GetString(), "none");
    EXPECT_TRUE(fresh["restoreCode"].IsNull());

    rapidjson::Document shown =
        run("tap-node OPTION\ntap-node BackupRestore\ntap-node BackupNow\nsettle\ntap-node "
            "MoveOut\nsettle\nsettle\n"
            "frames 1\nstate STATE\n",
            "shown.json");
    EXPECT_TRUE(shown["backup"]["lastSuccess"].IsInt64());
    EXPECT_STREQ(shown["backup"]["lastOutcome"].GetString(), "ok");
    ASSERT_TRUE(shown["restoreCode"].IsString());
    EXPECT_STREQ(shown["restoreCode"].GetString(), "K7MP-Q2XZ");

    // The status outlives the run.
    app_->requestExit();
    stop();
    launch(server.baseUrl());
    // The script has no `settle` and runs no frames, and the launch uses the same database, so the
    // status comes from what the previous run stored and not from a new backup.
    rapidjson::Document restarted = run("state STATE\n", "restarted.json");
    EXPECT_EQ(restarted["backup"]["lastSuccess"], shown["backup"]["lastSuccess"]);
    EXPECT_STREQ(restarted["backup"]["lastOutcome"].GetString(), "ok");

    // `settle` waits for the fetched backup, and the frame after it lets the game act on the
    // answer before the confirm button is tapped by name.
    rapidjson::Document restored =
        run("tap-node OPTION\ntap-node BackupRestore\ntap-node RestoreFromCode\ntap-node RestoreCode\ntype "
            "k7mp-q2xz\ntap-node RestoreFetch\nsettle\n"
            "frames 1\ntap-node RestoreConfirm\nframes 1\nstate STATE\n",
            "restored.json");
    EXPECT_EQ(restored["defaultPopup"]["title"].GetString(), Language::Lang("restore_done"));
    EXPECT_TRUE(restored["restoreCode"].IsNull());
    // The message about the finished restore is still open from the previous script, so `Ok`
    // closes it first. Undoing asks for confirmation, which `Yes` answers.
    rapidjson::Document undone = run(
        "tap-node Ok\ntap-node OPTION\ntap-node BackupRestore\ntap-node UndoRestore\ntap-node Yes\nframes 1\n"
        "state STATE\n",
        "undone.json");
    EXPECT_EQ(undone["defaultPopup"]["title"].GetString(), Language::Lang("restore_undone"));
}

TEST_F(GameScriptTest, TheStateNamesTheTimeAwayPaidAtTheStart) {
    long long now = 1800000000;
    // The clock reads `now` by reference, so changing the variable moves the game's time. It is
    // set before the first launch so that both starts use it.
    LocalClock::Set([&now] { return now; });
    launch(LoopbackHttpServer::refusedUrl(), "player");
    GoldWindow window;
    window.addGold(1200);  // 2 gold a second
    // The earnings are put in the profile before the exit request, so the next start finds them in
    // the save and has a rate to pay by.
    UserInfo::Instance()->away.window = window;
    app_->requestExit();
    stop();

    // The two hours pass while the game is stopped. At 2 gold a second, 7200 s away pay 14400
    // gold.
    now += 2 * 3600;
    launch(LoopbackHttpServer::refusedUrl(), "player");
    rapidjson::Document state = run("settle\nframes 1\nstate STATE\n");
    // The clock is released before the first ASSERT, which would leave the test at once on
    // failure, with the clock still reading a variable that no longer exists.
    LocalClock::Set(nullptr);
    ASSERT_TRUE(state["timeAwayPaid"].IsObject());
    EXPECT_EQ(state["timeAwayPaid"]["seconds"].GetInt64(), 2 * 3600);
    EXPECT_EQ(state["timeAwayPaid"]["gold"].GetDouble(), 2 * 2 * 3600);
}
