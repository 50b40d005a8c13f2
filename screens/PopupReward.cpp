/*
 * Keeps what was won as a list merged by kind and index, and feeds it to a grid for which the
 * popup is its own data source. Callers clear the list, add entries and then show, because
 * showPopup is where the grid is told to read the list again.
 */
#include "screens/PopupReward.h"

#include "catalogue/Language.h"
#include "screens/ScreenKit.h"
#include "ui/CellItem.h"
#include "ui/KvUtil.h"
#include "ui/TextButton.h"

namespace {

constexpr float kCellSize = 128;

}  // namespace

PopupReward* PopupReward::create() {
    return eng::createAutoreleased<PopupReward>();
}

void PopupReward::initUI() {
    PopupBase::initUI();
    setName("PopupReward");
    setTitle(Language::Lang("reward_title"));
    setPopupSize(eng::Size(680, 680));
    eng::Node* panel = getPanel();
    const eng::Size panelSize = panel->getContentSize();
    leaveButtonRowBelowInnerArea();

    grid_ = addInnerGrid(this, this, 5);

    // The "get" button takes the place of the usual close button, and its tap does nothing but
    // hide the popup.
    getCloseButton()->setVisible(false);
    TextButton* get = TextButton::create(eng::Size(160, 80), [this](KvButtonItem*) { hidePopup(); });
    get->setText(Language::Lang("get"), 0);
    get->setPosition(panelSize.width / 2, 50);
    get->setName("RewardGet");
    panel->addChild(get);
}

void PopupReward::showPopup() {
    PopupBase::showPopup();
    KvUtil::ShowPopupAction(getPanel(), 1);
    grid_->reloadData();
}

void PopupReward::clearList() {
    list_.clear();
}

void PopupReward::addList(int kind, int index, int count) {
    bool merged = false;
    // Every entry comes in through here, so a pair of kind and index is found at most once. Adding
    // (2, 5, 10), then (2, 5, 3), then (2, 6, 1) leaves two entries, with counts 13 and 1.
    for (Entry& entry : list_) {
        if (entry.kind == kind && entry.index == index) {
            entry.count += count;
            merged = true;
        }
    }
    if (!merged) list_.push_back(Entry{kind, index, count});
}

eng::Size PopupReward::cellSizeForTable(KvGridView*) {
    return eng::Size(kCellSize, kCellSize);
}

eng::TableViewCell* PopupReward::tableCellAtIndex(KvGridView* grid, int index) {
    const auto [cell, item] = ScreenKit::ItemGridCell(
        grid, {.type = CellItem::TypeFrame, .callback = nullptr, .scale = 0.95f, .touchable = false});
    // An index outside the list still returns a cell, but its tile is not filled.
    if (index >= 0 && index < static_cast<int>(list_.size())) {
        const Entry& entry = list_[static_cast<std::size_t>(index)];
        item->setInfo(static_cast<E_Resources>(entry.kind), entry.index, entry.count);
        item->drawCell();
    }
    return cell;
}

int PopupReward::numberOfCellsInTableView(KvGridView*) {
    return static_cast<int>(list_.size());
}
