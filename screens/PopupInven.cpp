/*
 * Presents the wall rows, the owned weapons and the owned parts as three tabs, the last two with
 * draw buttons and a storage count. tab_ holds the current page: drawUI refreshes its list, shows
 * its grid and reloads it, whereupon the grid calls back for sizes, counts and cells. Those
 * callbacks identify the page by the grid, through tabOf. Taps on cells go to the two functions
 * given to showPopup, while purchases first ask for confirmation and then redraw. While the popup
 * is open, update dims the buttons whose price exceeds the balance.
 */
#include "screens/PopupInven.h"

#include <algorithm>
#include <string>

#include "battle/GameScene.h"
#include "catalogue/Language.h"
#include "catalogue/TextFormat.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/text/Label.h"
#include "profile/UserInfo.h"
#include "screens/GachaPurchase.h"
#include "screens/OwnedItems.h"
#include "screens/PopupReward.h"
#include "screens/ScreenKit.h"
#include "screens/StorageExpansion.h"
#include "ui/CellItem.h"
#include "ui/CellList.h"
#include "ui/LevelStepToggle.h"
#include "ui/PopupMgr.h"
#include "ui/PriceButton.h"
#include "ui/TextButton.h"
#include "ui/ToolkitFiles.h"

namespace {

// The row is added to its cell under this tag, by which a reused cell's row is found again.
constexpr int kWallRowTag = 1;
constexpr float kItemCell = 136;
const eng::Size kWallCell(680, 170);
constexpr float kDrawBoxHeight = 220;
constexpr float kTabHeight = 82;
// Both tables are indexed by tab number, so their order has to match kTabWall, kTabAmmo and
// kTabPart.
const char* const kTabKeys[] = {"wall", "ammo", "part"};
const char* const kTabNames[] = {"TabWall", "TabAmmo", "TabPart"};

}  // namespace

PopupInven* PopupInven::create() {
    return eng::createAutoreleased<PopupInven>();
}

void PopupInven::initUI() {
    PopupBase::initUI();
    setName("PopupInven");
    setTitle(Language::Lang("manage_title"));
    initStorageBox();
    initTabs();
    initTabPages();
    // Set after initTabPages, which uses tab_ as its loop marker and leaves it at the last page
    // built.
    tab_ = kTabWall;
}

void PopupInven::initStorageBox() {
    eng::Node* panel = getPanel();
    eng::Scale9Sprite* box = ScreenKit::MakeRoundBox(eng::Size(160, 36), ScreenKit::kDark);
    box->setAnchorPoint(eng::Vec2(0, 0.5f));
    box->setPosition(24, panel->getContentSize().height - 40);
    panel->addChild(box);
    storageBox_ = box;
    // The text only fills the label until drawStorage writes the real numbers.
    storageLabel_ = ScreenKit::MakeLabel("10/10", 24);
    storageLabel_->setPosition(74, 18);
    box->addChild(storageLabel_);
    TextButton* plus =
        TextButton::create(eng::Size(42, 42), [this](KvButtonItem* sender) { onClick_Storage(sender); });
    plus->setText("+", 24);
    plus->getLabel()->setTextColor(eng::Color4B(eng::Color3B::WHITE, 255));
    plus->getLabel()->enableOutline(eng::Color4B(eng::Color3B::WHITE, 255), 2);
    plus->setPosition(160, 18);
    plus->setName("StoragePlus");
    storagePlus_ = plus;
    box->addChild(plus);

    // Occupies the same place as the storage box. The two take turns: the toggle shows on the wall
    // tab, the box on the item tabs. A change of step redraws the page.
    levelStepToggle_ = LevelStepToggle::Create(eng::Size(120, 56), [this] { drawUI(); });
    levelStepToggle_->setAnchorPoint(eng::Vec2(0, 0.5f));
    levelStepToggle_->setPosition(24, panel->getContentSize().height - 40);
    levelStepToggle_->setVisible(false);
    panel->addChild(levelStepToggle_);
}

void PopupInven::initTabs() {
    eng::Node* inner = getInnerArea();
    const eng::Size size = inner->getContentSize();
    for (int t = 0; t < kTabCount; ++t) {
        TextButton* button =
            TextButton::create(eng::Size(224, 80), [this](KvButtonItem* sender) { onClick_Tab(sender); });
        button->setText(Language::Lang(kTabKeys[t]), 0);
        button->setAnchorPoint(eng::Vec2(0.5f, 1));
        // t - 1 centres the middle tab: the offsets are -224, 0 and 224.
        button->setPosition(size.width / 2 + 224 * static_cast<float>(t - 1), size.height - 2);
        // Tags count from 1, and onClick_Tab translates them back into tab numbers.
        button->setTag(t + 1);
        button->setName(kTabNames[t]);
        // The red dot stays hidden until drawUI learns from the scene that an upgrade alarm is on.
        button->createIcon2(toolkit::kCircle16Frame, true);
        button->getIcon2()->setColor(eng::Color3B::RED);
        button->getIcon2()->setAnchorPoint(eng::Vec2(1, 1));
        button->getIcon2()->setPosition(224, 80);
        button->getIcon2()->setVisible(false);
        inner->addChild(button);
        tabButtons_[static_cast<std::size_t>(t)] = button;
    }
}

void PopupInven::initTabPages() {
    eng::Node* inner = getInnerArea();
    const eng::Size size = inner->getContentSize();
    for (int t = 0; t < kTabCount; ++t) {
        // A grid asks for its cells while it is created, before it is known by tabOf.
        tab_ = t;
        const bool items = t != kTabWall;
        // The wall has no draw buttons but still gets a box, of height 0, so that boxes_ has an
        // entry for each tab and drawUI needs no special case.
        eng::Scale9Sprite* box = ScreenKit::MakePanel(eng::Size(size.width - 4, items ? kDrawBoxHeight : 0));
        box->setAnchorPoint(eng::Vec2(0.5f, 0));
        box->setPosition(size.width / 2, 2);
        box->setVisible(false);
        inner->addChild(box, 300);
        if (items) initDrawButtons(box, t == kTabAmmo ? ITEM_AMMO : ITEM_PART);
        boxes_[static_cast<std::size_t>(t)] = box;

        // The grid gets what the tab bar, the border and, on item pages, the draw box leave over.
        // An inner height of 1000 gives 1000 - 4 - 82 - 220 = 694 for items and 914 for the wall.
        const eng::Size view = items
                                   ? eng::Size(size.width - 4, size.height - 4 - kTabHeight - kDrawBoxHeight)
                                   : eng::Size(size.width - 4, size.height - 4 - kTabHeight);
        // Five item cells of 136 make 680, the width of a single wall row.
        KvGridView* grid = KvGridView::create(this, view, items ? 5 : 1);
        grid->setPosition(2, items ? kDrawBoxHeight + 2 : 2);
        grid->setDirection(eng::ScrollView::Direction::VERTICAL);
        grid->setVerticalFillOrder(KvGridView::VerticalFillOrder::TopDown);
        grid->gridDelegate = this;
        grid->setVisible(false);
        // A grid not shown yet starts at the top when it first is.
        grid->setTag(-1);
        inner->addChild(grid);
        grids_[static_cast<std::size_t>(t)] = grid;
    }
}

void PopupInven::initDrawButtons(eng::Node* box, ItemType type) {
    const float w = box->getContentSize().width;
    // Filled column by column: draws 1 and 2 stand on the left, 3 and 4 on the right. Draws count
    // from 1, the array from 0.
    const eng::Vec2 places[GachaPurchase::kDrawCount] = {
        {w / 2 - 165, 164}, {w / 2 - 165, 56}, {w / 2 + 165, 164}, {w / 2 + 165, 56}};
    for (int draw = 1; draw <= GachaPurchase::kDrawCount; ++draw) {
        PriceButton* button =
            PriceButton::create(eng::Size(320, 100), [this](KvButtonItem* sender) { onClick_Buy(sender); });
        const GachaPurchase::Offer offer = GachaPurchase::GetOffer(type, draw);
        button->setPriceData(RESOURCES_GOODS, offer.goods, offer.price, false);
        button->setTitleText(GachaPurchase::GetButtonTitle(type, draw), 22);
        // The name carries the item type and the tag the draw number; update and onClick_Buy read
        // both back, so neither may be changed for display purposes.
        button->setName(type == ITEM_AMMO ? "AMMO" : "PART");
        button->setTag(draw);
        button->setPosition(places[draw - 1]);
        box->addChild(button);
        drawButtons_.push_back(button);
    }
}

// Either callback may be empty, since the tap handlers test it before calling. The new ones
// replace those of the previous showing.
void PopupInven::showPopup(ItemCallback onItem, WallCallback onWall) {
    onItem_ = std::move(onItem);
    onWall_ = std::move(onWall);
    PopupBase::showPopup();
    scheduleUpdate();
    drawUI();
    drawStorage();
}

void PopupInven::hidePopup() {
    unscheduleUpdate();
    PopupBase::hidePopup();
}

// Runs while the popup is open, so the dimming follows the balance whatever changed it. A price
// equal to the balance is not dimmed.
void PopupInven::update(float) {
    const UserInfo* user = UserInfo::Instance();
    for (PriceButton* button : drawButtons_) {
        const ItemType type = button->getName() == "AMMO" ? ITEM_AMMO : ITEM_PART;
        const GachaPurchase::Offer offer = GachaPurchase::GetOffer(type, button->getTag());
        button->setDimmed(offer.price > user->getGoods(offer.goods));
    }
    // The wall has no item type, hence no storage price to compare.
    if (tab_ != kTabWall)
        storagePlus_->setDimmed(StorageExpansion::GetPrice(storageCapacity(currentItemType())) >
                                user->getGoods(GOODS_RUBY));
}

void PopupInven::onClick_Tab(KvButtonItem* sender) {
    ScreenKit::PlayClick();
    const int tag = sender->getTag();
    tab_ = tag == 1 ? kTabWall : (tag == 2 ? kTabAmmo : kTabPart);
    drawUI();
    // Has to follow a tab change: drawUI only hides the storage box, and this call shows it again
    // with the new tab's numbers.
    drawStorage();
}

void PopupInven::drawUI() {
    GameScene* scene = GameScene::Instance();
    UserInfo* user = UserInfo::Instance();
    // Sorting, copying and checking come before reloadData, because the cells it asks for read
    // these lists and each item's grade alarm.
    if (tab_ == kTabPart) {
        user->sortPart();
        partList_ = user->getPartVector();
        scene->checkPartUpGrade();
    } else if (tab_ == kTabAmmo) {
        user->sortAmmo();
        ammoList_ = user->getAmmoVector();
        scene->checkAmmoUpGrade();
    }
    for (int t = 0; t < kTabCount; ++t) {
        grids_[static_cast<std::size_t>(t)]->setVisible(false);
        boxes_[static_cast<std::size_t>(t)]->setVisible(false);
    }
    KvGridView* grid = grids_[static_cast<std::size_t>(tab_)];
    grid->setVisible(true);
    // The scroll position is kept as the distance from the top, so rows added or removed at the end
    // (a draw, a grade-up) leave the rows in view where they were.
    const float fromTop = grid->getContentOffset().y - grid->minContainerOffset().y;
    grid->reloadData();
    if (grid->getTag() == -1) {
        grid->setTag(0);
        grid->setContentOffset(grid->minContainerOffset());
    } else {
        // A list shorter than the view stays at the top.
        const eng::Vec2 top = grid->minContainerOffset();
        // With rows 544 high in a view of 694 the minimum is 150, above a maximum of 0; taking the
        // larger keeps such a list at the top. If a long list shrinks until its minimum is -100, a
        // distance of 200 would give 100 and is cut back to 0.
        const float lowest = std::max(top.y, grid->maxContainerOffset().y);
        grid->setContentOffset(eng::Vec2(top.x, std::min(top.y + fromTop, lowest)));
    }
    boxes_[static_cast<std::size_t>(tab_)]->setVisible(true);

    for (int t = 0; t < kTabCount; ++t)
        tabButtons_[static_cast<std::size_t>(t)]->setEnabled(t != tab_, false);
    if (tab_ == kTabWall) storageBox_->setVisible(false);
    levelStepToggle_->setVisible(tab_ == kTabWall);
    LevelStepToggle::Draw(levelStepToggle_);
    tabButtons_[kTabAmmo]->getIcon2()->setVisible(scene->getAmmoUpgradeAlarm());
    tabButtons_[kTabPart]->getIcon2()->setVisible(scene->getPartUpgradeAlarm());
}

// Shows owned over capacity, for example 37/40, and makes the box visible. The wall has neither
// figure, so nothing is drawn there.
void PopupInven::drawStorage() {
    if (tab_ == kTabWall) return;
    const ItemType type = currentItemType();
    storageLabel_->setString(TextFormat::Format("%d/%d", ownedCount(type), storageCapacity(type)));
    storageBox_->setVisible(true);
}

void PopupInven::onClick_Storage(KvButtonItem*) {
    ScreenKit::PlayClick();
    if (tab_ == kTabWall) return;
    const ItemType type = currentItemType();
    PopupMgr::Instance()->showDefaultPopup(
        PopupMgr::YesNo, StorageExpansion::GetConfirmTitle(type), StorageExpansion::GetConfirmText(type),
        [this, type] {
            const Outcome outcome = StorageExpansion::Buy(type);
            if (!outcome.isDone()) {
                ScreenKit::ShowToast(outcome.refusal());
                return;
            }
            GameScene::Instance()->drawGoods();
            drawStorage();
        },
        nullptr);
}

void PopupInven::onClick_Buy(KvButtonItem* sender) {
    ScreenKit::PlayClick();
    const ItemType type = sender->getName() == "AMMO" ? ITEM_AMMO : ITEM_PART;
    const int draw = sender->getTag();
    PopupMgr::Instance()->showDefaultPopup(
        PopupMgr::YesNo, GachaPurchase::GetConfirmTitle(), GachaPurchase::GetConfirmText(type, draw),
        [this, type, draw] { buyDraw(type, draw); }, nullptr);
}

// Runs once the player has confirmed. A refusal shows its reason and leaves the page as it was.
void PopupInven::buyDraw(ItemType type, int draw) {
    const GachaPurchase::Result result = GachaPurchase::Buy(type, draw);
    if (!result.outcome.isDone()) {
        ScreenKit::ShowToast(result.outcome.refusal());
        return;
    }
    GameScene* scene = GameScene::Instance();
    scene->drawGoods();
    scene->drawOwnedItems(type);
    if (auto* reward = static_cast<PopupReward*>(scene->getPopup("PopupReward"))) {
        // The reward popup is reused, so the previous draw's entries have to go before the new
        // ones are added. If it is not available, the draw still counts and only its presentation
        // is skipped.
        reward->clearList();
        for (int kind : result.kinds)
            reward->addList(type == ITEM_AMMO ? RESOURCES_AMMO : RESOURCES_PART, kind, 1);
        reward->showPopup();
    }
    // Brings the drawn items into the sorted list and the grid; the storage count is separate and
    // needs its own call.
    drawUI();
    drawStorage();
    grids_[static_cast<std::size_t>(tab_)]->updateCell();
}

// Asks by grid and not by tab_, so a grid gets its own page's data even when another tab is
// current. A grid not yet stored is the one under construction, for which tab_ is right.
int PopupInven::tabOf(const KvGridView* grid) const {
    for (int t = 0; t < kTabCount; ++t) {
        if (grids_[static_cast<std::size_t>(t)] == grid) return t;
    }
    return tab_;
}

eng::Size PopupInven::cellSizeForTable(KvGridView* grid) {
    return tabOf(grid) == kTabWall ? kWallCell : eng::Size(kItemCell, kItemCell);
}

// The wall is counted straight from the profile, items from the copies drawUI took, which are the
// same lists tableCellAtIndex reads.
int PopupInven::numberOfCellsInTableView(KvGridView* grid) {
    switch (tabOf(grid)) {
        case kTabWall:
            return static_cast<int>(UserInfo::Instance()->getWall().size());
        case kTabAmmo:
            return static_cast<int>(ammoList_.size());
        default:
            return static_cast<int>(partList_.size());
    }
}

eng::TableViewCell* PopupInven::wallCellAtIndex(KvGridView* grid, std::size_t index) {
    eng::TableViewCell* cell = grid->dequeueCell();
    if (cell == nullptr) {
        cell = eng::TableViewCell::create();
        // The callback receives the tapped row itself and stores no index, so it stays correct
        // when the cell is reused for another row.
        CellList* row = CellList::create([this](CellList* tapped) {
            tapped->drawCell();
            if (onWall_) onWall_(tapped);
            // Gold a row spent changes what the other rows' taps buy.
            drawWallRows();
        });
        row->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        row->setPosition(kWallCell.width / 2, kWallCell.height / 2);
        cell->addChild(row, 0, kWallRowTag);
    }
    const eng::RefVector<InfoWall>& walls = UserInfo::Instance()->getWall();
    // The info is set on new and reused cells alike; without this a reused cell would go on
    // showing its former row.
    if (index < walls.size())
        static_cast<CellList*>(cell->getChildByTag(kWallRowTag))->drawCell(walls.at(index));
    return cell;
}

void PopupInven::drawWallRows() {
    KvGridView* grid = grids_[kTabWall];
    for (int i = 0; i < numberOfCellsInTableView(grid); ++i) {
        // Rows outside the view have no cell and are skipped; they are drawn when scrolled in.
        // Redrawing in place also leaves the scroll position alone, which a reload might not.
        if (eng::TableViewCell* cell = grid->cellAtIndex(i))
            static_cast<CellList*>(cell->getChildByTag(kWallRowTag))->drawCell();
    }
}

eng::TableViewCell* PopupInven::tableCellAtIndex(KvGridView* grid, int index) {
    const int tab = tabOf(grid);
    const auto i = static_cast<std::size_t>(index);
    if (tab == kTabWall) return wallCellAtIndex(grid, i);
    const auto onTap = [this](CellItem* tapped) {
        tapped->drawCell();
        if (onItem_) onItem_(tapped);
    };
    const auto [cell, item] = ScreenKit::ItemGridCell(grid, {.type = CellItem::TypeFrame, .callback = onTap});
    // Starts as false so that a reused cell loses the alarm of the item it showed before.
    bool alarm = false;
    if (tab == kTabAmmo && i < ammoList_.size()) {
        item->setInfo(ammoList_.at(i));
        alarm = ammoList_.at(i)->getGradeAlarm();
    } else if (tab == kTabPart && i < partList_.size()) {
        item->setInfo(partList_.at(i));
        alarm = partList_.at(i)->getGradeAlarm();
    }
    // Set again for each use, because the name follows the position: the first item is
    // "InvenItem0" whichever cell object shows it.
    item->setName("InvenItem" + std::to_string(index));
    item->drawCell();
    item->getAlarm()->setVisible(alarm);
    return cell;
}
