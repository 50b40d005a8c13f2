// The windowed backend: an SDL window and renderer. The mouse is the single touch, Escape and the
// mouse's back button are the back key, the close button and window changes reach the application's
// life-cycle call-ins. While text input is on, SDL's text and input method events become text input
// and Ctrl+V pastes. Resizes keep the starting aspect ratio, scaling uniformly with black bars.
#pragma once

#include <memory>
#include <string>

#include "engine/app/View.h"
#include "engine/render/Renderer.h"
#include "engine/view/RendererChoice.h"
#include "engine/view/ViewFrame.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Point;
union SDL_Event;

namespace eng {

class WindowView : public View {
public:
    // A window of width x height points. Null, logged, when no window can be opened. Auto draws with
    // an accelerated renderer synchronised to the display, else (saying so) with the software one; Gl
    // fails without an accelerated one.
    static WindowView* create(const std::string& title, int width, int height,
                              RendererChoice choice = RendererChoice::Auto);
    // A window as large as fitToScreen makes it on the first display at the aspect ratio of `shape`.
    static WindowView* createFitting(const std::string& title, const Size& shape,
                                     RendererChoice choice = RendererChoice::Auto);
    // The largest whole size within nine tenths of the usable display area (room for the title bar
    // and panels) at the aspect ratio of `shape`, rounded so that it is never narrower than the shape:
    // a picture laid out for the shape at a fixed height then always fits the window's width.
    static Size fitToScreen(const Size& usableDisplay, const Size& shape);
    ~WindowView() override;

    // The drawable size the window started with: the frame the design resolution maps onto.
    Size getFrameSize() const override { return logicalSize_; }
    void pollEvents() override;
    void render(Scene* scene) override;
    void end() override;
    // SDL's text input follows the director's; the input method's candidate window goes by the rect.
    void setTextInput(bool active, const Rect& designRect) override;

    // Turns one SDL event into touches, keys and life-cycle calls (pollEvents feeds every pending one).
    void handleEvent(const SDL_Event& event);
    // The current mapping of design space onto the window's drawable.
    ViewFrame currentFrame() const;
    // Writes the next rendered frame as PNG (read back before it is presented).
    void screenshotNextFrame(const std::string& path) { pendingScreenshot_ = path; }
    Renderer& getRenderer() { return *renderer_; }
    SDL_Window* getWindow() const { return window_; }
    // SDL's name of the renderer that draws: "opengl", "opengles2", "software".
    const char* getRendererName() const override;
    FrameStats getLastFrameStats() const override { return lastStats_; }

private:
    WindowView() = default;
    // Zero width and height: the size fitToScreen gives for `shape`.
    static WindowView* make(const std::string& title, int width, int height, const Size& shape,
                            RendererChoice choice);
    bool init(const std::string& title, int width, int height, const Size& shape, RendererChoice choice);
    bool createRenderer(RendererChoice choice);
    // A window position (points) as design coordinates.
    Vec2 toDesign(int x, int y) const;
    // A design point as a window position (points).
    SDL_Point toWindow(Vec2 design) const;
    bool saveScreenshot(const std::string& path) const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    FrameStats lastStats_;
    Size logicalSize_;
    bool touching_ = false;
    bool minimised_ = false;
    bool ownsVideo_ = false;
    std::string pendingScreenshot_;
};

}  // namespace eng
