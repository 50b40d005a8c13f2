// The management screen: the wall upgrades, the owned weapons and the owned parts on three tabs. The
// item tabs show the storage (owned over capacity) with its "+" purchase and the four draw buttons.
// A tap on an item or a wall row goes to the callbacks the opener gives.
//
// Node names, for scripted taps: the tabs "TabWall", "TabAmmo", "TabPart"; "StoragePlus"; the draw
// buttons "AMMO" and "PART" (tagged 1 to 4 by draw); the item tiles "InvenItem<i>", i the tile's place
// in the tab's grid from 0; the wall rows' buttons "WallRow<wall index>" (CellList); the wall tab's
// level step toggle "LevelStep".
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "catalogue/GameTypes.h"
#include "catalogue/InfoAmmo.h"
#include "catalogue/InfoPart.h"
#include "engine/base/RefVector.h"
#include "ui/KvGridView.h"
#include "ui/PopupBase.h"

class CellItem;
class CellList;
class KvButtonItem;
class PriceButton;
class TextButton;
namespace eng {
class Label;
}

class PopupInven : public PopupBase, public KvGridViewDataSource, public KvGridViewDelegate {
public:
    using ItemCallback = std::function<void(CellItem*)>;
    using WallCallback = std::function<void(CellList*)>;

    static constexpr int kTabWall = 0;
    static constexpr int kTabAmmo = 1;
    static constexpr int kTabPart = 2;

    static PopupInven* create();
    ~PopupInven() override = default;

    void initUI() override;
    using PopupBase::showPopup;
    void showPopup(ItemCallback onItem, WallCallback onWall);
    // Rebuilds the current tab, keeping its scroll position.
    void drawUI();
    // Owned over capacity of the current item tab.
    void drawStorage();
    void hidePopup() override;
    // While shown: the draw buttons and the storage "+" look dimmed while their price is not held.
    void update(float dt) override;
    void onClick_Tab(KvButtonItem* sender);
    void onClick_Buy(KvButtonItem* sender);
    void onClick_Storage(KvButtonItem* sender);
    int getTab() const { return tab_; }
    KvGridView* getGrid(int tab) const { return grids_[static_cast<std::size_t>(tab)]; }

    eng::Size cellSizeForTable(KvGridView* grid) override;
    eng::TableViewCell* tableCellAtIndex(KvGridView* grid, int index) override;
    int numberOfCellsInTableView(KvGridView* grid) override;
    void tableCellTouched(KvGridView* grid, eng::TableViewCell* cell) override {}

private:
    static constexpr int kTabCount = 3;

    void initStorageBox();
    void initTabs();
    void initTabPages();
    void initDrawButtons(eng::Node* box, ItemType type);
    int tabOf(const KvGridView* grid) const;
    // The wall grid's cell: one wall row, drawn with the wall of that place.
    eng::TableViewCell* wallCellAtIndex(KvGridView* grid, std::size_t index);
    // The wall rows in view, each with the levels and price a tap of it buys with the gold held now.
    void drawWallRows();
    // The item type of the current tab; the wall tab has none.
    ItemType currentItemType() const { return tab_ == kTabAmmo ? ITEM_AMMO : ITEM_PART; }
    void buyDraw(ItemType type, int draw);

    int tab_ = kTabWall;
    ItemCallback onItem_;
    WallCallback onWall_;
    eng::RefVector<InfoAmmo> ammoList_;
    eng::RefVector<InfoPart> partList_;
    std::array<KvGridView*, kTabCount> grids_{};
    std::array<eng::Node*, kTabCount> boxes_{};
    std::array<TextButton*, kTabCount> tabButtons_{};
    eng::Node* storageBox_ = nullptr;
    // The wall tab's level step, where the item tabs show their storage.
    TextButton* levelStepToggle_ = nullptr;
    eng::Label* storageLabel_ = nullptr;
    TextButton* storagePlus_ = nullptr;
    std::vector<PriceButton*> drawButtons_;
};
