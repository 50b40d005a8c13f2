// Test fixture for the profile: a stored-settings database of its own in a temporary directory, the
// shipped tables loaded, the desktop cipher installed, and helpers to read and plant documents.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "catalogue/GameMgr.h"
#include "engine/app/Director.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"
#include "platform/DesktopHost.h"
#include "profile/KvEncrypt.h"
#include "profile/LocalClock.h"
#include "profile/UserInfo.h"
#include "support/TestFolder.h"

class ProfileTest : public ::testing::Test {
protected:
    // The local clock's reading through every profile test: each save marks the player seen then.
    static constexpr long long kLocalNow = 1800000000;

    void SetUp() override {
        dir_ = MakeTestFolder("brickmoor-profile");
        dbPath_ = (dir_ / "settings.sqlite").string();
        eng::UserDefault::setDatabasePath(dbPath_);
        platform::DesktopHost::install();
        eng::FileUtils::getInstance()->setResourceRoot(BRICKMOOR_RESOURCES_DIR);
        ASSERT_TRUE(GameMgr::LoadData()) << GameMgr::GetParseErrorDesc();
        UserInfo::setMissionNotice(nullptr);
        LocalClock::Set([] { return kLocalNow; });
    }
    void TearDown() override {
        LocalClock::Set(nullptr);
        UserInfo::setMissionNotice(nullptr);
        // First: saves still waiting for the end of a frame go to this test's store.
        eng::Director::destroyInstance();
        eng::UserDefault::setDatabasePath("");
        std::filesystem::remove_all(dir_);
    }

    static UserInfo* user() { return UserInfo::Instance(); }
    // Ends a frame, as the game loop does: the profile's marked documents are written.
    static void endFrame() { eng::Director::getInstance()->mainLoop(1.0f / 60); }
    static eng::UserDefault* store() { return eng::UserDefault::getInstance(); }
    // The plain JSON of a stored document ("" when absent or unreadable).
    static std::string storedJson(const char* key) {
        const std::string stored = store()->getStringForKey(key);
        return stored.empty() ? std::string() : KvEncrypt::AesDecrypt(stored.c_str());
    }
    static void plantJson(const char* key, const std::string& json) {
        ASSERT_TRUE(store()->setStringForKey(key, KvEncrypt::AesEncrypt(json.c_str())));
    }
    static std::string fixture(const std::string& name) {
        std::ifstream in(std::string(BRICKMOOR_FIXTURES_DIR) + "/profile/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string content = text.str();
        while (!content.empty() && (content.back() == '\n' || content.back() == '\r'))
            content.pop_back();
        return content;
    }
    // The profile of a player who starts fresh.
    static void freshProfile() {
        store()->deleteValueForKey(UserInfo::kGoodsKey);
        store()->deleteValueForKey(UserInfo::kProgressKey);
        user()->loadData();
    }

    std::filesystem::path dir_;
    std::string dbPath_;
};
