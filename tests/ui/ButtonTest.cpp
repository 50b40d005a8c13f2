// Buttons driven by injected touches on the headless director: own-listener items, items bound to a
// scroll view, bars, the enabled state, the looks and the price button.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/text/Label.h"
#include "engine/widgets/ScrollView.h"
#include "ui/KvButton.h"
#include "ui/KvButtonItem.h"
#include "ui/PriceButton.h"
#include "ui/TextButton.h"
#include "ui/UiTestFixture.h"

namespace {

using uitest::TouchPhase;
using uitest::Vec2;

// Click, press and move tallies that an item's callbacks write through a reference, so each test
// declares them before the item and keeps them alive while touches run. Two items may share one
// Counts, as the bar test does with its cover.
struct Counts {
    int press = 0, move = 0, click = 0;
};

// An own-listener 100 × 60 item centred at `at`, counting its callbacks.
KvButtonItem* countingItem(Counts& counts, Vec2 at) {
    // The item comes back with no parent and no way to receive touches yet. The test picks the
    // route: setTouchEnabled for an own listener, setScrollView for a list, or handing it to a
    // KvButton bar.
    KvButtonItem* item = KvButtonItem::createWithScale9SpriteFrame(
        "icon_box.png", [&counts](KvButtonItem*) { ++counts.click; });
    item->setPressCallback([&counts](KvButtonItem*) { ++counts.press; });
    item->setMoveCallback([&counts](KvButtonItem*) { ++counts.move; });
    // Centred at {200, 200}, this size covers x 150 to 250 and y 170 to 230, which is what makes
    // {212, 206} a touch inside and {300, 200} one outside.
    item->setTextureSize({100, 60});
    item->setPosition(at);
    return item;
}

class ButtonTest : public uitest::UiTest {};

TEST_F(ButtonTest, PressAndReleaseClicksOnceWithThePressLookInBetween) {
    Counts counts;
    KvButtonItem* item = countingItem(counts, {200, 200});
    // The scales are for the normal, pressed and disabled states, reached over 0.05 s. The ten
    // frames run after each touch let that finish, so the scale can be compared with its end
    // value.
    item->actionScale(0.05f, 1, 0.9f, 1);
    item->setTouchEnabled(true, true);
    scene_->addChild(item);

    touch(TouchPhase::Began, {210, 205});
    frames(10);
    EXPECT_TRUE(item->isSelected());
    EXPECT_FLOAT_EQ(item->getScale(), 0.9f);
    EXPECT_EQ(counts.press, 1);
    // A shift of 2 across and 1 up stays on the item, so it counts as a move and the release still
    // clicks.
    touch(TouchPhase::Moved, {212, 206});
    touch(TouchPhase::Ended, {212, 206});
    frames(10);
    EXPECT_EQ(counts.click, 1);
    EXPECT_EQ(counts.move, 1);
    EXPECT_FALSE(item->isSelected());
    EXPECT_FLOAT_EQ(item->getScale(), 1.0f);

    tap({400, 400});  // outside
    EXPECT_EQ(counts.click, 1);
}

TEST_F(ButtonTest, SlidingOffCancelsAndSlidingBackDoesNotRestore) {
    Counts counts;
    KvButtonItem* item = countingItem(counts, {200, 200});
    item->setTouchEnabled(true, true);
    scene_->addChild(item);

    // The finger passes the right edge at x 250, reaches 300 and returns to the centre before
    // release. Leaving ends the press for good, so coming back neither selects the item again nor
    // clicks.
    drag({200, 200}, {{300, 200}, {200, 200}});
    EXPECT_EQ(counts.click, 0);
    EXPECT_FALSE(item->isSelected());
}

TEST_F(ButtonTest, DisabledOrHiddenItemsRefuseTouches) {
    Counts counts;
    KvButtonItem* item = countingItem(counts, {200, 200});
    item->setTouchEnabled(true, true);
    // The item hangs under a node of its own so that the ancestor can be hidden while the item's
    // own visible flag stays true.
    eng::Node* parent = addNode();
    parent->addChild(item);

    item->setEnabled(false, false);
    tap({200, 200});
    item->setEnabled(true, false);
    parent->setVisible(false);
    tap({200, 200});
    // Both tallies only grow, so a zero sum means that neither refused tap got as far as a press.
    EXPECT_EQ(counts.press + counts.click, 0);
    parent->setVisible(true);
    // The same tap with everything switched back on does click, which shows that the zeros above
    // came from the states and not from a missed position.
    tap({200, 200});
    EXPECT_EQ(counts.click, 1);
}

// An item that hides while the finger rests on it (no moves) is no longer there to tap: the release
// ends the press without a click, for an own-listener item and for a bar's item alike.
TEST_F(ButtonTest, AnItemHiddenWhileHeldDoesNotClickAtRelease) {
    Counts own, inBar;
    KvButtonItem* item = countingItem(own, {200, 200});
    item->setTouchEnabled(true, true);
    scene_->addChild(item);
    KvButtonItem* barItem = countingItem(inBar, {400, 200});
    // The typed null ends the item list, whose length varies from bar to bar.
    KvButton* bar = KvButton::create(barItem, static_cast<KvButtonItem*>(nullptr));
    // With the bar at the origin, an item's position inside it is also its scene position, so the
    // loop below can touch both items at getPosition().
    bar->setPosition(0, 0);
    scene_->addChild(bar);

    for (KvButtonItem* held : {item, barItem}) {
        const Vec2 at = held->getPosition();
        touch(TouchPhase::Began, at);
        frames(1);
        held->setVisible(false);
        touch(TouchPhase::Ended, at);
        frames(1);
        EXPECT_FALSE(held->isSelected());
        // Shown again for the taps at the end, which check that the broken-off press leaves
        // neither item stuck.
        held->setVisible(true);
    }
    // One press each proves that the hold really began; without it, the missing clicks would prove
    // nothing.
    EXPECT_EQ(own.press, 1);
    EXPECT_EQ(inBar.press, 1);
    EXPECT_EQ(own.click + inBar.click, 0);

    tap({200, 200});
    tap({400, 200});
    EXPECT_EQ(own.click, 1);
    EXPECT_EQ(inBar.click, 1);
}

// A drag inside a list cancels the press past the item's distance and scrolls the list; within it the
// press still clicks.
struct DragCase {
    const char* name;
    // Whole displacement of the finger from the touch point. The cases sit on both sides of the
    // limit on each axis: 10 still clicks, 11 cancels.
    Vec2 delta;
    bool clicks;
};

class ScrollBoundButtonTest : public uitest::UiTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(ScrollBoundButtonTest, DragCancelsPastTheDistance) {
    const DragCase& c = GetParam();
    eng::ScrollView* list = eng::ScrollView::create({400, 400});
    // The container is 800 taller than the view but no wider, so there is room to scroll
    // vertically only.
    list->setContainerSize({400, 1200});
    list->setPosition(100, 100);
    scene_->addChild(list);
    const Vec2 startOffset = list->getContentOffset();
    Counts counts;
    KvButtonItem* item = countingItem(counts, {200, 200});
    list->addChild(item);
    // Binding to the list takes the place of setTouchEnabled here: the item shares its touches
    // with the scroll view.
    item->setScrollView(list);

    // The item's position is in container space, which is shifted by the list's own position and
    // its scroll offset, so it is converted before touching.
    const Vec2 at = list->getContainer()->convertToWorldSpace({200, 200});
    // The last argument leaves the finger down, so the list and the item can be examined in
    // mid-drag before the release is sent.
    drag(at, path(at, at + c.delta, 4), false);
    // Past the distance the list has taken the touch as a drag.
    EXPECT_EQ(list->isTouchMoved(), !c.clicks);
    EXPECT_EQ(item->isTracking(), c.clicks);
    touch(TouchPhase::Ended, at + c.delta);
    frames(30);
    EXPECT_EQ(counts.click, c.clicks ? 1 : 0);
    EXPECT_FALSE(item->isSelected());
    // Only the 40 drag gets here. The 11 drags are checked for cancelling the press, not for how
    // far the content moved.
    if (c.delta.y < -20) {
        EXPECT_NE(list->getContentOffset().y, startOffset.y);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Drags, ScrollBoundButtonTest,
    ::testing::Values(DragCase{"Still", {0, 0}, true}, DragCase{"TenDown", {0, -10}, true},
                      DragCase{"TenRight", {10, 0}, true}, DragCase{"ElevenDown", {0, -11}, false},
                      DragCase{"ElevenRight", {11, 0}, false}, DragCase{"FortyDown", {0, -40}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonTest, ATouchOutsideTheBoundListIsRefused) {
    eng::ScrollView* list = eng::ScrollView::create({400, 100});
    list->setContainerSize({400, 400});
    list->setPosition(100, 100);
    scene_->addChild(list);
    Counts counts;
    KvButtonItem* item = countingItem(counts, {200, 300});  // scrolled above the view's rectangle
    list->addChild(item);
    item->setScrollView(list);
    // The tap lands exactly on the item, so only the list's 400 × 100 rectangle can be the reason
    // for refusing it.
    tap(list->getContainer()->convertToWorldSpace({200, 300}));
    EXPECT_EQ(counts.press, 0);
}

TEST_F(ButtonTest, BarRoutesToTheTopmostItemAndFollowsTheFinger) {
    // The tallies in b serve both itemB and the later cover, so b.click runs on from one to the
    // other.
    Counts a, b;
    KvButtonItem* itemA = countingItem(a, {200, 200});
    KvButtonItem* itemB = countingItem(b, {400, 200});
    KvButton* bar = KvButton::create(itemA, itemB, static_cast<KvButtonItem*>(nullptr));
    bar->setPosition(0, 0);
    scene_->addChild(bar);

    tap({200, 200});
    EXPECT_EQ(a.click, 1);
    EXPECT_EQ(b.click, 0);
    KvButtonItem* cover = countingItem(b, {200, 200});  // a later child over A takes A's touches
    bar->addChild(cover, 5);
    tap({200, 200});
    EXPECT_EQ(b.click, 1);
    // Without the cover, the next drag starts on itemA again.
    bar->removeChild(cover);

    // A spans x 150 to 250 and B 350 to 450, so the finger crosses the gap at 300 and is released
    // on B. Unlike an item with its own listener, the bar hands the press over: B clicks and A
    // does not.
    drag({200, 200}, {{300, 200}, {400, 200}});
    EXPECT_EQ(a.click, 1);
    EXPECT_EQ(b.click, 2);
    EXPECT_FALSE(itemA->isSelected());

    // Released over no item, the press ends without a click.
    drag({400, 200}, {{600, 600}});
    EXPECT_EQ(b.click, 2);
    EXPECT_FALSE(itemB->isSelected());

    itemB->setEnabled(false, false);
    tap({400, 200});
    EXPECT_EQ(b.click, 2);
}

TEST_F(ButtonTest, EnabledStateAppliesLooksOnlyWhenChangedOrForced) {
    KvButtonItem* item = KvButtonItem::createWithSpriteFrame("icon_box.png", nullptr);
    // With a duration of 0 the colours apply at once, so no frames need to run before they are
    // read.
    item->actionColor(0, eng::Color3B::WHITE, {125, 125, 125}, {80, 80, 80});
    scene_->addChild(item);

    item->setEnabled(false, false);
    EXPECT_EQ(item->getColor(), eng::Color3B(80, 80, 80));
    // A marker colour that no state uses: if it survives the next setEnabled, the look was not
    // applied again. The second argument forces it even when the state is unchanged, as the last
    // call shows.
    item->setColor({1, 2, 3});
    item->setEnabled(false, false);
    EXPECT_EQ(item->getColor(), eng::Color3B(1, 2, 3));
    item->setEnabled(true, false);
    EXPECT_EQ(item->getColor(), eng::Color3B::WHITE);
    item->setColor({1, 2, 3});
    item->setEnabled(true, false);
    EXPECT_EQ(item->getColor(), eng::Color3B(1, 2, 3));
    item->setEnabled(true, true);
    EXPECT_EQ(item->getColor(), eng::Color3B::WHITE);
}

TEST_F(ButtonTest, CreationFillsTheImageNamesAndShowsTheStateImage) {
    KvButtonItem* two = KvButtonItem::createWithSpriteFrame("circle_72.png", "circle_32.png", nullptr);
    // Given two names, the second serves for both the selected and the disabled image, while the
    // size comes from the first, 72 wide.
    EXPECT_EQ(two->getSelectedImage(), "circle_32.png");
    EXPECT_EQ(two->getDisabledImage(), "circle_32.png");
    EXPECT_FLOAT_EQ(two->getContentSize().width, 72);
    two->setEnabled(false, false);
    EXPECT_EQ(two->getBackground()->getSpriteFrame(),
              eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("circle_32.png"));

    KvButtonItem* empty = KvButtonItem::createWithSpriteFrame("", nullptr);
    empty->changeTexture();
    EXPECT_EQ(empty->getBackground()->getSpriteFrame(), nullptr);
    EXPECT_FLOAT_EQ(empty->getContentSize().width, 0);
}

TEST_F(ButtonTest, AMissingFrameIsLoggedByNameAndGivesAnEmptyButton) {
    // The capture has to exist before the item is created, since the missing frame is logged
    // during creation.
    eng::LogCapture log;
    KvButtonItem* item = KvButtonItem::createWithSpriteFrame("no_such_frame.png", nullptr);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(log.contains("no_such_frame.png"));
    scene_->addChild(item);
    frames(1);
}

TEST_F(ButtonTest, AClickThatRemovesItsOwnButtonIsSafe) {
    int clicks = 0;
    // Draining the pool inside the callback releases pending references immediately, so the button
    // may be destroyed while its own click is still on the call stack. The lambda uses neither
    // self nor its capture after the removal.
    TextButton* button = TextButton::create({120, 60}, [&clicks](KvButtonItem* self) {
        ++clicks;
        self->removeFromParent();
        eng::AutoreleasePool::current().drain();
    });
    button->setPosition(200, 200);
    scene_->addChild(button);
    tap({200, 200});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

TEST_F(ButtonTest, TextButtonTextAndSize) {
    TextButton* plain = TextButton::create({240, 72}, nullptr);
    plain->setText("Stage", 30);
    EXPECT_EQ(plain->getLabel()->getString(), "Stage");
    EXPECT_FLOAT_EQ(plain->getLabel()->getFontSize(), 30);
    EXPECT_FLOAT_EQ(plain->getScale(), 1);
    // A text button takes touches from creation, with no setTouchEnabled call by the test.
    EXPECT_TRUE(plain->isTouchEnabled());

    TextButton* boxed = TextButton::createWithBox({280, 80}, nullptr);
    boxed->setEnabled(false, false);
    EXPECT_EQ(boxed->getColor(), eng::Color3B(100, 100, 100));
}

TEST_F(ButtonTest, APlainTextButtonShrinksOnPressAndDarkensWhenDisabled) {
    TextButton* button = TextButton::create({224, 80}, nullptr);
    button->setPosition(200, 200);
    scene_->addChild(button);
    touch(TouchPhase::Began, {200, 200});
    frames(10);
    EXPECT_FLOAT_EQ(button->getScale(), 0.9f);
    // Pressing changes the scale alone; the darker colour belongs to the disabled state.
    EXPECT_EQ(button->getColor(), eng::Color3B::WHITE) << "a press does not darken it";
    touch(TouchPhase::Ended, {200, 200});
    frames(10);

    button->setEnabled(false, false);
    EXPECT_EQ(button->getColor(), eng::Color3B(100, 100, 100));
    EXPECT_FLOAT_EQ(button->getScale(), 1);
    button->setEnabled(true, false);
    EXPECT_EQ(button->getColor(), eng::Color3B::WHITE);
}

TEST_F(ButtonTest, PriceDataShowsTheShortAmountWithTheIconLeftOfIt) {
    PriceButton* button = PriceButton::create({160, 128}, nullptr);
    button->setPriceData(RESOURCES_GOODS, GOODS_RUBY, 1234567, true);
    // The short form divides by 1000 twice, 1234567 to 1.234567, and shows two decimals. B marks
    // that second step, so here it stands for millions.
    EXPECT_EQ(button->getLabel2()->getString(), "1.23B");
    // The icon is placed from the label's drawn left edge, so it has to follow whenever the text
    // changes width.
    EXPECT_FLOAT_EQ(button->getIcon2()->getPositionX(), button->getLabel2()->getBoundingBox().getMinX() - 28);
    EXPECT_FLOAT_EQ(button->getIcon2()->getPositionY(), 128 * 0.26f);
    EXPECT_EQ(button->getIcon2()->getSpriteFrame(),
              eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("icon_ruby.png"));
    button->setPriceData(1, 1, 1234567, false);
    EXPECT_EQ(button->getLabel2()->getString(), "1234567");
}

TEST_F(ButtonTest, ALongPriceKeepsTheIconAndTheTextInsideTheButton) {
    struct Case {
        double amount;
        bool shortForm;
    };
    // The narrowest price buttons the screens make: the list rows' and the item screen's.
    for (const float width : {160.0f, 180.0f}) {
        // One button takes all the amounts in turn, so any shift or shrinking left over from the
        // 12-digit price would show in the shorter one after it.
        PriceButton* button = PriceButton::create({width, 100}, nullptr);
        for (const Case& c :
             {Case{5, true}, Case{724740000, true}, Case{123456789012, false}, Case{1234567, true}}) {
            button->setPriceData(RESOURCES_GOODS, GOODS_GOLD, c.amount, c.shortForm);
            // Bounding boxes include the scale and are in the parent's coordinates, so a shrunken
            // label is measured as drawn, against 0 and the button's width.
            const eng::Rect icon = button->getIcon2()->getBoundingBox();
            const eng::Rect price = button->getLabel2()->getBoundingBox();
            const std::string shown = button->getLabel2()->getString();
            EXPECT_GE(icon.getMinX(), 0) << width << " " << shown;
            EXPECT_LE(price.getMaxX(), width) << width << " " << shown;
            EXPECT_FLOAT_EQ(button->getIcon2()->getPositionX(), price.getMinX() - 28)
                << width << " " << shown;
        }
        // A short price after a long one is back in its usual place.
        EXPECT_FLOAT_EQ(button->getLabel2()->getPositionX(), width * 0.6f);
        // The usual place is 0.6 of the width, 96 for the 160 button and 108 for the 180 one, at
        // full scale.
        EXPECT_FLOAT_EQ(button->getLabel2()->getScale(), 1);
    }
}

TEST_F(ButtonTest, ALongTitleIsDrawnNarrowerInsideTheButton) {
    // A wall row's Max can buy up to a thousand levels a tap.
    PriceButton* button = PriceButton::create({160, 128}, nullptr);
    for (const char* title : {"레벨 업 +1000", "Level +1000"}) {
        button->setTitleText(title, 0);
        // Measured after scaling, so a title too long at full size passes once it has been
        // narrowed to fit within 0 to 160.
        const eng::Rect box = button->getLabel()->getBoundingBox();
        EXPECT_GE(box.getMinX(), 0) << title;
        EXPECT_LE(box.getMaxX(), 160) << title;
    }
    // The same button is reused, so the narrowing must be worked out afresh for each title and not
    // carried over.
    button->setTitleText("Level up", 0);
    EXPECT_FLOAT_EQ(button->getLabel()->getScale(), 1) << "a short title after a long one";
}

}  // namespace
