// The missions: one row per mission chain at its current level, with its progress and reward; a
// clear mission's reward button pays the reward and moves the chain to its next level. One instance,
// registered as "PopupMission". Below the list, "ClaimAll" claims every clear mission at once.
#pragma once

#include "engine/base/RefVector.h"
#include "engine/widgets/TableView.h"
#include "engine/widgets/TableViewDataSource.h"
#include "engine/widgets/TableViewDelegate.h"
#include "ui/PopupBase.h"

class CellList;
class InfoMission;
class KvButtonItem;
class TextButton;

class PopupMission : public PopupBase, public eng::TableViewDataSource, public eng::TableViewDelegate {
public:
    static constexpr float kCellWidth = 680;
    static constexpr float kCellHeight = 170;

    static PopupMission* create();
    PopupMission() = default;
    ~PopupMission() override = default;

    void initUI() override;
    // Rebuilds and redraws the list, scrolled to the top.
    void showPopup() override;

    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, int idx) override;
    eng::Size cellSizeForTable(eng::TableView* table) override;
    int numberOfCellsInTableView(eng::TableView* table) override;
    void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override {}

    // The current level of every chain that has one, keeping the scroll position.
    void setList();
    // A row's reward button: claims the row's mission.
    void onClick_Cell(CellList* row);
    // Claims every clear mission at once (none clear: nothing happens).
    void onClick_ClaimAll(KvButtonItem* sender);

    const eng::RefVector<InfoMission>& getList() const { return list_; }
    eng::TableView* getTableView() const { return table_; }

private:
    eng::RefVector<InfoMission> list_;
    eng::TableView* table_ = nullptr;
    TextButton* claimAllButton_ = nullptr;
};
