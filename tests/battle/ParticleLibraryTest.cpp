// Particle systems made from files read once: each system is its own, with the file's settings, and a
// file that cannot be used is reported once.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/ParticleLibrary.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/services/FileUtils.h"
#include "profile/UserInfo.h"

namespace {

// Builds particle systems through ParticleLibrary::create from the game's real resource files and
// compares what comes back. Two systems of one file are compared with each other, and a calm one
// with a full one, so no number from a file is written here. Pointers stay usable through a test
// because the autorelease pool is drained only in TearDown.
class ParticleLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { eng::FileUtils::getInstance()->setResourceRoot(BRICKMOOR_RESOURCES_DIR); }
    void TearDown() override { eng::AutoreleasePool::current().drain(); }
};

TEST_F(ParticleLibraryTest, SystemsOfOneFileShareItsSettingsButNotTheirState) {
    eng::LogCapture log;
    eng::ParticleSystem* first = ParticleLibrary::create("res/particle/ammo_9_explode.plist");
    eng::ParticleSystem* second = ParticleLibrary::create("res/particle/ammo_9_explode.plist");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->getTotalParticles(), first->getTotalParticles());
    EXPECT_FLOAT_EQ(second->getLife(), first->getLife());
    EXPECT_EQ(second->getTexture(), first->getTexture());
    first->stopSystem();
    // Both systems come from the same file, so their active states can differ only if stopping the
    // first left the second running.
    EXPECT_NE(first->isActive(), second->isActive());
    EXPECT_EQ(log.lineCount(), 0) << log.text();
}

TEST_F(ParticleLibraryTest, CalmerEffectsHalveTheParticlesOfEveryFile) {
    for (const char* file : {"res/particle/ammo_9_explode.plist", "res/particle/ammo_3_tail.plist"}) {
        SCOPED_TRACE(file);
        UserInfo::Instance()->options.calmEffects = false;
        eng::ParticleSystem* full = ParticleLibrary::create(file);
        ASSERT_NE(full, nullptr);
        UserInfo::Instance()->options.calmEffects = true;
        eng::ParticleSystem* calm = ParticleLibrary::create(file);
        // The option goes back before the next assertion, because a failing ASSERT leaves the test
        // at once and would keep the shared UserInfo calm for later tests.
        UserInfo::Instance()->options.calmEffects = false;
        ASSERT_NE(calm, nullptr);
        // The count is halved as a whole number and never falls below one: 25 gives 12, and 1
        // gives 1 instead of 0. The rate is halved as a fraction, so 5 gives 2.5.
        EXPECT_EQ(calm->getTotalParticles(), std::max(1, full->getTotalParticles() / 2));
        EXPECT_FLOAT_EQ(calm->getEmissionRate(), full->getEmissionRate() / 2);
    }
}

TEST_F(ParticleLibraryTest, AMissingFileIsReportedOnceAndGivesNothing) {
    eng::LogCapture log;
    EXPECT_EQ(ParticleLibrary::create("res/particle/no_such_effect.plist"), nullptr);
    EXPECT_EQ(ParticleLibrary::create("res/particle/no_such_effect.plist"), nullptr);
    EXPECT_EQ(log.lineCount(), 1) << log.text();
    EXPECT_TRUE(log.contains("no_such_effect.plist"));
}

}  // namespace
