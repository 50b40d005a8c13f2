// The windowed backend: an SDL window and renderer. The mouse is the single touch, Escape and the
// mouse's back button are the back key, the close button and window changes reach the application's
// life-cycle call-ins. Resizes keep the starting aspect ratio, scaling uniformly with black bars.
#pragma once

#include <memory>
#include <string>

#include "engine/app/View.h"
#include "engine/render/Renderer.h"
#include "engine/view/ViewFrame.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace eng {

class WindowView : public View {
public:
    // width and height zero: as large as fits the screen at the design aspect ratio (the director's
    // design resolution, else its frame size). Null, logged, when no window can be opened.
    static WindowView* create(const std::string& title, int width = 0, int height = 0);
    ~WindowView() override;

    // The drawable size the window started with: the frame the design resolution maps onto.
    Size getFrameSize() const override { return logicalSize_; }
    void pollEvents() override;
    void render(Scene* scene) override;
    void end() override;

    // Turns one SDL event into touches, keys and life-cycle calls (pollEvents feeds every pending one).
    void handleEvent(const SDL_Event& event);
    // The current mapping of design space onto the window's drawable.
    ViewFrame currentFrame() const;
    // Writes the next rendered frame as PNG (read back before it is presented).
    void screenshotNextFrame(const std::string& path) { pendingScreenshot_ = path; }
    Renderer& getRenderer() { return *renderer_; }
    SDL_Window* getWindow() const { return window_; }

private:
    WindowView() = default;
    bool init(const std::string& title, int width, int height);
    // A window position (points) as design coordinates.
    Vec2 toDesign(int x, int y) const;
    bool saveScreenshot(const std::string& path) const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    Size logicalSize_;
    bool touching_ = false;
    bool minimised_ = false;
    bool ownsVideo_ = false;
    std::string pendingScreenshot_;
};

}  // namespace eng
