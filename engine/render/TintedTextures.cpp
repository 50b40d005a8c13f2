/*
 * Makes copies of a texture's pixels multiplied by a colour and keeps them for reuse. A lookup
 * marks its copy as used, and the end of the frame drops unmarked copies and clears the remaining
 * marks.
 */
#include "engine/render/TintedTextures.h"

#include <SDL.h>

namespace eng {

Texture* TintedTextures::get(Texture* source, Color4B color) {
    // A changed source has a new revision, so its old copy no longer matches and goes unmarked.
    for (Copy& copy : copies_)
        if (copy.source.get() == source && copy.color == color && copy.revision == source->getRevision()) {
            copy.used = true;
            return copy.tinted.get();
        }
    SDL_Surface* from = source->getSurface();
    if (!from) return nullptr;
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, from->w, from->h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!to) return nullptr;
    // SDL's own copy with its own multiplication; the source surface gets its settings back after.
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_GetSurfaceColorMod(from, &r, &g, &b);
    SDL_GetSurfaceAlphaMod(from, &a);
    SDL_GetSurfaceBlendMode(from, &blend);
    SDL_SetSurfaceColorMod(from, color.r, color.g, color.b);
    SDL_SetSurfaceAlphaMod(from, color.a);
    // With blending off, the multiplied pixels, alpha included, replace the blank ones instead of
    // mixing with them.
    SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
    const bool copied = SDL_BlitSurface(from, nullptr, to, nullptr) == 0;
    SDL_SetSurfaceColorMod(from, r, g, b);
    SDL_SetSurfaceAlphaMod(from, a);
    SDL_SetSurfaceBlendMode(from, blend);
    if (!copied) {
        SDL_FreeSurface(to);
        return nullptr;
    }
    // The new texture takes over the surface, so it is not freed here.
    Texture* tinted = Texture::createWithSurface(to);
    if (!tinted) return nullptr;
    tinted->setDebugName(source->getDebugName() + " (tinted)");
    copies_.push_back({source, source->getRevision(), color, tinted});
    return tinted;
}

void TintedTextures::endFrame() {
    std::erase_if(copies_, [](const Copy& copy) { return !copy.used; });
    for (Copy& copy : copies_)
        copy.used = false;
}

}  // namespace eng
