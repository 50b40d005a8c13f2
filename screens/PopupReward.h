// What a draw or a purchase has just given: a grid of item cells, each an icon with its amount, and a
// button that closes it. The callers grant the items before they show it.
#pragma once

#include <vector>

#include "ui/KvGridView.h"
#include "ui/PopupBase.h"

class PopupReward : public PopupBase, public KvGridViewDataSource, public KvGridViewDelegate {
public:
    struct Entry {
        int kind;  // E_Resources
        int index;
        int count;
    };

    static PopupReward* create();
    ~PopupReward() override = default;

    void initUI() override;
    void showPopup() override;

    void clearList();
    // Adds to the entries of the same kind and index, or appends one.
    void addList(int kind, int index, int count);
    const std::vector<Entry>& getList() const { return list_; }

    eng::Size cellSizeForTable(KvGridView* grid) override;
    eng::TableViewCell* tableCellAtIndex(KvGridView* grid, int index) override;
    int numberOfCellsInTableView(KvGridView* grid) override;
    void tableCellTouched(KvGridView* grid, eng::TableViewCell* cell) override {}

private:
    std::vector<Entry> list_;
    KvGridView* grid_ = nullptr;
};
