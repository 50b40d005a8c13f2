// The strip under the battle field that lists the owned weapons (or parts) that may go into the slot
// being edited: those in no slot and those already in it. A button on its left switches between the
// two lists; tapping a tile runs the callback with the tile (a CellItem).
//
// Node names, for scripted taps: the switch button "StripSwitch"; the tiles "StripItem<i>", i the
// tile's place in the list shown, from 0; "EquipBest" at the right end while weapons are listed.
#pragma once

#include <functional>

#include "catalogue/InfoAmmo.h"
#include "catalogue/InfoPart.h"
#include "engine/base/RefVector.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/scene/Node.h"
#include "engine/widgets/TableView.h"
#include "engine/widgets/TableViewDataSource.h"
#include "engine/widgets/TableViewDelegate.h"

class KvButtonItem;

class SelectView : public eng::Node, public eng::TableViewDataSource, public eng::TableViewDelegate {
public:
    using Callback = std::function<void(eng::Node*)>;
    static constexpr float kHeight = 108;
    static constexpr int kTileTag = 1;
    // A weapon tile's damage per second in the slot being edited, under the tile's picture.
    static constexpr int kDpsTag = 2;

    static SelectView* create();
    SelectView() = default;
    ~SelectView() override;
    bool init() override;

    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, int idx) override;
    eng::Size cellSizeForTable(eng::TableView* table) override { return {104, 104}; }
    int numberOfCellsInTableView(eng::TableView* table) override;
    void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override {}

    void showView(Callback callback);
    // What the "EquipBest" button does (fit the strongest weapons); the owner redraws after it.
    void setEquipBestCallback(std::function<void()> callback) { equipBest_ = std::move(callback); }
    // The switch button names the other list.
    void drawTab();
    // Sorts the profile's items and lists those that may go into the selected slot.
    void drawUI();
    void redrawView(bool keepOffset);
    void onClick_Switch(KvButtonItem* sender);

    // false: weapons, true: parts.
    bool isPartList() const { return showParts_; }
    eng::TableView* getTableView() const { return table_; }
    KvButtonItem* getSwitchButton() const { return switchButton_; }
    KvButtonItem* getEquipBestButton() const { return equipBestButton_; }
    const eng::RefVector<InfoAmmo>& getAmmoList() const { return ammoList_; }
    const eng::RefVector<InfoPart>& getPartList() const { return partList_; }

private:
    void initUI();

    bool showParts_ = false;
    eng::Size visibleSize_;
    eng::Scale9Sprite* background_ = nullptr;
    eng::TableView* table_ = nullptr;
    KvButtonItem* switchButton_ = nullptr;
    KvButtonItem* equipBestButton_ = nullptr;
    Callback callback_;
    std::function<void()> equipBest_;
    eng::RefVector<InfoAmmo> ammoList_;
    eng::RefVector<InfoPart> partList_;
};
