// What a table view tells its owner besides scrolling: taps on cells, press highlights and recycling.
#pragma once

#include "engine/widgets/ScrollViewDelegate.h"

namespace eng {

class TableView;
class TableViewCell;

class TableViewDelegate : public ScrollViewDelegate {
public:
    // A touch began and ended on the cell without dragging.
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
    // A touch began on the cell; unhighlight follows when it ends, drags or is cancelled.
    virtual void tableCellHighlight(TableView* table, TableViewCell* cell) {}
    virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell) {}
    // The cell leaves the visible range (its index is still set) and waits for dequeueCell.
    virtual void tableCellWillRecycle(TableView* table, TableViewCell* cell) {}
};

}  // namespace eng
