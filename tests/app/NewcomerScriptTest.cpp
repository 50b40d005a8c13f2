// A newcomer's first minutes played by a script on the desktop program, checked through its state
// dumps: a weapon levelled in the inventory, a rewarded video watched in the shop, one draw, the drawn
// weapon equipped from the slot's drawer, and the first mission claimed. Named buttons and the wall
// slots are tapped by name (tap-node); the cells of a given record and the confirmation's yes are
// found on the live screen and tapped at their centres (tap X Y).
#include <rapidjson/document.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "GameAppFixture.h"
#include "app/GameStateReport.h"
#include "app/ScriptRunner.h"
#include "battle/AmmoNode.h"
#include "battle/EnemyNode.h"
#include "catalogue/InfoAmmo.h"
#include "catalogue/InfoMission.h"
#include "catalogue/InfoShop.h"
#include "profile/UserInfo.h"
#include "support/LoopbackHttpServer.h"
#include "ui/CellItem.h"
#include "ui/CellList.h"
#include "ui/KvLayerColor.h"
#include "ui/PopupBase.h"
#include "ui/PriceButton.h"

namespace {

constexpr int kCoinVideoOffer = 1;

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first node under `root`, in tree order, shown with all its ancestors, that matches.
eng::Node* findShown(eng::Node* root, const std::function<bool(eng::Node*)>& match) {
    if (!root || !root->isVisible()) return nullptr;
    if (match(root)) return root;
    for (eng::Node* child : root->getChildren())
        if (eng::Node* found = findShown(child, match)) return found;
    return nullptr;
}

// The script step that taps the node's centre.
std::string tapStep(const eng::Node* node) {
    if (!node) return "tap-node NOTHING_TO_TAP\n";
    const eng::Size size = node->getContentSize();
    const eng::Vec2 centre = node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
    char step[64];
    std::snprintf(step, sizeof step, "tap %.1f %.1f\n", centre.x, centre.y);
    return step;
}

}  // namespace

class NewcomerScriptTest : public GameAppTest {
protected:
    void SetUp() override {
        GameAppTest::SetUp();
        server_ = std::make_unique<LoopbackHttpServer>([](const LoopbackHttpServer::Request&) {
            return LoopbackHttpServer::Reply{200, "5000"};
        });
        launch(server_->baseUrl());
    }
    void TearDown() override {
        GameAppTest::TearDown();
        server_.reset();
    }

    // Runs the steps, then dumps the state and returns it.
    rapidjson::Document play(const std::string& steps) {
        const std::filesystem::path state = dir_ / "state.json";
        ScriptRunner runner(view_);
        runner.setStateProvider(&GameStateReport::toJson);
        std::string error;
        EXPECT_TRUE(runner.run(steps + "state " + state.string() + "\n", error)) << error << "\n" << steps;
        rapidjson::Document document;
        document.Parse(readFile(state).c_str());
        EXPECT_TRUE(document.IsObject());
        return document;
    }
    // Drawn frames until the condition holds (answers from the time server arrive in real time).
    bool playUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 600 && !done(); ++i) {
            play("frames 1\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    static bool hasPopup(const rapidjson::Document& state, const char* name) {
        for (const auto& popup : state["popups"].GetArray())
            if (std::string(popup.GetString()) == name) return true;
        return false;
    }
    static UserInfo* user() { return UserInfo::Instance(); }
    static GameScene* scene() { return GameScene::Instance(); }
    // The list row whose record matches, among the shown rows of the popup.
    static CellList* row(const char* popupName, const std::function<bool(CellList*)>& match) {
        return static_cast<CellList*>(findShown(scene()->getPopup(popupName), [&](eng::Node* node) {
            auto* cell = dynamic_cast<CellList*>(node);
            return cell && match(cell);
        }));
    }
    // The yes button of the confirmation on screen.
    static eng::Node* confirmButton() {
        KvLayerColor* layer = PopupMgr::Instance()->getDefaultLayer();
        if (!layer || !layer->isVisible()) return nullptr;
        return layer->getChildByTag(100)->getChildByTag(1003)->getChildByTag(PopupMgr::kDefaultConfirmTag);
    }

    std::unique_ptr<LoopbackHttpServer> server_;
};

TEST_F(NewcomerScriptTest, TheFirstMinutesLevelAWeaponWatchAVideoDrawEquipAndClaimAMission) {
    // The first kills pay for a pistol's level.
    rapidjson::Document state = play("advance 20\n");
    ASSERT_GE(state["goods"]["gold"].GetDouble(), 100);
    ASSERT_TRUE(playUntil([] { return user()->getServerTimeRecv(); })) << "the time server answered";

    // Inventory, weapon tab, the pistol of slot 2, its level-up.
    play("tap-node AMMO\nframes 1\ntap-node TabAmmo\nframes 1\n");
    const int levelledSlot = 2;
    const InfoAmmo* pistol = user()->getAmmo(user()->getAmmoSlotUniqueIndex(levelledSlot));
    ASSERT_NE(pistol, nullptr);
    eng::Node* pistolCell = findShown(scene()->getPopup("PopupInven"), [&](eng::Node* node) {
        auto* cell = dynamic_cast<CellItem*>(node);
        return cell && cell->getInfoAmmo() == pistol;
    });
    state = play(tapStep(pistolCell) + "frames 1\ntap-node LevelUp\nframes 1\n");
    EXPECT_TRUE(hasPopup(state, "PopupInven"));
    EXPECT_TRUE(hasPopup(state, "PopupItemInfo"));
    EXPECT_EQ(state["slots"][levelledSlot - 1]["level"].GetInt(), 2) << "the pistol went up a level";

    // The shop's coin video, watched to the end.
    play("key back\nframes 1\nkey back\nframes 1\ntap-node SHOP\nframes 1\n");
    const double coins = user()->getGoods(GOODS_COIN);
    CellList* video = row("PopupShop", [](CellList* cell) {
        return cell->getInfoShop() && cell->getInfoShop()->getIndex() == kCoinVideoOffer;
    });
    ASSERT_NE(video, nullptr);
    play(tapStep(video->getPriceButton()) + "advance 6\n");
    ASSERT_TRUE(playUntil([&] { return user()->getGoods(GOODS_COIN) >= coins + 30; })) << "the video paid";
    state = play("frames 1\n");
    EXPECT_GE(state["goods"]["coin"].GetDouble(), coins + 30);

    // One single weapon draw for coins, confirmed, its reward collected.
    play("key back\nframes 1\nkey back\nframes 1\ntap-node AMMO\nframes 1\ntap-node TabAmmo\nframes 1\n");
    eng::Node* singleDraw = findShown(scene()->getPopup("PopupInven"), [](eng::Node* node) {
        return node->getName() == "AMMO" && node->getTag() == 1;
    });
    play(tapStep(singleDraw) + "frames 1\n");
    state = play(tapStep(confirmButton()) + "frames 1\ntap-node RewardGet\nframes 1\n");
    EXPECT_EQ(state["storage"]["ammo"][0].GetInt(), 4) << "three pistols and the drawn weapon";

    // The drawn weapon into the empty slot 1, from the slot's drawer.
    state = play("key back\nframes 1\n");
    EXPECT_EQ(state["popups"].Size(), 0u) << "the inventory closed";
    EXPECT_TRUE(state["defaultPopup"].IsNull());
    const InfoAmmo* drawn = nullptr;
    for (const auto& [unique, weapon] : user()->getAmmo())
        if (user()->isAmmoSlot(unique) == 0) drawn = weapon.get();
    ASSERT_NE(drawn, nullptr);
    const int drawnKind = drawn->getIndex();
    play("tap-node Slot1\nframes 20\n");
    eng::Node* drawerCell = findShown(scene(), [&](eng::Node* node) {
        auto* cell = dynamic_cast<CellItem*>(node);
        return cell && cell->getInfoAmmo() == drawn && !dynamic_cast<AmmoNode*>(cell->getParent());
    });
    state = play(tapStep(drawerCell) + "frames 1\n");
    EXPECT_EQ(state["slots"][0]["weapon"].GetInt(), drawnKind) << "slot 1 holds the drawn weapon";

    // Fifty kills clear the first kill mission, whose claim pays coins.
    play("advance 90\n");
    ASSERT_TRUE(user()->isMissionClear(MISSION_KILL_NORMAL));
    const double before = user()->getGoods(GOODS_COIN);
    play("tap-node MISSION\nframes 1\n");
    CellList* mission = row("PopupMission", [](CellList* cell) {
        return cell->getInfoMission() && cell->getInfoMission()->getIndex() == MISSION_KILL_NORMAL;
    });
    ASSERT_NE(mission, nullptr);
    const int reward = mission->getInfoMission()->getRewardCount();
    state = play(tapStep(mission->getPriceButton()) + "frames 1\n");
    EXPECT_EQ(state["goods"]["coin"].GetDouble(), before + reward);
    EXPECT_EQ(user()->getMissionLevel(MISSION_KILL_NORMAL), 2);
    EXPECT_LT(state["seconds"].GetDouble(), 600) << "all within the first ten minutes";
}
