// Fixture for the screens opened from the battle: the headless game scene against a test-owned time
// server on loopback (its answer set by each test), the desktop ads simulation with short loads, and
// taps injected at the centre of a node as a player would make them.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "battle/BattleTestFixture.h"
#include "engine/events/Touch.h"
#include "engine/services/DeviceLanguage.h"
#include "engine/text/Label.h"
#include "platform/AdsPackage.h"
#include "services/KvAds.h"

class ScreenSceneTest : public BattleTest {
protected:
    static constexpr float kAdLoadSeconds = 1.0f;
    static constexpr float kAdVideoSeconds = 5.0f;
    static constexpr const char* kFirstServerTime = "5000";

    void SetUp() override {
        BattleTest::SetUp();
        server_ = std::make_unique<LoopbackHttpServer>(
            [this](const LoopbackHttpServer::Request& request) { return answer(request); });
        ServerLink::setBaseUrl(server_->baseUrl());
        platform::AdsPackage::instance().reset();
        platform::AdsPackage::instance().setTimings(kAdLoadSeconds, kAdVideoSeconds);
        KvAds::Instance()->setLoaded(KvAds::UnityAds, false);
        KvAds::Instance()->setLoaded(KvAds::AdMob, false);
        eng::DeviceLanguage::setOverride(language_);
        scene_ = startScene();
        KvAds::Init();
        disarm();
        ASSERT_TRUE(pumpUntil([] { return user()->getServerTimeRecv(); }));
    }

    void TearDown() override {
        platform::AdsPackage::instance().reset();
        BattleTest::TearDown();
        eng::DeviceLanguage::clearOverride();
        server_.reset();
    }

    // The server's answer to a request (on the server's thread): the one answerTime set.
    virtual LoopbackHttpServer::Reply answer(const LoopbackHttpServer::Request&) {
        std::lock_guard<std::mutex> lock(replyMutex_);
        return reply_;
    }
    // What the time server answers from now on.
    void answerTime(int status, std::string body, bool hang = false) {
        std::lock_guard<std::mutex> lock(replyMutex_);
        reply_ = LoopbackHttpServer::Reply{status, std::move(body), hang};
    }
    int timeRequests() const {
        int count = 0;
        for (const auto& request : server_->requests())
            count += request.path == ServerLink::kTimePath ? 1 : 0;
        return count;
    }
    // Empties the weapon slots: no kills, so no goods land while a test counts them.
    void disarm() {
        for (int slot = 1; slot <= GameScene::kSlotCount; ++slot)
            user()->setAmmoSlotUniqueIndex(slot, 0);
        scene_->drawAmmoNodeSlot();
    }
    // Asks the server for the time as the scene does and waits for the answer; its outcome.
    bool refreshServerTime() {
        bool done = false;
        bool ok = false;
        scene_->sendServerTime([&](bool answer) {
            done = true;
            ok = answer;
        });
        EXPECT_TRUE(pumpUntil([&] { return done; }));
        return ok;
    }

    static void tapAt(const eng::Vec2& point) {
        eng::Director* director = eng::Director::getInstance();
        director->injectTouch(eng::TouchPhase::Began, point);
        director->injectTouch(eng::TouchPhase::Ended, point);
        frames(1);
    }
    static void tap(const eng::Node* node) {
        const eng::Size size = node->getContentSize();
        tapAt(node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2)));
    }

    template <typename Popup>
    Popup* popup(const char* name) const {
        return dynamic_cast<Popup*>(scene_->getPopup(name));
    }

    // The text of the newest toast, or empty when none shows.
    static std::string toastText() {
        PopupMgr* manager = PopupMgr::Instance();
        eng::Scale9Sprite* newest = nullptr;
        for (int i = 0; i < PopupMgr::kToastCount; ++i) {
            eng::Scale9Sprite* toast = manager->getToast(i);
            if (toast->isVisible() && (!newest || toast->getLocalZOrder() > newest->getLocalZOrder()))
                newest = toast;
        }
        if (!newest) return {};
        auto* label = dynamic_cast<eng::Label*>(newest->getChildByTag(101));
        return label ? label->getString() : std::string();
    }

    // The device language the scene starts with.
    eng::LanguageType language_ = eng::LanguageType::ENGLISH;
    GameScene* scene_ = nullptr;
    std::unique_ptr<LoopbackHttpServer> server_;

private:
    std::mutex replyMutex_;
    LoopbackHttpServer::Reply reply_{200, kFirstServerTime, false};
};
