// Menus driven by injected touches: routing to the topmost enabled, visible item, press and release.
#include <string>
#include <vector>

#include "RenderTestScene.h"
#include "engine/events/Touch.h"
#include "engine/render/Sprite.h"
#include "engine/widgets/Menu.h"
#include "engine/widgets/MenuItemSprite.h"

namespace {

// Fixture whose items record their own name in activated_ when their callback runs, so a test
// reads off which items fired and in what order. The callbacks capture this. The base TearDown
// destroys the director and drains the pool while the fixture still exists.
class MenuTest : public rendertest::RenderTest {
protected:
    eng::MenuItem* item(const std::string& name, float x, float y, float w = 20, float h = 20) {
        eng::MenuItem* it = eng::MenuItem::create([this, name](eng::Ref*) { activated_.push_back(name); });
        it->setName(name);
        it->setContentSize({w, h});
        it->setPosition(x, y);
        return it;
    }
    // Press and release at one point with no frame in between, so routing has to work from the
    // current positions and flags.
    void tap(float x, float y) {
        eng::Director::getInstance()->injectTouch(eng::TouchPhase::Began, {x, y});
        eng::Director::getInstance()->injectTouch(eng::TouchPhase::Ended, {x, y});
    }
    std::vector<std::string> activated_;
};

TEST_F(MenuTest, RoutesATapToTheTopmostEnabledVisibleItem) {
    eng::MenuItem* left = item("left", 20, 50);
    eng::MenuItem* under = item("under", 70, 50, 30, 30);
    eng::MenuItem* over = item("over", 70, 50);
    // Child order decides what lies on top: over comes after under and shares its position, so it
    // wins the tap at (70, 50).
    eng::Menu* menu = eng::Menu::create(left, under, over);
    scene_->addChild(menu);

    tap(20, 50);
    tap(70, 50);
    tap(50, 90);  // nothing there
    EXPECT_EQ(activated_, (std::vector<std::string>{"left", "over"}));

    activated_.clear();
    over->setEnabled(false);
    tap(70, 50);
    // Enabled again before it is hidden, so the second tap tests visibility alone.
    over->setEnabled(true);
    over->setVisible(false);
    tap(70, 50);
    EXPECT_EQ(activated_, (std::vector<std::string>{"under", "under"}));

    // A hidden ancestor hides the whole menu; a disabled menu takes nothing.
    activated_.clear();
    eng::Node* holder = eng::Node::create();
    scene_->addChild(holder);
    // The extra reference keeps the menu alive between its two parents; it is given back once
    // holder has taken it.
    menu->retain();
    menu->removeFromParentAndCleanup(false);
    holder->addChild(menu);
    menu->release();
    holder->setVisible(false);
    tap(20, 50);
    // Shown again, so that only the disabled menu can explain the second ignored tap.
    holder->setVisible(true);
    menu->setEnabled(false);
    tap(20, 50);
    EXPECT_TRUE(activated_.empty());
}

TEST_F(MenuTest, PressSelectsMovingOffUnselectsAndReleaseOnTheItemActivates) {
    eng::MenuItem* a = item("a", 20, 50);
    eng::MenuItem* b = item("b", 80, 50);
    scene_->addChild(eng::Menu::create(a, b));
    auto* director = eng::Director::getInstance();

    director->injectTouch(eng::TouchPhase::Began, {20, 50});
    EXPECT_TRUE(a->isSelected());
    director->injectTouch(eng::TouchPhase::Moved, {25, 55});
    EXPECT_TRUE(a->isSelected());
    // x = 50 lies between the items at 20 and 80, on neither of them, so the press is dropped
    // while the touch goes on.
    director->injectTouch(eng::TouchPhase::Moved, {50, 50});
    EXPECT_FALSE(a->isSelected());
    director->injectTouch(eng::TouchPhase::Ended, {50, 50});
    EXPECT_TRUE(activated_.empty()) << "released off every item";

    // Sliding onto another item presses that one instead.
    director->injectTouch(eng::TouchPhase::Began, {20, 50});
    // Jumps from a to b within one touch: the selection follows the finger, and the release counts
    // for b although the press began on a.
    director->injectTouch(eng::TouchPhase::Moved, {80, 50});
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    director->injectTouch(eng::TouchPhase::Ended, {80, 50});
    EXPECT_FALSE(b->isSelected());
    EXPECT_EQ(activated_, (std::vector<std::string>{"b"}));

    // A cancelled touch activates nothing.
    director->injectTouch(eng::TouchPhase::Began, {20, 50});
    director->injectTouch(eng::TouchPhase::Cancelled, {20, 50});
    EXPECT_FALSE(a->isSelected());
    // The list was not cleared, so it still holds the one entry from b.
    EXPECT_EQ(activated_.size(), 1u);
}

TEST_F(MenuTest, ItemRemovedDuringAPressIsNotActivated) {
    eng::MenuItem* a = item("a", 20, 50);
    eng::Menu* menu = eng::Menu::create(a);
    scene_->addChild(menu);
    auto* director = eng::Director::getInstance();
    director->injectTouch(eng::TouchPhase::Began, {20, 50});
    menu->removeAllChildren();
    // Releases what the pool still holds, so an item without another owner dies here, before the
    // touch ends. Don't use a after this line.
    eng::AutoreleasePool::current().drain();
    director->injectTouch(eng::TouchPhase::Ended, {20, 50});
    EXPECT_TRUE(activated_.empty());
}

TEST_F(MenuTest, SpriteItemShowsThePictureOfItsState) {
    auto sprite = [](eng::Color4B c) {
        return eng::Sprite::createWithTexture(rendertest::solidTexture(20, 20, c));
    };
    // Blue is the normal picture, green the pressed one, grey the disabled one; the pixel read at
    // the button's position tells them apart.
    eng::MenuItemSprite* button = eng::MenuItemSprite::create(
        sprite({0, 0, 255, 255}), sprite({0, 255, 0, 255}), sprite({128, 128, 128, 255}), [](eng::Ref*) {});
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getContentSize(), eng::Size(20, 20));
    button->setPosition(50, 50);
    scene_->addChild(eng::Menu::create(button));
    frame();
    EXPECT_TRUE(rendertest::near(at(50, 50), {0, 0, 255, 255}));
    eng::Director::getInstance()->injectTouch(eng::TouchPhase::Began, {50, 50});
    frame();
    EXPECT_TRUE(rendertest::near(at(50, 50), {0, 255, 0, 255}));
    // Ends the press first, so the grey below comes from disabling alone.
    eng::Director::getInstance()->injectTouch(eng::TouchPhase::Ended, {50, 50});
    button->setEnabled(false);
    frame();
    EXPECT_TRUE(rendertest::near(at(50, 50), {128, 128, 128, 255}));
    // Without a normal picture no item is made.
    EXPECT_EQ(eng::MenuItemSprite::create(nullptr, nullptr, [](eng::Ref*) {}), nullptr);
}

}  // namespace
