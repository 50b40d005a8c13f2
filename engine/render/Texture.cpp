/*
 * Keeps each image as an RGBA32 surface in memory and copies it to the GPU only when a renderer
 * asks for it. Creation takes over the surface and enters the texture in a process-wide list; the
 * destructor takes it out again. Drawing goes through getSDLTexture, which remakes the GPU copy
 * when the renderer changes and uploads the pixels when they are marked dirty. Before a renderer
 * is destroyed, releaseRendererTextures walks the list and drops the copies it owns, and the
 * surfaces stay for a later renderer.
 */
#include "engine/render/Texture.h"
#include "engine/base/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace eng {

namespace {

// Every live texture, so that a renderer going away can take its GPU copies with it. Never destroyed:
// textures held by other static objects may die after it would have.
std::vector<Texture*>& liveTextures() {
    static auto* textures = new std::vector<Texture*>();
    return *textures;
}

}  // namespace

Texture* Texture::createWithSurface(SDL_Surface* surface) {
    if (!surface) return nullptr;
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        // The original is freed whether or not the conversion worked, so the caller must not touch
        // the surface after this call.
        SDL_FreeSurface(surface);
        if (!converted) {
            eng::logError("Texture: cannot convert surface to RGBA: %s", SDL_GetError());
            return nullptr;
        }
        surface = converted;
    }
    auto* texture = new Texture();
    texture->surface_ = surface;
    liveTextures().push_back(texture);
    texture->autorelease();
    return texture;
}

Texture* Texture::create(int pixelsWide, int pixelsHigh) {
    if (pixelsWide <= 0 || pixelsHigh <= 0) return nullptr;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, pixelsWide, pixelsHigh, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    SDL_FillRect(surface, nullptr, 0);
    return createWithSurface(surface);
}

Texture::~Texture() {
    auto& live = liveTextures();
    auto it = std::find(live.begin(), live.end(), this);
    // The last entry fills the gap, so removal shifts nothing, but the list keeps no order.
    if (it != live.end()) {
        *it = live.back();
        live.pop_back();
    }
    dropSDLTexture();
    SDL_FreeSurface(surface_);
}

int Texture::getPixelsWide() const {
    return surface_ ? surface_->w : 0;
}

int Texture::getPixelsHigh() const {
    return surface_ ? surface_->h : 0;
}

void Texture::dropSDLTexture() {
    if (sdlTexture_) SDL_DestroyTexture(sdlTexture_);
    sdlTexture_ = nullptr;
    owner_ = nullptr;
    // A new GPU texture has no pixels yet, so the next one made must be filled from the surface.
    dirty_ = true;
}

SDL_Texture* Texture::getSDLTexture(SDL_Renderer* renderer) {
    if (!renderer || !surface_) return nullptr;
    if (owner_ != renderer) {
        dropSDLTexture();
        sdlTexture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                        surface_->w, surface_->h);
        if (!sdlTexture_) {
            eng::logError("Texture: cannot create texture for %s: %s",
                          debugName_.empty() ? "(unnamed)" : debugName_.c_str(), SDL_GetError());
            // owner_ is still null here, so the next call tries again.
            return nullptr;
        }
        owner_ = renderer;
        SDL_SetTextureScaleMode(sdlTexture_, SDL_ScaleModeLinear);
    }
    if (dirty_) {
        SDL_UpdateTexture(sdlTexture_, nullptr, surface_->pixels, surface_->pitch);
        dirty_ = false;
    }
    return sdlTexture_;
}

void Texture::releaseRendererTextures(SDL_Renderer* renderer) {
    for (Texture* texture : liveTextures())
        if (texture->owner_ == renderer) texture->dropSDLTexture();
}

}  // namespace eng
