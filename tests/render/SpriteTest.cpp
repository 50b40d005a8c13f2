// Sprites drawn headless: tint and opacity on real pixels, atlas frames (turned ones too) read from a
// plist, batching of one atlas, and missing pictures.
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

#include "RenderTestScene.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

using eng::Color3B;
using eng::Color4B;
using rendertest::near;

namespace {

// Fixture for sprites read back as pixels from the 100 × 100 view of the base class. Most tests
// here place a sprite, run a frame and compare points whose colour follows from the sprite's
// position and size. Where only geometry or batching counts, a Renderer without an SDL renderer is
// driven by hand instead.
class SpriteTest : public rendertest::RenderTest {};

TEST_F(SpriteTest, TintMultipliesTheTextureColour) {
    struct Case {
        Color4B texel;
        Color3B tint;
        Color4B expected;
    } cases[] = {
        {{255, 255, 255, 255}, {255, 128, 0}, {255, 128, 0, 255}},
        {{200, 100, 50, 255}, {128, 255, 255}, {100, 100, 50, 255}},
        {{200, 100, 50, 255}, {255, 255, 255}, {200, 100, 50, 255}},
    };
    for (const Case& c : cases) {
        // Clears the previous case's sprite, which would otherwise stay beneath the new one.
        scene_->removeAllChildren();
        eng::Sprite* sprite = eng::Sprite::createWithTexture(rendertest::solidTexture(8, 8, c.texel));
        // 8 texels scaled by 5 make 40 units, so the sprite covers 30 to 70 on both axes and
        // leaves (5, 5) black.
        sprite->setScale(5);
        sprite->setPosition(50, 50);
        sprite->setColor(c.tint);
        scene_->addChild(sprite);
        frame();
        EXPECT_TRUE(near(at(50, 50), c.expected));
        EXPECT_TRUE(near(at(5, 5), {0, 0, 0, 255})) << "outside the sprite stays black";
    }
}

TEST_F(SpriteTest, ChangesBetweenFramesMoveTheDrawing) {
    // Left half red, right half green, 20 × 10.
    eng::Texture* texture = rendertest::makeTexture(20, 10, [](int x, int) {
        return x < 10 ? Color4B{255, 0, 0, 255} : Color4B{0, 255, 0, 255};
    });
    // A parent at the origin, so that a later step can move the sprite by moving the parent alone.
    eng::Node* holder = eng::Node::create();
    scene_->addChild(holder);
    eng::Sprite* sprite = eng::Sprite::createWithTexture(texture);
    sprite->setPosition(30, 30);
    holder->addChild(sprite);
    frame();
    // Centred at (30, 30), the picture spans x 20 to 40; 25 lies in its left, red half.
    EXPECT_TRUE(near(at(25, 30), {255, 0, 0, 255}));

    // The steps build on each other, so their order matters. After the move the picture spans x 60
    // to 80. Turned, it stands 20 high from y 60 to 80 with red above 70. Turned back and doubled,
    // it spans x 50 to 90. The parent then shifts that to 30 to 70, and its y range to 40 to 60.
    struct Step {
        const char* what;
        std::function<void()> change;
        int x, y;
        Color4B expected;
    } steps[] = {
        {"moved", [&] { sprite->setPosition(70, 70); }, 65, 70, {255, 0, 0, 255}},
        {"turned a quarter clockwise: the red half is on top",
         [&] { sprite->setRotation(90); },
         70,
         78,
         {255, 0, 0, 255}},
        {"turned back and doubled",
         [&] { sprite->setRotation(0), sprite->setScale(2); },
         52,
         70,
         {255, 0, 0, 255}},
        {"the parent moved", [&] { holder->setPosition(-20, -20); }, 32, 50, {255, 0, 0, 255}},
        {"anchored at its corner",
         [&] {
             // The position, (50, 50) in the view, now marks the lower left corner instead of the
             // centre. The picture spans x 50 to 90, and 75 falls in its right, green half.
             sprite->setAnchorPoint({0, 0});
         },
         75,
         55,
         {0, 255, 0, 255}},
    };
    for (const Step& step : steps) {
        // Applied after a frame has already been drawn, so a drawing kept from the earlier state
        // would show up here.
        step.change();
        frame();
        EXPECT_TRUE(near(at(step.x, step.y), step.expected)) << step.what;
    }
}

TEST_F(SpriteTest, AChangedSurfaceIsUploadedAgainOnlyWhenMarkedDirty) {
    eng::Texture* texture = rendertest::solidTexture(10, 10, {255, 0, 0, 255});
    eng::Sprite* sprite = eng::Sprite::createWithTexture(texture);
    sprite->setPosition(50, 50);
    scene_->addChild(sprite);
    frame();
    EXPECT_TRUE(near(at(50, 50), {255, 0, 0, 255}));
    // Writes straight to the surface, past the texture object, which therefore cannot notice the
    // change by itself.
    SDL_FillRect(texture->getSurface(), nullptr, SDL_MapRGBA(texture->getSurface()->format, 0, 0, 255, 255));
    frame();
    EXPECT_TRUE(near(at(50, 50), {255, 0, 0, 255})) << "the GPU copy is kept until told";
    // Only the mark makes the next frame copy the surface again, so code that edits a surface has
    // to call this after its last write.
    texture->markDirty();
    frame();
    EXPECT_TRUE(near(at(50, 50), {0, 0, 255, 255}));
}

TEST_F(SpriteTest, OpacityBlendsOverWhatIsBelow) {
    eng::Sprite* below = eng::Sprite::createWithTexture(rendertest::solidTexture(100, 100, {0, 0, 255, 255}));
    below->setPosition(50, 50);
    scene_->addChild(below);
    eng::Sprite* above = eng::Sprite::createWithTexture(rendertest::solidTexture(40, 40, {255, 0, 0, 255}));
    above->setPosition(50, 50);
    above->setOpacity(128);
    scene_->addChild(above);
    frame();
    // Opacity 128 of 255 keeps about half of the red, 128, and lets 127 of the blue through.
    EXPECT_TRUE(near(at(50, 50), {128, 0, 127, 255}));
    EXPECT_TRUE(near(at(10, 10), {0, 0, 255, 255}));

    // Cascading opacity from a parent fades the child too; a texel's own alpha counts as well.
    above->setOpacity(255);
    // Placed at (20, 80), outside the red square's 30 to 70, so only the blue lies behind the
    // child.
    eng::Node* parent = eng::Node::create();
    parent->setCascadeOpacityEnabled(true);
    scene_->addChild(parent);
    eng::Sprite* child = eng::Sprite::createWithTexture(rendertest::solidTexture(10, 10, {0, 255, 0, 128}));
    child->setPosition(20, 80);
    parent->addChild(child);
    parent->setOpacity(128);
    frame();
    // The two alphas multiply: 128 × 128 / 255 is about 64. That gives green 64 and leaves 255 −
    // 64 = 191 of the blue. The tolerance is one wider as two products are rounded.
    EXPECT_TRUE(near(at(20, 80), {0, 64, 191, 255}, 4));
}

TEST_F(SpriteTest, FramesFromAPlistIncludingTurnedOnesDrawUpright) {
    // The picture, upright 40 × 20: top-left red, top-right green, bottom-left blue, bottom-right white.
    // Stored turned 90° clockwise at (30, 10) in a 64 × 64 atlas it covers 20 × 40 texels.
    const Color4B red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    eng::Texture* atlas = rendertest::makeTexture(64, 64, [&](int x, int y) {
        // Everything outside the stored picture is transparent, so a frame cut from the wrong
        // place would not show the expected colours.
        if (x < 30 || x >= 50 || y < 10 || y >= 50) return Color4B{0, 0, 0, 0};
        const bool left = x < 40, top = y < 30;
        // Turning clockwise carries the bottom-left quarter to the top left and the top-left
        // quarter to the top right. Blue and red therefore come first, then white and green below.
        return top ? (left ? blue : red) : (left ? white : green);
    });
    const auto dir = std::filesystem::path(::testing::TempDir()) / "sprite_plist";
    std::filesystem::create_directories(dir);
    ASSERT_EQ(IMG_SavePNG(atlas->getSurface(), (dir / "atlas.png").c_str()), 0);
    // For the turned frame, the rectangle gives the upright size 40 × 20 although it occupies 20 ×
    // 40 texels from (30, 10). The trimmed frame reuses the left column of the same texels, x 30
    // to 40 and y 20 to 40. It straddles the border at y = 30, so it is blue above and white
    // below.
    std::ofstream(dir / "atlas.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>turned.png</key><dict>
      <key>frame</key><string>{{30,10},{40,20}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><true/>
      <key>sourceColorRect</key><string>{{0,0},{40,20}}</string>
      <key>sourceSize</key><string>{40,20}</string>
    </dict>
    <key>trimmed.png</key><dict>
      <key>frame</key><string>{{30,20},{10,20}}</string>
      <key>offset</key><string>{5,-2}</string>
      <key>rotated</key><false/>
      <key>sourceSize</key><string>{30,30}</string>
    </dict>
  </dict>
  <key>metadata</key><dict><key>format</key><integer>2</integer>
    <key>textureFileName</key><string>atlas.png</string></dict>
</dict></plist>)";
    auto* cache = eng::SpriteFrameCache::getInstance();
    // The plist names its picture as plain atlas.png, which has to be found beside the plist in
    // the same folder.
    ASSERT_TRUE(cache->addSpriteFramesWithFile((dir / "atlas.plist").string()));

    eng::SpriteFrame* turned = cache->getSpriteFrameByName("turned.png");
    ASSERT_NE(turned, nullptr);
    EXPECT_TRUE(turned->isRotated());
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName("turned.png");
    // The upright size, not the 20 × 40 the frame takes up in the atlas.
    EXPECT_EQ(sprite->getContentSize(), eng::Size(40, 20));
    sprite->setPosition(50, 50);
    scene_->addChild(sprite);
    frame();
    // Centred at (50, 50), the sprite spans x 30 to 70 and y 40 to 60. The four points fall one in
    // each quarter, so a wrong turn or a mirrored picture fails at least one of them.
    EXPECT_TRUE(near(at(35, 55), red));
    EXPECT_TRUE(near(at(65, 55), green));
    EXPECT_TRUE(near(at(35, 45), blue));
    EXPECT_TRUE(near(at(65, 45), white));

    // Flipped horizontally, left and right swap.
    sprite->setFlippedX(true);
    frame();
    EXPECT_TRUE(near(at(35, 55), green));
    EXPECT_TRUE(near(at(65, 45), blue));

    // A trimmed frame keeps its original size and sits off-centre by its offset: the 10 × 20 picture
    // in a 30 × 30 box, centred at (+5, −2) from the box's centre.
    sprite->removeFromParent();
    eng::Sprite* trimmed = eng::Sprite::createWithSpriteFrameName("trimmed.png");
    EXPECT_EQ(trimmed->getContentSize(), eng::Size(30, 30));
    trimmed->setPosition(50, 50);
    scene_->addChild(trimmed);
    frame();
    // Picture spans x 50..60 and y 38..58 in the view; texels there are blue (top) and white (bottom).
    EXPECT_TRUE(near(at(55, 55), blue));
    // The lower half of the picture, y 38 to 48. Without the offset of −2 the picture would start
    // at 40.
    EXPECT_TRUE(near(at(55, 41), white));
    // This point and the next lie inside the 30 × 30 box, which spans x 35 to 65, but to the left
    // and right of the picture: the trimmed margin draws nothing.
    EXPECT_TRUE(near(at(45, 50), {0, 0, 0, 255}));
    EXPECT_TRUE(near(at(62, 50), {0, 0, 0, 255}));
}

TEST_F(SpriteTest, MissingPicturesGiveEmptySpritesAndFailedLoads) {
    // Creating a sprite still gives an object when its picture is missing, so callers need no null
    // check here; the loaders further down report failure instead.
    eng::Sprite* byName = eng::Sprite::createWithSpriteFrameName("no_such_frame.png");
    eng::Sprite* byFile = eng::Sprite::create("no/such/file.png");
    ASSERT_NE(byName, nullptr);
    ASSERT_NE(byFile, nullptr);
    EXPECT_EQ(byName->getContentSize(), eng::Size());
    EXPECT_EQ(byFile->getTexture(), nullptr);
    byName->setSpriteFrame("also_missing.png");
    scene_->addChild(byName);
    scene_->addChild(byFile);
    // Sprites without a picture can stay in a running scene and cost no draw call.
    EXPECT_EQ(frame().drawCalls, 0u);

    auto* cache = eng::SpriteFrameCache::getInstance();
    EXPECT_FALSE(cache->addSpriteFramesWithFile("no/such/atlas.plist"));
    // Cut off before its closing tags, so it cannot be parsed. The next text is well-formed, but
    // the texture it names does not exist, and that fails the load too.
    EXPECT_FALSE(cache->addSpriteFramesWithData("<plist><dict><key>frames</key><dict/>", "", "broken.plist"));
    EXPECT_FALSE(cache->addSpriteFramesWithData(
        "<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>textureFileName</key>"
        "<string>missing.png</string></dict></dict></plist>",
        "/nonexistent/", "lost_texture.plist"));
    EXPECT_EQ(eng::TextureCache::getInstance()->addImage("no/such/file.png"), nullptr);
}

TEST_F(SpriteTest, AtlasFramesOutsideTheirTextureOrPlacedAbsurdlyAreLeftOut) {
    // Puts the texture into the cache under the name used in the plist below, so no image file has
    // to exist.
    eng::TextureCache::getInstance()->addTexture("atlas64.png",
                                                 rendertest::solidTexture(64, 64, {255, 255, 255, 255}));
    struct Frame {
        const char* name;
        const char* entry;
        bool kept;
    };
    // Each rejected entry breaks one kind of limit, for instance past_edge.png, which reaches 56 +
    // 16 = 72 in a texture 64 wide. The last two lie inside the texture but carry an offset or
    // source size far out of proportion. In turned.png the frame covers x 40 to 60, whereas
    // upright it would run to 80.
    const Frame frames[] = {
        {"whole.png", "<key>frame</key><string>{{0,0},{64,64}}</string>", true},
        // Turned, it covers 20 × 40 texels, which fit; upright it would not.
        {"turned.png", "<key>frame</key><string>{{40,0},{40,20}}</string><key>rotated</key><true/>", true},
        {"past_edge.png", "<key>frame</key><string>{{56,0},{16,16}}</string>", false},
        {"huge.png", "<key>frame</key><string>{{0,0},{100000,100000}}</string>", false},
        {"before_edge.png", "<key>frame</key><string>{{-1,0},{8,8}}</string>", false},
        {"infinite.png", "<key>frame</key><string>{{0,0},{inf,8}}</string>", false},
        {"far_offset.png",
         "<key>frame</key><string>{{0,0},{8,8}}</string><key>offset</key><string>{5000,0}</string>", false},
        {"huge_source.png",
         "<key>frame</key><string>{{0,0},{8,8}}</string><key>sourceSize</key><string>{100000,8}</string>",
         false},
    };
    std::string plist = "<plist><dict><key>frames</key><dict>";
    for (const Frame& f : frames)
        plist += std::string("<key>") + f.name + "</key><dict>" + f.entry + "</dict>";
    plist +=
        "</dict><key>metadata</key><dict><key>textureFileName</key><string>atlas64.png</string></dict></"
        "dict></plist>";

    // Set up before loading so that it catches the messages written while the frames are read.
    eng::LogCapture log;
    auto* cache = eng::SpriteFrameCache::getInstance();
    // Bad entries do not fail the load: they are skipped one by one and the good frames stay
    // usable.
    ASSERT_TRUE(cache->addSpriteFramesWithData(plist, "", "absurd.plist"));
    int leftOut = 0;
    for (const Frame& f : frames) {
        EXPECT_EQ(cache->findSpriteFrame(f.name) != nullptr, f.kept) << f.name;
        leftOut += f.kept ? 0 : 1;
        if (!f.kept) {
            EXPECT_TRUE(log.contains(std::string("frame ") + f.name + " in absurd.plist")) << f.name;
        }
    }
    // Six frames are left out and six lines are logged in all. The kept frames therefore cause no
    // message, and neither do the lookups in the loop above.
    EXPECT_EQ(log.lineCount(), leftOut);
    EXPECT_TRUE(
        log.contains("frame huge.png in absurd.plist does not lie inside its 64x64 texture; it is left out"));
}

TEST_F(SpriteTest, SpritesOfOneAtlasBatchIntoOneDrawCall) {
    eng::Texture* atlas = rendertest::solidTexture(64, 64, {255, 255, 255, 255});
    eng::Texture* other = rendertest::solidTexture(8, 8, {255, 255, 255, 255});
    auto* a = eng::SpriteFrame::create(atlas, eng::Rect(0, 0, 16, 16));
    // The last argument marks the frame as turned. Alternating a and b shows that different
    // rectangles and orientations of one texture still share a batch.
    auto* b = eng::SpriteFrame::create(atlas, eng::Rect(16, 0, 16, 16), true);

    struct Case {
        const char* name;
        int otherTextureAt;  // index of a sprite drawn from another texture, or −1
        int additiveAt;      // index of an additive sprite, or −1
        std::size_t drawCalls;
    } cases[] = {
        {"one atlas", -1, -1, 1},
        {"another texture in the middle", 500, -1, 3},
        {"an additive sprite in the middle", -1, 300, 3},
        {"another texture at the end", 999, -1, 2},
    };
    for (const Case& c : cases) {
        eng::Node* root = eng::Node::create();
        for (int i = 0; i < 1000; ++i) {
            eng::Sprite* s = eng::Sprite::createWithSpriteFrame(i % 2 ? a : b);
            if (i == c.otherTextureAt) s->setTexture(other);
            if (i == c.additiveAt) s->setBlendMode(eng::BlendMode::Additive);
            s->setPosition(static_cast<float>(i % 100), static_cast<float>(i / 10));
            s->setRotation(static_cast<float>(i));
            root->addChild(s);
        }
        // Without an SDL renderer nothing is rasterised; visiting the tree between beginFrame and
        // endFrame is enough to obtain the counts.
        eng::Renderer renderer(nullptr);
        renderer.beginFrame();
        root->visit(renderer, eng::AffineTransform::identity());
        const eng::FrameStats stats = renderer.endFrame();
        EXPECT_EQ(stats.drawCalls, c.drawCalls) << c.name;
        // 1000 sprites of two triangles each: splitting batches must neither lose nor repeat a
        // sprite.
        EXPECT_EQ(stats.triangles, 2000u) << c.name;
    }

    // Drawn for real, too: the headless frame reports the same single call.
    for (int i = 0; i < 1000; ++i) {
        eng::Sprite* s = eng::Sprite::createWithSpriteFrame(a);
        s->setPosition(static_cast<float>(i % 100), static_cast<float>(i % 37));
        scene_->addChild(s);
    }
    const eng::FrameStats stats = frame();
    EXPECT_EQ(stats.drawCalls, 1u);
    EXPECT_EQ(stats.triangles, 2000u);
}

TEST_F(SpriteTest, AFrameRunningPastItsTextureKeepsItsBatchDrawn) {
    eng::Texture* atlas = rendertest::solidTexture(64, 64, {255, 255, 255, 255});
    auto* good = eng::SpriteFrame::create(atlas, eng::Rect(0, 0, 16, 16));
    // Built directly from a rectangle, so this frame does not pass through the plist loader that
    // leaves such frames out: 56 + 16 = 72 exceeds the width of 64.
    auto* past = eng::SpriteFrame::create(atlas, eng::Rect(56, 0, 16, 16));  // 8 pixels past the right edge
    // The name frame hides the fixture's frame() inside this loop, so the drawing call has to come
    // after it.
    for (auto [frame, x] : {std::pair{good, 25.0f}, std::pair{past, 75.0f}}) {
        eng::Sprite* s = eng::Sprite::createWithSpriteFrame(frame);
        s->setPosition(x, 50);
        s->setScale(2);
        scene_->addChild(s);
    }
    // Both sprites share one call, so if the overrunning quad made that call fail, the good sprite
    // would vanish with it. The two pixels below check both.
    EXPECT_EQ(frame().drawCalls, 1u);
    EXPECT_TRUE(near(at(25, 50), {255, 255, 255, 255}));
    EXPECT_TRUE(near(at(75, 50), {255, 255, 255, 255}));
}

TEST_F(SpriteTest, ClipsIntersectAndBreakBatches) {
    eng::Texture* white = rendertest::solidTexture(100, 100, {255, 255, 255, 255});
    eng::Sprite* sprite = eng::Sprite::createWithTexture(white);
    sprite->setPosition(50, 50);
    // Uses the view's own renderer, since the result is read back as pixels. No director frame
    // runs here, so the test sets the viewport and clears the target to black itself.
    eng::Renderer& renderer = view_->getRenderer();
    renderer.setViewport(1, {}, 100);
    SDL_Renderer* sdl = renderer.getSDLRenderer();
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    renderer.beginFrame();
    renderer.pushClip(eng::Rect(10, 10, 50, 50));
    // Clips combine with those already pushed: 10 to 60 and 30 to 80 leave 30 to 60 on both axes.
    // (45, 45) is inside; (20, 20) passes only the outer clip and (70, 70) only the inner one.
    renderer.pushClip(eng::Rect(30, 30, 50, 50));
    sprite->visit(renderer, eng::AffineTransform::identity());
    // Removes the inner clip alone, so the empty one that follows is nested in the outer clip.
    renderer.popClip();
    renderer.pushClip(eng::Rect(0, 0, 0, 0));
    sprite->visit(renderer, eng::AffineTransform::identity());  // hidden entirely
    renderer.popClip();
    // Each push has its pop before the frame ends, leaving no clip behind for later drawing.
    renderer.popClip();
    const eng::FrameStats stats = renderer.endFrame();
    // SDL may queue its draw commands; the flush carries them out before the pixels are read.
    SDL_RenderFlush(sdl);
    // The second visit is clipped away completely and adds no call.
    EXPECT_EQ(stats.drawCalls, 1u);
    EXPECT_TRUE(near(at(45, 45), {255, 255, 255, 255}));
    EXPECT_TRUE(near(at(20, 20), {0, 0, 0, 255})) << "outside the inner clip";
    EXPECT_TRUE(near(at(70, 70), {0, 0, 0, 255})) << "outside the outer clip";
}

}  // namespace
