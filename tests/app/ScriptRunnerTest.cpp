#include "app/ScriptRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Scene.h"
#include "engine/view/HeadlessView.h"

namespace {

class ScriptRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director* director = eng::Director::getInstance();
        director->setDesignResolutionSize(100, 100);
        view_ = eng::HeadlessView::create(100, 100);
        ASSERT_NE(view_, nullptr);
        director->setView(view_);
        eng::Scene* scene = eng::Scene::create();
        scene->setName("root");
        auto* touches = eng::EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [this](eng::Touch* t, eng::Event*) {
            record("began", t);
            return true;
        };
        touches->onTouchMoved = [this](eng::Touch* t, eng::Event*) { record("moved", t); };
        touches->onTouchEnded = [this](eng::Touch* t, eng::Event*) { record("ended", t); };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, scene);
        auto* keys = eng::EventListenerKeyboard::create();
        keys->onKeyReleased = [this](eng::KeyCode key, eng::Event*) {
            log_.push_back("key " + std::to_string(static_cast<int>(key)));
        };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
        director->runWithScene(scene);
    }
    void TearDown() override {
        eng::Director::destroyInstance();
        eng::AutoreleasePool::current().drain();
    }
    void record(const char* phase, const eng::Touch* touch) {
        std::ostringstream line;
        line << phase << ' ' << touch->getLocation().x << ',' << touch->getLocation().y;
        log_.push_back(line.str());
    }
    bool run(const std::string& script) { return ScriptRunner(view_).run(script, error_); }

    eng::HeadlessView* view_ = nullptr;
    std::vector<std::string> log_;
    std::string error_;
};

TEST_F(ScriptRunnerTest, StepsDriveTouchesKeysAndFrames) {
    ASSERT_TRUE(run("# comment\n\nframes 3\ntap 10 20\ndrag 0 0 30 60 0.04\nkey back\nwait 0.09\n"))
        << error_;
    const std::vector<std::string> expected = {"began 10,20", "ended 10,20", "began 0,0",   "moved 10,20",
                                               "moved 20,40", "moved 30,60", "ended 30,60", "key 6"};
    EXPECT_EQ(log_, expected);
    // 3 + tap 2 + drag (1 + 3 + 1) + key 1 + wait 6.
    EXPECT_EQ(eng::Director::getInstance()->getTotalFrames(), 17u);
}

TEST_F(ScriptRunnerTest, WritesScreenshotsAndTreeDumps) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "brickmoor-script-test";
    std::filesystem::create_directories(dir);
    const std::string shot = (dir / "shot.png").string();
    const std::string dump = (dir / "tree.txt").string();
    ASSERT_TRUE(run("frames 1\nscreenshot " + shot + "\ndump " + dump + "\n")) << error_;
    EXPECT_GT(std::filesystem::file_size(shot), 0u);
    std::ifstream in(dump);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first.rfind("eng::Scene name=\"root\" tag=-1 pos=(0,0) size=(100,100) visible=1", 0), 0u)
        << first;
    std::filesystem::remove_all(dir);
}

TEST_F(ScriptRunnerTest, StopsAtTheFirstBadStepNamingItsLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"frames 1\ntap 1\nframes 1\n", "line 2: expected \"tap X Y\""},
        {"jump 1 2\n", "line 1: unknown step \"jump\""},
        {"key home\n", "line 1: expected \"key back|enter|space\""},
        {"frames -2\n", "line 1: expected \"frames N\""},
        {"screenshot /nonexistent-dir/x.png\n", "line 1: cannot write screenshot"},
    };
    for (const auto& [script, message] : cases) {
        error_.clear();
        EXPECT_FALSE(run(script)) << script;
        EXPECT_EQ(error_.rfind(message, 0), 0u) << error_;
    }
}

}  // namespace
