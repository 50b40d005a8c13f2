// Particle systems: reading particle files, emission rate, duration and stop, free and relative
// positioning, emitter modes and additive blending, checked on counts and on rendered pixels.
#include "engine/particles/ParticleSystem.h"

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RenderTestScene.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/services/FileUtils.h"

using eng::Color4B;
using eng::ParticleSystem;

namespace {

// Sample file whose values the parsing and loading tests check one by one. It mixes spellings on
// purpose of the checks: a number given as a string, a key starting with a capital, and no finish
// size. 40 particles living 0.5 seconds give the rate of 80 expected after loading. The layout
// matters too, because one test searches for a value together with the line break and four spaces
// that follow it.
const char* kPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>maxParticles</key><integer>40</integer>
    <key>duration</key><real>2.5</real>
    <key>emitterType</key><integer>1</integer>
    <key>angle</key><real>90</real>
    <key>angleVariance</key><string>15</string>
    <key>gravityy</key><real>-200.0</real>
    <key>particleLifespan</key><real>0.5</real>
    <key>startParticleSize</key><real>8.0</real>
    <key>FinishParticleSizeVariance</key><real>3</real>
    <key>startColorGreen</key><real>0.25</real>
    <key>finishColorVarianceAlpha</key><real>0.5</real>
    <key>maxRadius</key><real>30</real>
    <key>minRadiusVariance</key><real>4</real>
    <key>rotatePerSecond</key><real>-45</real>
    <key>blendFuncSource</key><integer>770</integer>
    <key>blendFuncDestination</key><integer>1</integer>
    <key>textureFileName</key><string>spark.png</string>
    <key>textureImageData</key><string>H4sIAAAA</string>
</dict>
</plist>)";

// A steady emitter: particles born at the emitter, still, white, 12 units wide, living `life` seconds.
ParticleSystem::Config still(int maxParticles, float life) {
    // What is not set here, such as speed and duration, keeps the default of Config. The two
    // arguments also fix the emission rate, maxParticles / life: still(100, 2) emits 50 a second.
    ParticleSystem::Config c;
    c.maxParticles = maxParticles;
    c.life = life;
    c.startSize = 12;
    c.startColor = c.endColor = {1, 1, 1, 1};
    return c;
}

// Fixture for counting particles and reading their pixels after a known number of frames. SetUp
// builds the 100 × 100 view and then fixes the random seed; run() advances the running scene in
// steps of 1/60 second, so the expected counts follow from rate × time.
class ParticleSystemTest : public rendertest::RenderTest {
protected:
    void SetUp() override {
        rendertest::RenderTest::SetUp();
        // A fixed seed makes the random draws repeat from run to run.
        eng::Random::seed(7);
    }
    void run(float seconds) {
        // Adding a half rounds to the nearest frame, so a product that falls just short of a whole
        // number does not lose one: 0.2 seconds is 12 frames.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i)
            frame();
    }
    // Mean of the three colour channels; alpha is left out.
    static int brightness(Color4B c) { return (c.r + c.g + c.b) / 3; }
};

TEST_F(ParticleSystemTest, ReadsTheKeysOfAParticleFile) {
    ParticleSystem::Config c;
    ASSERT_TRUE(ParticleSystem::parseConfig(kPlist, c));
    EXPECT_EQ(c.maxParticles, 40);
    EXPECT_FLOAT_EQ(c.duration, 2.5f);
    EXPECT_EQ(c.emitterMode, ParticleSystem::EmitterMode::RADIUS);
    EXPECT_FLOAT_EQ(c.angle, 90);
    EXPECT_FLOAT_EQ(c.angleVar, 15) << "numbers given as strings";
    // The file gives only the vertical part, so x stays 0.
    EXPECT_EQ(c.gravity, eng::Vec2(0, -200));
    EXPECT_FLOAT_EQ(c.life, 0.5f);
    EXPECT_FLOAT_EQ(c.startSize, 8);
    // The marker kSizeEqualToStart stands in for the absent key, rather than a copy of the 8 read
    // for the start size.
    EXPECT_FLOAT_EQ(c.endSize, ParticleSystem::kSizeEqualToStart) << "no finish size: the start size";
    EXPECT_FLOAT_EQ(c.endSizeVar, 3) << "key names in any case";
    EXPECT_FLOAT_EQ(c.startColor.g, 0.25f);
    EXPECT_FLOAT_EQ(c.endColorVar.a, 0.5f);
    // The file's maximum radius becomes the start radius, and its minimum radius the end radius,
    // here seen through the variance.
    EXPECT_FLOAT_EQ(c.startRadius, 30);
    EXPECT_FLOAT_EQ(c.endRadiusVar, 4);
    EXPECT_FLOAT_EQ(c.rotatePerSecond, -45);
    // The pair 770 and 1 reads as additive; the changed copy below, with 770 and 771, reads as
    // normal.
    EXPECT_EQ(c.blendMode, eng::BlendMode::Additive);
    EXPECT_EQ(c.textureFileName, "spark.png");

    std::string normal = kPlist;
    // The search includes the following key because emitterType holds the same
    // "<integer>1</integer>". Only the first 20 characters, that element itself, are replaced. If
    // the sample's layout changes, find() returns npos and replace() throws.
    normal.replace(normal.find("<integer>1</integer>\n    <key>textureFileName"), 20,
                   "<integer>771</integer>");
    ASSERT_TRUE(ParticleSystem::parseConfig(normal, c));
    EXPECT_EQ(c.blendMode, eng::BlendMode::Normal);

    EXPECT_FALSE(
        ParticleSystem::parseConfig("<plist><dict><key>duration</key><real>1</real></dict></plist>", c))
        << "no maxParticles";
    // Well-formed, but the root holds an array where a dictionary is needed; the next line is not
    // XML at all.
    EXPECT_FALSE(ParticleSystem::parseConfig("<plist><array/></plist>", c));
    EXPECT_FALSE(ParticleSystem::parseConfig("not xml <", c));
}

TEST_F(ParticleSystemTest, LoadsFilesWithTheirTextureBesideThemOrFallsBackToADot) {
    EXPECT_EQ(ParticleSystem::create("res/particle/no_such_file.plist"), nullptr);

    // The process id keeps test processes running side by side out of each other's folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("brickmoor-particles-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "spark.plist") << kPlist;
    std::ofstream(dir / "broken.plist") << "<plist><dict><key>maxParticles</key>";
    // Loaded before spark.png is written, so the named picture is missing and the fallback has to
    // step in.
    ParticleSystem* withoutPicture = ParticleSystem::create((dir / "spark.plist").string());
    ASSERT_NE(withoutPicture, nullptr);
    ASSERT_NE(withoutPicture->getTexture(), nullptr) << "the built-in dot";
    EXPECT_EQ(ParticleSystem::create((dir / "broken.plist").string()), nullptr);

    // The width of 6 is the mark by which the checks below recognise this picture.
    SDL_Surface* picture = rendertest::solidTexture(6, 5, Color4B(255, 255, 255, 255))->getSurface();
    ASSERT_EQ(IMG_SavePNG(picture, (dir / "spark.png").c_str()), 0);
    ParticleSystem* system = ParticleSystem::create((dir / "spark.plist").string());
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 6);
    EXPECT_TRUE(system->isActive()) << "a created system emits";
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 80) << "maxParticles / particleLifespan";

    // Under a resource root given relative to the working folder, the picture is still found beside it.
    std::filesystem::create_directories(dir / "res");
    std::filesystem::copy_file(dir / "spark.plist", dir / "res" / "spark.plist");
    // Moved rather than copied, so the picture exists only beside the second plist.
    std::filesystem::rename(dir / "spark.png", dir / "res" / "spark.png");
    eng::FileUtils* files = eng::FileUtils::getInstance();
    const std::string root = files->getResourceRoot();
    const auto cwd = std::filesystem::current_path();
    // From the parent folder the bare folder name is a valid relative root, so "res/spark.plist"
    // has to be found as <folder>/res/spark.plist.
    std::filesystem::current_path(dir.parent_path());
    files->setResourceRoot(dir.filename().string());
    // Empties the cache so the picture has to be read from disk again, not served from the earlier
    // load.
    eng::TextureCache::destroyInstance();
    ParticleSystem* relative = ParticleSystem::create("res/spark.plist");
    // Root and working folder belong to the whole process. They are restored before the
    // assertions, since a failing ASSERT returns from the test at once.
    files->setResourceRoot(root);
    std::filesystem::current_path(cwd);
    ASSERT_NE(relative, nullptr);
    EXPECT_EQ(relative->getTexture()->getPixelsWide(), 6);
    std::filesystem::remove_all(dir);
}

TEST_F(ParticleSystemTest, ParticleSidesAreBoundedAt4096) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("brickmoor-particles-huge-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The start size can reach 120000 with its variance, and the finish size is 60000, so
    // particles exceed the bound at either end of their life. The rate is 20 / 1 = 20 a second.
    std::ofstream(dir / "huge.plist") << "<plist><dict><key>maxParticles</key><integer>20</integer>"
                                         "<key>particleLifespan</key><real>1</real>"
                                         "<key>startParticleSize</key><real>100000</real>"
                                         "<key>startParticleSizeVariance</key><real>20000</real>"
                                         "<key>finishParticleSize</key><real>60000</real>"
                                         "<key>startColorAlpha</key><real>1</real></dict></plist>";
    // Has to exist before the system is created, because the message is expected from loading, not
    // from drawing.
    eng::LogCapture log;
    ParticleSystem* system = ParticleSystem::create((dir / "huge.plist").string());
    std::filesystem::remove_all(dir);
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(log.contains("particles of \"" + (dir / "huge.plist").string() +
                             "\" would grow beyond 4096 units; they are drawn at most that size"));
    // The quads are looked at as the renderer receives them; rasterising them is not the point.
    eng::Renderer renderer(nullptr);
    renderer.setViewport(1, {0, 0}, 100);
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    // With no SDL renderer behind it, the renderer hands its geometry to these two vectors.
    renderer.setCapture(&vertices, &indices);
    for (int i = 0; i < 30; ++i) {
        // The system is in no scene, so the test does the director's work: update, then draw
        // between beginFrame and endFrame. Thirty steps are half a second, enough for about ten
        // births at 20 a second.
        system->update(1.0f / 60);
        renderer.beginFrame();
        system->draw(renderer, eng::AffineTransform::identity());
        renderer.endFrame();
    }
    // Without this check, an empty list would let the loop below pass having tested nothing.
    ASSERT_FALSE(vertices.empty());
    for (const SDL_Vertex& v : vertices) {
        // The emitter sits at the origin, which lands on pixel (0, 100) because y is flipped in a
        // view 100 high. A side of 4096 reaches 2048 to each side of it; the extra 0.5 is slack
        // for rounding.
        EXPECT_LE(std::fabs(v.position.x), 2048.5f);
        EXPECT_LE(std::fabs(v.position.y - 100), 2048.5f);
    }
}

TEST_F(ParticleSystemTest, EmitsMaxParticlesPerLifespanInOneBatch) {
    ParticleSystem* system = ParticleSystem::createWithConfig(still(100, 2));
    ASSERT_NE(system, nullptr);
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 50);
    system->setPosition(50, 50);
    scene_->addChild(system);
    run(0.5f);
    // 50 a second for half a second gives 25, and nothing has died yet with a life of 2 seconds.
    EXPECT_NEAR(system->getParticleCount(), 25, 1);
    // Three seconds in all, longer than one life, so deaths have begun and the count has settled
    // near the cap of 100.
    run(2.5f);
    EXPECT_LE(system->getParticleCount(), 100);
    EXPECT_GE(system->getParticleCount(), 98) << "births and deaths balance at the capacity";
    const eng::FrameStats stats = frame();
    EXPECT_EQ(stats.drawCalls, 1u);
    // Two triangles for each particle's quad. The count is read after the frame, so both sides
    // describe the same moment.
    EXPECT_EQ(stats.triangles, 2u * static_cast<std::size_t>(system->getParticleCount()));

    // Lowering the cap drops the surplus at once; no frame runs before the count is read.
    system->setTotalParticles(10);
    EXPECT_EQ(system->getParticleCount(), 10);
}

TEST_F(ParticleSystemTest, DurationAndStopEndEmissionWhileLiveParticlesFinish) {
    // Lives of 1 second outlast the 0.5 seconds of emission, so at 0.6 seconds the 50 particles
    // born are all still alive and the system is inactive but not empty.
    ParticleSystem::Config config = still(100, 1);
    config.duration = 0.5f;
    ParticleSystem* timed = ParticleSystem::createWithConfig(config);
    timed->setAutoRemoveOnFinish(true);
    scene_->addChild(timed);
    ParticleSystem* endless = ParticleSystem::createWithConfig(still(100, 1));
    // Keeps the pointer valid whatever the scene does with the system; paired with the release at
    // the end.
    endless->retain();
    scene_->addChild(endless);

    run(0.6f);
    EXPECT_FALSE(timed->isActive());
    EXPECT_NEAR(timed->getParticleCount(), 50, 2);
    EXPECT_TRUE(endless->isActive());
    endless->stopSystem();
    const int left = endless->getParticleCount();
    EXPECT_GT(left, 50);
    frame();
    EXPECT_LE(endless->getParticleCount(), left) << "no births after stop";

    // The births of timed ended at 0.5 seconds, so its last particle is gone by 1.5, and the clock
    // reaches about 1.62 here. For endless, 61 frames have passed since the stop, one more than a
    // life. The pointer timed is not used from here on, as the system may be destroyed; the
    // scene's child count is checked instead.
    run(1.0f);
    EXPECT_EQ(endless->getParticleCount(), 0) << "every particle lived out its second";
    EXPECT_EQ(endless->getParent(), scene_) << "no auto-removal unless asked";
    EXPECT_EQ(scene_->getChildrenCount(), 1u) << "the timed system removed itself once empty";

    endless->resetSystem();
    EXPECT_TRUE(endless->isActive());
    run(0.25f);
    // A reset starts from zero: 100 a second for 0.25 seconds gives 25.
    EXPECT_NEAR(endless->getParticleCount(), 25, 1);
    endless->release();
}

TEST_F(ParticleSystemTest, FreeParticlesStayBehindAMovingEmitterRelativeOnesFollowIt) {
    for (auto type : {ParticleSystem::PositionType::FREE, ParticleSystem::PositionType::RELATIVE}) {
        eng::Node* carrier = eng::Node::create();
        carrier->setPosition(20, 50);
        scene_->addChild(carrier);
        ParticleSystem* system = ParticleSystem::createWithConfig(still(60, 5));
        system->setPositionType(type);
        carrier->addChild(system);
        // The rate is 60 / 5 = 12 a second, so 0.2 seconds bring about two births, all at (20,
        // 50), and their 5 seconds of life outlast the test.
        run(0.2f);
        // Stopped before the move; otherwise new births at (80, 50) would light that pixel for
        // FREE as well.
        system->stopSystem();
        carrier->setPosition(80, 50);
        frame();
        const bool free = type == ParticleSystem::PositionType::FREE;
        // One comparison covers both passes: the old place must be lit for FREE and dark for
        // RELATIVE, and the next line asks the opposite of the new place.
        EXPECT_EQ(brightness(at(20, 50)) > 200, free) << (free ? "FREE" : "RELATIVE");
        EXPECT_EQ(brightness(at(80, 50)) > 200, !free) << (free ? "FREE" : "RELATIVE");
        // Particles left over from the first pass would light the pixels read in the second.
        carrier->removeFromParent();
    }
}

TEST_F(ParticleSystemTest, AnglesCountCounterClockwiseFromPlusXAndRadiusModeCircles) {
    struct Case {
        const char* name;
        ParticleSystem::Config config;
        // The dark point mirrors the lit one through the emitter, so an angle or turn with the
        // wrong sign would light it.
        eng::Vec2 lit, dark;
    };
    ParticleSystem::Config up = still(200, 5);
    up.angle = 90;
    up.speed = 150;  // 32.5 up after 13 frames
    ParticleSystem::Config radius = still(200, 5);
    radius.emitterMode = ParticleSystem::EmitterMode::RADIUS;
    // Equal radii hold the distance at 30 throughout, so angle 0 puts the particles at 50 + 30 =
    // 80 on the x axis.
    radius.startRadius = radius.endRadius = 30;
    radius.angle = 0;
    ParticleSystem::Config turning = radius;
    turning.rotatePerSecond = 415;  // a quarter turn in 13 frames: from +x to +y
    const Case cases[] = {
        {"gravity mode, angle 90", up, {50, 80}, {50, 20}},
        {"radius mode, angle 0", radius, {80, 50}, {20, 50}},
        {"radius mode, turning", turning, {50, 80}, {50, 20}},
    };
    for (const Case& c : cases) {
        ParticleSystem* system = ParticleSystem::createWithConfig(c.config);
        // At the configured 200 / 5 = 40 a second a single frame might bear nothing; 600 a second
        // gives ten births in that one frame.
        system->setEmissionRate(600);
        system->setPosition(50, 50);
        scene_->addChild(system);
        // Emit for one frame only, then let the particles travel.
        frame();
        system->stopSystem();
        // Twelve frames after the first make the 13 the cases count on: 150 × 13 / 60 = 32.5
        // units, and 415 × 13 / 60 is about 90 degrees. Particles 12 units wide centred at y =
        // 82.5 still cover the point read at 80.
        run(0.2f);
        EXPECT_GT(brightness(at(static_cast<int>(c.lit.x), static_cast<int>(c.lit.y))), 150) << c.name;
        EXPECT_LT(brightness(at(static_cast<int>(c.dark.x), static_cast<int>(c.dark.y))), 20) << c.name;
        system->removeFromParent();
    }
}

TEST_F(ParticleSystemTest, AdditiveParticlesBrightenWhatIsBeneath) {
    scene_->addChild(eng::LayerColor::create(Color4B(100, 100, 100, 255), 100, 100));
    int shown[2] = {0, 0};
    for (auto blend : {eng::BlendMode::Normal, eng::BlendMode::Additive}) {
        ParticleSystem::Config config = still(1, 5);
        config.startSize = 40;
        config.startColor = config.endColor = {0.4f, 0.4f, 0.4f, 1};
        config.blendMode = blend;
        // A solid white texture leaves the particle's colour as it is, so the expected values can
        // be computed exactly.
        ParticleSystem* system = ParticleSystem::createWithConfig(
            config, rendertest::solidTexture(4, 4, Color4B(255, 255, 255, 255)));
        // At the configured rate of 1 / 5 the only particle could take seconds to appear; at 1000
        // a second it is there after one frame.
        system->setEmissionRate(1000);
        system->setPosition(50, 50);
        scene_->addChild(system);
        frame();
        // Exactly one, since each further additive particle would add another 102.
        ASSERT_EQ(system->getParticleCount(), 1);
        // The comparison serves as the index: 0 for normal, 1 for additive.
        shown[blend == eng::BlendMode::Additive] = brightness(at(50, 50));
        // Removed so the second blend mode meets the plain grey again.
        system->removeFromParent();
    }
    // A colour of 0.4 is 102 of 255. At full alpha it replaces the grey 100; added to it, it gives
    // 202.
    EXPECT_NEAR(shown[0], 102, 3) << "normal blending covers the grey";
    EXPECT_NEAR(shown[1], 202, 3) << "additive blending adds to it";
}

}  // namespace
