// Loads the generated sprite sheet through the engine and draws every frame the game names, and runs
// every particle file, in a headless view: a missing frame or file fails the test, and the frame is
// written as a contact sheet PNG into the build tree for people to look at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/services/FileUtils.h"
#include "engine/text/Label.h"
#include "engine/view/HeadlessView.h"

#include "render/RenderTestScene.h"
#include "tools/SheetFrameNames.h"

namespace {

constexpr int kWidth = 1800;
constexpr int kHeight = 2150;
constexpr int kParticleRows[2] = {340, 190};  // centre lines of the two rows of particle cells

std::vector<std::string> particleFiles() {
    std::vector<std::string> names = {"enemy_1_die", "enemy_2_die"};
    for (int i = 1; i <= 10; ++i)
        for (const char* kind : {"shot", "tail", "explode"})
            names.push_back("ammo_" + std::to_string(i) + "_" + kind);
    return names;
}

class SpriteSheetRender : public rendertest::RenderTest {
protected:
    void SetUp() override {
        eng::FileUtils::getInstance()->setResourceRoot(BRICKMOOR_RESOURCES_DIR);
        setUpView(kWidth, kHeight);
    }

    // A sprite of the named frame, or null (and a failure) when the sheet lacks it.
    eng::Sprite* place(const std::string& name, float x, float y, eng::Color3B colour, int z = 1) {
        if (!eng::SpriteFrameCache::getInstance()->findSpriteFrame(name)) {
            ADD_FAILURE() << "the sprite sheet has no frame " << name;
            return nullptr;
        }
        eng::Sprite* s = eng::Sprite::createWithSpriteFrameName(name);
        s->setAnchorPoint(eng::Vec2(0, 0));
        s->setPosition(x, y);
        s->setColor(colour);
        scene_->addChild(s, z);
        return s;
    }
};

TEST_F(SpriteSheetRender, DrawsEveryNamedFrameIntoAContactSheet) {
    ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("res/ui.plist"));

    // The backdrop is the sheet's own 1-pixel dot stretched over the view, as the game's backdrop is.
    eng::Sprite* backdrop = place("dot.png", 0, 0, eng::Color3B(225, 225, 225), 0);
    ASSERT_NE(backdrop, nullptr);
    backdrop->setScale(kWidth, kHeight);

    // UI frames on dark tiles (white shapes are tinted by the game; here they show as drawn).
    float x = 10, y = kHeight - 10, rowH = 0;
    for (const std::string& name : sheet::uiFrameNames()) {
        eng::SpriteFrame* f = eng::SpriteFrameCache::getInstance()->findSpriteFrame(name);
        if (!f) {
            ADD_FAILURE() << "the sprite sheet has no frame " << name;
            continue;
        }
        const eng::Size size = f->getOriginalSize();
        if (x + size.width + 12 > kWidth) {
            x = 10;
            y -= rowH + 10;
            rowH = 0;
        }
        eng::Sprite* tile = place("dot.png", x, y - size.height - 12, eng::Color3B(41, 37, 33));
        tile->setScale(size.width + 12, size.height + 12);
        place(name, x + 6, y - size.height - 6, eng::Color3B(255, 255, 255), 2);
        x += size.width + 22;
        rowH = std::max(rowH, size.height + 12);
    }

    // The twenty enemies in their four frames, black as the battle draws them, wrapped into rows.
    static const char* kFrames[4] = {"move_1", "move_2", "attk_1", "attk_2"};
    float ex = 10, ey = 440, tallest = 0;
    for (int kind = 1; kind <= 20; ++kind) {
        eng::SpriteFrame* first =
            eng::SpriteFrameCache::getInstance()->findSpriteFrame(std::to_string(kind) + "_move_1.png");
        const float w = first ? first->getOriginalSize().width : 0;
        if (ex + 4 * (w + 4) > kWidth - 100) {
            ex = 10;
            ey += tallest + 16;
            tallest = 0;
        }
        for (const char* frame : kFrames) {
            eng::Sprite* s =
                place(std::to_string(kind) + "_" + frame + ".png", ex, ey, eng::Color3B(0, 0, 0));
            if (!s) continue;
            ex += s->getContentSize().width + 4;
            tallest = std::max(tallest, s->getContentSize().height);
        }
        ex += 30;
    }

    // Every particle file running over the backdrop, as over the field, each in its own cell: muzzle
    // flashes fire upwards, tails are dragged up their cell to leave a trail, bursts go off mid-cell.
    std::vector<eng::ParticleSystem*> systems, tails;
    const std::vector<std::string> files = particleFiles();
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string path = "res/particle/" + files[i] + ".plist";
        eng::ParticleSystem* ps = eng::ParticleSystem::create(path);
        if (!ps) {
            ADD_FAILURE() << "cannot run " << path;
            continue;
        }
        const float cx = 53 + (i % 16) * 106.0f, cy = kParticleRows[i / 16];
        const bool tail = files[i].find("_tail") != std::string::npos;
        const bool shot = files[i].find("_shot") != std::string::npos;
        ps->setPosition(cx, tail ? cy - 50 : (shot ? cy - 40 : cy));
        scene_->addChild(ps, 4);
        systems.push_back(ps);
        if (tail) tails.push_back(ps);
    }

    // Both fonts through the engine's labels: floating numbers in the bitmap font, tinted as the battle
    // tints them, and a Hangul and Latin line in the TrueType font with the outline the HUD uses.
    const struct {
        const char* text;
        eng::Color3B colour;
    } numbers[] = {{"-1,234", eng::Color3B(255, 0, 0)},
                   {"+56.7K", eng::Color3B(0, 255, 0)},
                   {"+999", eng::Color3B(255, 255, 255)}};
    for (int i = 0; i < 3; ++i) {
        eng::Label* n = eng::Label::createWithBMFont("fonts/dmg_font.fnt", numbers[i].text);
        ASSERT_NE(n, nullptr) << "fonts/dmg_font.fnt does not load";
        n->setAnchorPoint(eng::Vec2(0, 0));
        n->setPosition(900 + i * 150, 30);
        n->setColor(numbers[i].colour);
        scene_->addChild(n, 5);
    }
    eng::Label* ttf =
        eng::Label::createWithTTF("벽을 지켜라! Hold the wall 12,345 (98.5%)", "fonts/SeoulNamsanB.ttf", 32);
    ASSERT_NE(ttf, nullptr) << "fonts/SeoulNamsanB.ttf does not load";
    ttf->enableOutline(eng::Color4B(0, 0, 0, 255), 2);
    ttf->setAnchorPoint(eng::Vec2(0, 0));
    ttf->setPosition(20, 40);
    scene_->addChild(ttf, 5);

    // A panel nine-sliced from the box at a size far from its own keeps round corners, and a pill
    // stretched from the small circle with the insets the screens use keeps round ends.
    eng::Scale9Sprite* panel = eng::Scale9Sprite::createWithSpriteFrameName("icon_box.png");
    ASSERT_NE(panel, nullptr);
    panel->setContentSize(eng::Size(290, 100));
    panel->setAnchorPoint(eng::Vec2(0, 0));
    panel->setPosition(1400, 10);
    scene_->addChild(panel, 5);
    eng::Scale9Sprite* pill =
        eng::Scale9Sprite::createWithSpriteFrameName("circle_16.png", eng::Rect(7, 7, 2, 2));
    ASSERT_NE(pill, nullptr);
    pill->setContentSize(eng::Size(250, 40));
    pill->setAnchorPoint(eng::Vec2(0, 0));
    pill->setPosition(1420, 30);
    pill->setColor(eng::Color3B(10, 0, 0));
    scene_->addChild(pill, 6);

    // A tinted disc must come out in its tint: the sheet's texture and alpha reach the screen.
    eng::Sprite* disc = place("circle_72.png", kWidth - 86, 20, eng::Color3B(0, 173, 181), 3);
    ASSERT_NE(disc, nullptr);

    for (int f = 0; f < 6; ++f) {
        for (eng::ParticleSystem* t : tails)
            t->setPosition(t->getPosition() + eng::Vec2(0, 16));
        eng::Director::getInstance()->mainLoop(1.0f / 60);
    }
    for (size_t i = 0; i < systems.size(); ++i)
        EXPECT_GT(systems[i]->getParticleCount(), 0) << files[i] << " emitted nothing in 0.1 s";
    const eng::Color4B centre = view_->readPixel(kWidth - 86 + 36, kHeight - 1 - (20 + 36));
    EXPECT_NEAR(centre.r, 0, 3);
    EXPECT_NEAR(centre.g, 173, 3);
    EXPECT_NEAR(centre.b, 181, 3);
    auto at = [this](int x, int y) { return view_->readPixel(x, kHeight - 1 - y); };
    const eng::Color4B corner = at(1401, 10 + 98), face = at(1545, 10 + 92), pillEnd = at(1421, 31);
    const eng::Color4B pillMiddle = at(1545, 50);
    EXPECT_NEAR(corner.r, 225, 3) << "the stretched panel lost its round corner";
    EXPECT_NEAR(face.r, 64, 3) << "the panel's face is not the wall colour";
    EXPECT_NEAR(pillEnd.r, 64, 3) << "the stretched pill lost its round end";
    EXPECT_NEAR(pillMiddle.r, 10, 3);
    EXPECT_TRUE(view_->screenshot(std::string(BRICKMOOR_RESOURCES_DIR) + "/../contact_sheet.png"));
}

}  // namespace
