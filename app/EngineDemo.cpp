/*
 * Builds one scene that puts the engine's drawables, actions, particles, list and menu to work,
 * and runs it as an application. The picture frames have to be registered before the scene is
 * built, because its nodes look them up by name. The list rows come from a single static object
 * that is both data source and touch delegate, so a tap changes its state and a reload shows it. A
 * button press runs the item's own action and then the caller's callback, which the application
 * uses to count presses. That count goes to the stored settings on entering the background and on
 * termination.
 */
#include "app/EngineDemo.h"

#include <SDL.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include "engine/actions/CompositeActions.h"
#include "engine/actions/PropertyActions.h"
#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Animate.h"
#include "engine/render/LayerColor.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"
#include "engine/text/Label.h"
#include "engine/text/LabelLetter.h"
#include "engine/view/HeadlessView.h"
#include "engine/view/WindowView.h"
#include "engine/widgets/Menu.h"
#include "engine/widgets/MenuItemSprite.h"
#include "engine/widgets/TableView.h"
#include "engine/widgets/TableViewCell.h"
#include "engine/widgets/TableViewDataSource.h"
#include "engine/widgets/TableViewDelegate.h"

namespace {

// The fixed y positions in buildScene are chosen for this height, so a change here means moving
// them as well.
constexpr float kDesignWidth = 750;
constexpr float kDesignHeight = 1334;

// Pictures the demo uses, from the generated atlas; without it, a few shapes drawn here stand in.
void loadPictures() {
    auto* frames = eng::SpriteFrameCache::getInstance();
    // Both tests must pass for the early return: an atlas that exists but fails to load also falls
    // through to the drawn sheet.
    if (eng::FileUtils::getInstance()->isFileExist("res/ui.plist") &&
        frames->addSpriteFramesWithFile("res/ui.plist"))
        return;
    // A 128 × 64 sheet: a bordered box and a disc.
    eng::Texture* sheet = eng::Texture::create(128, 64);
    SDL_Surface* s = sheet->getSurface();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            // Rows start pitch bytes apart, which can be more than 128 * 4, so the address is
            // built from pitch and not from the width. Each pixel takes four bytes, with alpha in
            // the last.
            auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
            Uint8 v = 0, a = 0;
            if (x < 64) {
                // The border is six pixels wide on each side: 0 to 5 and 58 to 63 in both
                // directions.
                const bool border = x < 6 || x >= 58 || y < 6 || y >= 58;
                v = border ? 255 : 150;
                a = 255;
            } else {
                // The half pixel measures from pixel centres to the disc's centre at (96, 32).
                // Columns 95 and 96 then lie 0.5 to either side, which keeps the disc symmetric.
                const float dx = static_cast<float>(x - 96) + 0.5f, dy = static_cast<float>(y - 32) + 0.5f;
                const float d = std::sqrt(dx * dx + dy * dy);
                v = 255;
                // Alpha falls from full to nothing between radius 30 and 32 to smooth the edge. At
                // 30 it is 2 * 127 = 254 and at 31 it is 127, so the product always fits a byte.
                a = d < 30 ? 255 : (d < 32 ? static_cast<Uint8>((32 - d) * 127) : 0);
            }
            p[0] = p[1] = p[2] = v;
            p[3] = a;
        }
    sheet->markDirty();
    eng::TextureCache::getInstance()->addTexture("demo/sheet", sheet);
    auto* box = eng::SpriteFrame::create(sheet, eng::Rect(0, 0, 64, 64));
    auto* disc = eng::SpriteFrame::create(sheet, eng::Rect(64, 0, 64, 64));
    // Two pictures serve all the frame names buildScene and the list ask for, so the same scene
    // code works with either source. A new name used there needs an entry here too.
    for (const char* name :
         {"icon_box.png", "icon_box_s.png", "dot.png", "bar.png", "barbg.png", "1_move_1.png"})
        frames->addSpriteFrame(box, name);
    // The second walking frame is the disc while the first is the box, so the walk animation still
    // visibly changes.
    for (const char* name : {"circle_256.png", "circle_72.png", "icon_gold.png", "icon_coin.png",
                             "icon_ruby.png", "1_move_2.png"})
        frames->addSpriteFrame(disc, name);
}

// Sets the content size instead of a scale, so the nine-slice corners keep their size while the
// middle stretches. The frame must already be registered, since the result is used at once.
eng::Scale9Sprite* panel(const char* frame, float w, float h, eng::Color3B color = eng::Color3B::WHITE) {
    eng::Scale9Sprite* box = eng::Scale9Sprite::createWithSpriteFrameName(frame);
    box->setContentSize({w, h});
    box->setColor(color);
    return box;
}

// The game font when the generated resources are there, else a system font of the same family.
std::string fontFile() {
    // The returned path is not a promise that the font opens; text() handles that failure.
    if (eng::FileUtils::getInstance()->isFileExist("fonts/SeoulNamsanB.ttf")) return "fonts/SeoulNamsanB.ttf";
    return "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf";
}

// A TrueType label, or an empty node when no font can be opened, so that the demo still runs.
eng::Node* text(const std::string& content, float size, eng::Color3B color = {235, 235, 235},
                int outline = 0) {
    // Callers may use only node calls such as position and anchor on the result. Those that need
    // label calls cast it and must accept null, because the fallback is a plain node.
    eng::Label* label = eng::Label::createWithTTF(content, fontFile(), size);
    if (!label) return eng::Node::create();
    label->setColor(color);
    if (outline > 0) label->enableOutline({10, 0, 0, 255}, outline);
    return label;
}

// Twenty rows in a scrolling list; a tapped row lights up.
class DemoList : public eng::TableViewDataSource, public eng::TableViewDelegate {
public:
    // Twenty rows of 56 make 1120 units against a view 200 high, so there is always something to
    // scroll.
    eng::Size cellSizeForTable(eng::TableView*) override { return {620, 56}; }
    int numberOfCellsInTableView(eng::TableView*) override { return 20; }
    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, int idx) override {
        // Children are built only for a new cell. All that depends on the row is set after this
        // block, because a reused cell still carries the text and colour of the row it showed
        // before.
        eng::TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = eng::TableViewCell::create();
            // The table hit-tests a touch against the cell's own rectangle.
            cell->setContentSize(cellSizeForTable(table));
            // 610 x 48 at (5, 4) inside a 620 x 56 cell leaves a margin of 5 at the sides and 4
            // above and below, which separates the rows.
            eng::Scale9Sprite* back = panel("dot.png", 610, 48, {60, 64, 80});
            back->setAnchorPoint({0, 0});
            back->setPosition(5, 4);
            cell->addChild(back, 0, "back");
            eng::Node* label = text("", 24);
            label->setAnchorPoint({0, 0.5f});
            label->setPosition(24, 28);
            cell->addChild(label, 1, "label");
        }
        // The cast gives null when no font could be opened; the row then shows its state by the
        // background colour alone.
        if (auto* label = dynamic_cast<eng::Label*>(cell->getChildByName("label")))
            label->setString("Table row " + std::to_string(idx + 1) + (idx == lit_ ? "  (tapped)" : ""));
        cell->getChildByName("back")->setColor(idx == lit_ ? eng::Color3B{90, 150, 90}
                                                           : eng::Color3B{60, 64, 80});
        return cell;
    }
    void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override {
        lit_ = cell->getIdx();
        // The reload runs tableCellAtIndex again, which clears the old highlight and draws the new
        // one. The offset is saved before it and put back after it, so the list stays where the
        // user had scrolled.
        const eng::Vec2 offset = table->getContentOffset();
        table->reloadData();
        table->setContentOffset(offset);
    }

private:
    // No row has index -1, so nothing is lit before the first tap.
    int lit_ = -1;
};

// The table is given this object's address as source and delegate, so it has to outlive the table;
// a static does. The lit row is therefore kept when a second scene is built.
DemoList& demoList() {
    static DemoList list;
    return list;
}

// Everything the engine draws, laid out on the 750 × 1334 design screen.
eng::Scene* buildScene(const std::function<void()>& onPress) {
    eng::Scene* scene = eng::Scene::create();
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    const float cx = visible.width / 2;
    scene->addChild(eng::LayerColor::create({24, 26, 34, 255}));

    // A title whose letters carry two colours, with an outline.
    eng::Node* title = text("Brickmoor engine", 52, {255, 255, 255}, 3);
    title->setPosition(cx, 1290);
    // "Brickmoor" has nine letters, so indices 0 to 8 get the first colour and the rest the
    // second. The inner null test skips positions that have no letter node.
    if (auto* label = dynamic_cast<eng::Label*>(title))
        for (int i = 0; i < label->getStringLength(); ++i)
            if (eng::Node* letter = label->getLetter(i))
                letter->setColor(i < 9 ? eng::Color3B{255, 200, 70} : eng::Color3B{110, 210, 255});
    scene->addChild(title);

    // A nine-slice panel holding sprites: tinted, faded, turning, additive, and a walking animation.
    eng::Scale9Sprite* top = panel("icon_box.png", 680, 300);
    top->setPosition(cx, 1100);
    scene->addChild(top);
    const char* goods[] = {"icon_gold.png", "icon_coin.png", "icon_ruby.png"};
    const eng::Color3B tints[] = {{255, 255, 255}, {255, 140, 140}, {140, 200, 255}};
    for (int i = 0; i < 3; ++i) {
        eng::Sprite* icon = eng::Sprite::createWithSpriteFrameName(goods[i]);
        icon->setPosition(100 + 90.0f * static_cast<float>(i), 220);
        icon->setColor(tints[i]);
        icon->setScale(1.4f);
        // The turns take 3, 4 and 5 seconds, so the icons drift out of step with each other.
        icon->runAction(eng::RepeatForever::create(eng::RotateBy::create(3.0f + static_cast<float>(i), 360)));
        top->addChild(icon);
    }
    eng::Sprite* faded = eng::Sprite::createWithSpriteFrameName("icon_ruby.png");
    faded->setPosition(580, 220);
    faded->setScale(1.4f);
    faded->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::FadeTo::create(1.0f, 40), eng::FadeTo::create(1.0f, 255))));
    top->addChild(faded);
    for (int i = 0; i < 2; ++i) {
        eng::Sprite* glow = eng::Sprite::createWithSpriteFrameName("circle_72.png");
        glow->setColor({255, 120, 40});
        glow->setBlendMode(eng::BlendMode::Additive);
        glow->setPosition(430 + 40.0f * static_cast<float>(i), 220);
        glow->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::ScaleTo::create(0.8f, 1.3f), eng::ScaleTo::create(0.8f, 0.9f))));
        top->addChild(glow);
    }
    eng::Sprite* walker = eng::Sprite::createWithSpriteFrameName("1_move_1.png");
    walker->setAnchorPoint({0.5f, 0});
    walker->setPosition(120, 30);
    walker->runAction(eng::RepeatForever::create(eng::Animate::create(
        eng::Animation::createWithSpriteFrameNames({"1_move_1.png", "1_move_2.png"}, 0.15f))));
    // Runs beside the frame animation as a second action. The two moves cancel out, so the walker
    // goes from x 120 to 560 and back without drifting out of the 680 wide panel.
    walker->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::MoveBy::create(2.5f, {440, 0}), eng::MoveBy::create(2.5f, {-440, 0}))));
    top->addChild(walker);

    // A coloured layer pulsing under a caption.
    eng::LayerColor* strip = eng::LayerColor::create({200, 40, 60, 160}, visible.width, 64);
    strip->setPosition(0, 880);
    // The cycle ends at 160, the opacity the layer starts with, so the first round does not jump.
    strip->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::FadeTo::create(1.2f, 40), eng::FadeTo::create(1.2f, 160))));
    scene->addChild(strip);
    eng::Node* caption = text("Coloured layer, bar, radial, particles, table view", 24);
    // 912 is the middle of the strip, 880 + 64 / 2. The caption is the scene's child and not the
    // strip's, so the strip's fading is not applied to it.
    caption->setPosition(cx, 912);
    scene->addChild(caption);

    // A bar and a radial progress timer, animating, and a particle fountain beside the radial.
    eng::Scale9Sprite* barBack = panel("barbg.png", 600, 36, {60, 60, 70});
    barBack->setPosition(cx, 820);
    scene->addChild(barBack);
    eng::ProgressTimer* bar = eng::ProgressTimer::create(eng::Sprite::createWithSpriteFrameName("bar.png"));
    bar->setType(eng::ProgressTimer::Type::Bar);
    // Midpoint x 0 with a change rate of 1 in x and 0 in y makes the bar grow from its left end at
    // full height.
    bar->setMidpoint({0, 0.5f});
    bar->setBarChangeRate({1, 0});
    // Scales a picture of whatever size to 580 x 24, which leaves a rim of 10 and 6 inside the 600
    // x 36 back. A 64 wide frame gets 580 / 64, about 9.06. The lower bound of 1 avoids dividing
    // by an empty size.
    bar->setScaleX(580 / std::max(1.0f, bar->getContentSize().width));
    bar->setScaleY(24 / std::max(1.0f, bar->getContentSize().height));
    bar->setColor({90, 220, 120});
    bar->setPosition(cx, 820);
    scene->addChild(bar);
    eng::ProgressTimer* radial =
        eng::ProgressTimer::create(eng::Sprite::createWithSpriteFrameName("circle_256.png"));
    radial->setScale(200 / std::max(1.0f, radial->getContentSize().width));
    radial->setColor({80, 200, 255});
    radial->setPosition(cx - 170, 660);
    scene->addChild(radial);
    eng::ParticleSystem::Config fountain;
    fountain.maxParticles = 300;
    fountain.life = 1.4f;
    fountain.lifeVar = 0.3f;
    fountain.angle = 90;
    fountain.angleVar = 20;
    // At speed 180 against gravity 160 an average particle peaks after 180 / 160 = 1.125 s, about
    // 101 units up, and is falling again when its 1.4 s end.
    fountain.speed = 180;
    fountain.speedVar = 40;
    fountain.gravity = {0, -160};
    fountain.startSize = 28;
    fountain.startSizeVar = 8;
    fountain.endSize = 6;
    fountain.startColor = {1.0f, 0.55f, 0.15f, 1};
    fountain.endColor = {1.0f, 0.1f, 0.05f, 0};
    fountain.blendMode = eng::BlendMode::Additive;
    eng::ParticleSystem* particles = eng::ParticleSystem::createWithConfig(fountain);
    // 180 a second living 1.4 s on average means about 252 alive at once, below the limit of 300,
    // so the flow stays steady.
    particles->setEmissionRate(180);
    particles->setPosition(cx + 170, 580);
    scene->addChild(particles);

    // A table view of rows that scrolls with a drag and lights the row tapped.
    eng::TableView* table = eng::TableView::create(&demoList(), {620, 200});
    table->setDelegate(&demoList());
    table->setDirection(eng::ScrollView::Direction::VERTICAL);
    table->setVerticalFillOrder(eng::TableView::VerticalFillOrder::TOP_DOWN);
    // The table is placed by its lower left corner, hence half of 620 to the left of the centre.
    // It covers y 300 to 500, and the back, centred at 400 and 220 high, shows 10 units around it.
    table->setPosition(cx - 310, 300);
    table->reloadData();
    eng::Scale9Sprite* tableBack = panel("icon_box.png", 640, 220, {120, 120, 140});
    tableBack->setPosition(cx, 400);
    // The back goes in before the table so that the rows are drawn over it.
    scene->addChild(tableBack);
    scene->addChild(table);

    // Two menu buttons that react to the mouse: one pauses the timers, one changes the panel's tint.
    auto running = std::make_shared<bool>(true);
    // The callback holds plain pointers to the bar and the radial. It is scheduled on the scene
    // that has both as children, so neither may be removed from the scene while it is still
    // scheduled.
    scene->schedule(
        [bar, radial, running](float dt) {
            if (!*running) return;
            // fmod carries the excess over a full turn: 99.5 plus 0.7 becomes 0.2, not 0. The bar
            // takes 2.5 s for a round and the radial 4 s.
            bar->setPercentage(std::fmod(bar->getPercentage() + dt * 40, 100.0f));
            radial->setPercentage(std::fmod(radial->getPercentage() + dt * 25, 100.0f));
        },
        0, "progress");
    // The inner callback copies onPress and takes over the action, because it runs long after this
    // function and its locals are gone.
    auto button = [onPress](const char* caption, eng::Color3B normal, eng::Color3B pressed,
                            eng::MenuItem::Callback action) {
        eng::MenuItemSprite* item = eng::MenuItemSprite::create(
            panel("icon_box_s.png", 260, 96, normal), panel("icon_box_s.png", 260, 96, pressed),
            [action = std::move(action), onPress](eng::Ref* sender) {
                action(sender);
                if (onPress) onPress();
            });
        // The caption doubles as the node name under which the item can be found, so rewording a
        // button also changes that name.
        item->setName(caption);
        eng::Node* label = text(caption, 30, {255, 255, 255}, 2);
        label->setPosition(130, 48);
        item->addChild(label, 1);
        return item;
    };
    int tintIndex = 0;
    eng::MenuItemSprite* pause =
        button("Pause", {120, 200, 255}, {60, 100, 130}, [running](eng::Ref*) { *running = !*running; });
    eng::MenuItemSprite* tint =
        button("Tint", {255, 200, 120}, {130, 100, 60}, [top, tintIndex](eng::Ref*) mutable {
            const eng::Color3B colours[] = {
                {255, 255, 255}, {255, 200, 200}, {200, 255, 200}, {200, 200, 255}};
            tintIndex = (tintIndex + 1) % 4;
            top->setColor(colours[tintIndex]);
        });
    pause->setPosition(cx - 160, 170);
    tint->setPosition(cx + 160, 170);
    scene->addChild(eng::Menu::create(pause, tint));

    // The bitmap font, as the battle's damage numbers use it.
    eng::Label* numbers = eng::FileUtils::getInstance()->isFileExist("fonts/dmg_font.fnt")
                              ? eng::Label::createWithBMFont("fonts/dmg_font.fnt", "-12345")
                              : nullptr;
    if (numbers) {
        numbers->setPosition(cx, 70);
        scene->addChild(numbers);
    }
    return scene;
}

}  // namespace

eng::Scene* EngineDemo::createScene(std::function<void()> onPress) {
    loadPictures();
    return buildScene(onPress);
}

bool EngineDemoApp::applicationDidFinishLaunching() {
    eng::Director* director = eng::Director::getInstance();
    // The demo opens no window of its own, so without a view the launch is reported as failed
    // before anything is built.
    if (!director->getView()) return false;
    director->setDesignResolutionSize(kDesignWidth, kDesignHeight);
    director->setAnimationInterval(1.0 / 60);
    // The callback captures this, so the application object must live as long as the scene's
    // buttons can be pressed.
    director->runWithScene(EngineDemo::createScene([this] { ++presses_; }));
    return true;
}

void EngineDemoApp::applicationDidEnterBackground() {
    // Stored on the way out as well as at termination, so the count is kept even if the program
    // never returns from the background.
    storePresses();
    eng::Director::getInstance()->stopAnimation();
}

void EngineDemoApp::applicationWillEnterForeground() {
    eng::Director::getInstance()->startAnimation();
}

void EngineDemoApp::applicationWillTerminate() {
    storePresses();
}

// Writes the total of this run over the stored value and adds nothing to it, so storing twice does
// no harm.
void EngineDemoApp::storePresses() const {
    eng::UserDefault::getInstance()->setIntegerForKey(kPressesKey, presses_);
}
