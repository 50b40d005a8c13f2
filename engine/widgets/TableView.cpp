/*
 * Keeps the running start of each cell along the scroll axis in positions_ and holds only the
 * cells that overlap the view. A reload recycles the cells in use, asks the data source for count
 * and sizes, resizes the container and scrolls to the start. After that, scrolls and size changes
 * go through layoutVisibleCells, which compares the range in view with cellsInUse_. Cells that
 * leave go to freeCells_ and return through dequeueCell and updateCellAtIndex. The touch handlers
 * keep the pressed cell in touchedCell_ until the touch ends, becomes a drag or the cell is
 * recycled.
 */
#include "engine/widgets/TableView.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <utility>

#include "engine/events/Touch.h"
#include "engine/widgets/TableViewDataSource.h"
#include "engine/widgets/TableViewDelegate.h"

namespace eng {

TableView* TableView::create(TableViewDataSource* dataSource, Size viewSize, Node* container) {
    auto* table = new TableView();
    if (!table->initWithViewSize(viewSize, container)) {
        delete table;
        return nullptr;
    }
    table->setDataSource(dataSource);
    table->autorelease();
    return table;
}

bool TableView::initWithViewSize(Size viewSize, Node* container) {
    if (!ScrollView::initWithViewSize(viewSize, container)) return false;
    ScrollView::setDirection(Direction::VERTICAL);
    return true;
}

void TableView::setDelegate(TableViewDelegate* delegate) {
    tableDelegate_ = delegate;
    ScrollView::setDelegate(delegate);
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (order == fillOrder_) return;
    fillOrder_ = order;
    if (loaded_) reloadData();
}

void TableView::setDirection(Direction direction) {
    if (direction == getDirection()) return;
    ScrollView::setDirection(direction);
    if (loaded_) reloadData();
}

Size TableView::cellSize(int idx) {
    return dataSource_->tableCellSizeForIndex(this, idx);
}

bool TableView::slotContains(TableViewCell* cell, Vec2 containerPoint) {
    return Rect(cell->getPosition(), cellSize(cell->getIdx())).containsPoint(containerPoint);
}

void TableView::updateCellPositions() {
    count_ = dataSource_ ? std::max(0, dataSource_->numberOfCellsInTableView(this)) : 0;
    positions_.assign(static_cast<std::size_t>(count_) + 1, 0.0f);
    float along = 0;
    // Cells 40, 60 and 50 long give starts 0, 40 and 100, and the closing entry becomes the
    // length, 150.
    for (int i = 0; i < count_; ++i) {
        positions_[static_cast<std::size_t>(i)] = along;
        const Size size = cellSize(i);
        along += isVertical() ? size.height : size.width;
    }
    positions_.back() = along;
}

void TableView::updateContentSize(bool scrollToStart) {
    const Size view = getViewSize();
    const float length = positions_.empty() ? 0 : positions_.back();
    setContainerSize(isVertical() ? Size(view.width, length) : Size(length, view.height));
    if (scrollToStart) {
        setContentOffset(isVertical() ? Vec2(0, minContainerOffset().y) : Vec2(0, 0));
        return;
    }
    // A top-down cell's place depends on the container's height.
    for (auto& [idx, cell] : cellsInUse_)
        cell->setPosition(offsetFromIndex(idx));
    layoutVisibleCells();
}

void TableView::reloadData() {
    loaded_ = true;
    forgetTouchedCell();
    // Each call erases its cell from cellsInUse_, so the loop takes the first entry afresh instead
    // of holding an iterator.
    while (!cellsInUse_.empty())
        moveCellOutOfSight(cellsInUse_.begin()->second.get());
    updateCellPositions();
    updateContentSize(true);
}

void TableView::reloadDataInPlace() {
    // Read before the reload, which scrolls to the start and would lose it.
    const Vec2 offset = getContentOffset();
    reloadData();
    setContentOffset(clampOffset(offset));
}

void TableView::onContentSizeChanged() {
    // A new view size changes the container's width (vertical) or height (horizontal) and the range in view.
    if (loaded_) updateContentSize(false);
}

Vec2 TableView::offsetFromIndex(int idx) const {
    if (idx < 0 || idx >= count_) return {};
    const auto i = static_cast<std::size_t>(idx);
    if (!isVertical()) return {positions_[i], 0};
    if (fillOrder_ == VerticalFillOrder::BOTTOM_UP) return {0, positions_[i]};
    // Positions count from the top here while the container's y grows upwards, so the lower edge
    // is the height less the cell's end. In a container 150 high with cells of 40, 60 and 50, cell
    // 0 lies at 110, cell 1 at 50 and cell 2 at 0.
    return {0, getContainerSize().height - positions_[i + 1]};
}

int TableView::indexFromOffset(Vec2 containerPoint) const {
    if (count_ == 0) return -1;
    float along = isVertical() ? containerPoint.y : containerPoint.x;
    if (isVertical() && fillOrder_ == VerticalFillOrder::TOP_DOWN) along = getContainerSize().height - along;
    // A point exactly on the end of the content belongs to no cell.
    if (along < 0 || along >= positions_.back()) return -1;
    // The last start at or before the point.
    const auto it = std::upper_bound(positions_.begin(), positions_.end() - 1, along);
    // With starts 0, 40 and 100, a point at 40 finds the start 100 at place 2 and so yields cell
    // 1: a shared edge belongs to the later cell.
    return static_cast<int>(it - positions_.begin()) - 1;
}

void TableView::onScroll() {
    layoutVisibleCells();
}

void TableView::layoutVisibleCells() {
    if (!loaded_ || !dataSource_) return;
    // The stretch of the scroll axis in view, in the fill order's coordinates.
    const Vec2 offset = getContentOffset();
    const Size view = getViewSize();
    float low, high;
    // The offset is the container's place in the view, so negating it and dividing by the scale
    // gives container coordinates. At scale 1, offset -50 and view height 100, the range is 50 to
    // 150; top-down in a container 150 high, it flips to 0 to 100.
    if (isVertical()) {
        const float scale = getContainer()->getScaleY();
        low = -offset.y / scale;
        high = (view.height - offset.y) / scale;
        if (fillOrder_ == VerticalFillOrder::TOP_DOWN) {
            const float height = getContainerSize().height;
            std::tie(low, high) = std::pair(height - high, height - low);
        }
    } else {
        const float scale = getContainer()->getScaleX();
        low = -offset.x / scale;
        high = (view.width - offset.x) / scale;
    }
    // First: the first cell ending after low; last: the last cell starting before high.
    int first = 0, last = -1;
    // For the range 0 to 100 over starts 0, 40 and 100, first is 0 and last is 1: cell 2 only
    // touches the edge and stays out. An empty table keeps last below first, so whatever is in use
    // is recycled and nothing is fetched.
    if (count_ > 0) {
        first = static_cast<int>(std::upper_bound(positions_.begin() + 1, positions_.end(), low) -
                                 (positions_.begin() + 1));
        last = static_cast<int>(std::lower_bound(positions_.begin(), positions_.end() - 1, high) -
                                positions_.begin()) -
               1;
    }

    // Collected first, because recycling erases from the map being walked.
    std::vector<TableViewCell*> outOfSight;
    for (auto& [idx, cell] : cellsInUse_) {
        if (idx < first || idx > last) outOfSight.push_back(cell.get());
    }
    // Recycling comes before fetching so that dequeueCell can offer these cells for the indices
    // coming into view.
    for (TableViewCell* cell : outOfSight)
        moveCellOutOfSight(cell);
    for (int idx = first; idx <= last; ++idx) {
        if (!cellsInUse_.count(idx)) updateCellAtIndex(idx);
    }
}

TableViewCell* TableView::cellAtIndex(int idx) const {
    const auto it = cellsInUse_.find(idx);
    return it == cellsInUse_.end() ? nullptr : it->second.get();
}

void TableView::updateCellAtIndex(int idx) {
    if (!loaded_ || !dataSource_ || idx < 0 || idx >= count_) return;
    // The old cell joins the free list before the data source is asked, so it can itself be
    // dequeued for this index.
    if (TableViewCell* old = cellAtIndex(idx)) moveCellOutOfSight(old);
    RefPtr<TableViewCell> cell = dataSource_->tableCellAtIndex(this, idx);
    if (!cell) {
        eng::logError("TableView: the data source gave no cell for index %d", idx);
        return;
    }
    // A data source that skipped dequeueCell may hand back a free cell or one shown elsewhere.
    std::erase(freeCells_, cell);
    // The cell's old index is still set here and leads to its previous entry. The comparison keeps
    // a different cell that holds that index from being erased.
    const auto shown = cellsInUse_.find(cell->getIdx());
    if (shown != cellsInUse_.end() && shown->second == cell) cellsInUse_.erase(shown);

    // Must match the key in cellsInUse_, since recycling erases by the cell's own index.
    cell->setIdx(idx);
    cell->setAnchorPoint(Vec2(0, 0));
    cell->setPosition(offsetFromIndex(idx));
    if (cell->getParent() != getContainer()) {
        if (cell->getParent()) cell->removeFromParentAndCleanup(false);
        getContainer()->addChild(cell.get());
    }
    cellsInUse_[idx] = cell;
}

void TableView::moveCellOutOfSight(TableViewCell* cell) {
    // Keeps the cell alive when the erase below drops the map's reference. The erase and the
    // delegate's call both need the index, so they come before reset().
    RefPtr<TableViewCell> held(cell);
    if (touchedCell_ == held) forgetTouchedCell();
    if (tableDelegate_) tableDelegate_->tableCellWillRecycle(this, cell);
    cellsInUse_.erase(cell->getIdx());
    freeCells_.push_back(held);
    cell->reset();
    // Without clean-up: the owner's content (buttons with their listeners, running actions) comes back
    // with the cell.
    cell->removeFromParentAndCleanup(false);
}

TableViewCell* TableView::dequeueCell() {
    if (freeCells_.empty()) return nullptr;
    TableViewCell* cell = freeCells_.front().get();
    // The caller gets it before it joins the container: keep it alive until the frame ends.
    cell->retain();
    cell->autorelease();
    freeCells_.pop_front();
    return cell;
}

void TableView::forgetTouchedCell() {
    if (!touchedCell_) return;
    // The member is emptied before the delegate is called, so a delegate that reloads the table
    // from there does not cause a second unhighlight. The local reference keeps the cell alive
    // during the call.
    const RefPtr<TableViewCell> cell = std::move(touchedCell_);
    touchedCell_.reset();
    if (tableDelegate_) tableDelegate_->tableCellUnhighlight(this, cell.get());
}

bool TableView::onTouchBegan(Touch* touch, Event* event) {
    // A cell left from a touch whose end the table never heard.
    forgetTouchedCell();
    const bool taken = ScrollView::onTouchBegan(touch, event);
    if (!taken) return false;
    const Vec2 point = getContainer()->convertToNodeSpace(touch->getLocation());
    TableViewCell* cell = cellAtIndex(indexFromOffset(point));
    // Across the scroll axis the cell may be narrower than the view.
    if (cell && slotContains(cell, point)) {
        touchedCell_ = cell;
        if (tableDelegate_) tableDelegate_->tableCellHighlight(this, cell);
    }
    return true;
}

void TableView::onTouchMoved(Touch* touch, Event* event) {
    ScrollView::onTouchMoved(touch, event);
    // Once the touch counts as a drag the cell is let go, so the release cannot report a tap.
    if (touchedCell_ && isTouchMoved()) forgetTouchedCell();
}

void TableView::onTouchEnded(Touch* touch, Event* event) {
    // The delegate may drop the table from the tree in tableCellTouched.
    RefPtr<TableView> self(this);
    if (touchedCell_) {
        RefPtr<TableViewCell> cell = touchedCell_;
        forgetTouchedCell();
        const Vec2 point = getContainer()->convertToNodeSpace(touch->getLocation());
        // The unhighlight call just before may have recycled the cell. The parent check comes
        // first, so a cell without its index is not used to ask for a size.
        if (tableDelegate_ && cell->getParent() == getContainer() && slotContains(cell.get(), point))
            tableDelegate_->tableCellTouched(this, cell.get());
    }
    ScrollView::onTouchEnded(touch, event);
}

void TableView::onTouchCancelled(Touch* touch, Event* event) {
    forgetTouchedCell();
    ScrollView::onTouchCancelled(touch, event);
}

}  // namespace eng
