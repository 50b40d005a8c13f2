/*
 * Collects reward entries and shows them as a grid of named item tiles. The shop's use is the
 * pattern: it clears the list, adds the entries and then shows the popup, which reloads the grid
 * so that its data-source methods read the new list. The entries are for display: nothing here
 * grants an item or changes the profile.
 */
#include "screens/PopupReward.h"

#include <algorithm>

#include "catalogue/GameMgr.h"
#include "catalogue/Language.h"
#include "engine/text/Label.h"
#include "screens/ScreenKit.h"
#include "ui/CellItem.h"
#include "ui/KvUtil.h"
#include "ui/TextButton.h"

namespace {

constexpr float kCellSize = 128;
// Under each tile the name of what it shows.
constexpr float kNameRoom = 36;
// A reused cell's name label is found again by this tag, and the child found is cast to a Label
// unchecked, so no other child of the cell may carry it.
constexpr int kNameTag = 2;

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

    getCloseButton()->setVisible(false);
    TextButton* get = TextButton::create(eng::Size(160, 80), [this](KvButtonItem*) { hidePopup(); });
    get->setText(Language::Lang("get"), 0);
    get->setPosition(panelSize.width / 2, 50);
    get->setName("RewardGet");
    panel->addChild(get);
}

// Entries added while the popup is open stay unseen until the next reload, since addList does not
// touch the grid.
void PopupReward::showPopup() {
    PopupBase::showPopup();
    KvUtil::ShowPopupAction(getPanel(), 1);
    grid_->reloadData();
}

void PopupReward::clearList() {
    list_.clear();
}

// Adding 50 and then 30 of one kind and index leaves a single entry of 80 in its first place. As
// each pair is merged on entry, at most one entry can match.
void PopupReward::addList(int kind, int index, int count) {
    bool merged = false;
    for (Entry& entry : list_) {
        if (entry.kind == kind && entry.index == index) {
            entry.count += count;
            merged = true;
        }
    }
    if (!merged) list_.push_back(Entry{kind, index, count});
}

eng::Size PopupReward::cellSizeForTable(KvGridView*) {
    return eng::Size(kCellSize, kCellSize + kNameRoom);
}

// The name is scaled by 124 over its width: one 155 wide is drawn at 0.8, a shorter one than 124
// stays at 1. The width counts as at least 1, so an empty name does not divide by zero.
eng::TableViewCell* PopupReward::tableCellAtIndex(KvGridView* grid, int index) {
    const auto [cell, item] = ScreenKit::ItemGridCell(
        grid, {.type = CellItem::TypeFrame, .callback = nullptr, .scale = 0.95f, .touchable = false});
    auto* name = static_cast<eng::Label*>(cell->getChildByTag(kNameTag));
    if (name == nullptr) {
        // A new cell: its tile moves up over the name.
        item->setPositionY(item->getPositionY() + kNameRoom);
        name = ScreenKit::MakeLabel("", 18);
        name->setPosition(item->getPositionX(), kNameRoom / 2 + 4);
        cell->addChild(name, 0, kNameTag);
    }
    // Blanked first, so that a reused cell does not keep its former name when the index lies
    // outside the list.
    name->setString("");
    if (index >= 0 && index < static_cast<int>(list_.size())) {
        const Entry& entry = list_[static_cast<std::size_t>(index)];
        item->setInfo(static_cast<E_Resources>(entry.kind), entry.index, entry.count);
        item->drawCell();
        name->setString(GameMgr::GetResourcesName(static_cast<E_Resources>(entry.kind), entry.index));
    }
    // A long name shrinks to the tile's width.
    name->setScale(std::min(1.0f, (kCellSize - 4) / std::max(1.0f, name->getContentSize().width)));
    return cell;
}

int PopupReward::numberOfCellsInTableView(KvGridView*) {
    return static_cast<int>(list_.size());
}
