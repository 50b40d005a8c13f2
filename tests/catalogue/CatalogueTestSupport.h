// Test support for the catalogue: a resource root assembled in a temporary folder from fixture
// tables, and a profile stand-in whose tuning values, mode, slots and counts a test sets.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "catalogue/GameMgr.h"
#include "catalogue/Language.h"
#include "catalogue/ProfileLink.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/services/DeviceLanguage.h"
#include "engine/services/FileUtils.h"

namespace catalogue_test {

inline std::filesystem::path fixture(const std::string& relative) {
    return std::filesystem::path(BRICKMOOR_FIXTURES_DIR) / "catalogue" / relative;
}

// Reads in binary mode so the bytes arrive unchanged, which the cipher-text and bad UTF-8 fixtures
// depend on. A file that cannot be opened gives an empty string, not an error.
inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A data folder of its own for one test; removed again afterwards.
class TempResources {
public:
    TempResources() {
        static int counter = 0;
        // The process id keeps test programs running side by side apart, and the counter separates
        // the folders made within one process.
        root_ = std::filesystem::temp_directory_path() /
                ("brickmoor-catalogue-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(root_ / "data");
        // Starts from a complete set of good base tables, so a test only has to replace or remove
        // the one table it is about.
        for (const auto& entry : std::filesystem::directory_iterator(fixture("base/data")))
            std::filesystem::copy_file(entry.path(), root_ / "data" / entry.path().filename());
        eng::FileUtils::getInstance()->setResourceRoot(root_.string());
    }
    // Points the root back at the shipped resources before deleting, so it does not name a removed
    // folder. It does not restore whatever root was set before the constructor ran.
    ~TempResources() {
        eng::FileUtils::getInstance()->setResourceRoot(BRICKMOOR_RESOURCES_DIR);
        // The error_code overload reports a failed removal instead of throwing, because an
        // exception leaving a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    // A copy would share the folder, and the first of the two to be destroyed would delete it
    // under the other.
    TempResources(const TempResources&) = delete;
    TempResources& operator=(const TempResources&) = delete;

    // Replaces one table with a fixture file (relative to the catalogue fixtures).
    void put(const std::string& table, const std::string& fixtureFile) {
        write(table, readText(fixture(fixtureFile)));
    }
    void write(const std::string& table, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a following load reads it.
        std::ofstream(root_ / "data" / (table + ".txt"), std::ios::binary | std::ios::trunc) << text;
    }
    void remove(const std::string& table) { std::filesystem::remove(root_ / "data" / (table + ".txt")); }

private:
    std::filesystem::path root_;
};

// A test changes the public fields directly and the getters read them at call time, so a change
// shows on the next call, even through records that already exist.
class FakeProfile : public ProfileLink {
public:
    int getTmpRate() const override { return tmpRate; }
    float getTmpUseGold() const override { return useGold; }
    float getTmpGetGoldUp() const override { return goldUp; }
    float getTmpGetGoldUnit() const override { return goldUnit; }
    float getTmpEnemyRateUp() const override { return enemyUp; }
    float getTmpEnemyRateUnit() const override { return enemyUnit; }
    float getTmpMyRateUp() const override { return myUp; }
    float getTmpMyRateUnit() const override { return myUnit; }
    int getStageMode() const override { return stageMode; }
    // A number without an entry answers 0, meaning no slot. The lookup goes through count and at
    // because operator[] cannot be used on a const map and would add entries.
    int isAmmoSlot(int unique) const override { return ammoSlots.count(unique) ? ammoSlots.at(unique) : 0; }
    int isPartSlot(int unique) const override { return partSlots.count(unique) ? partSlots.at(unique) : 0; }
    double getMissionCount(int type) const override {
        return missionCounts.count(type) ? missionCounts.at(type) : 0;
    }

    int tmpRate = 1;
    float useGold = 1.5f, goldUp = 0.1f, goldUnit = 25, enemyUp = 0.2f, enemyUnit = 25, myUp = 0.1f,
          myUnit = 25;
    int stageMode = 1;
    std::map<int, int> ammoSlots, partSlots;
    std::map<int, double> missionCounts;
};

// Puts the process back as it found it: shipped resources, no profile link, English, empty pool.
class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils::getInstance()->setResourceRoot(BRICKMOOR_RESOURCES_DIR);
        eng::DeviceLanguage::setOverride(eng::LanguageType::ENGLISH);
        // Installs a pointer to a member of this fixture, so TearDown has to take it out again
        // before the fixture is destroyed.
        ProfileLink::install(&profile);
    }
    void TearDown() override {
        ProfileLink::install(nullptr);
        eng::DeviceLanguage::clearOverride();
        eng::FileUtils::getInstance()->setResourceRoot(BRICKMOOR_RESOURCES_DIR);
        eng::AutoreleasePool::current().drain();
    }

    FakeProfile profile;
};

}  // namespace catalogue_test
