// An image in memory (an RGBA32 surface) with the GPU copy made lazily for the renderer that draws it,
// so that textures can be made and measured with no renderer at all.
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Size.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace eng {

class Texture : public Ref {
public:
    // Takes ownership of the surface (converted to RGBA32 when it is in another format); null when the
    // surface is null or cannot be converted.
    static Texture* createWithSurface(SDL_Surface* surface);
    // A blank (transparent) texture of the given pixel size.
    static Texture* create(int pixelsWide, int pixelsHigh);
    ~Texture() override;

    int getPixelsWide() const;
    int getPixelsHigh() const;
    Size getContentSize() const {
        return {static_cast<float>(getPixelsWide()), static_cast<float>(getPixelsHigh())};
    }
    SDL_Surface* getSurface() { return surface_; }
    // The surface changed: upload it again before the next draw (glyph atlases grow this way).
    void markDirty() {
        dirty_ = true;
        ++revision_;
    }
    // Grows with every markDirty, so that copies made from the pixels can tell they are out of date.
    unsigned getRevision() const { return revision_; }
    // The GPU copy for this renderer, made or refreshed on demand; null when SDL refuses it.
    SDL_Texture* getSDLTexture(SDL_Renderer* renderer);

    // Where the texture came from, for log lines.
    void setDebugName(const std::string& name) { debugName_ = name; }
    const std::string& getDebugName() const { return debugName_; }

    // Drops every texture's GPU copy made for this renderer; views call it before destroying it.
    static void releaseRendererTextures(SDL_Renderer* renderer);

private:
    Texture() = default;
    void dropSDLTexture();

    SDL_Surface* surface_ = nullptr;
    SDL_Texture* sdlTexture_ = nullptr;
    SDL_Renderer* owner_ = nullptr;
    bool dirty_ = true;
    unsigned revision_ = 0;
    std::string debugName_;
};

}  // namespace eng
