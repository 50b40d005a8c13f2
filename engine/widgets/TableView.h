// A scrolling list of cells supplied by a data source, vertical or horizontal. Only the cells in the
// visible range exist as children of the container; cells that scroll out wait in a free list for
// dequeueCell(). Nothing is asked of the data source until the first reloadData().
#pragma once

#include <deque>
#include <map>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/TableViewCell.h"

namespace eng {

class TableViewDataSource;
class TableViewDelegate;

class TableView : public ScrollView {
public:
    // Which end of a vertical table index 0 sits at.
    enum class VerticalFillOrder { TOP_DOWN, BOTTOM_UP };

    // A vertical, bottom-up table; the data source is not owned and must outlive the table.
    static TableView* create(TableViewDataSource* dataSource, Size viewSize, Node* container = nullptr);
    bool initWithViewSize(Size viewSize, Node* container = nullptr) override;

    void setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
    TableViewDataSource* getDataSource() const { return dataSource_; }
    // Not owned; the delegate also hears every scroll.
    void setDelegate(TableViewDelegate* delegate);
    TableViewDelegate* getDelegate() const { return tableDelegate_; }
    // Changing the order or the direction reloads a loaded table.
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return fillOrder_; }
    void setDirection(Direction direction) override;

    // Recycles every cell, asks the data source for the count and sizes again, scrolls to the start (the
    // top of a vertical table, the left of a horizontal one) and fetches the cells in view.
    void reloadData();
    // Reloads the same way but keeps the scroll position, moved into the new content's range: the redraw
    // after a change the player made in the list leaves them where they were.
    void reloadDataInPlace();
    // The cell in use at the index, or null.
    TableViewCell* cellAtIndex(int idx) const;
    // Asks the data source again for the cell at an index in view.
    void updateCellAtIndex(int idx);
    // A recycled cell taken out of the free list, or null.
    TableViewCell* dequeueCell();
    std::size_t getCellsInUseCount() const { return cellsInUse_.size(); }

    // Where the cell of an index lies in the container (its lower-left corner).
    Vec2 offsetFromIndex(int idx) const;
    // The index whose stretch along the scroll axis holds the container point, or −1.
    int indexFromOffset(Vec2 containerPoint) const;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

protected:
    void onScroll() override;
    void onContentSizeChanged() override;

private:
    bool isVertical() const { return getDirection() != Direction::HORIZONTAL; }
    Size cellSize(int idx);
    void updateCellPositions();
    void updateContentSize(bool scrollToStart);
    void layoutVisibleCells();
    void moveCellOutOfSight(TableViewCell* cell);
    void forgetTouchedCell();
    // Whether the point (container space) lies in the slot the data source gives the cell: its position
    // and the cell size for its index, whatever content size the cell itself has.
    bool slotContains(TableViewCell* cell, Vec2 containerPoint);

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* tableDelegate_ = nullptr;
    VerticalFillOrder fillOrder_ = VerticalFillOrder::BOTTOM_UP;
    bool loaded_ = false;
    int count_ = 0;
    // count_ + 1 entries: entry i is where cell i starts along the scroll axis, the last is the length.
    std::vector<float> positions_;
    std::map<int, RefPtr<TableViewCell>> cellsInUse_;
    std::deque<RefPtr<TableViewCell>> freeCells_;
    RefPtr<TableViewCell> touchedCell_;
};

}  // namespace eng
