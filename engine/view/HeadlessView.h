// The offscreen backend: frames of a chosen pixel size drawn without a display, through SDL's OpenGL
// renderer on the offscreen video driver (EGL; Mesa's llvmpipe on a machine without a GPU) or through
// the software renderer into a surface. Frames are stepped by the caller, and the last one is read
// back the same way on both paths for pixels and PNG screenshots.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/app/View.h"
#include "engine/base/Color4B.h"
#include "engine/render/Renderer.h"
#include "engine/view/RendererChoice.h"

struct SDL_Surface;
struct SDL_Renderer;
struct SDL_Window;

namespace eng {

class HeadlessView : public View {
public:
    // Auto draws through OpenGL when a context can be made without a display, else through the
    // software renderer; Gl fails (null, logged) without one. Null when no renderer can be made.
    static HeadlessView* create(int pixelsWide, int pixelsHigh, RendererChoice choice = RendererChoice::Auto);
    ~HeadlessView() override;

    Size getFrameSize() const override;
    // Clears to black, maps the director's design resolution onto the frame, draws the scene.
    void render(Scene* scene) override;

    // Writes the last frame as PNG; false (logged) when the file cannot be written.
    bool screenshot(const std::string& path) const;
    // The colour of one pixel of the last frame, origin top-left.
    Color4B readPixel(int x, int y) const;
    // The last frame as an ARGB8888 surface (read back from the GPU on the OpenGL path).
    SDL_Surface* getSurface() const;
    Renderer& getRenderer() { return *renderer_; }
    // SDL's name of the renderer that draws: "opengl", "opengles2", "software".
    const char* getRendererName() const override;
    bool isAccelerated() const { return window_ != nullptr; }
    FrameStats getLastFrameStats() const override { return lastStats_; }

private:
    HeadlessView() = default;
    bool init(int pixelsWide, int pixelsHigh, RendererChoice choice);
    // An OpenGL renderer on a hidden window of the offscreen video driver; false, undone, when none.
    bool initAccelerated(int pixelsWide, int pixelsHigh);

    // The frame as the caller sees it: drawn into directly by the software renderer, filled from the
    // GPU on demand on the OpenGL path, once for each frame the renderer ends.
    SDL_Surface* surface_ = nullptr;
    mutable std::uint64_t surfaceFrame_ = 0;
    SDL_Window* window_ = nullptr;
    bool ownsVideo_ = false;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    FrameStats lastStats_;
};

}  // namespace eng
