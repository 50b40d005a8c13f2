// The game scene's two server requests against a test-owned server on loopback: the time answer's
// outcomes, the waiting callers, the ad cool-downs and the five-minute backup upload.
#include <atomic>
#include <optional>
#include <vector>

#include "BattleTestFixture.h"
#include "engine/services/HttpResponse.h"
#include "profile/KvEncrypt.h"

namespace {

// Checks the server traffic from both ends: first ServerLink's parsing and body building on plain
// values, then a running GameScene against a LoopbackHttpServer whose handler answers on another
// thread. The base URL is set before startScene, because the scene asks for the time by itself as
// it starts, and that request counts in the totals. Tests then let battle time pass, wait for the
// network with pumpUntil or settleNetwork, and look at the profile, the callbacks and the server's
// list of requests. Callbacks capture locals by reference, so tests that loop over cases shut the
// scene down before those locals end.
eng::HttpResponse response(bool succeed, long status, std::string body) {
    eng::HttpResponse made;
    made.setSucceed(succeed);
    made.setResponseCode(status);
    made.setResponseData(std::move(body));
    return made;
}

}  // namespace

TEST(ServerTimeAnswer, OnlyAStatus200OfDecimalDigitsInRangeIsAClock) {
    const struct {
        bool succeed;
        long status;
        const char* body;
        std::optional<unsigned int> time;
    } cases[] = {
        {true, 200, "5000", 5000u},
        {true, 200, " 5000\r\n", 5000u},
        {true, 200, "4294967295", 4294967295u},
        {true, 200, "4294967296", std::nullopt},
        {true, 200, "99999999999999999999", std::nullopt},
        {true, 200, "0", std::nullopt},
        {true, 200, "-1", std::nullopt},
        {true, 200, "+5", std::nullopt},
        {true, 200, "12ab", std::nullopt},
        {true, 200, "<html>portal</html>", std::nullopt},
        {true, 200, "", std::nullopt},
        {true, 204, "5000", std::nullopt},
        {false, 500, "5000", std::nullopt},
        {false, 0, "", std::nullopt},
    };
    // Whitespace around the digits is accepted, but a sign, a letter or a zero is not. 4294967295
    // is the largest 32-bit value; one more must be refused, since wrapping would turn it into 0.
    // The twenty-digit case is too large even for 64 bits. Digits with status 204 or 500 are no
    // clock either.
    for (const auto& c : cases)
        EXPECT_EQ(ServerLink::parseServerTime(response(c.succeed, c.status, c.body)), c.time)
            << c.status << " \"" << c.body << "\"";
}

TEST(ServerBackupBody, IdBothDocumentsAndKeyArePercentEncoded) {
    const struct {
        const char* goods;
        const char* key;
        const char* body;
    } cases[] = {
        {"", "", "userId=12%2b3&userData1=a%3db%26c%2bd/"},
        {"", "k=1&", "userId=12%2b3&userData1=a%3db%26c%2bd/&userKey=k%3d1%26"},
        {"g+=&", "k", "userId=12%2b3&userData1=a%3db%26c%2bd/&userData2=g%2b%3d%26&userKey=k"},
    };
    // An empty goods document or key leaves its whole field out instead of sending it empty.
    // Escapes use lower-case hex and a slash stays as it is, so the comparison is exact to the
    // character: a=b&c+d/ becomes a%3db%26c%2bd/.
    for (const auto& c : cases)
        EXPECT_EQ(ServerLink::backupBody("12+3", "a=b&c+d/", c.goods, c.key), c.body) << c.key;
}

class ServerRequestsTest : public BattleTest {
protected:
    // Counts by path, because time requests and backups arrive at the same server and a plain
    // total would mix them.
    static int requestsTo(const LoopbackHttpServer& server, const char* path) {
        int count = 0;
        for (const auto& request : server.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }
    // Pumps until the client has no request open. The result must be checked, since false means
    // requests were still in flight when the waiting ended.
    static bool settleNetwork() {
        return pumpUntil([] { return eng::HttpClient::getInstance()->requestsInFlight() == 0; });
    }
    // Plays the battle a second at a time, letting every request end between seconds, so that each
    // answer lands in the battle second its request was sent in; `eachSecond` runs after each.
    static void playSettled(int seconds, const std::function<void()>& eachSecond = {}) {
        for (int second = 0; second < seconds; ++second) {
            advance(1.0f, 0.5f);
            // A failed ASSERT returns from this helper only, which is why it has to be void; the
            // calling test carries on with its own checks.
            ASSERT_TRUE(settleNetwork());
            if (eachSecond) eachSecond();
        }
    }
};

TEST_F(ServerRequestsTest, EachAnswerKindSetsTheClockOrLeavesTheFlagDownAndCallsTheCallerOnce) {
    const struct {
        int status;
        const char* body;
        bool hang;
        bool ok;
    } cases[] = {
        {200, "5000", false, true}, {500, "5000", false, false}, {200, "", false, false},
        {200, "abc", false, false}, {200, "-1", false, false},   {200, "", true, false},
    };
    for (const auto& c : cases) {
        LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) {
            return LoopbackHttpServer::Reply{c.status, c.body, c.hang};
        });
        ServerLink::setBaseUrl(server.baseUrl());
        GameScene* scene = startScene();
        user()->adTimer[1] = 6800;
        user()->adTimer[2] = 100;
        int calls = 0;
        // Starts as the opposite of the expected result, so only the callback can make the later
        // comparison pass.
        bool outcome = !c.ok;
        // The scene's own request from startScene gets the same kind of answer as this one, so
        // whichever lands last leaves the same clock and flag. In the hanging case no answer comes
        // at all, and the callback has to hear false once the client gives up.
        scene->sendServerTime([&](bool ok) {
            ++calls;
            outcome = ok;
        });
        ASSERT_TRUE(pumpUntil([&] { return calls > 0; })) << c.status << " " << c.body;
        // A few more frames give a wrong second call the chance to show before the count is
        // checked.
        frames(3, 0);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(outcome, c.ok) << c.status << " \"" << c.body << "\"";
        EXPECT_EQ(user()->getServerTimeRecv(), c.ok);
        if (c.ok) {
            EXPECT_EQ(user()->getServerTime(), 5000u);
            // adTimer holds a moment on the server's clock and adRemain the seconds left until it:
            // 6800 - 5000 = 1800. The moment 100 is already past at 5000, so it gives 0 and not a
            // negative number.
            EXPECT_EQ(user()->adRemain[1], 1800);
            EXPECT_EQ(user()->adRemain[2], 0);
        }
        EXPECT_EQ(scene->isAd(), c.ok);
        // The scene ends while the server, calls and outcome of this round still exist, and the
        // engine is made ready again for the next round's startScene.
        ShutDownGameScene();
        prepareEngine();
    }
}

// The test sets no address of its own and relies on the one already in place refusing the
// connection.
TEST_F(ServerRequestsTest, ARefusedServerFailsTheCallerAndTheGamePlaysOn) {
    GameScene* scene = startScene();
    int calls = 0;
    scene->sendServerTime([&](bool ok) {
        EXPECT_FALSE(ok);
        ++calls;
    });
    ASSERT_TRUE(pumpUntil([&] { return calls == 1; }));
    // Plays on after the failure to show that enemies still appear without a clock, while the ad
    // offers stay shut.
    frames(120);
    EXPECT_FALSE(user()->getServerTimeRecv());
    EXPECT_FALSE(scene->isAd());
    EXPECT_FALSE(scene->enemies.empty());
}

TEST_F(ServerRequestsTest, EveryWaitingCallerHearsTheAnswerExactlyOnce) {
    // Atomic because the handler runs on the server's thread. Each answer carries a different
    // time, from 7001 upwards, so the requests are not answered alike.
    std::atomic<int> answers{0};
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) {
        return LoopbackHttpServer::Reply{200, std::to_string(7000 + ++answers), false};
    });
    ServerLink::setBaseUrl(server.baseUrl());
    GameScene* scene = startScene();
    std::vector<bool> first, second;
    scene->sendServerTime([&](bool ok) { first.push_back(ok); });
    scene->sendServerTime([&](bool ok) { second.push_back(ok); });
    // Three requests are expected: the one the scene sends as it starts and the two made here.
    // Waiting for all of them, and then running more frames, lets a caller that is wrongly told
    // twice show up as a second entry.
    ASSERT_TRUE(pumpUntil(
        [&] { return requestsTo(server, ServerLink::kTimePath) == 3 && !first.empty() && !second.empty(); }));
    frames(10, 0);
    EXPECT_EQ(first, std::vector<bool>{true});
    EXPECT_EQ(second, std::vector<bool>{true});
    EXPECT_TRUE(user()->getServerTimeRecv());
}

TEST_F(ServerRequestsTest, NoCompletionReachesAGoneScene) {
    // Answers come late, so the scene is gone while its request is in flight.
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return LoopbackHttpServer::Reply{200, "5000", false};
    });
    ServerLink::setBaseUrl(server.baseUrl());
    bool called = false;
    GameScene* scene = startScene();
    scene->sendServerTime([&](bool) { called = true; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits by sleeping and not by pumping frames, so the answer cannot be handed to the scene
    // before it is shut down. The deadline turns a request that never arrives into a failure
    // instead of an endless loop.
    while (server.requests().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(server.requests().empty());
    ShutDownGameScene();
    EXPECT_EQ(GameScene::Instance(), nullptr);
    prepareEngine();
    // 400 ms outlasts the handler's 200 ms, so the late answer has time to arrive. The frames
    // after it would then deliver any completion still tied to the old scene.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    frames(5, 0);
    EXPECT_FALSE(called);
    EXPECT_FALSE(user()->getServerTimeRecv());
}

TEST_F(ServerRequestsTest, TheBackupGoesUpOncePerFiveMinutesWithTheSavedProgress) {
    LoopbackHttpServer server([](const LoopbackHttpServer::Request& request) {
        // Time requests succeed and backups fail, so the same run shows both when the backup is
        // sent and that its failure brings no early repeat.
        return LoopbackHttpServer::Reply{request.path == ServerLink::kTimePath ? 200 : 500, "5000", false};
    });
    ServerLink::setBaseUrl(server.baseUrl());
    startScene();
    auto backups = [&] {
        std::vector<LoopbackHttpServer::Request> found;
        for (const auto& request : server.requests())
            if (request.path == ServerLink::kBackupPath) found.push_back(request);
        return found;
    };
    // Stops one second short of the five minutes; the next second makes it 300 and the backup due.
    advance(299.0f, 0.5f);
    EXPECT_TRUE(backups().empty());
    advance(1.0f, 0.5f);
    ASSERT_TRUE(pumpUntil([&] { return backups().size() == 1; }));
    const auto sent = backups().front();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.contentType, "application/x-www-form-urlencoded");
    const std::string saved = eng::UserDefault::getInstance()->getStringForKey(UserInfo::kProgressKey);
    ASSERT_FALSE(saved.empty());
    const size_t data = sent.body.find("&userData1=");
    const size_t goodsData = sent.body.find("&userData2=");
    const size_t key = sent.body.find("&userKey=");
    ASSERT_NE(data, std::string::npos);
    ASSERT_NE(goodsData, std::string::npos);
    ASSERT_NE(key, std::string::npos);
    EXPECT_EQ(sent.body.rfind("userId=", 0), 0u);
    // The offsets are the lengths of the markers: 11 for &userData1= and &userData2=, 9 for
    // &userKey=. Cutting from one marker to the next relies on the field order progress, goods,
    // key. An & inside a document is percent-encoded, so it cannot be mistaken for a marker.
    EXPECT_EQ(KvEncrypt::URLDecode(sent.body.substr(data + 11, goodsData - data - 11)), saved);
    // Goods landing after the upload have saved the goods document again since.
    const std::string sentGoods =
        KvEncrypt::URLDecode(sent.body.substr(goodsData + 11, key - goodsData - 11));
    EXPECT_NE(KvEncrypt::AesDecrypt(sentGoods.c_str()).find("\"goods1_count\""), std::string::npos);
    EXPECT_EQ(sent.body.substr(key + 9), ServerLink::uploadKey());
    advance(10.0f, 0.5f);
    frames(5, 0);
    EXPECT_EQ(backups().size(), 1u) << "a failed backup is not sent again before its next turn";
}

TEST_F(ServerRequestsTest, TheUploadKeyIsMadeOnceKeptEncryptedAndSurvivesARestart) {
    const std::string key = ServerLink::uploadKey();
    EXPECT_EQ(key.size(), 64u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
    EXPECT_EQ(ServerLink::uploadKey(), key);
    const std::string stored =
        eng::UserDefault::getInstance()->getStringForKey(ServerLink::kUploadKeySetting);
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(stored.find(key), std::string::npos) << "kept encrypted";
    // Dropping the settings object stands for the restart: the next call has to find the stored
    // key again, where making a new one would give a different value.
    eng::UserDefault::destroyInstance();
    EXPECT_EQ(ServerLink::uploadKey(), key) << "read back after a restart";
}

TEST_F(ServerRequestsTest, ABackupTheServerHoldsDoesNotKeepTheTimeAway) {
    // The server takes the upload in and keeps it unanswered until the test stops the server.
    LoopbackHttpServer server([](const LoopbackHttpServer::Request& request) {
        // The last field of the reply holds the connection open without an answer, here for the
        // backup path alone, so time requests are still served.
        const bool backup = request.path == ServerLink::kBackupPath;
        return LoopbackHttpServer::Reply{200, backup ? "" : "5000", backup};
    });
    ServerLink::setBaseUrl(server.baseUrl());
    eng::HttpClient::getInstance()->setTimeouts(1.0, 30.0);
    GameScene* scene = startScene();
    advance(300.0f, 0.5f);
    ASSERT_TRUE(pumpUntil([&] { return requestsTo(server, ServerLink::kBackupPath) == 1; }));
    // The refresh after a rewarded video, while the upload is held.
    std::vector<bool> outcomes;
    scene->sendServerTime([&](bool ok) { outcomes.push_back(ok); });
    // The upload is still open at this point, so the time answer can arrive only if the request
    // does not have to wait behind it.
    ASSERT_TRUE(pumpUntil([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_TRUE(user()->getServerTimeRecv());
}

TEST_F(ServerRequestsTest, WhileNoTimeArrivesTheRequestIsRetriedAfterTenSecondsDoublingToFiveMinutes) {
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
        return LoopbackHttpServer::Reply{503, "busy", false};
    });
    ServerLink::setBaseUrl(server.baseUrl());
    startScene();
    ASSERT_TRUE(settleNetwork());
    ASSERT_EQ(requestsTo(server, ServerLink::kTimePath), 1);
    std::vector<int> retriedAt;
    int second = 0;
    playSettled(1000, [&] {
        ++second;
        // The scene's first request is not a retry, hence the + 1. The loop notes the current
        // second once for each new request, so two in one second would both be listed and fail the
        // size check.
        while (static_cast<int>(retriedAt.size()) + 1 < requestsTo(server, ServerLink::kTimePath))
            retriedAt.push_back(second);
    });
    // The waits are 10, 20, 40, 80 and 160 seconds, then 300 twice, because doubling 160 to 320
    // passes the five-minute limit. Added up they give these moments; the next would be 1210,
    // after the 1000 seconds played.
    const std::vector<int> expected = {10, 30, 70, 150, 310, 610, 910};
    ASSERT_EQ(retriedAt.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(retriedAt[i], expected[i], 1) << "retry " << i + 1;
    EXPECT_FALSE(user()->getServerTimeRecv());
}

TEST_F(ServerRequestsTest, AServerThatComesUpThirtySecondsAfterTheGameGivesTheTime) {
    // The game is pointed at a port where nothing listens yet, and the server later opens on that
    // same port, so the address never changes under the running scene.
    const int port = LoopbackHttpServer::freePort();
    ServerLink::setBaseUrl(LoopbackHttpServer::urlOf(port));
    GameScene* scene = startScene();
    // A moment long past on a clock of 5000, so no cool-down stands in the way of isAd once the
    // time is known.
    user()->adTimer[1] = 100;
    ASSERT_TRUE(settleNetwork());
    playSettled(30);
    EXPECT_FALSE(user()->getServerTimeRecv());
    LoopbackHttpServer server(
        [](const LoopbackHttpServer::Request&) {
            return LoopbackHttpServer::Reply{200, "5000", false};
        },
        port);
    // The retries so far came at 10 s and 30 s; the next is due at 70 s.
    playSettled(40);
    EXPECT_TRUE(user()->getServerTimeRecv());
    EXPECT_TRUE(scene->isAd()) << "the ad offers open once the clock is known";
    playSettled(600);
    // The server did not exist for the refused attempts and so has no record of them; the one
    // request it counts is the retry at 70 s.
    EXPECT_EQ(requestsTo(server, ServerLink::kTimePath), 1) << "no retry once the time has arrived";
}

TEST_F(ServerRequestsTest, AFailedRefreshAfterAVideoIsRetried) {
    std::atomic<bool> up{true};
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) {
        return up ? LoopbackHttpServer::Reply{200, "5000", false} : LoopbackHttpServer::Reply{503, "", false};
    });
    ServerLink::setBaseUrl(server.baseUrl());
    GameScene* scene = startScene();
    ASSERT_TRUE(settleNetwork());
    ASSERT_TRUE(user()->getServerTimeRecv());
    // From here the server answers 503. The refresh that follows must take the flag down again
    // even though a time had already arrived.
    up = false;
    std::vector<bool> outcomes;
    scene->sendServerTime([&](bool ok) { outcomes.push_back(ok); });
    ASSERT_TRUE(settleNetwork());
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    EXPECT_FALSE(user()->getServerTimeRecv());
    up = true;
    // Ten seconds are enough because the retry waits start again from the shortest one. The retry
    // belongs to the scene, so it restores the clock without calling the caller back.
    playSettled(10);
    EXPECT_TRUE(user()->getServerTimeRecv());
    EXPECT_EQ(outcomes, std::vector<bool>{false}) << "the caller heard its own answer only";
}

// The battle's speed leaves the player's clock alone: the backup, the server clock and so the shop's
// cool-downs count real seconds at x2.
TEST_F(ServerRequestsTest, AtDoubleSpeedTheBackupAndTheServerClockKeepRealTime) {
    LoopbackHttpServer server([](const LoopbackHttpServer::Request& request) {
        return LoopbackHttpServer::Reply{request.path == ServerLink::kTimePath ? 200 : 500, "5000", false};
    });
    ServerLink::setBaseUrl(server.baseUrl());
    GameScene* scene = startScene();
    ASSERT_TRUE(settleNetwork());
    user()->options.speed = PlayerOptions::kFastSpeed;
    // Read after the network has settled, so the clock is already set and the difference below
    // measures only how far it runs on.
    const unsigned int clock = user()->getServerTime();
    const double battle = scene->getPlayedSeconds();
    advance(160.0f, 0.5f);
    EXPECT_NEAR(scene->getPlayedSeconds() - battle, 320, 1.5);
    EXPECT_NEAR(static_cast<double>(user()->getServerTime() - clock), 160, 1.5);
    EXPECT_EQ(requestsTo(server, ServerLink::kBackupPath), 0) << "320 battle seconds are not five minutes";
    // Brings the real time to 300.5 seconds, just past the five minutes, while the battle has
    // played about twice that.
    advance(140.5f, 0.5f);
    EXPECT_TRUE(pumpUntil([&] { return requestsTo(server, ServerLink::kBackupPath) == 1; }));
}

// The speed is the battle's alone: at x2 the time request's retry and a toast's rise and fade keep real
// seconds.
TEST_F(ServerRequestsTest, AtDoubleSpeedTheTimeRetryAndTheToastsKeepRealTime) {
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
        return LoopbackHttpServer::Reply{503, "busy", false};
    });
    ServerLink::setBaseUrl(server.baseUrl());
    startScene();
    ASSERT_TRUE(settleNetwork());
    user()->options.speed = PlayerOptions::kFastSpeed;
    PopupMgr::Instance()->showToastPopup("toast");
    eng::Node* toast = PopupMgr::Instance()->getToast(0);
    // At battle speed a toast of 2.5 s would be gone after 1.25 real seconds, so seeing it at 2 s
    // and not at 3 s shows that it keeps real time.
    advance(2.0f, 0.5f);
    EXPECT_TRUE(toast->isVisible()) << "a toast shows for 2.5 s";
    advance(1.0f, 0.5f);
    EXPECT_FALSE(toast->isVisible());
    // Together with the toast's 3 seconds this makes 8 real seconds but 16 battle seconds, so a
    // retry counted in battle time would already have gone out. The 3 seconds after that reach 11
    // and pass the real wait of 10.
    playSettled(5);
    EXPECT_EQ(requestsTo(server, ServerLink::kTimePath), 1) << "the first retry waits 10 s";
    playSettled(3);
    EXPECT_EQ(requestsTo(server, ServerLink::kTimePath), 2);
}

// Each upload's end is kept as the backup status, outside the save documents: the word of its
// outcome, and the time of the last one the server took.
TEST_F(ServerRequestsTest, EachBackupOutcomeIsKeptAsTheStatusAndOnlyASuccessMovesItsTime) {
    const struct {
        int status;  // 0: no server listens
        const char* word;
    } cases[] = {{200, "ok"},   {0, "noServer"}, {403, "refused"},
                 {429, "busy"}, {503, "busy"},   {400, "failed"}};
    for (const auto& c : cases) {
        // Stays empty for the case without a server. Otherwise the server is built in place and
        // lives to the end of the round, after the scene has been shut down.
        std::optional<LoopbackHttpServer> server;
        if (c.status != 0) {
            server.emplace([&](const LoopbackHttpServer::Request& request) {
                return LoopbackHttpServer::Reply{request.path == ServerLink::kTimePath ? 200 : c.status,
                                                 "5000"};
            });
            ServerLink::setBaseUrl(server->baseUrl());
        } else {
            ServerLink::setBaseUrl(LoopbackHttpServer::refusedUrl());
        }
        // A known old time set before each case: a success has to move it to the present, and
        // every failure has to leave exactly 1000.
        eng::UserDefault::getInstance()->setInteger64ForKey(BackupStatus::kLastSuccessSetting, 1000);
        GameScene* scene = startScene();
        std::vector<BackupOutcome> heard;
        // Taken before the upload is sent and in whole seconds, so a success within the same
        // second still passes the comparison.
        const auto before = static_cast<std::int64_t>(std::time(nullptr));
        scene->sendDataSave([&](BackupOutcome outcome) { heard.push_back(outcome); });
        ASSERT_TRUE(pumpUntil([&] { return !heard.empty(); })) << c.word;
        const BackupStatus status = BackupStatus::Load();
        // The caller's outcome and the stored one are compared as words, which also pins how
        // statuses are grouped: 429 and 503 both count as busy, while 403 and 400 have words of
        // their own.
        EXPECT_STREQ(BackupStatus::Word(heard.front()), c.word);
        EXPECT_STREQ(BackupStatus::Word(status.lastOutcome), c.word);
        ASSERT_TRUE(status.lastSuccess.has_value());
        if (c.status == 200)
            EXPECT_GE(*status.lastSuccess, before);
        else
            EXPECT_EQ(*status.lastSuccess, 1000) << c.word << ": a failed attempt keeps the last success";
        EXPECT_EQ(user()->getGoods(GOODS_GOLD), 0) << "the status is no part of the profile";
        ShutDownGameScene();
        prepareEngine();
    }
}

TEST_F(ServerRequestsTest, ABackupAskedForWhileOneIsOnItsWaySendsNothingMoreAndHearsItsOutcome) {
    std::atomic<bool> release{false};
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request& request) {
        if (request.path == ServerLink::kBackupPath) {
            // Holds the first upload open, so the second call is certain to come while it is on
            // its way.
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return LoopbackHttpServer::Reply{200, "5000"};
    });
    ServerLink::setBaseUrl(server.baseUrl());
    GameScene* scene = startScene();
    std::vector<BackupOutcome> first, second;
    scene->sendDataSave([&](BackupOutcome outcome) { first.push_back(outcome); });
    scene->sendDataSave([&](BackupOutcome outcome) { second.push_back(outcome); });
    EXPECT_TRUE(scene->isBackupInFlight());
    // Has to come before the wait below, or the handler would never answer. Only EXPECT checks
    // stand ahead of it, so a failure there cannot leave the handler looping.
    release = true;
    ASSERT_TRUE(pumpUntil([&] { return !first.empty() && !second.empty(); }));
    // One request serves both callers: the second joins the upload already under way, and each
    // hears its outcome once.
    EXPECT_EQ(requestsTo(server, ServerLink::kBackupPath), 1);
    EXPECT_EQ(first, std::vector<BackupOutcome>{BackupOutcome::Ok});
    EXPECT_EQ(second, std::vector<BackupOutcome>{BackupOutcome::Ok});
    EXPECT_FALSE(scene->isBackupInFlight());
}
