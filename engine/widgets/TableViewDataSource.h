// What a table view asks its owner: how many cells, how large each is, and the cell for an index.
#pragma once

#include "engine/base/Size.h"

namespace eng {

class TableView;
class TableViewCell;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // The size of one cell; by default every cell has cellSizeForTable's size.
    virtual Size tableCellSizeForIndex(TableView* table, int idx) { return cellSizeForTable(table); }
    virtual Size cellSizeForTable(TableView* table) { return Size(); }
    // A cell for the index, from table->dequeueCell() when it gives one, else a new one; never null.
    virtual TableViewCell* tableCellAtIndex(TableView* table, int idx) = 0;
    virtual int numberOfCellsInTableView(TableView* table) = 0;
};

}  // namespace eng
