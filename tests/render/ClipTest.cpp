// Geometry outside the picture never reaches SDL, and what is cut to the picture draws as SDL's own
// clipping of the whole shape would.
#include <SDL.h>

#include <limits>
#include <vector>

#include "RenderTestScene.h"
#include "engine/render/ClipGeometry.h"

namespace {

using eng::Color4B;
using eng::Size;
using eng::Vec2;

// A textured rectangle of the node's size, drawn as one quad or as a mesh of two triangles.
class Shape : public eng::Node {
public:
    static Shape* create(eng::Texture* texture, Vec2 position, Size size, float rotation, bool mesh) {
        auto* shape = eng::createAutoreleased<Shape>();
        shape->texture_ = texture;
        shape->mesh_ = mesh;
        shape->setContentSize(size);
        shape->setPosition(position);
        shape->setRotation(rotation);
        return shape;
    }
    void draw(eng::Renderer& renderer, const eng::AffineTransform& transform) override {
        const Size s = getContentSize();
        const Color4B white(255, 255, 255, 255);
        const eng::Vertex corners[4] = {{transform.apply({0, 0}), white, {0, 1}},
                                        {transform.apply({s.width, 0}), white, {1, 1}},
                                        {transform.apply({0, s.height}), white, {0, 0}},
                                        {transform.apply({s.width, s.height}), white, {1, 0}}};
        if (!mesh_) {
            renderer.drawQuad(texture_, eng::BlendMode::Normal, corners);
            return;
        }
        const int indices[6] = {0, 1, 2, 2, 1, 3};
        renderer.drawTriangles(texture_, eng::BlendMode::Normal, corners, 4, indices, 6);
    }

private:
    eng::Texture* texture_ = nullptr;
    bool mesh_ = false;
};

constexpr std::size_t kSomeTriangles = std::numeric_limits<std::size_t>::max();

class ClipTest : public rendertest::RenderTest {
protected:
    // The frame's pixels, drawn with the picture's bounds (culling and clipping on) or without.
    std::vector<Color4B> draw(bool bounded) {
        eng::Renderer& renderer = view_->getRenderer();
        renderer.setViewport(1, {0, 0}, 100, bounded ? Size(100, 100) : Size());
        renderer.drawFrame(scene_);
        std::vector<Color4B> pixels;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                pixels.push_back(view_->readPixel(x, y));
        return pixels;
    }
};

TEST_F(ClipTest, OffScreenGeometryIsLeftOutAndTheRestIsCutToThePicture) {
    // A ramp of 4 a texel, texels about 16 pixels wide on the large shapes.
    eng::RefPtr<eng::Texture> texture(rendertest::makeTexture(64, 64, [](int x, int y) {
        return Color4B(static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4), 128, 255);
    }));
    struct Case {
        const char* what;
        Vec2 position;
        Size size;
        float rotation;
        bool mesh;
        std::size_t triangles;
        float reach;  // how far past the picture a kept corner may lie
    } cases[] = {
        {"inside", {20, 20}, {40, 40}, 0, false, 2, 0},
        {"inside, mesh", {20, 20}, {40, 40}, 0, true, 2, 0},
        {"left of the picture", {-300, 10}, {200, 50}, 0, false, 0, 0},
        {"above the picture, mesh", {10, 150}, {50, 200}, 0, true, 0, 0},
        {"below the picture, turned", {50, -40}, {30, 30}, 45, false, 0, 0},
        // An upright rectangle keeps the texels the cut goes through and one more: two of 15.6 pixels.
        {"large and upright, cut as one rectangle", {-450, -430}, {1000, 1000}, 0, false, 2, 32},
        {"large mesh of one quad, cut as one rectangle too", {-450, -430}, {1000, 1000}, 0, true, 2, 32},
        {"large and turned", {-450, 50}, {1000, 1000}, 30, false, kSomeTriangles, 0},
        {"large turned mesh", {50, -450}, {1000, 1000}, -60, true, kSomeTriangles, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene_->removeAllChildren();
        scene_->addChild(Shape::create(texture.get(), c.position, c.size, c.rotation, c.mesh));
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        view_->getRenderer().setCapture(&vertices, &indices);
        const std::vector<Color4B> cut = draw(true);
        view_->getRenderer().setCapture(nullptr, nullptr);
        const std::size_t triangles = view_->getRenderer().getFrameStats().triangles;
        EXPECT_EQ(triangles, indices.size() / 3);
        if (c.triangles == kSomeTriangles)
            EXPECT_GT(triangles, 0u);
        else
            EXPECT_EQ(triangles, c.triangles);
        for (const int index : indices) {
            const SDL_Vertex& v = vertices[static_cast<std::size_t>(index)];
            const float reach = c.reach + 1e-3f;
            EXPECT_GE(v.position.x, -reach);
            EXPECT_LE(v.position.x, 100 + reach);
            EXPECT_GE(v.position.y, -reach);
            EXPECT_LE(v.position.y, 100 + reach);
        }
        const std::vector<Color4B> whole = draw(false);
        // Within two steps of the ramp: SDL samples cut triangles nearest and whole rectangles
        // filtered, and its rasteriser may round a texel edge to the next pixel. A cut that turned or
        // moved the picture would be far off.
        int wrong = 0;
        for (std::size_t i = 0; i < cut.size(); ++i)
            wrong += !rendertest::near(cut[i], whole[i], 8);
        EXPECT_EQ(wrong, 0) << "pixels differ from SDL's own clipping of the whole shape";
    }
}

TEST(ClipGeometryTest, ATriangleIsCutToTheBoundsWithItsAttributesInterpolated) {
    const eng::ClipBounds bounds{0, 0, 10, 10};
    // A right triangle over the bounds' right edge: red at the left, blue at the right.
    const SDL_Vertex a{{5, 0}, {255, 0, 0, 255}, {0, 0}};
    const SDL_Vertex b{{15, 0}, {0, 0, 255, 255}, {1, 0}};
    const SDL_Vertex c{{5, 10}, {255, 0, 0, 255}, {0, 1}};
    SDL_Vertex out[eng::kMaxClippedCorners];
    const int corners = eng::clipTriangle(a, b, c, bounds, out);
    ASSERT_EQ(corners, 4);
    for (int i = 0; i < corners; ++i) {
        EXPECT_EQ(eng::outcode(out[i].position, bounds), 0u);
        if (out[i].position.x == 10) {
            // Halfway along the cut edge from red to blue.
            EXPECT_NEAR(out[i].color.r, 128, 1);
            EXPECT_NEAR(out[i].color.b, 128, 1);
            EXPECT_NEAR(out[i].tex_coord.x, 0.5f, 1e-5f);
        }
    }
    const SDL_Vertex far{{50, 50}, {}, {}};
    EXPECT_EQ(eng::clipTriangle(far, {{60, 50}, {}, {}}, {{50, 60}, {}, {}}, bounds, out), 0);
}

}  // namespace
