/*
 * Opens a window through SDL and ties it to the engine's Director and Application. Start-up runs
 * in a fixed order: the video subsystem, the window, the SDL renderer, then the engine's Renderer
 * over it, and the destructor takes them down in reverse. After that, incoming SDL events are
 * translated into touches, keys, text and life-cycle calls, while drawing goes out through the
 * Renderer to the screen. Both directions share the mapping that currentFrame computes afresh from
 * the drawable's present size, so pointer positions and the picture agree after a resize.
 */
#include "engine/view/WindowView.h"
#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/events/KeyCode.h"
#include "engine/events/Touch.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {

// What keyFor gives for one SDL key: the engine's key, and whether the key-down events SDL repeats
// while it is held are passed on.
struct KeyMapping {
    KeyCode key;
    // Editing keys repeat while held; the others are one press each.
    bool repeats;
};

// Returns false for a key the engine has no use for and leaves `out` unwritten, so the caller may
// read the mapping only after a true result.
bool keyFor(SDL_Keycode key, KeyMapping& out) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            out = {KeyCode::KEY_BACK, false};
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            out = {KeyCode::KEY_ENTER, false};
            return true;
        case SDLK_SPACE:
            out = {KeyCode::KEY_SPACE, false};
            return true;
        case SDLK_LEFT:
            out = {KeyCode::KEY_LEFT_ARROW, true};
            return true;
        case SDLK_RIGHT:
            out = {KeyCode::KEY_RIGHT_ARROW, true};
            return true;
        case SDLK_UP:
            out = {KeyCode::KEY_UP_ARROW, false};
            return true;
        case SDLK_DOWN:
            out = {KeyCode::KEY_DOWN_ARROW, false};
            return true;
        case SDLK_BACKSPACE:
            out = {KeyCode::KEY_BACKSPACE, true};
            return true;
        case SDLK_DELETE:
            out = {KeyCode::KEY_DELETE, true};
            return true;
        case SDLK_HOME:
            out = {KeyCode::KEY_HOME, true};
            return true;
        case SDLK_END:
            out = {KeyCode::KEY_END, true};
            return true;
        default:
            return false;
    }
}

// Ctrl or the GUI key (Command on a Mac) with V, left or right alike. Shift or Alt held as well
// makes it a different chord, so Ctrl+Alt+V does not paste.
bool isPaste(const SDL_KeyboardEvent& key) {
    return key.keysym.sym == SDLK_v && (key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0 &&
           (key.keysym.mod & (KMOD_SHIFT | KMOD_ALT)) == 0;
}

}  // namespace

// No shape is passed on, so a zero or negative width or height here ends in a square window fitted
// to the screen.
WindowView* WindowView::create(const std::string& title, int width, int height, RendererChoice choice) {
    return make(title, width, height, {}, choice);
}

// The zero width and height are what make init work the size out from `shape`.
WindowView* WindowView::createFitting(const std::string& title, const Size& shape, RendererChoice choice) {
    return make(title, 0, 0, shape, choice);
}

// Construction cannot report failure, so init does the work that can fail. Deleting a half-started
// view is fine at any stage: the destructor checks which of its SDL parts exist.
WindowView* WindowView::make(const std::string& title, int width, int height, const Size& shape,
                             RendererChoice choice) {
    auto* view = new WindowView();
    if (!view->init(title, width, height, shape, choice)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

// For a usable area of 1920 x 1045 and a shape of 720 x 1280, the height is floor(940.5) = 940 and
// the width ceil(528.75) = 529. For 1005 x 1045 and a shape of 1280 x 720, the width of 1672
// exceeds the limit of 904, so the result is 904 x 508. A shape with a side of zero or less counts
// as square.
Size WindowView::fitToScreen(const Size& usableDisplay, const Size& shape) {
    const float aspect = shape.width > 0 && shape.height > 0 ? shape.width / shape.height : 1.0f;
    const float maxWidth = std::floor(usableDisplay.width * 0.9f);
    // Height first, the width rounded up; where that is too wide, width first, the height rounded down.
    float height = std::floor(usableDisplay.height * 0.9f);
    float width = std::ceil(height * aspect);
    if (width > maxWidth) {
        width = maxWidth;
        height = std::floor(width / aspect);
    }
    // A tiny display area could floor to zero; each side stays at least one.
    return {std::max(1.0f, width), std::max(1.0f, height)};
}

bool WindowView::init(const std::string& title, int width, int height, const Size& shape,
                      RendererChoice choice) {
    // Video may already be running for someone else. Only a view that started it sets ownsVideo_,
    // and only then does the destructor stop it.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            eng::logError("WindowView: cannot start video: %s", SDL_GetError());
            return false;
        }
        ownsVideo_ = true;
    }
    // With no display reachable SDL settles on a driver that shows nothing, unless one was asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible =
        driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    // SDL_GetHint also sees the environment variable of the same name, so an invisible driver
    // requested either way is accepted.
    if (invisible && !SDL_GetHint(SDL_HINT_VIDEODRIVER)) {
        const char* display = SDL_getenv("DISPLAY");
        const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
        eng::logError("WindowView: no display is reachable (DISPLAY=%s, WAYLAND_DISPLAY=%s)",
                      display ? display : "unset", wayland ? wayland : "unset");
        return false;
    }
    // One side missing is enough to discard both. If SDL cannot tell the usable bounds, the 720 x
    // 1280 rectangle set beforehand stands in for them.
    if (width <= 0 || height <= 0) {
        SDL_Rect usable{0, 0, 720, 1280};
        SDL_GetDisplayUsableBounds(0, &usable);
        const Size fitted = fitToScreen({static_cast<float>(usable.w), static_cast<float>(usable.h)}, shape);
        width = static_cast<int>(fitted.width);
        height = static_cast<int>(fitted.height);
    }
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        eng::logError("WindowView: cannot open a %dx%d window: %s", width, height, SDL_GetError());
        return false;
    }
    // Must follow the window, which the renderer draws into, and precede the size query below,
    // which asks the renderer.
    if (!createRenderer(choice)) return false;
    // SDL turns text input on with its video; here it is on only while a text control has focus, so
    // that an input method does not take the keys meanwhile.
    SDL_StopTextInput();
    int pw = width, ph = height;
    SDL_GetRendererOutputSize(sdl_, &pw, &ph);
    // Measured in pixels, not window points, and not changed by later resizes: currentFrame scales
    // this starting frame into whatever size the drawable has by then.
    logicalSize_ = {static_cast<float>(pw), static_cast<float>(ph)};
    renderer_ = std::make_unique<Renderer>(sdl_);
    return true;
}

// Software skips the accelerated attempt, Gl stops when it fails, and Auto logs the failure and
// falls through to the software attempt. sdl_ stays null until one succeeds, which is what the
// later checks rely on.
bool WindowView::createRenderer(RendererChoice choice) {
    if (choice != RendererChoice::Software) {
        sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!sdl_ && choice == RendererChoice::Gl) {
            eng::logError("WindowView: cannot create an accelerated renderer: %s", SDL_GetError());
            return false;
        }
        if (!sdl_)
            eng::logError("WindowView: no accelerated renderer (%s): drawing with the software renderer",
                          SDL_GetError());
    }
    if (!sdl_) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl_) {
        eng::logError("WindowView: cannot create a renderer: %s", SDL_GetError());
        return false;
    }
    return true;
}

const char* WindowView::getRendererName() const {
    SDL_RendererInfo info;
    // The name is a pointer copied out of the local struct, not into it, so it outlives `info`.
    return SDL_GetRendererInfo(sdl_, &info) == 0 ? info.name : "unknown";
}

// The order matters: the engine's Renderer uses sdl_, textures are released while their SDL
// renderer still exists, and the renderer goes before its window. Video stops last.
WindowView::~WindowView() {
    renderer_.reset();
    if (sdl_) {
        Texture::releaseRendererTextures(sdl_);
        SDL_DestroyRenderer(sdl_);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// With a start size of 800 x 1600 and a design height of 1280, the scale is 1.25. Widening the
// drawable to 1000 x 1600 keeps that scale and leaves bars of 100 pixels left and right. If the
// size query fails, the zeros give the default frame with a scale of 1.
ViewFrame WindowView::currentFrame() const {
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(sdl_, &pw, &ph);
    return ViewFrame::compute(Director::getInstance()->getDesignResolutionSize(), logicalSize_,
                              {static_cast<float>(pw), static_cast<float>(ph)});
}

// With a 400 x 800 point window, an 800 x 1600 pixel drawable that is also the start size, and a
// design height of 1280, the point (100, 200) is pixel (200, 400) and design position (160, 960).
Vec2 WindowView::toDesign(int x, int y) const {
    // Window points to drawable pixels (they differ on high-density screens).
    int ww = 1, wh = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(sdl_, &pw, &ph);
    const Vec2 pixel{static_cast<float>(x) * static_cast<float>(pw) / static_cast<float>(std::max(1, ww)),
                     static_cast<float>(y) * static_cast<float>(ph) / static_cast<float>(std::max(1, wh))};
    return currentFrame().drawableToDesign(pixel);
}

// The inverse of toDesign: (160, 960) in its example comes back as (100, 200). Rounding to the
// nearest point keeps a float result just under a whole number from losing a point.
SDL_Point WindowView::toWindow(Vec2 design) const {
    int ww = 1, wh = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(sdl_, &pw, &ph);
    const Vec2 pixel = currentFrame().designToDrawable(design);
    return {
        static_cast<int>(std::lround(pixel.x * static_cast<float>(ww) / static_cast<float>(std::max(1, pw)))),
        static_cast<int>(
            std::lround(pixel.y * static_cast<float>(wh) / static_cast<float>(std::max(1, ph))))};
}

void WindowView::setTextInput(bool active, const Rect& designRect) {
    if (!active) {
        SDL_StopTextInput();
        return;
    }
    // Design y grows upwards, window y downwards: the rect's top-left corner is its origin's y + height.
    const SDL_Point topLeft = toWindow({designRect.getMinX(), designRect.getMaxY()});
    const SDL_Point bottomRight = toWindow({designRect.getMaxX(), designRect.getMinY()});
    SDL_Rect rect{topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
    SDL_SetTextInputRect(&rect);
    // The rectangle is set on each active call, but input is started only if it is off, so a call
    // during editing just moves the rectangle.
    if (!SDL_IsTextInputActive()) SDL_StartTextInput();
}

void WindowView::pollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handleEvent(event);
}

void WindowView::handleEvent(const SDL_Event& event) {
    Director* director = Director::getInstance();
    Application* app = Application::getInstance();
    switch (event.type) {
        case SDL_QUIT:
            // Without an Application there is nobody to ask for an exit, so the director is ended
            // directly. The life-cycle calls below are skipped in that case.
            if (app)
                app->requestExit();
            else
                director->end();
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL gives this id to mouse events it makes up from a touch device; only those of a
            // real mouse become touches here.
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            if (event.button.button == SDL_BUTTON_LEFT && !touching_) {
                touching_ = true;
                director->injectTouch(TouchPhase::Began, toDesign(event.button.x, event.button.y));
            } else if (event.button.button == SDL_BUTTON_X1) {
                director->injectKey(KeyCode::KEY_BACK, true);
            }
            break;
        case SDL_MOUSEMOTION:
            // Movement counts only between a press and its release, so hovering sends nothing.
            if (touching_ && event.motion.which != SDL_TOUCH_MOUSEID)
                director->injectTouch(TouchPhase::Moved, toDesign(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            // A release without a tracked press is ignored, for instance after losing focus has
            // already cancelled the touch.
            if (event.button.button == SDL_BUTTON_LEFT && touching_) {
                touching_ = false;
                director->injectTouch(TouchPhase::Ended, toDesign(event.button.x, event.button.y));
            } else if (event.button.button == SDL_BUTTON_X1) {
                director->injectKey(KeyCode::KEY_BACK, false);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // F3 is kept from the game, both press and release. Holding it toggles the statistics
            // once, since repeats are skipped.
            if (event.key.keysym.sym == SDLK_F3) {
                if (event.type == SDL_KEYDOWN && event.key.repeat == 0)
                    director->setDisplayStats(!director->isDisplayStats());
                break;
            }
            if (event.type == SDL_KEYDOWN && director->isTextInputActive() && isPaste(event.key)) {
                director->injectPaste();
                break;
            }
            KeyMapping mapping;
            // keyFor comes first because `mapping` is unset when it fails. Releases carry a repeat
            // count of 0, so they pass for every mapped key.
            if (keyFor(event.key.keysym.sym, mapping) && (event.key.repeat == 0 || mapping.repeats))
                director->injectKey(mapping.key, event.type == SDL_KEYDOWN);
            break;
        }
        case SDL_TEXTINPUT:
            if (director->isTextInputActive()) director->injectText(event.text.text);
            break;
        case SDL_TEXTEDITING:
            if (director->isTextInputActive())
                director->injectTextComposition(event.edit.text, event.edit.start);
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                    // The flag pairs the two calls: one entry into the background is followed by
                    // one return, even if SDL reports both restored and shown. The shown event of
                    // a newly opened window does nothing.
                    if (!minimised_) {
                        minimised_ = true;
                        if (app) app->applicationDidEnterBackground();
                    }
                    break;
                // Some window managers bring a minimised window back as maximised or merely shown.
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN:
                    if (minimised_) {
                        minimised_ = false;
                        if (app) app->applicationWillEnterForeground();
                    }
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // A press cannot outlive the window's focus: the release would never come.
                    if (touching_) {
                        touching_ = false;
                        int x = 0, y = 0;
                        // A focus event carries no position, so the cancelled touch takes the
                        // mouse's last known one.
                        SDL_GetMouseState(&x, &y);
                        director->injectTouch(TouchPhase::Cancelled, toDesign(x, y));
                    }
                    if (app) app->applicationWillResignActive();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (app) app->applicationDidBecomeActive();
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

// The viewport is set before each draw, so a resize shows in the very next frame.
void WindowView::render(Scene* scene) {
    const ViewFrame frame = currentFrame();
    renderer_->setViewport(frame.scale, frame.offset, frame.pixelHeight, frame.picture);
    lastStats_ = renderer_->drawFrame(scene, overlay_.get());
    // The read has to happen between drawing and presenting, as SDL does not keep the back
    // buffer's contents after a present. The path is cleared whatever the outcome, so a request is
    // tried once.
    if (!pendingScreenshot_.empty()) {
        saveScreenshot(pendingScreenshot_);
        pendingScreenshot_.clear();
    }
    SDL_RenderPresent(sdl_);
}

// Only hides the window. The window and renderer stay usable until the view is destroyed.
void WindowView::end() {
    if (window_) SDL_HideWindow(window_);
}

bool WindowView::saveScreenshot(const std::string& path) const {
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(sdl_, &pw, &ph);
    // The surface has the drawable's pixel size, bars included, and the same pixel format as the
    // read below, so rows are copied without a further conversion.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, pw, ph, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    bool ok =
        SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch) == 0 &&
        IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) eng::logError("WindowView: cannot write screenshot %s: %s", path.c_str(), SDL_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace eng
