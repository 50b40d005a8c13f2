// Popups on the headless director: the stacking rule over the scene's popup list, one-shot callbacks,
// removal (also through the popup's own close button), touch blocking, and the system popups.
#include <gtest/gtest.h>

#include "catalogue/Language.h"
#include "engine/events/KeyCode.h"
#include "ui/KvButton.h"
#include "ui/KvButtonItem.h"
#include "ui/KvLayerColor.h"
#include "ui/PopupBase.h"
#include "ui/PopupList.h"
#include "ui/PopupMgr.h"
#include "ui/TextButton.h"
#include "ui/UiTestFixture.h"

namespace {

using uitest::Vec2;

// What the game scene provides: the list the popups keep in order.
class ScenePopups : public PopupList {
public:
    // Hands out the list itself, not a copy, because showing and hiding a popup reorders it.
    eng::RefVector<PopupBase>& getPopups() override { return popups; }
    // The back key's rule: hide the first visible popup.
    bool hideFirstVisible() {
        // Returns right after the hide, since hidePopup moves the popup within the list, or takes
        // it out, and the loop must not go on over a changed list.
        for (PopupBase* popup : popups.raw())
            if (popup->isVisible()) {
                popup->hidePopup();
                return true;
            }
        return false;
    }
    eng::RefVector<PopupBase> popups;
};

class PopupTest : public uitest::UiTest {
protected:
    // The base fixture comes first because it provides the scene that the popups are added to.
    void SetUp() override {
        uitest::UiTest::SetUp();
        Language::LoadData();
        PopupList::install(&list_);
    }
    // Undone in the reverse order: the installed pointer refers to a member of this fixture and
    // must be gone before that member is. The manager is a single shared instance, so it is
    // destroyed here, before the scene it was set up with is torn down.
    void TearDown() override {
        PopupList::install(nullptr);
        list_.popups.clear();
        PopupMgr::destroyInstance();
        uitest::UiTest::TearDown();
    }
    // Puts the popup in the list by hand, still hidden. Cases that call PopupBase::create directly
    // rely on showPopup to add it.
    PopupBase* popup(const char* name) {
        PopupBase* p = PopupBase::create();
        p->setName(name);
        scene_->addChild(p);
        list_.popups.pushBack(p);
        return p;
    }
    // Where the close button of a full-size popup is on screen.
    static Vec2 closeButtonAt(PopupBase* p) {
        // The button's position is relative to the panel, so the panel has to convert it.
        return p->getPanel()->convertToWorldSpace(p->getCloseButton()->getPosition());
    }

    ScenePopups list_;
};

// A shown popup takes the front popup's order plus one if that one is visible, otherwise 300, and
// then moves to the front. Hiding resets it to 300 and moves it to the back. From A, B the list
// goes to B, A when both are shown, to A, B when B hides, and to B, A when A hides.
TEST_F(PopupTest, TheNewestShownPopupIsInFrontAndFirst) {
    PopupBase* a = popup("A");
    PopupBase* b = popup("B");
    EXPECT_FALSE(a->isVisible());

    a->showPopup();
    EXPECT_EQ(a->getLocalZOrder(), 300);
    b->showPopup();
    EXPECT_EQ(b->getLocalZOrder(), 301);
    EXPECT_EQ(list_.popups.front(), b);

    ASSERT_TRUE(list_.hideFirstVisible());
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(b->getLocalZOrder(), 300);
    EXPECT_EQ(list_.popups.back(), b);
    ASSERT_TRUE(list_.hideFirstVisible());
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(list_.hideFirstVisible());

    // The first popup of the list is hidden: back to 300.
    b->showPopup();
    // B is in front again but hidden, so there is nothing visible to stand above.
    EXPECT_EQ(b->getLocalZOrder(), 300);
}

// A callback is used up by its first run: the second show and hide leave both counters at 1.
// Showing does not use up a waiting hide callback.
TEST_F(PopupTest, CallbacksRunOnceAtTheirNextShowOrHide) {
    PopupBase* p = popup("P");
    int shown = 0, hidden = 0;
    p->setHideCallback([&hidden] { ++hidden; });
    p->setShowCallback([&shown] { ++shown; });
    p->showPopup();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(hidden, 0);
    p->hidePopup();
    p->showPopup();
    p->hidePopup();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(hidden, 1);

    // A callback may set the next one.
    p->setHideCallback([&] { p->setHideCallback([&hidden] { hidden += 10; }); });
    p->hidePopup();
    p->hidePopup();
    EXPECT_EQ(hidden, 11);
}

TEST_F(PopupTest, ARemovablePopupIsGoneAfterItsHide) {
    // Not put in the list by hand: being first after showPopup proves that showing adds it.
    PopupBase* p = PopupBase::create();
    scene_->addChild(p);
    p->setRemove(true);
    p->showPopup();
    EXPECT_EQ(list_.popups.front(), p);
    p->hidePopup();
    // The popup is read only before the next frame; nothing uses the pointer after frames(1).
    EXPECT_EQ(p->getParent(), nullptr);
    EXPECT_FALSE(list_.popups.contains(p));
    frames(1);
}

// The popup removes itself while its own button is still handling the touch, so the button must
// outlast its handler. The checks afterwards go through the scene and the list, as p may no longer
// be valid.
TEST_F(PopupTest, ARemovablePopupMayCloseThroughItsOwnCloseButton) {
    PopupBase* p = PopupBase::create();
    scene_->addChild(p);
    p->setRemove(true);
    int hidden = 0;
    p->setHideCallback([&hidden] { ++hidden; });
    p->showPopup();
    tap(closeButtonAt(p));
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    EXPECT_TRUE(list_.popups.empty());
}

// The backdrop lies below the popups and counts the touches that get through. The first tap shows
// that it does receive them while the popup is hidden.
TEST_F(PopupTest, AVisiblePopupSwallowsEveryTouch) {
    auto* backdrop = widgettest::Backdrop::create();
    scene_->addChild(backdrop, -1);
    PopupBase* p = popup("P");
    tap({10, 10});
    EXPECT_EQ(backdrop->touches, 1);
    p->showPopup();
    tap({10, 10});
    // The two taps lie near opposite corners of the screen, well away from the panel's centre: the
    // popup blocks everywhere, not just on its panel.
    tap({700, 1300});
    EXPECT_EQ(backdrop->touches, 1);

    // The tap that closes the popup is swallowed too, so the count reaches 2 only with the tap
    // after it.
    tap(closeButtonAt(p));
    EXPECT_FALSE(p->isVisible());
    tap({10, 10});
    EXPECT_EQ(backdrop->touches, 2);
}

TEST_F(PopupTest, PanelLayoutFollowsThePopupSize) {
    PopupBase* p = popup("P");
    // With a side of 680 the inner area loses 36 in width and 100 in height, and the title and the
    // close button sit 46 below the top edge. These positions are relative to the panel; the
    // panel's own centre is relative to the popup.
    p->setPopupSize(680, 680);
    EXPECT_EQ(p->getPopupSize(), eng::Size(680, 680));
    EXPECT_EQ(p->getInnerArea()->getContentSize(), eng::Size(644, 580));
    EXPECT_EQ(p->getInnerArea()->getPosition(), Vec2(340, 18));
    EXPECT_EQ(p->getTitleLabel()->getPosition(), Vec2(340, 634));
    EXPECT_EQ(p->getCloseButton()->getPosition(), Vec2(634, 634));
    EXPECT_EQ(p->getPanel()->getPosition(), Vec2(375, 667));
}

TEST_F(PopupTest, KvLayerColorSwallowsInsideItsBoundsWhileVisible) {
    auto* backdrop = widgettest::Backdrop::create();
    scene_->addChild(backdrop, -1);
    KvLayerColor* layer = KvLayerColor::create(eng::Color4B(0, 0, 0, 200));
    // Covers 50 to 150 both ways, so (60, 60) is inside and (300, 300) outside.
    layer->setContentSize({100, 100});
    layer->setPosition(50, 50);
    scene_->addChild(layer);
    tap({60, 60});
    EXPECT_EQ(backdrop->touches, 1);  // no listener before setVisible or setTouchEnabled
    // The layer was visible already, but this call is what adds the touch listener, so it matters
    // even when the visibility does not change.
    layer->setVisible(true);
    tap({60, 60});
    EXPECT_EQ(backdrop->touches, 1);
    tap({300, 300});
    EXPECT_EQ(backdrop->touches, 2);
    layer->setVisible(false);
    tap({60, 60});
    EXPECT_EQ(backdrop->touches, 3);
}

class PopupMgrTest : public PopupTest {
protected:
    // The manager needs the current scene before its first popup. PopupTest's TearDown destroys
    // it, so each case sets up a new one.
    void SetUp() override {
        PopupTest::SetUp();
        mgr()->initPopupMgr(scene_);
    }
    static PopupMgr* mgr() { return PopupMgr::Instance(); }
    // Walks down by tag: 100 inside the default layer, then 1003 for the row that holds the
    // buttons. The cast is unchecked, so the tag must be that of a TextButton.
    static TextButton* defaultButton(int tag) {
        eng::Node* buttons = mgr()->getDefaultLayer()->getChildByTag(100)->getChildByTag(1003);
        return static_cast<TextButton*>(buttons->getChildByTag(tag));
    }
    static Vec2 onScreen(eng::Node* node) {
        // A position is relative to the parent, so the parent converts it; the node must have one.
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }
};

// With one button the cancel button is hidden and the other moves to the middle of the row and is
// renamed "Ok". A tap runs the confirm callback once, leaves the cancel callback alone and closes
// the popup.
TEST_F(PopupMgrTest, OkPopupShowsOneCentredButtonThatClosesAndConfirms) {
    int confirmed = 0, cancelled = 0;
    mgr()->showDefaultPopup(
        PopupMgr::Ok, "Title", "[00ADB5]Text[-]", [&] { ++confirmed; }, [&] { ++cancelled; });
    frames(20);
    EXPECT_TRUE(mgr()->isDefaultPopup());
    TextButton* yes = defaultButton(PopupMgr::kDefaultConfirmTag);
    EXPECT_FALSE(defaultButton(PopupMgr::kDefaultCancelTag)->isVisible());
    EXPECT_EQ(yes->getPosition(), Vec2(300, 50));
    EXPECT_EQ(yes->getLabel()->getString(), Language::Lang("popup_yes"));
    EXPECT_EQ(yes->getName(), "Ok");
    EXPECT_EQ(mgr()->getDefaultLayer()->getLocalZOrder(), 20000000);

    tap(onScreen(yes));
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_FALSE(mgr()->getDefaultLayer()->isVisible());
    EXPECT_FALSE(mgr()->isDefaultPopup());
}

// The "Top" kind uses a higher order than the plain one, 40000000 against 20000000, and
// isDefaultPopup stays false for it although its layer is visible. Auto-close is turned off after
// the popup is shown and still applies to it, so only hideDefaultPopup closes it.
TEST_F(PopupMgrTest, WithoutAutoCloseAClickRunsItsCallbackAndThePopupStays) {
    int cancelled = 0;
    mgr()->showDefaultPopup(PopupMgr::YesNoTop, "T", "x", nullptr, [&] { ++cancelled; });
    mgr()->setDefaultAutoClose(false);
    frames(20);
    EXPECT_EQ(mgr()->getDefaultLayer()->getLocalZOrder(), 40000000);
    EXPECT_FALSE(mgr()->isDefaultPopup());
    TextButton* no = defaultButton(PopupMgr::kDefaultCancelTag);
    EXPECT_EQ(no->getPosition(), Vec2(446, 54));
    // Named for scripted taps; the confirming button is renamed after an earlier one-button popup.
    EXPECT_EQ(defaultButton(PopupMgr::kDefaultConfirmTag)->getName(), "Yes");
    EXPECT_EQ(no->getName(), "No");
    tap(onScreen(no));
    tap(onScreen(defaultButton(PopupMgr::kDefaultConfirmTag)));  // no confirm callback: nothing
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(mgr()->getDefaultLayer()->isVisible());
    mgr()->hideDefaultPopup();
    EXPECT_FALSE(mgr()->getDefaultLayer()->isVisible());
}

// Ten messages fill the boxes, so the eleventh has to take back box 0, the oldest. It must get an
// order above the highest in use, or the newer toasts would cover it.
TEST_F(PopupMgrTest, TheEleventhToastReusesTheFirstBoxAboveTheOthers) {
    for (int i = 0; i < 10; ++i)
        mgr()->showToastPopup("toast " + std::to_string(i));
    int top = 0;
    for (int i = 0; i < PopupMgr::kToastCount; ++i) {
        EXPECT_TRUE(mgr()->getToast(i)->isVisible());
        top = std::max(top, mgr()->getToast(i)->getLocalZOrder());
    }
    frames(30);
    const float risen = mgr()->getToast(0)->getPositionY();
    mgr()->showToastPopup("eleventh");
    EXPECT_EQ(mgr()->getToast(0)->getLocalZOrder(), top + 1);
    EXPECT_EQ(static_cast<eng::Label*>(mgr()->getToast(0)->getChildByTag(101))->getString(), "eleventh");
    EXPECT_LT(mgr()->getToast(0)->getPositionY(), risen);  // starts again from the centre
    EXPECT_TRUE(mgr()->isToastPopup());

    // Long enough for each toast to end. With the boxes free again, the next message takes box 0
    // and leaves the others hidden.
    frames(60 * 3);
    EXPECT_FALSE(mgr()->isToastPopup());
    mgr()->showToastPopup("again");
    EXPECT_TRUE(mgr()->getToast(0)->isVisible());
    EXPECT_FALSE(mgr()->getToast(1)->isVisible());
}

// The loading layer swallows touches outside any button while shown. Hiding it also pauses it, so
// its animation does not run on unseen, and touches reach the backdrop again.
TEST_F(PopupMgrTest, LoadingPopupBlocksTouchesWhileShown) {
    auto* backdrop = widgettest::Backdrop::create();
    scene_->addChild(backdrop, -1);
    mgr()->showLoadingPopup();
    EXPECT_TRUE(mgr()->isLoadingPopup());
    frames(30);
    tap({100, 100});
    EXPECT_EQ(backdrop->touches, 0);
    mgr()->hideLoadingPopup();
    EXPECT_FALSE(mgr()->isLoadingPopup());
    EXPECT_TRUE(mgr()->getLoadingLayer()->isPaused());
    tap({100, 100});
    EXPECT_EQ(backdrop->touches, 1);
}

}  // namespace
