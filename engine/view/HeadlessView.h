// The offscreen backend: SDL's software renderer drawing into an RGBA surface of a chosen pixel size.
// Needs no video driver; frames are stepped by the caller and the last one can be saved as PNG.
#pragma once

#include <memory>
#include <string>

#include "engine/app/View.h"
#include "engine/base/Color4B.h"
#include "engine/render/Renderer.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace eng {

class HeadlessView : public View {
public:
    // Null when the surface or the software renderer cannot be made.
    static HeadlessView* create(int pixelsWide, int pixelsHigh);
    ~HeadlessView() override;

    Size getFrameSize() const override;
    // Clears to black, maps the director's design resolution onto the surface, draws the scene.
    void render(Scene* scene) override;

    // Writes the last frame as PNG; false (logged) when the file cannot be written.
    bool screenshot(const std::string& path) const;
    // The colour of one pixel of the last frame, origin top-left.
    Color4B readPixel(int x, int y) const;
    SDL_Surface* getSurface() const { return surface_; }
    Renderer& getRenderer() { return *renderer_; }
    const FrameStats& getLastFrameStats() const { return lastStats_; }

private:
    HeadlessView() = default;
    bool init(int pixelsWide, int pixelsHigh);

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    FrameStats lastStats_;
};

}  // namespace eng
