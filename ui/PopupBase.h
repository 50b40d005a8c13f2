// The base of every screen popup: a dimmed full-screen layer that swallows every touch while visible,
// a framed panel centred on the screen that holds all content (an inner area, a title, a close
// button), one-shot show and hide callbacks, and the stacking rule of the scene's popup list
// (PopupList): a shown popup is drawn in front (z 300 or more) and comes first in the list.
//
// Screens override initUI (calling PopupBase::initUI first), and usually showPopup and hidePopup
// (calling the base versions). A popup with the remove flag is destroyed by its first hide.
//
// Node names, for scripted taps: the popup is named by the screen; its close button is "Close" (the
// topmost one belongs to the popup in front).
#pragma once

#include <functional>
#include <string>

#include "engine/render/LayerColor.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/text/Label.h"
#include "ui/TouchBlocker.h"

namespace eng {
class TableView;
class TableViewDataSource;
class TableViewDelegate;
}  // namespace eng
class KvGridView;
class KvGridViewDataSource;
class KvGridViewDelegate;

class KvButtonItem;

class PopupBase : public eng::LayerColor {
public:
    using Callback = std::function<void()>;
    static constexpr int kBaseZOrder = 300;

    static PopupBase* create();
    PopupBase() = default;
    ~PopupBase() override;
    // Dimmed layer, listener, visible size, initUI(), hidden.
    bool init() override;
    virtual bool onTouchBegan(eng::Touch* touch);
    virtual void onTouchEnded(eng::Touch* touch) {}

    // Builds the panel, inner area, title and close button, sized 720 × 1200.
    virtual void initUI();
    virtual Callback getHideCallback() const { return hideCallback_; }
    // Runs once, at the next hidePopup.
    virtual void setHideCallback(Callback callback) { hideCallback_ = std::move(callback); }
    virtual Callback getShowCallback() const { return showCallback_; }
    // Runs once, at the next showPopup.
    virtual void setShowCallback(Callback callback) { showCallback_ = std::move(callback); }
    virtual void showPopup();
    virtual void hidePopup();
    // Out of the list, children removed, out of the parent (which releases it).
    virtual void removePopup();
    virtual bool getRemove() const { return remove_; }
    virtual void setRemove(bool remove) { remove_ = remove; }

    void setTouchEnabled(bool enabled);
    // Panel size; the inner area, title and close button follow.
    void setPopupSize(const eng::Size& size);
    void setPopupSize(float width, float height) { setPopupSize(eng::Size(width, height)); }
    const eng::Size& getPopupSize() const { return popupSize_; }
    const eng::Size& getVisibleSize() const { return visibleSize_; }
    void setTitle(const std::string& title);

    // Lifts the inner area's bottom to leave a row of buttons below it; its top stays under the title.
    // Call after setPopupSize, which resets the inner area.
    void leaveButtonRowBelowInnerArea();
    // A vertical list filling the inner area within a 2-point margin, its rows from the top.
    eng::TableView* addInnerList(eng::TableViewDataSource* dataSource, eng::TableViewDelegate* delegate);
    // The same as a grid of that many columns.
    KvGridView* addInnerGrid(KvGridViewDataSource* dataSource, KvGridViewDelegate* delegate, int columns);

    eng::Scale9Sprite* getPanel() const { return panel_; }
    eng::Scale9Sprite* getInnerArea() const { return innerArea_; }
    eng::Label* getTitleLabel() const { return title_; }
    KvButtonItem* getCloseButton() const { return closeButton_; }

private:
    // Takes the callback out before running it, so that it may set the next one.
    static void runOnce(Callback& callback);

    eng::Size visibleSize_;
    eng::Size popupSize_;
    Callback hideCallback_;
    Callback showCallback_;
    eng::Scale9Sprite* panel_ = nullptr;
    eng::Scale9Sprite* innerArea_ = nullptr;
    eng::Label* title_ = nullptr;
    KvButtonItem* closeButton_ = nullptr;
    bool remove_ = false;
    TouchBlocker blocker_;
};
