/*
 * Builds a dimmed popup around a framed panel and takes it through being shown, hidden and
 * removed. init lays it out through the virtual initUI and leaves it hidden; showPopup and
 * hidePopup then run their one-shot callback first and afterwards move the popup to the front or
 * the end of PopupList. Layout calls depend on order: setPopupSize places the parts,
 * leaveButtonRowBelowInnerArea adjusts the result, and addInnerList or addInnerGrid measure the
 * inner area as it is at that moment.
 */
#include "ui/PopupBase.h"

#include <algorithm>

#include "engine/app/Director.h"
#include "engine/widgets/TableView.h"
#include "ui/KvButtonItem.h"
#include "ui/KvGridView.h"
#include "ui/PopupList.h"
#include "ui/ToolkitFiles.h"

namespace {
const eng::Color3B kTextColour(225, 225, 225);
const eng::Color3B kInnerColour(10, 0, 0);
// Between the inner area's edges and a list or grid that fills it.
constexpr float kInnerMargin = 2;

eng::Size innerViewSize(const eng::Node* inner) {
    const eng::Size size = inner->getContentSize();
    return {size.width - 2 * kInnerMargin, size.height - 2 * kInnerMargin};
}
}  // namespace

PopupBase* PopupBase::create() {
    return eng::createAutoreleased<PopupBase>();
}

PopupBase::~PopupBase() = default;

bool PopupBase::init() {
    if (!eng::LayerColor::init(eng::Color4B(0, 0, 0, 200))) return false;
    remove_ = false;
    hideCallback_ = nullptr;
    showCallback_ = nullptr;
    setTouchEnabled(true);
    // Must be read before initUI, which centres the panel with it.
    visibleSize_ = eng::Director::getInstance()->getVisibleSize();
    initUI();
    setVisible(false);
    return true;
}

void PopupBase::setTouchEnabled(bool enabled) {
    if (enabled)
        blocker_.enable(
            this, [this](eng::Touch* touch) { return onTouchBegan(touch); },
            [this](eng::Touch* touch) { onTouchEnded(touch); });
    else
        blocker_.disable();
}

bool PopupBase::onTouchBegan(eng::Touch*) {
    // There is no test of the position, so touches beside the panel are taken as well.
    return isVisibleInTree();
}

void PopupBase::initUI() {
    panel_ = eng::Scale9Sprite::createWithSpriteFrameName(toolkit::kBoxFrame);
    panel_->setAnchorPoint({0.5f, 0.5f});
    panel_->setPosition(visibleSize_.width / 2, visibleSize_.height / 2);
    addChild(panel_);

    innerArea_ = eng::Scale9Sprite::createWithSpriteFrameName(toolkit::kDotFrame);
    innerArea_->setAnchorPoint({0.5f, 0});
    innerArea_->setColor(kInnerColour);
    panel_->addChild(innerArea_);

    title_ = eng::Label::createWithTTF("", toolkit::kMainFont, 48);
    // The label may be null, so each later use of title_ is guarded and the popup then works
    // without a title.
    if (title_) {
        title_->setAnchorPoint({0.5f, 0.5f});
        panel_->addChild(title_);
    }

    closeButton_ = KvButtonItem::createWithSpriteFrame("", [this](KvButtonItem*) { hidePopup(); });
    closeButton_->setName("Close");
    closeButton_->setAnchorPoint({0.5f, 0.5f});
    closeButton_->setContentSize({60, 60});
    closeButton_->setTouchEnabled(true, true);
    closeButton_->actionScale(0.05f, 1, 0.9f, 1);
    closeButton_->createText("X", toolkit::kMainFont, 56, kTextColour);
    if (eng::Label* x = closeButton_->getLabel()) x->enableOutline(eng::Color4B(225, 225, 225, 255), 2);
    panel_->addChild(closeButton_);

    // Comes last because it places the parts created above; it also gives the inner area its first
    // size, which a screen's initUI can build on.
    setPopupSize(720, 1200);
}

void PopupBase::setPopupSize(const eng::Size& size) {
    popupSize_ = size;
    if (!panel_) return;
    panel_->setContentSize(size);
    innerArea_->setPosition(size.width / 2, 18);
    // At 720 × 1200 the inner area is 684 × 1100 and spans y 18 to 1118, below the title centred
    // at 1154. Its anchor is the middle of its bottom edge, so the position above sets where it
    // starts.
    innerArea_->setContentSize({size.width - 36, size.height - 100});
    if (title_) title_->setPosition(size.width / 2, size.height - 46);
    closeButton_->setPosition(size.width - 46, size.height - 46);
}

void PopupBase::leaveButtonRowBelowInnerArea() {
    constexpr float kButtonRowTop = 100;
    innerArea_->setPositionY(kButtonRowTop);
    // The 82 keeps the top edge where setPopupSize put it: at a height of 1200, 100 + 1018 = 1118,
    // the same as 18 + 1100.
    innerArea_->setContentSize({popupSize_.width - 36, popupSize_.height - kButtonRowTop - 82});
}

eng::TableView* PopupBase::addInnerList(eng::TableViewDataSource* dataSource,
                                        eng::TableViewDelegate* delegate) {
    // The size is taken once: a later setPopupSize changes the inner area but not the list, so set
    // the size first. The same holds for the grid.
    eng::TableView* list = eng::TableView::create(dataSource, innerViewSize(innerArea_));
    list->setPosition(kInnerMargin, kInnerMargin);
    list->setDirection(eng::ScrollView::Direction::VERTICAL);
    list->setVerticalFillOrder(eng::TableView::VerticalFillOrder::TOP_DOWN);
    list->setDelegate(delegate);
    innerArea_->addChild(list);
    return list;
}

KvGridView* PopupBase::addInnerGrid(KvGridViewDataSource* dataSource, KvGridViewDelegate* delegate,
                                    int columns) {
    KvGridView* grid = KvGridView::create(dataSource, innerViewSize(innerArea_), columns);
    grid->setPosition(kInnerMargin, kInnerMargin);
    grid->setDirection(eng::ScrollView::Direction::VERTICAL);
    grid->setVerticalFillOrder(KvGridView::VerticalFillOrder::TopDown);
    grid->gridDelegate = delegate;
    innerArea_->addChild(grid);
    return grid;
}

void PopupBase::setTitle(const std::string& title) {
    if (title_) title_->setString(title);
}

void PopupBase::runOnce(Callback& callback) {
    if (!callback) return;
    // The callback runs from a local, so it stays alive even if it sets a new one in its own
    // place. The explicit null is needed because a moved-from std::function has no specified
    // content.
    Callback run = std::move(callback);
    callback = nullptr;
    run();
}

void PopupBase::showPopup() {
    // Runs before the popup becomes visible or changes its place, so the callback still finds it
    // in its former state.
    runOnce(showCallback_);
    PopupList* list = PopupList::installed();
    int z = kBaseZOrder;
    // If the front popup is visible at 300, this one gets 301; if it is hidden, or the list is
    // empty, 300 is enough. The front must be read before this popup is moved there itself.
    if (list && !list->getPopups().empty() && list->getPopups().front()->isVisible())
        z = std::max(kBaseZOrder, list->getPopups().front()->getLocalZOrder() + 1);
    setVisible(true);
    setLocalZOrder(z);
    if (list) {
        // Erasing from the list may drop its last reference, so this one keeps the popup alive
        // until it is back in. Erasing first also keeps it from being listed twice.
        eng::RefPtr<PopupBase> keep(this);
        list->getPopups().eraseObject(this);
        list->getPopups().insert(0, this);
    }
}

void PopupBase::hidePopup() {
    runOnce(hideCallback_);
    // Read after the callback, so a callback that calls setRemove still decides between hiding and
    // removing.
    if (remove_) {
        removePopup();
        return;
    }
    setVisible(false);
    // Drops the raised order, so the next showPopup does not count on from it. Moving to the end
    // of the list leaves the front to the popup that was next in line.
    setLocalZOrder(kBaseZOrder);
    if (PopupList* list = PopupList::installed()) {
        eng::RefPtr<PopupBase> keep(this);
        list->getPopups().eraseObject(this);
        list->getPopups().pushBack(this);
    }
}

void PopupBase::removePopup() {
    // The list and the parent may hold the last references; this call still runs to its end.
    eng::RefPtr<PopupBase> keep(this);
    if (PopupList* list = PopupList::installed()) list->getPopups().eraseObject(this);
    removeAllChildren();
    // These plain pointers do not keep the removed children alive, so they are cleared.
    // setPopupSize and setTitle then do nothing, but the calls that use the inner area directly
    // must not follow a removal.
    panel_ = nullptr;
    innerArea_ = nullptr;
    title_ = nullptr;
    closeButton_ = nullptr;
    removeFromParent();
}
