// Nine-slice sprites, coloured layers and progress timers, checked on rendered pixels.
#include <cmath>
#include <numbers>

#include "RenderTestScene.h"
#include "engine/render/LayerColor.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/Scale9Sprite.h"

using eng::Color4B;
using rendertest::near;

namespace {

// Renders small scenes and reads single pixels back to check stretched panels, filled layers and
// progress timers. A test builds a node from a texture made in memory, adds it to scene_, calls
// frame() and samples the result through at(), so a change to a node needs another frame() before
// it can be seen. The view is 100 by 100 with y pointing up, while texture rows count from the
// top.
const Color4B kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255}, kRed{255, 0, 0, 255},
    kMagenta{255, 0, 255, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255},
    kGrey{128, 128, 128, 255};

class DrawablesTest : public rendertest::RenderTest {};

// 30 × 30: 10-pixel corners (top-left split red | magenta at x = 5), grey edges, white centre.
eng::Texture* nineSliceTexture() {
    // Integer division gives column and row 0, 1 or 2. The centre must be tested before the edges,
    // because it would match the grey test too; what is left after both is a corner.
    return rendertest::makeTexture(30, 30, [](int x, int y) {
        const int col = x / 10, row = y / 10;
        if (col == 1 && row == 1) return kWhite;
        if (col == 1 || row == 1) return kGrey;
        if (row == 0) return col == 0 ? (x < 5 ? kRed : kMagenta) : kGreen;
        return col == 0 ? kBlue : kYellow;
    });
}

TEST_F(DrawablesTest, NineSliceKeepsCornersUnstretchedAtLargeSizes) {
    auto* picture = eng::SpriteFrame::create(nineSliceTexture(), eng::Rect(0, 0, 30, 30));
    eng::Scale9Sprite* panel = eng::Scale9Sprite::createWithSpriteFrame(picture, eng::Rect(10, 10, 10, 10));
    EXPECT_EQ(panel->getContentSize(), eng::Size(30, 30));
    panel->setContentSize({90, 90});
    panel->setAnchorPoint({0, 0});
    panel->setPosition(5, 5);
    scene_->addChild(panel);
    frame();
    // The top-left corner covers x 5..15, y 85..95, its red | magenta split still 5 pixels in.
    EXPECT_TRUE(near(at(7, 92), kRed));
    EXPECT_TRUE(near(at(12, 92), kMagenta));
    EXPECT_TRUE(near(at(17, 92), kGrey)) << "the top edge starts right after the corner";
    EXPECT_TRUE(near(at(90, 92), kGreen));
    EXPECT_TRUE(near(at(7, 8), kBlue));
    EXPECT_TRUE(near(at(92, 8), kYellow));
    EXPECT_TRUE(near(at(50, 50), kWhite));
    EXPECT_TRUE(near(at(50, 8), kGrey));
    EXPECT_TRUE(near(at(2, 50), kBlack));

    // A new frame keeps the size; smaller than the caps, the caps shrink to fit.
    panel->setSpriteFrame(picture);
    EXPECT_EQ(panel->getContentSize(), eng::Size(90, 90));
    // Two 10-pixel caps need 20, so in 10 they get 5 each: the top-left one covers x 5..10, y
    // 10..15, red up to 7.5, and the bottom-right one x 10..15, y 5..10.
    panel->setContentSize({10, 10});
    frame();
    EXPECT_TRUE(near(at(6, 13), kRed));
    EXPECT_TRUE(near(at(13, 7), kYellow));
    EXPECT_TRUE(near(at(20, 20), kBlack));
}

TEST_F(DrawablesTest, NineSliceSlicesMeetWithoutSeamsAtFractionalPlaces) {
    auto* picture =
        eng::SpriteFrame::create(rendertest::solidTexture(30, 30, kWhite), eng::Rect(0, 0, 30, 30));
    // The left cap is 9.7 wide, so its border falls between pixels at offset 0 (5 + 9.7 = 14.7)
    // and on a pixel edge at 0.3 (15.0). The picture is plain white, so a darker pixel inside the
    // panel means a gap.
    for (float offset : {0.0f, 0.3f, 0.5f, 0.7f}) {
        // A panel left from the previous round would show through a gap and hide it.
        scene_->removeAllChildren();
        eng::Scale9Sprite* panel =
            eng::Scale9Sprite::createWithSpriteFrame(picture, eng::Rect(9.7f, 9.7f, 10, 10));
        panel->setContentSize({81.3f + offset, 77.9f});
        panel->setAnchorPoint({0, 0});
        panel->setPosition(5 + offset, 7 + offset);
        scene_->addChild(panel);
        frame();
        // Stays clear of partly covered border pixels: the panel spans x 5..86.3 at offset 0 and
        // 5.7..87.7 at 0.7.
        for (int x = 8; x < 85; ++x)
            ASSERT_TRUE(near(at(x, 50), kWhite)) << "offset " << offset << ", x " << x;
        for (int y = 10; y < 83; ++y)
            ASSERT_TRUE(near(at(50, y), kWhite)) << "offset " << offset << ", y " << y;
    }
}

TEST_F(DrawablesTest, NineSliceFromFileWithDefaultThirdsAndEmptyWhenMissing) {
    // Cached under the file name, the texture is found by create() without a file on disk.
    eng::TextureCache::getInstance()->addTexture("panel.png", nineSliceTexture());
    eng::Scale9Sprite* panel = eng::Scale9Sprite::create("panel.png");
    panel->setContentSize({60, 60});
    // Centred here, the panel covers 20..80, so its top-left corner is x 20..30, y 70..80, with
    // red up to 25.
    panel->setPosition(50, 50);
    scene_->addChild(panel);
    frame();
    EXPECT_TRUE(near(at(22, 77), kRed));
    EXPECT_TRUE(near(at(27, 77), kMagenta));
    EXPECT_TRUE(near(at(50, 50), kWhite));

    eng::Scale9Sprite* missing = eng::Scale9Sprite::createWithSpriteFrameName("missing_box.png");
    ASSERT_NE(missing, nullptr);
    missing->setContentSize({50, 50});
    // The other panel has to go first, or its own drawing would be counted.
    panel->removeFromParent();
    scene_->addChild(missing);
    EXPECT_EQ(frame().drawCalls, 0u);
}

TEST_F(DrawablesTest, ColouredLayerFillsItsSizeWithOpacity) {
    eng::LayerColor* back = eng::LayerColor::create({0, 0, 255, 255});
    EXPECT_EQ(back->getContentSize(), eng::Size(100, 100));
    scene_->addChild(back);
    eng::LayerColor* overlay = eng::LayerColor::create({255, 0, 0, 128}, 40, 20);
    EXPECT_EQ(overlay->getOpacity(), 128);
    overlay->setPosition(10, 10);
    scene_->addChild(overlay);
    frame();
    // Red is 255 × 128/255 = 128 and the blue beneath keeps 255 × 127/255 = 127. The overlay
    // covers x 10..50, y 10..30; the next two points lie to its right and above it.
    EXPECT_TRUE(near(at(20, 20), {128, 0, 127, 255}));
    EXPECT_TRUE(near(at(55, 20), kBlue));
    EXPECT_TRUE(near(at(20, 35), kBlue));
}

TEST_F(DrawablesTest, BarShowsItsShareFromTheMidpoint) {
    // The bar is 80 wide from x 10, so 25% is 20 pixels: 10..30 from the left end, 70..90 from the
    // right end, 50 ± 10 from the middle. At 0% the range is empty.
    struct Case {
        float midX;
        float percent;
        int from, to;  // shown x range in the view
    } cases[] = {
        {0, 25, 10, 30}, {1, 25, 70, 90}, {0.5f, 25, 40, 60}, {0, 100, 10, 90}, {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        scene_->removeAllChildren();
        eng::ProgressTimer* bar = eng::ProgressTimer::create(
            eng::Sprite::createWithTexture(rendertest::solidTexture(80, 20, kWhite)));
        bar->setType(eng::ProgressTimer::Type::Bar);
        bar->setMidpoint({c.midX, 0.5f});
        bar->setBarChangeRate({1, 0});
        bar->setPercentage(c.percent);
        bar->setAnchorPoint({0, 0});
        bar->setPosition(10, 40);
        scene_->addChild(bar);
        frame();
        for (int x = 5; x < 95; x += 1) {
            const bool inside = x >= c.from && x < c.to;
            if (x == c.from || x == c.to - 1 || x == c.to) continue;  // edge pixels may go either way
            EXPECT_TRUE(near(at(x, 50), inside ? kWhite : kBlack))
                << "mid " << c.midX << " at " << c.percent << "%, x " << x;
        }
        EXPECT_TRUE(near(at(50, 65), kBlack)) << "the bar keeps its height";
    }
}

TEST_F(DrawablesTest, RadialWipesClockwiseFromTwelve) {
    eng::ProgressTimer* radial =
        eng::ProgressTimer::create(eng::Sprite::createWithTexture(rendertest::solidTexture(80, 80, kWhite)));
    radial->setPosition(50, 50);
    scene_->addChild(radial);
    // At radius 30, degrees clockwise from straight up.
    auto onCircle = [this](float degrees) {
        const float r = degrees * std::numbers::pi_v<float> / 180;
        return at(static_cast<int>(std::lround(50 + 30 * std::sin(r))),
                  static_cast<int>(std::lround(50 + 30 * std::cos(r))));
    };
    struct Case {
        float percent;
        float shown[3];
        float hidden[3];
    } cases[] = {
        {10, {5, 20, 31}, {42, 180, 350}},
        {75, {10, 170, 260}, {280, 300, 355}},
        {100, {1, 180, 359}, {}},
    };
    // 10% ends at 36°, between the samples 31 and 42; 75% ends at 270°, between 260 and 280.
    for (const Case& c : cases) {
        radial->setPercentage(c.percent);
        frame();
        for (float a : c.shown)
            EXPECT_TRUE(near(onCircle(a), kWhite)) << c.percent << "% at " << a << "°";
        // The 100% case leaves this array zero-filled; zeros are no samples and are skipped.
        for (float a : c.hidden)
            if (a > 0) {
                EXPECT_TRUE(near(onCircle(a), kBlack)) << c.percent << "% at " << a << "°";
            }
    }
    radial->setPercentage(0);
    EXPECT_EQ(frame().triangles, 0u);

    // Reversed, the same share runs counter-clockwise.
    radial->setReverseDirection(true);
    radial->setPercentage(10);
    frame();
    // 36° the other way covers 324..360.
    EXPECT_TRUE(near(onCircle(340), kWhite));
    EXPECT_TRUE(near(onCircle(20), kBlack));
}

}  // namespace
