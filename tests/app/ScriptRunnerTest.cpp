/*
 * Runs text scripts, one step to a line, through ScriptRunner on a headless view and checks what
 * they cause in the engine. Taps, drags and keys come back through listeners that write to log_,
 * time is read from the director's frame counter, and a failed step leaves its message in error_.
 * The fixtures build on one another or launch the demo application, but all of them work on the
 * director singleton. What one script does is therefore still there for the next script of the
 * same test, and each teardown destroys the director so that nothing reaches the next test.
 */
#include "app/ScriptRunner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/EngineDemo.h"
#include "engine/app/Director.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/services/FileUtils.h"
#include "engine/services/HttpClient.h"
#include "engine/services/UserDefault.h"
#include "engine/view/HeadlessView.h"
#include "engine/widgets/MenuItem.h"
#include "support/LogAssertions.h"
#include "support/LoopbackHttpServer.h"
#include "ui/TextField.h"

namespace {

class ScriptRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director* director = eng::Director::getInstance();
        // The design size equals the view size, so script coordinates, touch locations and node
        // positions share one scale: "tap 10 20" is logged as 10,20.
        director->setDesignResolutionSize(100, 100);
        view_ = eng::HeadlessView::create(100, 100);
        ASSERT_NE(view_, nullptr);
        director->setView(view_);
        eng::Scene* scene = eng::Scene::create();
        scene->setName("root");
        auto* touches = eng::EventListenerTouchOneByOne::create();
        // The callback returns true to claim the touch, so that the moves and the end of the same
        // touch are logged too.
        touches->onTouchBegan = [this](eng::Touch* t, eng::Event*) {
            record("began", t);
            return true;
        };
        touches->onTouchMoved = [this](eng::Touch* t, eng::Event*) { record("moved", t); };
        touches->onTouchEnded = [this](eng::Touch* t, eng::Event*) { record("ended", t); };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, scene);
        auto* keys = eng::EventListenerKeyboard::create();
        // Only the release is logged, so a key step that presses and releases leaves one line, not
        // two.
        keys->onKeyReleased = [this](eng::KeyCode key, eng::Event*) {
            log_.push_back("key " + std::to_string(static_cast<int>(key)));
        };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
        director->runWithScene(scene);
    }
    // The director goes first and lets go of the scene and its listeners. Draining the pool
    // afterwards releases what was still waiting there, before the next test builds its own scene.
    void TearDown() override {
        eng::Director::destroyInstance();
        eng::AutoreleasePool::current().drain();
    }
    // Writes one line such as "began 10,20". Default stream formatting prints whole floats without
    // decimals, which the expected texts rely on.
    void record(const char* phase, const eng::Touch* touch) {
        std::ostringstream line;
        line << phase << ' ' << touch->getLocation().x << ',' << touch->getLocation().y;
        log_.push_back(line.str());
    }
    // Makes a new ScriptRunner for the call, so nothing set on a runner carries over. Only the
    // engine's state does: two calls in one test add up their frames. A test that needs a state
    // provider has to keep a runner of its own.
    bool run(const std::string& script) { return ScriptRunner(view_).run(script, error_); }

    eng::HeadlessView* view_ = nullptr;
    std::vector<std::string> log_;
    std::string error_;
};

TEST_F(ScriptRunnerTest, StepsDriveTouchesKeysAndFrames) {
    ASSERT_TRUE(run("# comment\n\nframes 3\ntap 10 20\ndrag 0 0 30 60 0.04\nkey back\nwait 0.09\n"))
        << error_;
    // The drag lasts 0.04 s, which is 2.4 frames at 60 a second and is rounded up to 3 moves. They
    // divide the way evenly: a third of (30,60) is 10,20, two thirds are 20,40, and the last move
    // lands on the end point. The frames and wait steps log nothing.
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
    // rfind with position 0 looks for the text at the start of the line only, so this compares a
    // prefix and leaves the rest of the dump line free.
    EXPECT_EQ(first.rfind("eng::Scene name=\"root\" tag=-1 pos=(0,0) size=(100,100) visible=1", 0), 0u)
        << first;
    std::filesystem::remove_all(dir);
}

TEST_F(ScriptRunnerTest, StopsAtTheFirstBadStepNamingItsLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"frames 1\ntap 1\nframes 1\n", "line 2: expected \"tap X Y\""},
        {"jump 1 2\n", "line 1: unknown step \"jump\""},
        {"key escape\n", "line 1: expected \"key back|enter|space|backspace|delete|left|right|home|end\""},
        {"type\n", "line 1: expected \"type TEXT\""},
        {"frames 1\ntype 1234\n", "line 2: type: no text field has focus (tap one first)"},
        {"frames -2\n", "line 1: expected \"frames N\""},
        {"screenshot /nonexistent-dir/x.png\n", "line 1: cannot write screenshot"},
        {"advance -1\n", "line 1: expected \"advance SECONDS\""},
        {"advance soon\n", "line 1: expected \"advance SECONDS\""},
        {"advance 86401\n", "line 1: expected \"advance SECONDS\""},
        {"advance 5m\n", "line 1: expected \"advance SECONDS\""},
        {"frames 1.5\n", "line 1: expected \"frames N\""},
        {"tap 1 2 3\n", "line 1: expected \"tap X Y\""},
        {"background now\n", "line 1: expected \"background\""},
        {"settle 5\n", "line 1: expected \"settle\""},
        {"wait nan\n", "line 1: expected \"wait SECONDS\""},
        {"drag 0 0 1 1 later\n", "line 1: expected \"drag X1 Y1 X2 Y2 [SECONDS]\""},
        {"tap-node\n", "line 1: expected \"tap-node NAME\""},
        {"frames 1\ntap-node nobody\n", "line 2: no visible, touchable node named \"nobody\" is on screen"},
        {"background\n", "line 1: no application is running to receive background"},
        {"state -\n", "line 1: the running scene has no state to write"},
    };
    for (const auto& [script, message] : cases) {
        // Cleared for each case, so that a message left by the case before cannot satisfy the
        // check.
        error_.clear();
        EXPECT_FALSE(run(script)) << script;
        EXPECT_EQ(error_.rfind(message, 0), 0u) << error_;
    }
}

// Counts its updates, the time they were given and its draws.
class CountingNode : public eng::Node {
public:
    // The new node is autoreleased, so a test has to add it to the scene before the pool drains if
    // it is to stay alive.
    static CountingNode* create() { return eng::createAutoreleased<CountingNode>(); }
    void update(float dt) override {
        ++updates;
        seconds += dt;
    }
    void draw(eng::Renderer&, const eng::AffineTransform&) override { ++draws; }

    int updates = 0;
    int draws = 0;
    // A double, because the long test adds 18000 steps. Near 300 neighbouring floats are about
    // 0.00003 apart, and that many roundings could add up to more than the 0.01 the test allows.
    double seconds = 0;
};

// At 60 frames a second, 300 s are 18000 updates, with one draw at the end. The second script adds
// 6 updates and 1 draw for "advance 0.1", then 6 updates and 6 draws for "wait 0.1". That makes
// 18012 updates and 8 draws.
TEST_F(ScriptRunnerTest, AdvanceRunsEveryFrameButDrawsOnlyTheLast) {
    CountingNode* counter = CountingNode::create();
    eng::Director::getInstance()->getRunningScene()->addChild(counter);
    counter->scheduleUpdate();
    ASSERT_TRUE(run("advance 300\n")) << error_;
    EXPECT_EQ(counter->updates, 18000);
    EXPECT_NEAR(counter->seconds, 300.0, 0.01);
    EXPECT_EQ(counter->draws, 1);
    ASSERT_TRUE(run("advance 0.1\nwait 0.1\n")) << error_;
    EXPECT_EQ(counter->updates, 18012);
    EXPECT_EQ(counter->draws, 1 + 1 + 6);
    EXPECT_EQ(eng::Director::getInstance()->getTotalFrames(), 18012u);
}

TEST_F(ScriptRunnerTest, SettleDeliversTheAnswersInFlightWithoutSteppingAFrame) {
    // The server holds its answer back for 300 ms, so the request is still in flight when settle
    // starts and the step really has to wait for it.
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return LoopbackHttpServer::Reply{200, "late", false};
    });
    CountingNode* counter = CountingNode::create();
    eng::Director::getInstance()->getRunningScene()->addChild(counter);
    counter->scheduleUpdate();
    std::string heard;
    eng::HttpRequest request;
    request.setUrl(server.baseUrl() + "/time/");
    // The callback writes to a local variable by reference, so the answer has to arrive before the
    // test returns. The settle step sees to that.
    request.setResponseCallback(
        [&](const eng::HttpResponse& response) { heard = response.getResponseData(); });
    eng::HttpClient::getInstance()->send(std::move(request));
    ASSERT_TRUE(run("settle\n")) << error_;
    EXPECT_EQ(heard, "late");
    // The counter is scheduled and would count a frame if settle ran one. Both zeros show that the
    // answer was delivered outside the frame loop.
    EXPECT_EQ(counter->updates, 0);
    EXPECT_EQ(eng::Director::getInstance()->getTotalFrames(), 0u);
    ASSERT_TRUE(run("settle\n")) << "nothing in flight: " << error_;
}

TEST_F(ScriptRunnerTest, StateWritesWhatTheProviderDescribes) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "brickmoor-script-state.json";
    // The provider belongs to the runner, so this test keeps one runner for both scripts instead
    // of calling the fixture's run().
    ScriptRunner runner(view_);
    runner.setStateProvider(
        [] { return "{\"frame\":" + std::to_string(eng::Director::getInstance()->getTotalFrames()) + "}"; });
    // The provider is asked when the state step runs, not when it is set: after "frames 2" it
    // reports frame 2. The step adds a newline to the text it writes.
    ASSERT_TRUE(runner.run("frames 2\nstate " + file.string() + "\n", error_)) << error_;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "{\"frame\":2}\n");
    std::filesystem::remove(file);

    // A provider that returns empty text counts as having no state, and gives the same error as a
    // runner without a provider.
    runner.setStateProvider([] { return std::string(); });
    EXPECT_FALSE(runner.run("state -\n", error_));
    EXPECT_EQ(error_, "line 1: the running scene has no state to write");
}

// A tree whose nodes differ in what makes a node tappable: visibility of it and its ancestors, a touch
// listener on it or an ancestor, being a menu item, and a centre inside the visible area.
class TapNodeTest : public ScriptRunnerTest {
protected:
    // A bare scene takes the place of the base fixture's logging scene, so log_ holds only what
    // the nodes made by add() record.
    void SetUp() override {
        ScriptRunnerTest::SetUp();
        scene_ = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene_);
    }
    // Makes a 20 x 20 node at a position in its parent's space. With `listens` it gets a listener
    // that claims touches without a hit test, wherever they land, and logs them under the node's
    // name. The listener keeps the name as a bare pointer, so callers must pass text that outlives
    // it, such as a literal.
    eng::Node* add(eng::Node* parent, const char* name, eng::Vec2 position, bool listens, int z = 0) {
        eng::Node* node = eng::Node::create();
        node->setName(name);
        node->setContentSize({20, 20});
        node->setPosition(position);
        parent->addChild(node, z);
        if (listens) {
            auto* touches = eng::EventListenerTouchOneByOne::create();
            touches->onTouchBegan = [this, name](eng::Touch* t, eng::Event*) {
                record((std::string(name) + " began").c_str(), t);
                return true;
            };
            touches->onTouchEnded = [this, name](eng::Touch* t, eng::Event*) {
                record((std::string(name) + " ended").c_str(), t);
            };
            eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
                touches, node);
        }
        return node;
    }

    eng::Scene* scene_ = nullptr;
};

// Nodes are looked up by name on the running scene. "inner" has no listener but counts through its
// panel, while "orphan" is visible itself but has a hidden parent. "away" has its centre at
// 160,160, outside the 100 x 100 view. A disabled listener does not make its node tappable. The
// item needs no listener, being a menu item.
TEST_F(TapNodeTest, FindsTheTopmostVisibleTouchableNodeOnScreen) {
    eng::Node* button = add(scene_, "button", {10, 10}, true);
    eng::Node* panel = add(scene_, "panel", {50, 50}, true);
    eng::Node* inner = add(panel, "inner", {5, 5}, false);
    add(scene_, "silent", {10, 60}, false);
    add(scene_, "hidden", {10, 40}, true)->setVisible(false);
    eng::Node* hiddenParent = add(scene_, "hiddenParent", {70, 10}, true);
    hiddenParent->setVisible(false);
    add(hiddenParent, "orphan", {0, 0}, true);
    add(scene_, "away", {150, 150}, true);
    eng::Node* disabled = add(scene_, "disabled", {10, 10}, false);
    auto* off = eng::EventListenerTouchOneByOne::create();
    off->setEnabled(false);
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(off, disabled);
    // The upper twin is added first, so the order of adding would favour the other one. Only the
    // higher z makes this one the right answer.
    eng::Node* topTwin = add(scene_, "twin", {0, 80}, true, 1);
    add(scene_, "twin", {40, 80}, true, 0);
    eng::MenuItem* item = eng::MenuItem::create();
    item->setName("item");
    item->setContentSize({10, 10});
    add(scene_, "holder", {30, 30}, false)->addChild(item);

    const std::vector<std::pair<std::string, eng::Node*>> cases = {
        {"button", button},  {"inner", inner},      {"silent", nullptr}, {"hidden", nullptr},
        {"orphan", nullptr}, {"away", nullptr},     {"twin", topTwin},   {"item", item},
        {"panel", panel},    {"disabled", nullptr}, {"none", nullptr},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ScriptRunner::findTappableNode(name), expected) << name;
}

// The centre of "inner" is 50 + 5 + 10 = 65 on both axes. It has no listener, so the panel's
// listener logs the touch. The step takes 2 frames, as a plain tap does.
TEST_F(TapNodeTest, TapsTheCentreThroughTheNormalTouchPath) {
    eng::Node* panel = add(scene_, "panel", {50, 50}, true);
    add(panel, "inner", {5, 5}, false);
    ASSERT_TRUE(run("tap-node inner\n")) << error_;
    const std::vector<std::string> expected = {"panel began 65,65", "panel ended 65,65"};
    EXPECT_EQ(log_, expected);
    EXPECT_EQ(eng::Director::getInstance()->getTotalFrames(), 2u);
}

// A toolkit text field named as a screen names its own, on the running scene.
class TextFieldScriptTest : public ScriptRunnerTest {
protected:
    void SetUp() override {
        ScriptRunnerTest::SetUp();
        // The root is set first because the sheet's path below is relative to it.
        eng::FileUtils::getInstance()->setResourceRoot(BRICKMOOR_RESOURCES_DIR);
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("res/ui.plist"));
        field_ = TextField::create({80, 30}, "code", 12);
        field_->setName("RestoreCode");
        field_->setPosition(50, 50);
        eng::Director::getInstance()->getRunningScene()->addChild(field_);
    }
    // The base teardown runs first, so the scene and its field are gone before the caches holding
    // their frames and textures are destroyed.
    void TearDown() override {
        ScriptRunnerTest::TearDown();
        eng::SpriteFrameCache::destroyInstance();
        eng::TextureCache::destroyInstance();
    }
    TextField* field_ = nullptr;
};

// The limit counts characters, not bytes: "한글 AB-12" is 8 characters but 12 bytes in UTF-8. The
// left key puts the cursor before the 2, backspace removes the 1, and enter submits "한글 AB-2". The
// scene's keyboard listener would log the keys if they reached it, so the empty log covers them as
// well as the tap.
TEST_F(TextFieldScriptTest, TapNodeFocusesTheFieldAndTypeAndKeysEditItThroughTheKeyboardsPath) {
    std::vector<std::string> submitted;
    field_->setOnSubmit([&submitted](const std::string& text) { submitted.push_back(text); });
    field_->setMaxLength(8);
    ASSERT_TRUE(run("tap-node RestoreCode\ntype 한글 AB-12xyz\nkey left\nkey backspace\nkey enter\n"))
        << error_;
    EXPECT_EQ(field_->getText(), "한글 AB-2") << "cut to 8 characters as typing would, then edited";
    EXPECT_EQ(submitted, (std::vector<std::string>{"한글 AB-2"}));
    EXPECT_TRUE(log_.empty()) << "the field took the tap from the scene below";
}

// The engine demo, launched by its application on a headless view, with its stored settings in a
// scratch folder.
class EngineDemoScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps runs that happen at the same time out of each other's
        // settings.
        dir_ = std::filesystem::temp_directory_path() / ("brickmoor-demo-script-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        // The database path is set before the launch, so that the application reads and writes its
        // settings in the scratch folder.
        eng::UserDefault::setDatabasePath((dir_ / "settings.sqlite").string());
        view_ = eng::HeadlessView::create(375, 667);
        ASSERT_NE(view_, nullptr);
        eng::Director::getInstance()->setView(view_);
        ASSERT_TRUE(app_.launch());
    }
    // The director goes first because its scene uses the caches and the settings. The settings
    // object goes before the folder, since its database file lies in there.
    void TearDown() override {
        eng::Director::destroyInstance();
        eng::AutoreleasePool::current().drain();
        eng::SpriteFrameCache::destroyInstance();
        eng::TextureCache::destroyInstance();
        eng::UserDefault::destroyInstance();
        eng::UserDefault::setDatabasePath("");
        std::filesystem::remove_all(dir_);
    }
    bool run(const std::string& script) { return ScriptRunner(view_).run(script, error_); }
    // A key that was never written reads as -1, so it cannot be taken for a stored count of 0.
    int storedPresses() {
        return eng::UserDefault::getInstance()->getIntegerForKey(EngineDemoApp::kPressesKey, -1);
    }

    // A member, so it exists before SetUp launches the application, and messages from the launch
    // count in the final check too.
    eng::LogCapture log_;
    std::filesystem::path dir_;
    EngineDemoApp app_;
    eng::HeadlessView* view_ = nullptr;
    std::string error_;
};

TEST_F(EngineDemoScriptTest, NamedButtonsTapAndTheLifeCycleReachesTheApplication) {
    eng::Director* director = eng::Director::getInstance();
    // Tint and Pause count one press each, so 2 are stored once the application has gone to the
    // background.
    ASSERT_TRUE(run("tap-node Tint\ntap-node Pause\nbackground\n")) << error_;
    EXPECT_EQ(storedPresses(), 2);
    EXPECT_FALSE(director->isAnimating());

    // In the background the frame loop is stopped: no frame runs until the foreground.
    const std::uint64_t frames = director->getTotalFrames();
    // The step succeeds although no frame can run; it neither fails nor waits for the foreground.
    ASSERT_TRUE(run("advance 1\n")) << error_;
    EXPECT_EQ(director->getTotalFrames(), frames);
    ASSERT_TRUE(run("foreground\nadvance 1\n")) << error_;
    EXPECT_TRUE(director->isAnimating());
    EXPECT_EQ(director->getTotalFrames(), frames + 60);

    ASSERT_TRUE(run("tap-node Tint\n")) << error_;
    // The third press is read back after the exit request, so leaving the application has to store
    // it without a background step before.
    app_.requestExit();
    EXPECT_EQ(storedPresses(), 3);
    EXPECT_TRUE(testsupport::nothingLogged(log_));
}

}  // namespace
