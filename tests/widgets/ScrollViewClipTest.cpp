/*
 * A red container larger than its scroll view is drawn over a blue ground, and single pixels are
 * read back to show where the view cuts it off. The plain quads hand their transformed corners
 * straight to the renderer, so the picture depends on node positions, drawing order and the view's
 * clip. The same points are read twice, with clipping on and then off, and a frame runs before
 * each round so that the pixels match the current setting.
 */
#include <gtest/gtest.h>

#include "engine/app/Director.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/view/HeadlessView.h"
#include "engine/widgets/ScrollView.h"
#include "render/RenderTestScene.h"

namespace {

using eng::Color4B;
using eng::Size;
using eng::Vec2;

// An untextured rectangle of the node's size in its displayed colour.
class Quad : public eng::Node {
public:
    static Quad* create(Size size, eng::Color3B color, Vec2 position) {
        auto* quad = eng::createAutoreleased<Quad>();
        quad->setContentSize(size);
        quad->setColor(color);
        quad->setPosition(position);
        return quad;
    }
    void draw(eng::Renderer& renderer, const eng::AffineTransform& transform) override {
        const Size s = getContentSize();
        const Color4B c(getDisplayedColor(), getDisplayedOpacity());
        const eng::Vertex corners[4] = {{transform.apply({0, 0}), c, {0, 1}},
                                        {transform.apply({s.width, 0}), c, {1, 1}},
                                        {transform.apply({0, s.height}), c, {0, 0}},
                                        {transform.apply({s.width, s.height}), c, {1, 0}}};
        renderer.drawQuad(nullptr, eng::BlendMode::Normal, corners);
    }
};

// A 100 × 100 headless scene whose design units are pixels.
using ScrollViewClipTest = rendertest::RenderTest;

TEST_F(ScrollViewClipTest, TheContainerIsDrawnOnlyInsideTheViewRectangle) {
    const Color4B blue(0, 0, 255, 255), red(255, 0, 0, 255), green(0, 255, 0, 255);
    scene_->addChild(Quad::create({100, 100}, blue.rgb(), {0, 0}));
    eng::ScrollView* scroll = eng::ScrollView::create(Size(50, 50));
    scroll->setPosition(20, 20);
    scroll->setContainerSize(Size(200, 200));
    scroll->addChild(Quad::create({200, 200}, red.rgb(), {0, 0}));
    // The view covers 20 to 70 on both axes. The container starts at 20 - 30 = -10 and ends at
    // 190, so without the clip its red would fill the whole scene.
    scroll->setContentOffset(Vec2(-30, -30));
    scene_->addChild(scroll);
    // Drawn after the view: the clip must be closed by then.
    scene_->addChild(Quad::create({20, 20}, green.rgb(), {80, 0}));

    eng::Director::getInstance()->mainLoop(1.0f / 60);
    struct Probe {
        int x, y;
        Color4B clipped, unclipped;
    };
    // Pixels 69 and 71 lie on either side of the clip edge at 70. The last point is in the green
    // square, which no setting of the view may change.
    const Probe probes[] = {
        {25, 25, red, red},  {69, 69, red, red},  {45, 45, red, red},  {10, 10, blue, red},
        {71, 71, blue, red}, {50, 80, blue, red}, {80, 45, blue, red}, {90, 10, green, green},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(at(p.x, p.y), p.clipped) << p.x << "," << p.y;

    scroll->setClippingToBounds(false);
    eng::Director::getInstance()->mainLoop(1.0f / 60);
    for (const Probe& p : probes)
        EXPECT_EQ(at(p.x, p.y), p.unclipped) << "unclipped " << p.x << "," << p.y;
}

}  // namespace
