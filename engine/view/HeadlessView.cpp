/*
 * Sets up an SDL renderer that needs no display, draws a scene through it on each call, and gives
 * the frame back as a surface, a PNG or a single pixel. After set-up, window_ tells the two paths
 * apart: with a window the frame has to be copied into surface_, without one it was drawn there.
 * Screenshots and pixel reads both go through getSurface(), which makes that copy at most once per
 * frame.
 */
#include "engine/view/HeadlessView.h"
#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>

#include "engine/app/Director.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/view/ViewFrame.h"

namespace eng {

HeadlessView* HeadlessView::create(int pixelsWide, int pixelsHigh, RendererChoice choice) {
    auto* view = new HeadlessView();
    // init may stop halfway; the destructor checks each member, so deleting the half-built view
    // releases just what was made.
    if (!view->init(pixelsWide, pixelsHigh, choice)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool HeadlessView::init(int pixelsWide, int pixelsHigh, RendererChoice choice) {
    if (pixelsWide <= 0 || pixelsHigh <= 0) return false;
    // ARGB8888: SDL's software renderer has dedicated blitters for tinted copies into targets of this
    // kind; into RGBA32 every tinted copy takes its generic per-pixel path, at almost twice the cost.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, pixelsWide, pixelsHigh, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
        eng::logError("HeadlessView: cannot create %dx%d surface: %s", pixelsWide, pixelsHigh,
                      SDL_GetError());
        return false;
    }
    // The order of the tests matters: Software skips the attempt, Auto carries on after a failed
    // one, and only Gl gives up.
    if (choice != RendererChoice::Software && !initAccelerated(pixelsWide, pixelsHigh) &&
        choice == RendererChoice::Gl) {
        eng::logError("HeadlessView: cannot make an OpenGL renderer without a display: %s", SDL_GetError());
        return false;
    }
    // sdl_ is still null for Software and after a failed attempt, which also leaves window_ null.
    if (!sdl_) sdl_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdl_) {
        eng::logError("HeadlessView: cannot create software renderer: %s", SDL_GetError());
        return false;
    }
    renderer_ = std::make_unique<Renderer>(sdl_);
    return true;
}

bool HeadlessView::initAccelerated(int pixelsWide, int pixelsHigh) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        // Another view started video: only its offscreen driver can serve here.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || SDL_strcmp(driver, "offscreen") != 0) {
            SDL_SetError("video already runs on the %s driver", driver ? driver : "(none)");
            return false;
        }
        // SDL counts the starts of a subsystem, so this one pairs with the view's own quit and
        // leaves the other view's video running.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    } else {
        // The offscreen driver reaches OpenGL through EGL with no display. The hint is taken back at
        // once, so that a window made later picks its own driver again.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        const int started = SDL_InitSubSystem(SDL_INIT_VIDEO);
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (started != 0) return false;
    }
    ownsVideo_ = true;
    window_ = SDL_CreateWindow("", 0, 0, pixelsWide, pixelsHigh, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window_) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    int drawableWide = 0, drawableHigh = 0;
    if (sdl_) SDL_GetRendererOutputSize(sdl_, &drawableWide, &drawableHigh);
    // surface_ was made at the requested size and is filled by reading the whole output, so a
    // renderer of another size is refused.
    if (sdl_ && drawableWide == pixelsWide && drawableHigh == pixelsHigh) return true;
    if (sdl_) {
        SDL_SetError("the OpenGL frame is %dx%d, not %dx%d", drawableWide, drawableHigh, pixelsWide,
                     pixelsHigh);
        SDL_DestroyRenderer(sdl_);
        sdl_ = nullptr;
    }
    // Each member is cleared as it is undone, so that init can go on to the software renderer and
    // the destructor does not release anything twice.
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ownsVideo_ = false;
    return false;
}

HeadlessView::~HeadlessView() {
    // Order matters: the Renderer goes before the sdl_ it draws with, textures before the SDL
    // renderer they belong to, and surface_ last because the software renderer draws into it.
    renderer_.reset();
    if (sdl_) {
        Texture::releaseRendererTextures(sdl_);
        SDL_DestroyRenderer(sdl_);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (surface_) SDL_FreeSurface(surface_);
}

Size HeadlessView::getFrameSize() const {
    return {static_cast<float>(surface_->w), static_cast<float>(surface_->h)};
}

const char* HeadlessView::getRendererName() const {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(sdl_, &info) == 0 ? info.name : "unknown";
}

void HeadlessView::render(Scene* scene) {
    const Size size = getFrameSize();
    const ViewFrame frame =
        ViewFrame::compute(Director::getInstance()->getDesignResolutionSize(), size, size);
    renderer_->setViewport(frame.scale, frame.offset, frame.pixelHeight, frame.picture);
    lastStats_ = renderer_->drawFrame(scene, overlay_.get());
    // SDL may hold draw commands back until a present; on the software path this completes the
    // frame in surface_, which getSurface() then returns as it is.
    SDL_RenderPresent(sdl_);
}

// The view keeps ownership: the surface is freed with it, and later frames overwrite the pixels.
SDL_Surface* HeadlessView::getSurface() const {
    if (window_ && surfaceFrame_ != renderer_->getFramesEnded()) {
        // The offscreen window's frame is a pbuffer, which presenting leaves as drawn.
        if (SDL_RenderReadPixels(sdl_, nullptr, surface_->format->format, surface_->pixels,
                                 surface_->pitch) != 0)
            eng::logError("HeadlessView: cannot read the frame back: %s", SDL_GetError());
        surfaceFrame_ = renderer_->getFramesEnded();
    }
    return surface_;
}

bool HeadlessView::screenshot(const std::string& path) const {
    if (IMG_SavePNG(getSurface(), path.c_str()) != 0) {
        eng::logError("HeadlessView: cannot write screenshot %s: %s", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

Color4B HeadlessView::readPixel(int x, int y) const {
    const SDL_Surface* frame = getSurface();
    if (x < 0 || y < 0 || x >= frame->w || y >= frame->h) return {0, 0, 0, 0};
    // Rows are pitch bytes apart, which can be more than the width times 4 bytes a pixel.
    const auto* row = static_cast<const std::uint8_t*>(frame->pixels) + y * frame->pitch;
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, row + x * 4, sizeof pixel);
    Color4B c;
    SDL_GetRGBA(pixel, frame->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

}  // namespace eng
