// The settings' backup and restore page against a test-owned server speaking the restore contract:
// the status and "Back up now", the restore code for moving out, and restoring from a code with its
// summary, its refusals (nothing replaced), the new scene it starts and the undo.
#include <chrono>
#include <functional>
#include <thread>

#include "ScreenSceneFixture.h"
#include "ScreensGalleryFixture.h"
#include "battle/RestoreCode.h"
#include "catalogue/Language.h"
#include "profile/BackupStatus.h"
#include "profile/LocalClock.h"
#include "profile/ProfileRestore.h"
#include "screens/BackupStatusText.h"
#include "screens/PopupBackup.h"
#include "screens/PopupOption.h"
#include "screens/PopupRestore.h"
#include "ui/KvButtonItem.h"
#include "ui/TextField.h"

namespace {

using Request = LoopbackHttpServer::Request;
using Reply = LoopbackHttpServer::Reply;

// The bare eight characters, as the restore path carries them. The page shows the same code with a
// dash, ABCD-EFGH.
constexpr const char* kCode = "ABCDEFGH";
// Another computer's profile: stage 3-250, four weapons, one part, 777 gold, 9 rubies, 12 coins.
constexpr const char* kOtherProgress =
    R"({"ammoList":[{"unique":1,"index":2,"grade":3,"level":40},{"unique":2,"index":1,"grade":1,"level":1},)"
    R"({"unique":3,"index":1,"grade":1,"level":1},{"unique":4,"index":5,"grade":2,"level":9}],)"
    R"("partList":[{"unique":1,"index":1,"grade":1,"level":1}],"equipList":[{"index":1,"ammo_index":1}],)"
    R"("stage":1,"grade":3,"level":250,"gradeMax":3})";
// Three different numbers, so that a mix-up would show: the summary prints the third before the
// second, as gold 777, coins 12, rubies 9.
constexpr const char* kOtherGoods = R"({"goods1_count":777.0,"goods2_count":9.0,"goods3_count":12.0})";

// Wraps a document with the game's own encryption, so a test can serve a backup the game opens, or
// one that opens but holds nonsense.
std::string cipher(const std::string& json) {
    return KvEncrypt::AesEncrypt(json.c_str());
}

// Builds the form body a restore answers with. Both values are URL-encoded because a bare & or =
// inside them would split the form in the wrong place. Empty goods leave userData2 out altogether,
// which is the "No goods in this backup" case.
std::string restoreForm(const std::string& progress, const std::string& goods) {
    std::string form = "userData1=" + KvEncrypt::URLEncode(progress);
    if (!goods.empty()) form += "&userData2=" + KvEncrypt::URLEncode(goods);
    return form;
}

// Drives the real screens by taps against a scripted server. A test installs its answers with
// route() or serve(), taps, waits with settle() and a frame, and then reads the labels, the stored
// settings or the server's log of requests.
class BackupRestoreScreensTest : public ScreenSceneTest {
protected:
    // Requests other than the time's go to the test's route; the time is always 5000.
    Reply answer(const Request& request) override {
        // Answered ahead of the test's route, so a route that replies 429 or 404 to everything
        // still leaves the scene its time.
        if (request.path == ServerLink::kTimePath) return Reply{200, kFirstServerTime};
        // Held through the whole call: route() waits for a running answer to end before it swaps
        // the function. A route must not call route() itself, as it would lock this mutex twice.
        std::lock_guard<std::mutex> lock(routeMutex_);
        return route_(request);
    }
    void route(std::function<Reply(const Request&)> route) {
        std::lock_guard<std::mutex> lock(routeMutex_);
        route_ = std::move(route);
    }
    // The server as the contract has it: uploads stored, the code issued, the backup of kCode served.
    void serve(const std::string& backupForm, int codeStatus = 200) {
        // Captures by value because the route outlives this call: backupForm is a reference to a
        // string that is often a temporary of the caller.
        route([=](const Request& request) {
            if (request.path == ServerLink::kBackupPath) return Reply{200, "stored 1"};
            if (request.path == ServerLink::kRestoreCodePath)
                return Reply{codeStatus, codeStatus == 200 ? kCode : "no"};
            // Just the exact path of kCode matches, so any other code falls through to the 404
            // below. The header feeds the summary's "Saved" line, which cuts to the minute:
            // 13:56:59.123 is shown as 13:56.
            if (request.path == std::string(ServerLink::kRestorePath) + kCode)
                return Reply{200, backupForm, false, "X-Backup-Received-At: 2027-01-02T13:56:59.123Z\r\n"};
            return Reply{404, "no such restore code"};
        });
    }
    // Counts over the server's whole log, so the numbers add up across the taps of a test.
    int requestsTo(const std::string& path) const {
        int count = 0;
        for (const auto& request : server_->requests())
            count += request.path == path ? 1 : 0;
        return count;
    }
    // Waits until no request is in flight. That can also be true for a moment between two requests
    // made in turn, so a step that sends two needs a second wait or another condition.
    static bool settle() {
        return pumpUntil([] { return eng::HttpClient::getInstance()->requestsInFlight() == 0; });
    }
    static GameScene* scene() { return GameScene::Instance(); }
    // Searches depth first and returns the first match, the parent itself included, or null if
    // there is none. Hidden nodes are found too, so tests check isVisible() separately. The parent
    // must not be null.
    static eng::Node* named(eng::Node* parent, const std::string& name) {
        if (parent->getName() == name) return parent;
        for (eng::Node* child : parent->getChildren()) {
            if (eng::Node* found = named(child, name)) return found;
        }
        return nullptr;
    }
    // Settings, then its backup and restore page, by taps.
    PopupBackup* openBackupPage() {
        tap(scene()->getTopButton("OPTION"));
        tap(named(scene()->getPopup("PopupOption"), "BackupRestore"));
        auto* page = dynamic_cast<PopupBackup*>(scene()->getPopup(PopupBackup::kName));
        // EXPECT and not ASSERT, since a fatal assertion needs a function that returns void. After
        // a failure the page is still returned, and it may be null.
        EXPECT_TRUE(page && page->isVisible());
        return page;
    }
    PopupRestore* openRestore() {
        PopupBackup* page = openBackupPage();
        tap(named(page, "RestoreFromCode"));
        // A one-use popup: the newest shown.
        auto* restore = dynamic_cast<PopupRestore*>(scene()->popups.front());
        EXPECT_TRUE(restore && restore->isVisible());
        return restore;
    }
    // Types the code and looks it up; the answer has arrived on return.
    PopupRestore* lookUp(const std::string& code) {
        PopupRestore* restore = openRestore();
        restore->getField()->setText(code);
        tap(named(restore, "RestoreFetch"));
        EXPECT_TRUE(settle());
        // The label is read after one more frame, once the last request has ended.
        frames(1);
        return restore;
    }
    // Every stored setting, to show that a refusal replaced nothing.
    static std::vector<std::pair<std::string, std::string>> storedSettings() {
        // Writes out pending saves first. Otherwise a save landing between two snapshots would
        // look like a setting the restore had replaced.
        user()->flushSaves();
        std::vector<std::pair<std::string, std::string>> all;
        eng::UserDefault* store = eng::UserDefault::getInstance();
        for (const std::string& key : store->getKeysWithPrefix(""))
            all.emplace_back(key, store->getStringForKey(key));
        return all;
    }
    // Taps the confirm button of the shared popup, which must be open. The same popup asks
    // questions and shows notices, so one action can need two calls: the undo test agrees to the
    // undo, then closes the notice that follows.
    static void confirmDefaultPopup() {
        eng::Node* box = PopupMgr::Instance()->getDefaultLayer()->getChildByTag(100);
        tap(box->getChildByTag(1003)->getChildByTag(PopupMgr::kDefaultConfirmTag));
    }
    static std::string defaultPopupTitle() {
        KvLayerColor* layer = PopupMgr::Instance()->getDefaultLayer();
        // A hidden layer counts as no popup and gives an empty title, so a notice that is not on
        // screen cannot pass for one that is.
        if (!layer->isVisible()) return {};
        return dynamic_cast<eng::Label*>(layer->getChildByTag(100)->getChildByTag(1001))->getString();
    }

private:
    std::mutex routeMutex_;
    // Until a test installs a route, requests other than the time's get an empty 404.
    std::function<Reply(const Request&)> route_ = [](const Request&) { return Reply{404, ""}; };
};

TEST(BackupStatusWords, TheStatusSaysWhenTheLastBackupWentUpAndWhyTheLastAttemptFailed) {
    // This test has no fixture, so the resource root, the language and the texts are set here,
    // before the first Describe().
    eng::FileUtils::getInstance()->setResourceRoot(BRICKMOOR_RESOURCES_DIR);
    eng::DeviceLanguage::setOverride(eng::LanguageType::ENGLISH);
    Language::LoadData();
    // A fixed "now" is passed in, so the ages below do not depend on the clock.
    const std::int64_t now = 1'000'000;
    // Ages are cut down to the whole unit: 7300 s is 2 h and 100 s and reads "2 h". Exactly 86400
    // s is already "1 day", in the singular. A last success 500 s in the future, as after a clock
    // set back, reads "just now" and not a negative age. A failed attempt adds a second line and
    // leaves the first as it was.
    const struct {
        std::optional<std::int64_t> lastSuccess;
        BackupOutcome outcome;
        const char* text;
    } cases[] = {
        {std::nullopt, BackupOutcome::None, "Not backed up yet"},
        {now - 20, BackupOutcome::Ok, "Backed up just now"},
        {now - 180, BackupOutcome::Ok, "Backed up 3 min ago"},
        {now - 7300, BackupOutcome::Ok, "Backed up 2 h ago"},
        {now - 86400, BackupOutcome::Ok, "Backed up 1 day ago"},
        {now - 3 * 86400, BackupOutcome::Ok, "Backed up 3 days ago"},
        {now + 500, BackupOutcome::Ok, "Backed up just now"},
        {std::nullopt, BackupOutcome::NoServer, "Not backed up yet\nLast backup failed: no server"},
        {now - 180, BackupOutcome::Refused, "Backed up 3 min ago\nLast backup failed: the server refused it"},
        {now - 180, BackupOutcome::Busy,
         "Backed up 3 min ago\nLast backup failed: server busy (tries again)"},
        {now - 180, BackupOutcome::Failed,
         "Backed up 3 min ago\nLast backup failed: the server did not take it"},
    };
    for (const auto& c : cases) {
        BackupStatus status;
        status.lastSuccess = c.lastSuccess;
        status.lastOutcome = c.outcome;
        EXPECT_EQ(BackupStatusText::Describe(status, now), c.text);
    }
    // The override is global and would otherwise carry over into the tests that run after this
    // one.
    eng::DeviceLanguage::clearOverride();
}

TEST_F(BackupRestoreScreensTest, BackUpNowUploadsAtOnceAndTheStatusFollowsItsOutcome) {
    // Atomic because the route reads it while answering and the test changes it between the taps.
    // One route thus serves the busy half and the successful half.
    std::atomic<int> status{429};
    route([&](const Request&) { return Reply{status.load(), "x"}; });
    PopupBackup* page = openBackupPage();
    EXPECT_EQ(page->getStatusLabel()->getString(), "Not backed up yet");
    tap(named(page, "BackupNow"));
    ASSERT_TRUE(settle());
    frames(1);
    // One tap makes one upload: the busy answer is not followed by another try at once.
    EXPECT_EQ(requestsTo(ServerLink::kBackupPath), 1);
    EXPECT_EQ(page->getStatusLabel()->getString(),
              "Not backed up yet\nLast backup failed: server busy (tries again)");
    status = 200;
    tap(named(page, "BackupNow"));
    ASSERT_TRUE(settle());
    frames(1);
    // The success replaces the first line and drops the failure line.
    EXPECT_EQ(page->getStatusLabel()->getString(), "Backed up just now");
    // Loaded afresh, so the outcome is recorded outside the page and not just shown in its label.
    EXPECT_EQ(BackupStatus::Load().lastOutcome, BackupOutcome::Ok);
}

TEST_F(BackupRestoreScreensTest, MovingOutBacksUpThenShowsTheCodeItsExpiryAndWhatToDo) {
    // Fixes the user's id, so that the request bodies below can be compared as text.
    eng::UserDefault::getInstance()->setInteger64ForKey("tmpId", 4711);
    serve("");
    PopupBackup* page = openBackupPage();
    tap(named(page, "MoveOut"));
    // Waits for the code itself and not with settle(), because the upload and the code request
    // follow each other and nothing may be in flight between them.
    ASSERT_TRUE(pumpUntil([&] { return !page->getShownCode().empty(); }));
    EXPECT_EQ(page->getShownCode(), "ABCD-EFGH");
    EXPECT_EQ(requestsTo(ServerLink::kBackupPath), 1) << "backed up first";
    // One copy for both searches: the iterators and the end they are compared with must belong to
    // the same container.
    const auto requests = server_->requests();
    const auto asked = std::find_if(requests.begin(), requests.end(),
                                    [](const Request& r) { return r.path == ServerLink::kRestoreCodePath; });
    const auto uploaded = std::find_if(requests.begin(), requests.end(),
                                       [](const Request& r) { return r.path == ServerLink::kBackupPath; });
    ASSERT_NE(asked, requests.end());
    EXPECT_EQ(asked->method, "POST");
    // rfind() from position 0 can match only at the very start, so this says the body begins with
    // the id. The profile's data follows it.
    EXPECT_EQ(uploaded->body.rfind("userId=4711&", 0), 0u);
    // The code is asked for under the same id as the upload, with the key beside it, so it belongs
    // to the backup just stored.
    EXPECT_EQ(asked->body, "userId=4711&userKey=" + ServerLink::uploadKey());
    EXPECT_NE(page->getMessageLabel()->getString().find("Valid for 24 hours"), std::string::npos);
    EXPECT_NE(page->getMessageLabel()->getString().find("Restore from code"), std::string::npos);
    page->hidePopup();
    EXPECT_EQ(page->getShownCode(), "") << "the code shows only while the page does";
}

TEST_F(BackupRestoreScreensTest, NoCodeComesWithAPlainReasonForEachRefusal) {
    // The first five rows let the upload through and refuse the code. In the last the upload is
    // refused; its code status is 200, so a code would appear if the page asked for one all the
    // same.
    const struct {
        int backupStatus;
        int codeStatus;
        const char* text;
    } cases[] = {
        {200, 429, "No more codes today. Try again tomorrow."},
        {200, 403, "The server did not accept this computer's key, so it gives no code."},
        {200, 404, "The server holds no backup of this computer. Back up first."},
        {200, 503, "The server is busy. Try again in a moment."},
        {200, 500, "No code came back. Try again."},
        {403, 200, "The backup did not go up, so no code was asked for."},
    };
    // One page serves all the rows, so each message must also replace the one before it.
    PopupBackup* page = openBackupPage();
    for (const auto& c : cases) {
        route([&](const Request& request) {
            return request.path == ServerLink::kBackupPath ? Reply{c.backupStatus, "x"}
                                                           : Reply{c.codeStatus, kCode};
        });
        tap(named(page, "MoveOut"));
        // Moving out sends the upload and then the code request. The first wait may end in the gap
        // between the two; the second covers the code request.
        ASSERT_TRUE(settle());
        ASSERT_TRUE(settle());
        frames(1);
        EXPECT_EQ(page->getMessageLabel()->getString(), c.text) << c.backupStatus << " " << c.codeStatus;
        // The refusals carry kCode as their body too, so an empty code here shows that the status
        // decides and not the text that came with it.
        EXPECT_EQ(page->getShownCode(), "");
    }
}

TEST_F(BackupRestoreScreensTest, ACodeShowsTheBackupsSummaryAndOnlyTheConfirmationReplacesTheProfile) {
    serve(restoreForm(cipher(kOtherProgress), cipher(kOtherGoods)));
    // Taken before the lookup, so the comparison below covers opening the pages, fetching the
    // backup and showing its summary.
    const auto before = storedSettings();
    PopupRestore* restore = lookUp(kCode);
    ASSERT_TRUE(restore->getBackup());
    const std::string summary = restore->getMessageLabel()->getString();
    for (const char* part :
         {"- 250", "Gold 777 · coins 12 · rubies 9", "Weapons 4 · parts 1", "Saved: 2027-01-02 13:56 UTC"})
        EXPECT_NE(summary.find(part), std::string::npos) << part << " in " << summary;
    EXPECT_EQ(storedSettings(), before) << "looked at, nothing replaced";
    EXPECT_EQ(user()->getStageLevel(), 1);

    // Kept just to compare addresses. The tap replaces this scene, so the pointer must not be
    // followed afterwards.
    GameScene* old = scene();
    tap(named(restore, "RestoreConfirm"));
    ASSERT_NE(scene(), old) << "the game goes on in a scene built on the restored profile";
    EXPECT_EQ(user()->getStageGrade(), 3);
    EXPECT_EQ(user()->getStageLevel(), 250);
    EXPECT_EQ(user()->getGoods(GOODS_GOLD), 777);
    EXPECT_EQ(defaultPopupTitle(), "Restored");
    // Read without flushSaves(), unlike storedSettings(), so the restore itself must have written
    // it. The stored text is encrypted and has to be decrypted before the level can be found in
    // it.
    const std::string stored = eng::UserDefault::getInstance()->getStringForKey(UserInfo::kProgressKey);
    EXPECT_NE(KvEncrypt::AesDecrypt(stored.c_str()).find(R"("level":250)"), std::string::npos)
        << "saved already";
    // The kept copy must survive the first frames of the new scene, because the undo is offered
    // later, from the settings.
    frames(3);
    EXPECT_TRUE(ProfileRestore::HasKeptCopy());
}

TEST_F(BackupRestoreScreensTest, UndoPutsTheReplacedProfileBackInANewScene) {
    // 42 is neither a fresh profile's level, 1, nor the backup's, 250, so the level at the end
    // tells which profile is in play.
    user()->setStageLevel(42);
    user()->saveAllData();
    serve(restoreForm(cipher(kOtherProgress), ""));
    PopupRestore* restore = lookUp(kCode);
    ASSERT_TRUE(restore->getBackup());
    EXPECT_NE(restore->getMessageLabel()->getString().find("No goods in this backup"), std::string::npos);
    tap(named(restore, "RestoreConfirm"));
    ASSERT_EQ(user()->getStageLevel(), 250);
    // Closes the "Restored" notice before the settings are opened in the new scene.
    confirmDefaultPopup();

    PopupBackup* page = openBackupPage();
    eng::Node* undo = named(page, "UndoRestore");
    ASSERT_TRUE(undo->isVisible());
    GameScene* restored = scene();
    tap(undo);
    // The undo asks first; this agrees to it. The scene is replaced only by that answer.
    confirmDefaultPopup();
    EXPECT_NE(scene(), restored);
    EXPECT_EQ(user()->getStageLevel(), 42);
    // The undo uses up the kept copy, so it can be done once, and the button below is hidden
    // again.
    EXPECT_FALSE(ProfileRestore::HasKeptCopy());
    confirmDefaultPopup();
    EXPECT_FALSE(named(openBackupPage(), "UndoRestore")->isVisible());
}

TEST_F(BackupRestoreScreensTest, LookingTheCodeUpAgainNeverThrowsAwayTheBackupItServedOnce) {
    // The code serves its backup once; every later lookup of it finds nothing.
    std::atomic<int> lookups{0};
    const std::string form = restoreForm(cipher(kOtherProgress), cipher(kOtherGoods));
    route([&](const Request& request) {
        if (request.path != std::string(ServerLink::kRestorePath) + kCode) return Reply{404, ""};
        return ++lookups == 1 ? Reply{200, form} : Reply{404, "no such restore code"};
    });
    PopupRestore* restore = openRestore();
    restore->getField()->setText(kCode);
    // An impatient second tap while the first lookup is on its way, and one after its answer.
    tap(named(restore, "RestoreFetch"));
    tap(named(restore, "RestoreFetch"));
    ASSERT_TRUE(settle());
    frames(1);
    tap(named(restore, "RestoreFetch"));
    ASSERT_TRUE(settle());
    frames(1);
    // Three taps, one lookup: the second tap comes while a request is under way, the third when a
    // backup is already held. One lookup more would have been answered with 404, and the code
    // would not serve its backup again.
    EXPECT_EQ(lookups, 1);
    ASSERT_TRUE(restore->getBackup());
    EXPECT_NE(restore->getMessageLabel()->getString().find("Weapons 4"), std::string::npos)
        << restore->getMessageLabel()->getString();
    EXPECT_TRUE(named(restore, "RestoreConfirm")->isVisible());
}

TEST_F(BackupRestoreScreensTest, TheReplacedScenesAnswersDoNotReachTheRestoredProfile) {
    serve(restoreForm(cipher(kOtherProgress), cipher(kOtherGoods)));
    // The lookup comes before the time check: its settle() runs the queue, which would also
    // deliver the time answer this test needs to keep waiting.
    PopupRestore* restore = lookUp(kCode);
    ASSERT_TRUE(restore->getBackup());
    // The profile being replaced was away for two hours at a gold piece a second; the time answer
    // that would pay it is waiting in the task queue as the player taps Restore.
    TimeAwayRecord seen;
    seen.localSeen = LocalClock::Now() - 7200;
    seen.window.addGold(600);
    scene()->checkTimeAway(seen);
    eng::TaskQueue& tasks = eng::Director::getInstance()->getTaskQueue();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Sleeps instead of calling pumpUntil(), because pumping would run the queued answer in the
    // old scene and pay it before the tap. The ten-second deadline keeps a lost answer from
    // hanging the test.
    while (tasks.pendingCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(tasks.pendingCount(), 0u);
    tap(named(restore, "RestoreConfirm"));
    // Now the queue runs, with the old scene's answer still in it and the new profile in play.
    ASSERT_TRUE(settle());
    frames(1);
    EXPECT_EQ(user()->getGoods(GOODS_GOLD), 777) << "the replaced profile's time away is not paid here";
    EXPECT_FALSE(scene()->getTimeAwayPaid());
}

TEST_F(BackupRestoreScreensTest, AGarbledBackupIsRefusedWithAClearWordAndNothingIsReplaced) {
    // The first text was not made by cipher() and does not open. In the second row the progress is
    // sound, yet garbled goods refuse the whole backup. The others open or arrive, but give no
    // progress: text that is not JSON, JSON with a grade and no level, and a web page in place of
    // the form.
    const struct {
        std::string form;
        const char* text;
    } cases[] = {
        {restoreForm("bm90IGEgY2lwaGVyIHRleHQ=", ""),
         "This game cannot open that backup. Nothing was changed."},
        {restoreForm(cipher(kOtherProgress), "garbled"),
         "This game cannot open that backup. Nothing was changed."},
        {restoreForm(cipher("not json"), ""),
         "That backup holds no progress this game can read. Nothing was changed."},
        {restoreForm(cipher(R"({"grade":3})"), ""),
         "That backup holds no progress this game can read. Nothing was changed."},
        {"<html>portal</html>", "That backup holds no progress this game can read. Nothing was changed."},
    };
    user()->setStageLevel(42);
    // This snapshot also flushes the level 42 just set, so that save cannot show up later as a
    // difference.
    const auto before = storedSettings();
    for (const auto& c : cases) {
        // The server answers 200 in each row, so the refusal comes from reading the form and not
        // from the status.
        serve(c.form);
        PopupRestore* restore = lookUp(kCode);
        EXPECT_FALSE(restore->getBackup());
        EXPECT_EQ(restore->getMessageLabel()->getString(), c.text);
        EXPECT_FALSE(named(restore, "RestoreConfirm")->isVisible());
        // Closes the restore popup and then the scene's popup, since the next lookUp() starts
        // again from the settings button.
        restore->hidePopup();
        scene()->hidePopup(true);
    }
    EXPECT_EQ(storedSettings(), before);
    EXPECT_EQ(user()->getStageLevel(), 42);
}

TEST_F(BackupRestoreScreensTest, AWrongCodeIsRefusedBeforeOrByTheServer) {
    serve("");
    // Six characters without the dash, two short of eight, so the popup refuses it and sends
    // nothing.
    PopupRestore* restore = lookUp("ABCD-EF");
    EXPECT_EQ(restore->getMessageLabel()->getString(), "A code has 8 characters, like ABCD-EFGH.");
    EXPECT_EQ(requestsTo(std::string(ServerLink::kRestorePath) + "ABCDEF"), 0);
    // The right length, so it does go to the server, where serve() knows kCode alone and answers
    // 404.
    restore->getField()->setText("ZZZZZZZZ");
    tap(named(restore, "RestoreFetch"));
    ASSERT_TRUE(settle());
    frames(1);
    EXPECT_EQ(restore->getMessageLabel()->getString(), "No such code: it is wrong, expired or already used.");
    // The field still holds ZZZZZZZZ. A refused lookup leaves the popup usable, so the same tap
    // sends it again and meets the new route.
    route([](const Request&) { return Reply{429, "slow down", false, "Retry-After: 60\r\n"}; });
    tap(named(restore, "RestoreFetch"));
    ASSERT_TRUE(settle());
    frames(1);
    EXPECT_EQ(restore->getMessageLabel()->getString(), "Too many wrong tries. Wait a minute and try again.");
}

// The backup page and the restore popup in both languages: every text inside its button.
using BackupRestoreGalleryTest = ScreensGalleryFixture<BackupRestoreScreensTest>;

TEST_P(BackupRestoreGalleryTest, ThePagesOfBackupAndRestore) {
    // A success 180 s ago followed by a busy failure, to picture the status with its second line.
    BackupStatus::Record(BackupOutcome::Ok, static_cast<std::int64_t>(std::time(nullptr)) - 180);
    BackupStatus::Record(BackupOutcome::Busy, 0);
    PopupBackup* page = openBackupPage();
    shoot("backup_status");
    serve(restoreForm(cipher(kOtherProgress), cipher(kOtherGoods)));
    tap(named(page, "MoveOut"));
    ASSERT_TRUE(pumpUntil([&] { return !page->getShownCode().empty(); }));
    shoot("backup_code");
    scene()->hidePopup(true);
    PopupRestore* restore = lookUp(kCode);
    shoot("restore_summary");
    tap(named(restore, "RestoreConfirm"));
    shoot("restore_done");
    confirmDefaultPopup();
    openBackupPage();
    shoot("backup_undo");
    scene()->hidePopup(true);
    // Served under the same code as before: this route, unlike the one-use one above, answers each
    // lookup.
    serve(restoreForm(cipher("not json"), ""));
    lookUp(kCode);
    shoot("restore_refused");
}

// TEST_P only defines the test; this makes one run of it for each entry of kGalleryLanguages.
INSTANTIATE_TEST_SUITE_P(Languages, BackupRestoreGalleryTest, kGalleryLanguages, GalleryTestName);

}  // namespace
