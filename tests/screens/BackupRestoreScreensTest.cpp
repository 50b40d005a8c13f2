// The settings' backup and restore page against a test-owned server speaking the restore contract:
// the status and "Back up now", the restore code for moving out, and restoring from a code with its
// summary, its refusals (nothing replaced), the new scene it starts and the undo.
#include <functional>

#include "ScreenSceneFixture.h"
#include "battle/RestoreCode.h"
#include "catalogue/Language.h"
#include "profile/BackupStatus.h"
#include "profile/ProfileRestore.h"
#include "screens/BackupStatusText.h"
#include "screens/PopupBackup.h"
#include "screens/PopupOption.h"
#include "ui/KvButtonItem.h"

namespace {

using Request = LoopbackHttpServer::Request;
using Reply = LoopbackHttpServer::Reply;

constexpr const char* kCode = "ABCDEFGH";
class BackupRestoreScreensTest : public ScreenSceneTest {
protected:
    // Requests other than the time's go to the test's route; the time is always 5000.
    Reply answer(const Request& request) override {
        if (request.path == ServerLink::kTimePath) return Reply{200, kFirstServerTime};
        std::lock_guard<std::mutex> lock(routeMutex_);
        return route_(request);
    }
    void route(std::function<Reply(const Request&)> route) {
        std::lock_guard<std::mutex> lock(routeMutex_);
        route_ = std::move(route);
    }
    // The server as the contract has it: uploads stored, the code issued.
    void serve(int codeStatus = 200) {
        route([=](const Request& request) {
            if (request.path == ServerLink::kBackupPath) return Reply{200, "stored 1"};
            if (request.path == ServerLink::kRestoreCodePath)
                return Reply{codeStatus, codeStatus == 200 ? kCode : "no"};
            return Reply{404, "no such restore code"};
        });
    }
    int requestsTo(const std::string& path) const {
        int count = 0;
        for (const auto& request : server_->requests())
            count += request.path == path ? 1 : 0;
        return count;
    }
    static bool settle() {
        return pumpUntil([] { return eng::HttpClient::getInstance()->requestsInFlight() == 0; });
    }
    static GameScene* scene() { return GameScene::Instance(); }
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
        EXPECT_TRUE(page && page->isVisible());
        return page;
    }

private:
    std::mutex routeMutex_;
    std::function<Reply(const Request&)> route_ = [](const Request&) { return Reply{404, ""}; };
};

TEST(BackupStatusWords, TheStatusSaysWhenTheLastBackupWentUpAndWhyTheLastAttemptFailed) {
    eng::FileUtils::getInstance()->setResourceRoot(BRICKMOOR_RESOURCES_DIR);
    eng::DeviceLanguage::setOverride(eng::LanguageType::ENGLISH);
    Language::LoadData();
    const std::int64_t now = 1'000'000;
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
    eng::DeviceLanguage::clearOverride();
}

TEST_F(BackupRestoreScreensTest, BackUpNowUploadsAtOnceAndTheStatusFollowsItsOutcome) {
    std::atomic<int> status{429};
    route([&](const Request&) { return Reply{status.load(), "x"}; });
    PopupBackup* page = openBackupPage();
    EXPECT_EQ(page->getStatusLabel()->getString(), "Not backed up yet");
    tap(named(page, "BackupNow"));
    ASSERT_TRUE(settle());
    frames(1);
    EXPECT_EQ(requestsTo(ServerLink::kBackupPath), 1);
    EXPECT_EQ(page->getStatusLabel()->getString(),
              "Not backed up yet\nLast backup failed: server busy (tries again)");
    status = 200;
    tap(named(page, "BackupNow"));
    ASSERT_TRUE(settle());
    frames(1);
    EXPECT_EQ(page->getStatusLabel()->getString(), "Backed up just now");
    EXPECT_EQ(BackupStatus::Load().lastOutcome, BackupOutcome::Ok);
}

TEST_F(BackupRestoreScreensTest, MovingOutBacksUpThenShowsTheCodeItsExpiryAndWhatToDo) {
    eng::UserDefault::getInstance()->setInteger64ForKey("tmpId", 4711);
    serve();
    PopupBackup* page = openBackupPage();
    tap(named(page, "MoveOut"));
    ASSERT_TRUE(pumpUntil([&] { return !page->getShownCode().empty(); }));
    EXPECT_EQ(page->getShownCode(), "ABCD-EFGH");
    EXPECT_EQ(requestsTo(ServerLink::kBackupPath), 1) << "backed up first";
    const auto requests = server_->requests();
    const auto asked = std::find_if(requests.begin(), requests.end(),
                                    [](const Request& r) { return r.path == ServerLink::kRestoreCodePath; });
    const auto uploaded = std::find_if(requests.begin(), requests.end(),
                                       [](const Request& r) { return r.path == ServerLink::kBackupPath; });
    ASSERT_NE(asked, requests.end());
    EXPECT_EQ(asked->method, "POST");
    EXPECT_EQ(uploaded->body.rfind("userId=4711&", 0), 0u);
    EXPECT_EQ(asked->body, "userId=4711&userKey=" + ServerLink::uploadKey());
    EXPECT_NE(page->getMessageLabel()->getString().find("Valid for 24 hours"), std::string::npos);
    EXPECT_NE(page->getMessageLabel()->getString().find("Restore from code"), std::string::npos);
    page->hidePopup();
    EXPECT_EQ(page->getShownCode(), "") << "the code shows only while the page does";
}

TEST_F(BackupRestoreScreensTest, NoCodeComesWithAPlainReasonForEachRefusal) {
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
    PopupBackup* page = openBackupPage();
    for (const auto& c : cases) {
        route([&](const Request& request) {
            return request.path == ServerLink::kBackupPath ? Reply{c.backupStatus, "x"}
                                                           : Reply{c.codeStatus, kCode};
        });
        tap(named(page, "MoveOut"));
        ASSERT_TRUE(settle());
        ASSERT_TRUE(settle());
        frames(1);
        EXPECT_EQ(page->getMessageLabel()->getString(), c.text) << c.backupStatus << " " << c.codeStatus;
        EXPECT_EQ(page->getShownCode(), "");
    }
}

}  // namespace
