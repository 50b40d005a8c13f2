// Fixture for the inventory's screens on the running game: the battle scene on a headless director
// with an English string table, and helpers that tap nodes the way a player does (a touch down and up
// at the node's centre, a frame each) and read what the player sees (visible popups and toasts).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/ScriptRunner.h"
#include "battle/BattleTestFixture.h"
#include "engine/app/Director.h"
#include "engine/events/Touch.h"
#include "engine/services/DeviceLanguage.h"
#include "engine/text/Label.h"
#include "ui/PopupBase.h"
#include "ui/PopupMgr.h"

class InventoryScreensTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        eng::DeviceLanguage::setOverride(language_);
        scene_ = startScene();
        ASSERT_NE(scene_, nullptr);
        frames(1);
    }
    void TearDown() override {
        PopupMgr::destroyInstance();
        eng::DeviceLanguage::clearOverride();
        BattleTest::TearDown();
    }

    static void tapAt(const eng::Vec2& point) {
        eng::Director* director = eng::Director::getInstance();
        director->injectTouch(eng::TouchPhase::Began, point);
        frames(1);
        director->injectTouch(eng::TouchPhase::Ended, point);
        frames(1);
    }
    static void tap(const eng::Node* node) {
        ASSERT_NE(node, nullptr);
        const eng::Size size = node->getContentSize();
        tapAt(node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2)));
    }
    // The device's back key.
    static void back() {
        eng::Director::getInstance()->injectKey(eng::KeyCode::KEY_BACK, true);
        eng::Director::getInstance()->injectKey(eng::KeyCode::KEY_BACK, false);
        frames(1);
    }
    // The topmost visible, touchable node of that name, as the scripted runs find it.
    static void tapNamed(const std::string& name) {
        const eng::Node* node = ScriptRunner::findTappableNode(name);
        ASSERT_NE(node, nullptr) << "no " << name << " on screen";
        tap(node);
    }
    // The first node below `root`, in tree order, that is visible with all its ancestors and matches.
    static eng::Node* findShown(eng::Node* root, const std::function<bool(eng::Node*)>& match) {
        if (root == nullptr || !root->isVisible()) return nullptr;
        if (match(root)) return root;
        for (eng::Node* child : root->getChildren()) {
            if (eng::Node* found = findShown(child, match)) return found;
        }
        return nullptr;
    }
    static eng::Node* findShown(eng::Node* root, const std::string& name, int tag) {
        return findShown(root,
                         [&](eng::Node* node) { return node->getName() == name && node->getTag() == tag; });
    }
    // Yes on the confirmation that is showing.
    static void confirm() {
        KvLayerColor* layer = PopupMgr::Instance()->getDefaultLayer();
        ASSERT_TRUE(layer->isVisible()) << "no confirmation is showing";
        eng::Node* bar = layer->getChildByTag(100)->getChildByTag(1003);
        tap(bar->getChildByTag(PopupMgr::kDefaultConfirmTag));
    }
    // Texts of the toasts on screen.
    static std::vector<std::string> toasts() {
        std::vector<std::string> texts;
        for (int i = 0; i < PopupMgr::kToastCount; ++i) {
            const eng::Node* box = PopupMgr::Instance()->getToast(i);
            if (box->isVisible())
                texts.push_back(static_cast<const eng::Label*>(box->getChildByTag(101))->getString());
        }
        return texts;
    }
    template <typename Popup>
    Popup* popup(const char* name) const {
        return static_cast<Popup*>(scene_->getPopup(name));
    }
    bool isShown(const char* name) const {
        const PopupBase* shown = scene_->getPopup(name);
        return shown != nullptr && shown->isVisible();
    }

    // The device language the scene starts with.
    eng::LanguageType language_ = eng::LanguageType::ENGLISH;
    GameScene* scene_ = nullptr;
};
