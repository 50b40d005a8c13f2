// The progress sprite's bar and radial meshes against the vertices and indices they must draw, and the
// percentage animation.
#include "ui/KvSprite.h"

#include <gtest/gtest.h>

#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "ui/UiTestFixture.h"

namespace {

using eng::Vec2;

// A 100 × 20 picture at (50, 10) of a 200 × 40 texture: u runs 0.25..0.75, v 0.25 (top)..0.75 (bottom).
class KvSpriteTest : public uitest::UiTest {
protected:
    KvSprite* sprite(KvSprite::Type type) {
        // The picture covers only the middle of the texture, so a mesh that mapped the whole
        // texture would give other coordinates than those expected.
        eng::Texture* texture = eng::Texture::create(200, 40);
        KvSprite* s = KvSprite::create();
        s->setSpriteFrame(eng::SpriteFrame::create(texture, eng::Rect(50, 10, 100, 20)));
        s->setProgressType(type);
        scene_->addChild(s);
        return s;
    }
    // Positions grow upwards and v grows downwards, so a vertex at y 0 has the larger v, 0.75. The
    // tolerance takes up float rounding.
    static void expectVertex(const eng::Vertex& v, Vec2 position, Vec2 uv) {
        EXPECT_NEAR(v.position.x, position.x, 1e-4);
        EXPECT_NEAR(v.position.y, position.y, 1e-4);
        EXPECT_NEAR(v.texCoord.x, uv.x, 1e-4);
        EXPECT_NEAR(v.texCoord.y, uv.y, 1e-4);
    }
};

TEST_F(KvSpriteTest, BarMeshCutsTheTextureWithThePicture) {
    KvSprite* bar = sprite(KvSprite::TypeBar);
    // The corners run bottom left, top left, top right, bottom right, and the two triangles share
    // the diagonal from 0 to 2. The checks below rely on this order.
    EXPECT_EQ(bar->getIndices(), (std::vector<int>{0, 1, 2, 0, 2, 3}));
    ASSERT_EQ(bar->getVertices().size(), 4u);

    // 0 %: no width.
    expectVertex(bar->getVertices()[0], {0, 0}, {0.25f, 0.75f});
    expectVertex(bar->getVertices()[2], {0, 20}, {0.25f, 0.25f});

    bar->setPercentage(100);
    expectVertex(bar->getVertices()[0], {0, 0}, {0.25f, 0.75f});
    expectVertex(bar->getVertices()[1], {0, 20}, {0.25f, 0.25f});
    expectVertex(bar->getVertices()[2], {100, 20}, {0.75f, 0.25f});
    expectVertex(bar->getVertices()[3], {100, 0}, {0.75f, 0.75f});

    // The right edge moves to 40 of 100 and u with it, 0.25 + 0.4 × 0.5 = 0.45, so the picture is
    // cut, not squeezed.
    bar->setPercentage(40);
    expectVertex(bar->getVertices()[3], {40, 0}, {0.45f, 0.75f});

    // From the middle, both ways.
    bar->setProgressMid({0.5f, 0.5f});
    // Half the width is 50, laid 25 to each side of the middle: x runs from 25 to 75 and u from
    // 0.375 to 0.625.
    bar->setPercentage(50);
    expectVertex(bar->getVertices()[0], {25, 0}, {0.375f, 0.75f});
    expectVertex(bar->getVertices()[2], {75, 20}, {0.625f, 0.25f});

    // No horizontal rate: full width.
    bar->setProgressRate({0, 0});
    bar->setPercentage(10);
    expectVertex(bar->getVertices()[3], {100, 0}, {0.75f, 0.75f});

    // Values out of range are clamped to 0 and 100, so the mesh never reaches past the picture.
    bar->setPercentage(250);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 100);
    bar->setPercentage(-5);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 0);
}

TEST_F(KvSpriteTest, RadialMeshWipesClockwiseFromTwelve) {
    KvSprite* radial = sprite(KvSprite::TypeRadial);
    // The centre and nine points around the edge. The last lies on the first, at twelve o'clock,
    // so that the eighth triangle can close the circle.
    ASSERT_EQ(radial->getVertices().size(), 10u);
    ASSERT_EQ(radial->getIndices().size(), 24u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(radial->getIndices()[3 * i], 0);
        EXPECT_EQ(radial->getIndices()[3 * i + 1], i + 1);
        EXPECT_EQ(radial->getIndices()[3 * i + 2], i + 2);
    }
    // The index list stays whole at every percentage; only the number of indices drawn changes.
    EXPECT_EQ(radial->getDrawnIndexCount(), 0);

    radial->setPercentage(100);
    EXPECT_EQ(radial->getDrawnIndexCount(), 24);
    const Vec2 places[10] = {{50, 10}, {50, 20}, {100, 20}, {100, 10}, {100, 0},
                             {50, 0},  {0, 0},   {0, 10},   {0, 20},   {50, 20}};
    for (int i = 0; i < 10; ++i) {
        const Vec2 p = places[i];
        expectVertex(radial->getVertices()[i], p, {0.25f + p.x / 200, 0.25f + (20 - p.y) / 40});
    }

    // 10 %: one triangle whose far corner is 80 % of the way from twelve o'clock to the top right.
    radial->setPercentage(10);
    // Each triangle stands for 12.5 %, and 10 / 12.5 = 0.8. The corner goes from x 50 towards 100
    // and stops at 90, where u is 0.25 + 90 / 200 = 0.7.
    EXPECT_EQ(radial->getDrawnIndexCount(), 3);
    expectVertex(radial->getVertices()[2], {90, 20}, {0.7f, 0.25f});

    radial->setPercentage(50);
    EXPECT_EQ(radial->getDrawnIndexCount(), 12);
    // 56.25 / 12.5 = 4.5, so a fifth triangle is drawn and its far corner stops halfway along the
    // bottom edge, between x 50 and 0.
    radial->setPercentage(56.25f);
    EXPECT_EQ(radial->getDrawnIndexCount(), 15);
    expectVertex(radial->getVertices()[6], {25, 0}, {0.375f, 0.75f});
}

TEST_F(KvSpriteTest, PercentageAnimatesToTheTargetAndFrameChangesKeepIt) {
    KvSprite* bar = sprite(KvSprite::TypeBar);
    bar->setPercentage(100, 1);
    step(0.5f);
    EXPECT_NEAR(bar->getPercentage(), 50, 1e-3);
    step(0.25f);
    // A new target starts from the value reached, here 75 after three quarters of a second. Half
    // of the way down to 0 is 37.5; starting from 100 would give 50.
    bar->setPercentage(0, 0.5f);
    step(0.25f);
    EXPECT_NEAR(bar->getPercentage(), 37.5f, 1e-3);
    step(0.3f);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 0);
    EXPECT_FALSE(bar->isAnimating());

    bar->setPercentage(30);
    // The mesh has to be rebuilt from the new frame: 30 % of 60 is 18, and as the frame fills its
    // texture, u is 18 / 60 = 0.3 and v at the bottom is 1.
    bar->setSpriteFrame(eng::SpriteFrame::create(eng::Texture::create(60, 60), eng::Rect(0, 0, 60, 60)));
    EXPECT_FLOAT_EQ(bar->getPercentage(), 30);
    expectVertex(bar->getVertices()[3], {18, 0}, {0.3f, 1});
}

TEST_F(KvSpriteTest, APlainSpriteIgnoresThePercentageAndAMissingFrameGivesAnEmptySprite) {
    KvSprite* plain = sprite(KvSprite::TypeSprite);
    // Without a progress type there is no mesh to cut, so the percentage stays at 0.
    plain->setPercentage(50);
    EXPECT_FLOAT_EQ(plain->getPercentage(), 0);
    EXPECT_TRUE(plain->getVertices().empty());

    eng::LogCapture log;
    KvSprite* missing = KvSprite::createWithSpriteFrameName("no_bar.png");
    ASSERT_NE(missing, nullptr) << "callers use the sprite as they would any other";
    EXPECT_EQ(log.lineCount(), 1);
    EXPECT_TRUE(log.contains("no_bar.png"));
    // A sprite without a frame must take the same calls as a loaded one: its size is zero, so even
    // 100 % covers nothing.
    missing->setProgressType(KvSprite::TypeBar);
    missing->setPercentage(100);
    EXPECT_EQ(missing->getContentSize(), eng::Size(0, 0)) << "it draws nothing";
    EXPECT_EQ(missing->getTexture(), nullptr);
    // The counterpart with a frame that exists, showing that the null texture above comes from the
    // missing name.
    EXPECT_NE(KvSprite::createWithSpriteFrameName("bar.png")->getTexture(), nullptr);
}

}  // namespace
