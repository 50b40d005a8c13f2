#include "engine/view/HeadlessView.h"
#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>

#include "engine/app/Director.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/view/ViewFrame.h"

namespace eng {

HeadlessView* HeadlessView::create(int pixelsWide, int pixelsHigh) {
    auto* view = new HeadlessView();
    if (!view->init(pixelsWide, pixelsHigh)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool HeadlessView::init(int pixelsWide, int pixelsHigh) {
    if (pixelsWide <= 0 || pixelsHigh <= 0) return false;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, pixelsWide, pixelsHigh, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface_) {
        eng::logError("HeadlessView: cannot create %dx%d surface: %s", pixelsWide, pixelsHigh,
                      SDL_GetError());
        return false;
    }
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdl_) {
        eng::logError("HeadlessView: cannot create software renderer: %s", SDL_GetError());
        return false;
    }
    renderer_ = std::make_unique<Renderer>(sdl_);
    return true;
}

HeadlessView::~HeadlessView() {
    renderer_.reset();
    if (sdl_) {
        Texture::releaseRendererTextures(sdl_);
        SDL_DestroyRenderer(sdl_);
    }
    if (surface_) SDL_FreeSurface(surface_);
}

Size HeadlessView::getFrameSize() const {
    return {static_cast<float>(surface_->w), static_cast<float>(surface_->h)};
}

void HeadlessView::render(Scene* scene) {
    const Size size = getFrameSize();
    const ViewFrame frame =
        ViewFrame::compute(Director::getInstance()->getDesignResolutionSize(), size, size);
    renderer_->setViewport(frame.scale, frame.offset, frame.pixelHeight, frame.picture);
    lastStats_ = renderer_->drawFrame(scene);
    SDL_RenderPresent(sdl_);
}

bool HeadlessView::screenshot(const std::string& path) const {
    if (IMG_SavePNG(surface_, path.c_str()) != 0) {
        eng::logError("HeadlessView: cannot write screenshot %s: %s", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

Color4B HeadlessView::readPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {0, 0, 0, 0};
    const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
    const std::uint8_t* p = row + x * 4;
    // RGBA32 is R, G, B, A in memory order on every platform.
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace eng
