// Picking the owned items a grade-up will consume, one material role at a time: the eligible items in
// a grid, a tap picks or unpicks one, and the button shows picked over required and closes.
//
// Node names, for scripted taps: the tiles "SelectItem<i>", i the tile's place in the grid from 0;
// the closing button "SelectOk".
#pragma once

#include <functional>
#include "engine/base/RefVector.h"

#include "catalogue/GameTypes.h"
#include "catalogue/InfoAmmo.h"
#include "catalogue/InfoPart.h"
#include "screens/MaterialPicks.h"
#include "ui/KvGridView.h"
#include "ui/PopupBase.h"

class CellItem;
class KvLabel;
class TextButton;

class PopupSelect : public PopupBase, public KvGridViewDataSource, public KvGridViewDelegate {
public:
    using SelectType = MaterialRole;

    static PopupSelect* create();
    ~PopupSelect() override = default;

    void initUI() override;
    virtual InfoAmmo* getSelectAmmo() const { return selectAmmo_; }
    virtual void setSelectAmmo(InfoAmmo* target) { selectAmmo_ = target; }
    virtual InfoPart* getSelectPart() const { return selectPart_; }
    virtual void setSelectPart(InfoPart* target) { selectPart_ = target; }

    using PopupBase::showPopup;
    // onClose becomes the hide callback: it runs once however the popup closes (its button or the
    // back key), so the opener redraws the picks it shows.
    void showPopup(ItemType type, SelectType select, InfoAmmo* target, int grade, int count,
                   std::function<void()> onClose);
    void showPopup(ItemType type, SelectType select, InfoPart* target, int grade, int count,
                   std::function<void()> onClose);
    // Rebuilds the candidates and reloads the grid.
    void drawUI();
    // "Select (1/2)".
    void drawButton();
    void onClick_Cell(CellItem* cell);
    void onClick_OK(KvButtonItem* sender);

    eng::Size cellSizeForTable(KvGridView* grid) override;
    eng::TableViewCell* tableCellAtIndex(KvGridView* grid, int index) override;
    int numberOfCellsInTableView(KvGridView* grid) override;
    void tableCellTouched(KvGridView* grid, eng::TableViewCell* cell) override {}

    KvLabel* getEmptyLabel() const { return emptyLabel_; }

private:
    void open(ItemType type, SelectType select, int grade, int count, std::function<void()> onClose);
    // The size of the current pick list.
    int pickedCount() const;
    bool isPicked(CellItem* cell) const;

    ItemType type_ = ITEM_AMMO;
    SelectType select_ = MATERIAL_MAIN;
    int grade_ = 0;
    int count_ = 0;
    InfoAmmo* selectAmmo_ = nullptr;
    InfoPart* selectPart_ = nullptr;
    eng::RefVector<InfoAmmo> ammoCandidates_;
    eng::RefVector<InfoPart> partCandidates_;
    KvGridView* grid_ = nullptr;
    TextButton* okButton_ = nullptr;
    // Why no item is offered, while none is.
    KvLabel* emptyLabel_ = nullptr;
};
