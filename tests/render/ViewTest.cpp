// The two backends: the design-to-pixel mapping with bars, the headless frame and screenshot, and the
// window's translation of SDL events into touches, keys, text input and life-cycle calls.
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RenderTestScene.h"
#include "engine/app/Application.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTextInput.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/render/LayerColor.h"
#include "engine/view/ViewFrame.h"
#include "engine/view/WindowView.h"

namespace {

// Checks the way from design space to pixels and the way back from window input to design space.
// ViewFrame is tested on bare sizes; the headless tests draw coloured blocks and read single
// pixels or a saved PNG; the window tests pass hand-made SDL events to the view and compare the
// strings logged by listeners and by a recording application, in order. The fixtures use the one
// Director instance and destroy it in TearDown, so that no view or scene carries over to the next
// test.
TEST(ViewFrameTest, ScalesUniformlyAndCentresWithBars) {
    struct Case {
        // The expected scale is logical over design, 375 / 750 = 0.5, times the smaller ratio of
        // drawable to logical. For the 750 × 667 drawable the ratios are 2 and 1, so the scale
        // stays 0.5, the picture is 375 wide and each bar is (750 - 375) / 2 = 187.5.
        eng::Size design, logical, drawable;
        float scale, offsetX, offsetY;
    } cases[] = {
        {{750, 1334}, {375, 667}, {375, 667}, 0.5f, 0, 0},        // as started
        {{750, 1334}, {375, 667}, {750, 667}, 0.5f, 187.5f, 0},   // wider: bars left and right
        {{750, 1334}, {375, 667}, {375, 1334}, 0.5f, 0, 333.5f},  // taller: bars top and bottom
        {{750, 1334}, {375, 667}, {750, 1334}, 1, 0, 0},          // doubled
        {{}, {200, 100}, {200, 100}, 1, 0, 0},                    // no design resolution
        {{750, 1334}, {375, 667}, {0, 0}, 1, 0, 0},               // minimised: no drawable
    };
    for (const Case& c : cases) {
        const eng::ViewFrame f = eng::ViewFrame::compute(c.design, c.logical, c.drawable);
        EXPECT_FLOAT_EQ(f.scale, c.scale);
        EXPECT_FLOAT_EQ(f.offset.x, c.offsetX);
        EXPECT_FLOAT_EQ(f.offset.y, c.offsetY);
        // The design origin lands on the bottom-left corner inside the bars, and maps back.
        const eng::Vec2 back = f.drawableToDesign({c.offsetX, c.drawable.height - c.offsetY});
        // EXPECT_FLOAT_EQ allows a few representable steps only, which next to zero is almost
        // nothing, so these two use a fixed margin.
        EXPECT_NEAR(back.x, 0, 1e-3);
        EXPECT_NEAR(back.y, 0, 1e-3);
    }
}

// Each test makes a view of its own size or renderer, so the inherited 100 × 100 set-up is
// replaced by an empty one. The inherited TearDown still runs and clears the director, the caches
// and the pool.
class HeadlessViewTest : public rendertest::RenderTest {
protected:
    void SetUp() override {}
};

TEST_F(HeadlessViewTest, DrawsTheDesignSpaceScaledToTheSurfaceAndSavesPNG) {
    // Design height 50 on a 100-pixel-high surface: everything doubles, the visible width follows.
    eng::Director::getInstance()->setDesignResolutionSize(40, 50);
    view_ = eng::HeadlessView::create(120, 100);
    ASSERT_NE(view_, nullptr);
    eng::Director* director = eng::Director::getInstance();
    director->setView(view_);
    // The surface is 100 pixels high for 50 design units, a scale of 2, so its 120 pixels show 60
    // units across, more than the 40 asked for.
    EXPECT_EQ(director->getVisibleSize(), eng::Size(60, 50));
    scene_ = eng::Scene::create();
    director->runWithScene(scene_);
    eng::LayerColor* block = eng::LayerColor::create({255, 0, 0, 255}, 10, 10);
    block->setPosition(50, 40);  // top-right corner of the visible area
    scene_->addChild(block);
    frame();
    // The block covers 50 to 60 by 40 to 50 in design units, which is columns 100 to 119 and rows
    // 0 to 19 from the top. The next two points lie just left of it and just below it.
    EXPECT_TRUE(rendertest::near(view_->readPixel(110, 10), {255, 0, 0, 255}));
    EXPECT_TRUE(rendertest::near(view_->readPixel(95, 10), {0, 0, 0, 255}));
    EXPECT_TRUE(rendertest::near(view_->readPixel(110, 25), {0, 0, 0, 255}));

    const std::string path = ::testing::TempDir() + "/headless_frame.png";
    ASSERT_TRUE(view_->screenshot(path));
    SDL_Surface* saved = IMG_Load(path.c_str());
    ASSERT_NE(saved, nullptr);
    // The file has the surface's size in pixels, not the visible size of 60 × 50.
    EXPECT_EQ(saved->w, 120);
    EXPECT_EQ(saved->h, 100);
    SDL_FreeSurface(saved);
    // Failures are reported by the return value: false for a path that can't be written, and null
    // for a view without width.
    EXPECT_FALSE(view_->screenshot("/nonexistent/dir/frame.png"));
    EXPECT_EQ(eng::HeadlessView::create(0, 10), nullptr);
}

TEST_F(HeadlessViewTest, NothingIsDrawnIntoTheBarsOfAFrameOfAnotherShape) {
    // Started square, then drawn into a frame twice as wide, and then twice as tall: the picture keeps
    // its shape between bars, and a layer far larger than the picture still leaves the bars black.
    eng::Director::getInstance()->setDesignResolutionSize(50, 50);
    view_ = eng::HeadlessView::create(200, 200);
    ASSERT_NE(view_, nullptr);
    // This scene is not run by the director. The test sets the viewport itself and hands the scene
    // straight to drawFrame.
    scene_ = eng::Scene::create();
    eng::LayerColor* flood = eng::LayerColor::create({255, 0, 0, 255}, 500, 500);
    // The layer spans -200 to 300 on both axes. At a scale of 2 that reaches far over both bars,
    // so only clipping can keep them black.
    flood->setPosition(-200, -200);
    scene_->addChild(flood);
    // Points are pixels counted from the top left. In the first frame 50 units become 100 pixels,
    // centred in 200, so the picture takes columns 50 to 149: column 100 is inside, 20 and 180 are
    // in the bars. The second frame swaps the axes.
    struct Case {
        eng::Size drawable;
        int inside[2], bars[2][2];
    } cases[] = {
        {{200, 100}, {100, 50}, {{20, 50}, {180, 50}}},
        {{100, 200}, {50, 100}, {{50, 20}, {50, 180}}},
    };
    eng::Renderer& renderer = view_->getRenderer();
    for (const Case& c : cases) {
        const eng::ViewFrame f = eng::ViewFrame::compute({50, 50}, {100, 100}, c.drawable);
        renderer.setViewport(f.scale, f.offset, f.pixelHeight, f.picture);
        renderer.drawFrame(scene_);
        EXPECT_TRUE(rendertest::near(view_->readPixel(c.inside[0], c.inside[1]), {255, 0, 0, 255}));
        for (const auto& bar : c.bars)
            EXPECT_TRUE(rendertest::near(view_->readPixel(bar[0], bar[1]), {0, 0, 0, 255}))
                << bar[0] << "," << bar[1];
    }
}

// Each choice draws through the renderer it names, and the OpenGL frame is read back anew after each
// frame, by pixel and by screenshot alike.
TEST_F(HeadlessViewTest, EachRendererChoiceDrawsThroughItsRendererAndReadsTheLastFrameBack) {
    eng::Director* director = eng::Director::getInstance();
    director->setDesignResolutionSize(40, 40);
    // Held by the test itself, as the same scene is rendered by two views in turn and no director
    // runs it.
    eng::RefPtr<eng::Scene> scene(eng::Scene::create());
    eng::LayerColor* block = eng::LayerColor::create({255, 0, 0, 255}, 20, 20);
    scene->addChild(block);
    for (const eng::RendererChoice choice : {eng::RendererChoice::Software, eng::RendererChoice::Gl}) {
        eng::RefPtr<eng::HeadlessView> view(eng::HeadlessView::create(40, 40, choice));
        // The software pass comes first, so it has been checked by the time a missing OpenGL
        // renderer ends the test here. A null software view is not excused and fails at the
        // assertion below.
        if (!view && choice == eng::RendererChoice::Gl)
            GTEST_SKIP() << "no OpenGL renderer can be made without a display here";
        ASSERT_NE(view, nullptr);
        const bool gl = choice == eng::RendererChoice::Gl;
        EXPECT_EQ(view->isAccelerated(), gl);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: a name such as "opengles2" passes too.
        EXPECT_EQ(std::string(view->getRendererName()).rfind(gl ? "opengl" : "software", 0), 0u)
            << view->getRendererName();
        block->setColor({255, 0, 0});
        view->render(scene.get());
        // Pixel rows count from the top: the block sits at the bottom left.
        EXPECT_TRUE(rendertest::near(view->readPixel(5, 35), {255, 0, 0, 255}));
        EXPECT_TRUE(rendertest::near(view->readPixel(30, 5), {0, 0, 0, 255}));
        // A second frame in another colour shows that the read-back is renewed: pixels kept from
        // the first frame would still be red.
        block->setColor({0, 0, 255});
        view->render(scene.get());
        EXPECT_TRUE(rendertest::near(view->readPixel(5, 35), {0, 0, 255, 255}));
        const std::string path = ::testing::TempDir() + "/headless_renderer.png";
        ASSERT_TRUE(view->screenshot(path));
        SDL_Surface* loaded = IMG_Load(path.c_str());
        ASSERT_NE(loaded, nullptr);
        // The loader chooses the surface format from the file. After conversion the bytes are R,
        // G, B, A in memory order on every platform, which the indexing below relies on.
        SDL_Surface* saved = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(saved, nullptr);
        // Row 35, column 5, the pixel read from the view above. Rows are stepped by pitch, since a
        // surface may pad them beyond width * 4.
        const auto* bottomLeft = static_cast<const std::uint8_t*>(saved->pixels) + 35 * saved->pitch + 5 * 4;
        EXPECT_TRUE(rendertest::near({bottomLeft[0], bottomLeft[1], bottomLeft[2], 255}, {0, 0, 255, 255}));
        SDL_FreeSurface(saved);
    }
}

// Notes each life-cycle call as one word, so that a test can compare the whole sequence, including
// calls that should not have come.
class RecordingApp : public eng::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationWillResignActive() override { calls.push_back("resign"); }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    void applicationDidBecomeActive() override { calls.push_back("active"); }
    void applicationWillTerminate() override { calls.push_back("terminate"); }
    std::vector<std::string> calls;
};

// A window view whose touches and keys are written to events_ as text. The helpers build an SDL
// event and pass it directly to handleEvent, past SDL's queue, so its entries can be checked as
// soon as the helper returns.
class WindowViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The dummy video driver gives a real window with a software surface and no screen.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        eng::Director::getInstance()->setDesignResolutionSize(100, 200);
        // The window has the design size, so the scale is 1 and only the y axis differs between
        // mouse and design coordinates.
        view_ = eng::WindowView::create("test", 100, 200);
        // A skip in SetUp keeps the test body from running, but TearDown is still called, so it
        // must not use view_.
        if (!view_) GTEST_SKIP() << "no video driver";
        eng::Director* director = eng::Director::getInstance();
        director->setView(view_);
        scene_ = eng::Scene::create();
        director->runWithScene(scene_);

        auto* touch = eng::EventListenerTouchOneByOne::create();
        // The comma operator logs first and then makes true the lambda's result.
        touch->onTouchBegan = [this](eng::Touch* t, eng::Event*) { return log("began", t), true; };
        touch->onTouchMoved = [this](eng::Touch* t, eng::Event*) { log("moved", t); };
        touch->onTouchEnded = [this](eng::Touch* t, eng::Event*) { log("ended", t); };
        touch->onTouchCancelled = [this](eng::Touch* t, eng::Event*) { log("cancelled", t); };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(touch, 1);
        auto* keys = eng::EventListenerKeyboard::create();
        keys->onKeyPressed = [this](eng::KeyCode k, eng::Event*) { events_.push_back("down " + code(k)); };
        keys->onKeyReleased = [this](eng::KeyCode k, eng::Event*) { events_.push_back("up " + code(k)); };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 1);
    }
    void TearDown() override {
        // The listeners' lambdas capture this fixture, so the director and its dispatcher go
        // before the fixture does. The pool is drained last, to include whatever the director's
        // end leaves in it.
        eng::Director::destroyInstance();
        eng::AutoreleasePool::current().drain();
    }
    static std::string code(eng::KeyCode k) { return std::to_string(static_cast<int>(k)); }
    // Writes the location in design units, rounded to whole numbers so that float error can't
    // change the text.
    void log(const char* what, eng::Touch* t) {
        const eng::Vec2 p = t->getLocation();
        events_.push_back(std::string(what) + " " + std::to_string(static_cast<int>(std::lround(p.x))) + "," +
                          std::to_string(static_cast<int>(std::lround(p.y))));
    }
    // SDL_Event is a union, so only the member that belongs to the type is filled. The rest stays
    // zero, including the motion's mask of held buttons: a drag has to be recognised by the press
    // that came before it.
    void mouse(Uint32 type, Uint8 button, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        view_->handleEvent(e);
    }
    void key(Uint32 type, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        view_->handleEvent(e);
    }
    void window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        view_->handleEvent(e);
    }

    eng::WindowView* view_ = nullptr;
    eng::Scene* scene_ = nullptr;
    std::vector<std::string> events_;
};

TEST_F(WindowViewTest, MouseIsTheTouchAndEscapeOrBackButtonTheBackKey) {
    EXPECT_EQ(view_->getFrameSize(), eng::Size(100, 200));
    mouse(SDL_MOUSEMOTION, 0, 5, 5);  // no button held: nothing
    mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
    mouse(SDL_MOUSEMOTION, 0, 30, 40);
    mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 50, 200);
    mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 20);  // other buttons are not touches
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    key(SDL_KEYUP, SDLK_ESCAPE);
    mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 0, 0);
    mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_X1, 0, 0);
    // Mouse y counts from the top and design y from the bottom: 200 - 20 = 180, and a release at
    // 200 lands on 0. Escape and the extra mouse button both give key code 6, and the right button
    // leaves no entry.
    const std::vector<std::string> expected{"began 10,180", "moved 30,160", "ended 50,0", "down 6",
                                            "up 6",         "down 6",       "up 6"};
    EXPECT_EQ(events_, expected);
}

TEST_F(WindowViewTest, TextEventsAndPasteArriveOnlyWhileTextInputIsOnAndEditingKeysRepeat) {
    auto* text = eng::EventListenerTextInput::create();
    text->onTextInput = [this](const std::string& t, eng::Event*) { events_.push_back("text " + t); };
    text->onTextComposition = [this](const std::string& t, int cursor, eng::Event*) {
        events_.push_back("composing " + t + " " + std::to_string(cursor));
    };
    eng::Director* director = eng::Director::getInstance();
    director->getEventDispatcher()->addEventListenerWithFixedPriority(text, 1);
    auto typed = [this](const char* t) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The event holds a small fixed array; SDL_strlcpy cuts longer text to fit and always ends
        // it with a zero.
        SDL_strlcpy(e.text.text, t, sizeof(e.text.text));
        view_->handleEvent(e);
    };
    auto composing = [this](const char* t, int cursor) {
        SDL_Event e{};
        e.type = SDL_TEXTEDITING;
        SDL_strlcpy(e.edit.text, t, sizeof(e.edit.text));
        e.edit.start = cursor;
        view_->handleEvent(e);
    };
    auto press = [this](SDL_Keycode sym, Uint16 mod, Uint8 repeat) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat;
        view_->handleEvent(e);
    };
    SDL_SetClipboardText("붙여넣기");

    EXPECT_FALSE(SDL_IsTextInputActive()) << "off until a text control has focus";
    // These events don't pass through SDL's own on/off switch, so it is the view that has to drop
    // them. The paste shortcut leaves no entry either, not even as a key.
    typed("x");
    press(SDLK_v, KMOD_LCTRL, 0);
    EXPECT_TRUE(events_.empty());

    director->startTextInput({10, 10, 50, 20});
    EXPECT_TRUE(SDL_IsTextInputActive());
    // An input method builds one syllable: two compositions, then the finished text. The cursor
    // counts characters, so it is 1 although the syllable takes three bytes in UTF-8.
    composing("ㅎ", 1);
    composing("하", 1);
    typed("한");
    // With text input on, the shortcut delivers the clipboard as ordinary text and no key press
    // for the V.
    press(SDLK_v, KMOD_LCTRL, 0);
    press(SDLK_BACKSPACE, 0, 0);
    press(SDLK_BACKSPACE, 0, 1);  // held: repeats
    press(SDLK_ESCAPE, 0, 1);     // the back key does not
    // The keypad's Enter is expected as the same key code as the main one.
    press(SDLK_KP_ENTER, 0, 0);
    director->stopTextInput();
    EXPECT_FALSE(SDL_IsTextInputActive());
    const std::string backspace = code(eng::KeyCode::KEY_BACKSPACE);
    const std::vector<std::string> expected{"composing ㅎ 1",
                                            "composing 하 1",
                                            "text 한",
                                            "text 붙여넣기",
                                            "down " + backspace,
                                            "down " + backspace,
                                            "down " + code(eng::KeyCode::KEY_ENTER)};
    EXPECT_EQ(events_, expected);
}

TEST_F(WindowViewTest, ResizedWindowMapsThroughTheBars) {
    // Three times as wide at the same height: the scale stays 1 and the 100-wide picture gets bars
    // of (300 - 100) / 2 = 100.
    SDL_SetWindowSize(view_->getWindow(), 300, 200);
    SDL_PumpEvents();
    const eng::ViewFrame f = view_->currentFrame();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(SDL_GetRenderer(view_->getWindow()), &w, &h);
    // The driver may ignore the new size. Without it there are no bars, and the numbers below
    // would not apply.
    if (w != 300) GTEST_SKIP() << "the dummy driver kept the window size";
    EXPECT_FLOAT_EQ(f.offset.x, 100);
    // Column 150 less the bar of 100 is design x 50, and 200 - 100 gives y 100.
    mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 150, 100);  // the centre of the picture
    EXPECT_EQ(events_, (std::vector<std::string>{"began 50,100"}));
}

TEST_F(WindowViewTest, WindowChangesReachTheApplication) {
    // Without an application the close button ends the director.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    view_->handleEvent(quit);
    EXPECT_TRUE(eng::Director::getInstance()->isEnded());

    // The object is passed to nobody: constructing it is enough for the view's calls to reach it.
    // It comes after the first quit, which needed there to be no application.
    RecordingApp app;
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    window(SDL_WINDOWEVENT_MINIMIZED);
    window(SDL_WINDOWEVENT_RESTORED);
    window(SDL_WINDOWEVENT_RESTORED);  // restoring a window that was not minimised is no return
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    window(SDL_WINDOWEVENT_MINIMIZED);
    window(SDL_WINDOWEVENT_MAXIMIZED);  // back from minimised, straight to maximised
    // The window already counts as back, so being shown adds no second "foreground".
    window(SDL_WINDOWEVENT_SHOWN);
    view_->handleEvent(quit);
    // The second "background" has no "resign" before it, because only the focus events produce
    // "resign" and "active". Quitting now reaches the application as "terminate".
    const std::vector<std::string> expected{"resign",     "background", "foreground", "active",
                                            "background", "foreground", "terminate"};
    EXPECT_EQ(app.calls, expected);

    // Losing focus mid-press cancels the touch.
    mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    // Fatal on purpose, since the next line reads the second entry. That one is matched by its
    // first word only, as the position of a cancelled touch is not the point here.
    ASSERT_EQ(events_.size(), 2u);
    EXPECT_EQ(events_[1].rfind("cancelled", 0), 0u);
}

TEST_F(WindowViewTest, RendersTheSceneIntoTheWindow) {
    scene_->addChild(eng::LayerColor::create({0, 255, 0, 255}, 50, 50));
    const std::string path = ::testing::TempDir() + "/window_frame.png";
    // This only places the request; the file is written while mainLoop draws the next frame, so it
    // can't be loaded before that.
    view_->screenshotNextFrame(path);
    eng::Director::getInstance()->mainLoop(1.0f / 60);
    SDL_Surface* saved = IMG_Load(path.c_str());
    ASSERT_NE(saved, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(saved, SDL_PIXELFORMAT_RGBA32, 0);
    const auto* px = static_cast<const Uint8*>(rgba->pixels);
    const auto pixel = [&](int x, int y) {
        const Uint8* p = px + y * rgba->pitch + x * 4;
        return eng::Color4B(p[0], p[1], p[2], p[3]);
    };
    // The layer sits at the design origin, so it fills columns 0 to 49 and rows 150 to 199 from
    // the top. The first point is inside it, the second in the empty opposite corner.
    EXPECT_TRUE(rendertest::near(pixel(10, 190), {0, 255, 0, 255}));
    EXPECT_TRUE(rendertest::near(pixel(90, 10), {0, 0, 0, 255}));
    // The conversion made a second surface, so both are freed, and only after the last use of px,
    // which points into the converted one.
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(saved);
}

}  // namespace
