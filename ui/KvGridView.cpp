/*
 * Shows a scrolling grid with cell objects for the rows in view, reusing them as rows come and go.
 * Measuring comes first: the data source's count and sizes become row and column positions, and
 * these size the container. Each scroll then turns the view's edges into an index range, recycles
 * cells outside it into freeCells_ and asks the data source for the missing ones, which may take a
 * free cell back through dequeueCell. cellsUsed_ stays sorted by index, since the binary searches
 * and the trimming at both ends rely on it. One touched cell is followed for highlight and tap.
 */
#include "ui/KvGridView.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "ui/KvButtonItem.h"

namespace {

// Visits the node and its whole subtree, so a button at any depth lets go, even one inside another
// button. The node must not be null.
void cancelHeldButtons(eng::Node* node) {
    if (auto* button = dynamic_cast<KvButtonItem*>(node)) button->cancelTracking();
    for (eng::Node* child : node->getChildren())
        cancelHeldButtons(child);
}

}  // namespace

KvGridView* KvGridView::create() {
    return create(nullptr, eng::Size(), 1);
}

KvGridView* KvGridView::create(KvGridViewDataSource* dataSource, eng::Size viewSize, int columns,
                               eng::Node* container) {
    auto* grid = new KvGridView();
    grid->initWithViewSize(viewSize, container);
    grid->autorelease();
    // At least 1, because columns_ is a divisor in the measuring and in the row search.
    grid->columns_ = std::max(1, columns);
    grid->dataSource_ = dataSource;
    // Measuring must precede sizing: _updateContentSize reads the count and the last row position
    // set here.
    grid->_updateCellPositions();
    grid->_updateContentSize();
    return grid;
}

KvGridView::~KvGridView() = default;

bool KvGridView::initWithViewSize(eng::Size viewSize, eng::Node* container) {
    if (!eng::ScrollView::initWithViewSize(viewSize, container)) return false;
    cellsUsed_.clear();
    fillOrder_ = BottomUp;
    setDirection(Direction::VERTICAL);
    // The grid is its own scroll delegate, so scrolling arrives in scrollViewDidScroll, which
    // passes it on to gridDelegate.
    setDelegate(this);
    return true;
}

void KvGridView::setVerticalFillOrder(VerticalFillOrder order) {
    if (fillOrder_ == order) return;
    fillOrder_ = order;
    if (!cellsUsed_.empty()) reloadData();
}

eng::Size KvGridView::cellSize(int idx) {
    return dataSource_ ? dataSource_->tableCellSizeForIndex(this, idx) : eng::Size();
}

// Asks the data source again for the count and each size, so it must run after any change of the
// data and before anything that uses positions. A row is as long as its last cell, and a cell
// starts where the sizes of those before it in the row end.
void KvGridView::_updateCellPositions() {
    count_ = dataSource_ ? std::max(0, dataSource_->numberOfCellsInTableView(this)) : 0;
    // The count rounded up to whole rows: 7 cells in 3 columns give 9, so the vectors have 10
    // entries and the row search can read the end of a partly filled last row at index 9.
    const int n = (count_ + columns_ - 1) / columns_ * columns_;
    rowPositions_.assign(static_cast<std::size_t>(n) + 1, 0);
    columnPositions_.assign(static_cast<std::size_t>(n) + 1, 0);
    const bool vertical = isVertical();
    float row = 0, column = 0, lastAlong = 0;
    int k = 0;
    for (int i = 0; i < count_; ++i) {
        rowPositions_[i] = row;
        columnPositions_[i] = column;
        const eng::Size s = cellSize(i);
        const float along = vertical ? s.height : s.width;
        const float across = vertical ? s.width : s.height;
        lastAlong = along;
        if (++k == columns_) {
            k = 0;
            row += along;
            column = 0;
        } else {
            column += across;
        }
    }
    // The closing entry is the total length. A partly filled last row has not been added to row
    // yet: with 7 cells of length 100 in 3 columns, row is 200, k is 1 and the entry becomes 300.
    rowPositions_[n] = k != 0 ? row + lastAlong : row;
    columnPositions_[n] = column;
}

void KvGridView::_updateContentSize() {
    const eng::Size view = getViewSize();
    const float length = rowPositions_.empty() ? 0 : rowPositions_.back();
    eng::Size size;
    if (count_ > 0) size = isVertical() ? eng::Size(view.width, length) : eng::Size(length, view.height);
    setContainerSize(size);
    const int direction = static_cast<int>(getDirection());
    // The offset is reset only when the direction differs from the last one seen; reloadData
    // stores -1 to force this. Inserting or removing a cell thus does not send the grid back to
    // its start.
    if (direction != previousDirection_) {
        if (isVertical())
            setContentOffset({0, minContainerOffset().y});
        else
            setContentOffset({0, 0});
        previousDirection_ = direction;
    }
}

eng::Vec2 KvGridView::rawOffsetFromIndex(int idx) const {
    const float row = rowPositions_[static_cast<std::size_t>(idx)];
    const float column = columnPositions_[static_cast<std::size_t>(idx)];
    return isVertical() ? eng::Vec2(column, row) : eng::Vec2(row, column);
}

eng::Vec2 KvGridView::_offsetFromIndex(int idx) {
    if (idx < 0 || idx >= count_) return {};
    eng::Vec2 offset = rawOffsetFromIndex(idx);
    // Rows are measured from the start of the list but y grows upwards, so the position is
    // mirrored to the cell's lower edge: in a container 300 high, a first-row cell 100 high gets y
    // = 300 - 0 - 100 = 200.
    if (isVertical() && fillOrder_ == TopDown)
        offset.y = getContainer()->getContentSize().height - offset.y - cellSize(idx).height;
    return offset;
}

// Binary search over rows, then a choice within the row: mode 1 gives its first index, mode 2 its
// last slot, which may lie past the last cell, and other modes the column under the offset. With 3
// columns of width 100, an offset of 250 across row 2 gives 6 + 2 = 8.
int KvGridView::rawIndexFromOffset(eng::Vec2 offset, int mode) {
    // An empty grid has no rows to search (its position vectors hold only the total length).
    if (count_ <= 0) return kInvalidIndex;
    const float along = isVertical() ? offset.y : offset.x;
    const float across = isVertical() ? offset.x : offset.y;
    int low = 0, high = (count_ - 1) / columns_;
    int found = -1;
    while (low <= high) {
        const int j = low + (high - low) / 2;
        const float start = rowPositions_[static_cast<std::size_t>(columns_ * j)];
        const float end = rowPositions_[static_cast<std::size_t>(columns_ * j + columns_)];
        if (along < start) {
            high = j - 1;
        } else if (along > end) {
            low = j + 1;
        } else {
            found = j;
            break;
        }
    }
    // Before the first row low never moves from 0, and index 0 is the answer; past the last row
    // low has risen, and there is no index.
    if (found < 0) return low > 0 ? kInvalidIndex : 0;
    const int first = columns_ * found;
    if (mode == 1) return first;
    if (mode == 2) return first + columns_ - 1;
    const eng::Size unit = dataSource_ ? dataSource_->cellSizeForTable(this) : eng::Size();
    const int width = static_cast<int>(isVertical() ? unit.width : unit.height);
    // Avoids a division by zero, and a conversion to int of a value that is not finite, which is
    // undefined.
    if (width <= 0 || !std::isfinite(across)) return first;
    return first + static_cast<int>(across / static_cast<float>(width));
}

int KvGridView::_indexFromOffset(eng::Vec2 offset, int mode) {
    if (isVertical() && fillOrder_ == TopDown) offset.y = getContainer()->getContentSize().height - offset.y;
    const int index = rawIndexFromOffset(offset, mode);
    if (index == kInvalidIndex) return kInvalidIndex;
    const int raised = std::max(0, index);
    // An empty slot of the last row counts as invalid: with 7 cells in 3 columns, mode 2 on the
    // last row gives 8, and scrollViewDidScroll then falls back to index 6.
    return raised < count_ ? raised : kInvalidIndex;
}

void KvGridView::scrollViewDidScroll(eng::ScrollView*) {
    if (count_ == 0) return;
    const eng::Vec2 offset = getContentOffset();
    const float sx = getContainer()->getScaleX(), sy = getContainer()->getScaleY();
    const eng::Size view = getViewSize();
    eng::Vec2 start, end;
    // With TopDown the lowest indices are at the top, so the range starts at the view's upper edge
    // and ends at its lower one; otherwise the reverse.
    if (fillOrder_ == TopDown) {
        start = {-offset.x, view.height / sy - offset.y};
        end = {view.width / sx - offset.x, -offset.y};
    } else {
        start = {-offset.x, -offset.y};
        end = {view.width / sx - offset.x, view.height / sy - offset.y};
    }
    int first = _indexFromOffset(start, 1);
    int last = _indexFromOffset(end, 2);
    if (first == kInvalidIndex) first = count_ - 1;
    if (last == kInvalidIndex) last = count_ - 1;

    // Recycling comes before fetching, so the cells that just left can be dequeued for the rows
    // coming in. Sorted order makes trimming the two ends enough.
    while (!cellsUsed_.empty() && cellsUsed_.front()->getIdx() < first)
        _moveCellOutOfSight(cellsUsed_.front().get());
    while (!cellsUsed_.empty() && cellsUsed_.back()->getIdx() <= count_ - 1 &&
           cellsUsed_.back()->getIdx() > last)
        _moveCellOutOfSight(cellsUsed_.back().get());
    fetchMissingCells(first, last);
    if (gridDelegate) gridDelegate->scrollViewDidScroll(this);
}

void KvGridView::fetchMissingCells(int first, int last) {
    if (!dataSource_) return;
    const int kept = static_cast<int>(cellsUsed_.size());
    // The run is unbroken when its index span equals its size. Cells 4, 6 and 7 span 4 but number
    // 3, as happens when the data source gave no cell for 5; the walk further down then asks for
    // it again.
    if (kept == 0 || cellsUsed_.back()->getIdx() - cellsUsed_.front()->getIdx() + 1 == kept) {
        // The cells kept are one unbroken run, as scrolling leaves them: the missing indices lie
        // before and after it, and are fetched in index order. Those before it join the front
        // together, so that the run is not shifted once per cell.
        const int runFirst = kept ? cellsUsed_.front()->getIdx() : last + 1;
        // With no cells kept, these bounds make the first loop fetch the whole range and the
        // second none. With 6 to 11 kept and 3 to 14 in view, the first fetches 3 to 5 and the
        // second 12 to 14.
        const int runLast = kept ? cellsUsed_.back()->getIdx() : last;
        fetchedAhead_.clear();
        for (int i = first; i <= last && i < runFirst; ++i) {
            if (eng::TableViewCell* cell = fetchCell(i)) {
                attachCell(cell);
                fetchedAhead_.emplace_back(cell);
            }
        }
        cellsUsed_.insert(cellsUsed_.begin(), std::make_move_iterator(fetchedAhead_.begin()),
                          std::make_move_iterator(fetchedAhead_.end()));
        fetchedAhead_.clear();
        for (int i = std::max(first, runLast + 1); i <= last; ++i) {
            if (eng::TableViewCell* cell = fetchCell(i)) {
                attachCell(cell);
                cellsUsed_.emplace_back(cell);
            }
        }
        return;
    }
    // One walk over the cells in use finds the indices in view without a cell; those before `first`
    // were just recycled, so the walk starts at the front.
    missing_.clear();
    auto shown = cellsUsed_.cbegin();
    for (int i = first; i <= last; ++i) {
        while (shown != cellsUsed_.end() && (*shown)->getIdx() < i)
            ++shown;
        if (shown == cellsUsed_.end() || (*shown)->getIdx() != i) missing_.push_back(i);
    }
    // Done after the walk, because each update inserts into cellsUsed_ and would invalidate the
    // iterator.
    for (int i : missing_)
        updateCellAtIndex(i);
}

// Takes over the list's reference before removing the entry, so the cell stays alive while recycle
// calls the delegate.
void KvGridView::_moveCellOutOfSight(eng::TableViewCell* cell) {
    eng::RefPtr<eng::TableViewCell> leaving;
    // Scrolling recycles from either end.
    if (!cellsUsed_.empty() && cellsUsed_.front().get() == cell) {
        leaving = std::move(cellsUsed_.front());
        cellsUsed_.pop_front();
    } else if (!cellsUsed_.empty() && cellsUsed_.back().get() == cell) {
        leaving = std::move(cellsUsed_.back());
        cellsUsed_.pop_back();
    } else {
        leaving.reset(cell);
        const auto at = std::find(cellsUsed_.begin(), cellsUsed_.end(), leaving);
        if (at != cellsUsed_.end()) cellsUsed_.erase(at);
    }
    recycle(std::move(leaving));
}

// Both delegate calls, unhighlight and then will-recycle, come before reset, so the delegate still
// gets the cell as it was shown.
void KvGridView::recycle(eng::RefPtr<eng::TableViewCell> cell) {
    // A finger on a cell that scrolls away no longer touches it: it will show another item. The same
    // goes for the buttons in it, which track their touches themselves.
    if (cell == touchedCell_) forgetTouchedCell();
    if (KvButtonItem::anyTracking()) cancelHeldButtons(cell.get());
    if (gridDelegate) gridDelegate->tableCellWillRecycle(this, cell.get());
    cell->reset();
    // It stays in the container (buttons inside keep their listeners for its next use), hidden.
    cell->setVisible(false);
    freeCells_.push_back(std::move(cell));
}

// Undoes recycle: off the free list and visible again. The reference is moved out before the
// erase, which would otherwise drop it.
eng::RefPtr<eng::TableViewCell> KvGridView::takeFreeCell(
    std::vector<eng::RefPtr<eng::TableViewCell>>::iterator at) {
    eng::RefPtr<eng::TableViewCell> cell = std::move(*at);
    freeCells_.erase(at);
    cell->setVisible(true);
    return cell;
}

// Replaces the cell at idx with a newly fetched one. The old cell is recycled first, so the data
// source may get that same object back from dequeueCell.
void KvGridView::updateCellAtIndex(int idx) {
    if (idx < 0 || count_ == 0 || idx >= count_ || !dataSource_) return;
    if (eng::TableViewCell* old = cellAtIndex(idx)) _moveCellOutOfSight(old);
    if (eng::TableViewCell* cell = fetchCell(idx)) _addCellIfNecessary(cell);
}

// Gets a cell from the data source and gives it its index and position, but leaves attaching and
// listing to the caller. Null means that the index stays without a cell. Callers check dataSource_
// beforehand.
eng::TableViewCell* KvGridView::fetchCell(int idx) {
    dequeuedInFetch_.clear();
    fetching_ = true;
    eng::TableViewCell* cell = dataSource_->tableCellAtIndex(this, idx);
    fetching_ = false;
    // Cells dequeued during the call are still in the container. If the data source took one but
    // returned another, or none, the unused one is taken out here, or it would stay visible at its
    // old place.
    for (eng::TableViewCell* dequeued : dequeuedInFetch_)
        if (dequeued != cell && dequeued->getParent() == getContainer())
            getContainer()->removeChild(dequeued, false);
    if (!cell) {
        eng::logError("grid view: the data source gave no cell for index %d", idx);
        return nullptr;
    }
    // A free cell given back without dequeueCell.
    if (!cell->isVisible()) {
        const auto free = std::find(freeCells_.begin(), freeCells_.end(), cell);
        if (free != freeCells_.end()) takeFreeCell(free);
    }
    _setIndexForCell(idx, cell);
    return cell;
}

// The zero anchor makes the position mean the cell's lower left corner, as _offsetFromIndex
// computes it. The cell's place in cellsUsed_ is not changed, so callers must keep the indices
// ascending.
void KvGridView::_setIndexForCell(int idx, eng::TableViewCell* cell) {
    cell->setAnchorPoint({0, 0});
    cell->setPosition(_offsetFromIndex(idx));
    cell->setIdx(idx);
}

// Needs the cell's index set already: it is inserted by that index, so 5 joins 3, 4, 6 just before
// 6.
void KvGridView::_addCellIfNecessary(eng::TableViewCell* cell) {
    attachCell(cell);
    const auto after =
        std::upper_bound(cellsUsed_.begin(), cellsUsed_.end(), cell->getIdx(),
                         [](int i, const eng::RefPtr<eng::TableViewCell>& c) { return i < c->getIdx(); });
    cellsUsed_.emplace(after, cell);
}

void KvGridView::attachCell(eng::TableViewCell* cell) {
    if (cell->getParent() == getContainer()) return;
    // The old parent may hold the last reference, so this one keeps the cell alive between the two
    // containers.
    eng::RefPtr<eng::TableViewCell> keep(cell);
    if (cell->getParent()) cell->removeFromParentAndCleanup(false);
    getContainer()->addChild(cell);
}

eng::TableViewCell* KvGridView::cellAtIndex(int idx) const {
    // Cells fetched while scrolling lie outside the range in use: no search for them.
    if (cellsUsed_.empty() || idx < cellsUsed_.front()->getIdx() || idx > cellsUsed_.back()->getIdx())
        return nullptr;
    const auto at =
        std::lower_bound(cellsUsed_.begin(), cellsUsed_.end(), idx,
                         [](const eng::RefPtr<eng::TableViewCell>& c, int i) { return c->getIdx() < i; });
    return at != cellsUsed_.end() && (*at)->getIdx() == idx ? at->get() : nullptr;
}

// Gives the most recently recycled cell, or null when none is free, in which case the data source
// has to supply one of its own.
eng::TableViewCell* KvGridView::dequeueCell() {
    if (freeCells_.empty()) return nullptr;
    eng::RefPtr<eng::TableViewCell> cell = takeFreeCell(std::prev(freeCells_.end()));
    if (fetching_ && cell->getParent() == getContainer()) {
        // The container holds it until the fetch places it.
        dequeuedInFetch_.push_back(cell.get());
        return cell.get();
    }
    // Anywhere else the caller gets it out of the container (without clean-up: its content comes
    // with it), alive until the frame ends.
    cell->retain();
    cell->autorelease();
    cell->removeFromParentAndCleanup(false);
    return cell.get();
}

void KvGridView::updateCell() {
    // Indices are copied first because every update removes from and inserts into cellsUsed_.
    std::vector<int> shown;
    shown.reserve(cellsUsed_.size());
    for (const auto& cell : cellsUsed_)
        shown.push_back(cell->getIdx());
    for (int idx : shown)
        updateCellAtIndex(idx);
}

// Recycles every cell, measures again and returns to the start of the list. The loop runs over
// cellsUsed_ itself, so delegate calls made during it must not add or remove cells in use.
void KvGridView::reloadData() {
    previousDirection_ = -1;
    // Copied, not moved out: the delegate hears of each recycle and may look the grid up meanwhile.
    for (const auto& cell : cellsUsed_)
        recycle(cell);
    cellsUsed_.clear();
    _updateCellPositions();
    _updateContentSize();
    // Called directly, so that the view is filled without waiting for a scroll.
    if (count_ > 0) scrollViewDidScroll(this);
}

// The data source must already count the new item. Cells from idx on move up by one before the
// fetch: with 3, 4, 5 in use, inserting at 4 leaves 3, 5, 6, so the new cell finds its index free.
void KvGridView::insertCellAtIndex(int idx) {
    const int count = dataSource_ ? dataSource_->numberOfCellsInTableView(this) : 0;
    if (idx < 0 || count == 0 || idx > count - 1) return;
    for (const auto& cell : cellsUsed_)
        if (cell->getIdx() >= idx) cell->setIdx(cell->getIdx() + 1);
    // Also refreshes count_, without which updateCellAtIndex would refuse an item appended at the
    // end.
    _updateCellPositions();
    for (const auto& cell : cellsUsed_)
        _setIndexForCell(cell->getIdx(), cell.get());
    updateCellAtIndex(idx);
    _updateContentSize();
}

// Works on a cell in use; for an index without one nothing changes. The data source must already
// have dropped the item, as its count is read again here. Removing 5 from 4, 5, 6, 7 leaves 4, 5,
// 6 after renumbering.
void KvGridView::removeCellAtIndex(int idx) {
    if (idx < 0 || idx >= count_) return;
    eng::TableViewCell* cell = cellAtIndex(idx);
    if (!cell) return;
    _moveCellOutOfSight(cell);
    _updateCellPositions();
    for (const auto& used : cellsUsed_)
        if (used->getIdx() > idx) used->setIdx(used->getIdx() - 1);
    for (const auto& used : cellsUsed_)
        _setIndexForCell(used->getIdx(), used.get());
    _updateContentSize();
}

void KvGridView::forgetTouchedCell() {
    if (touchedCell_ && gridDelegate) gridDelegate->tableCellUnhighlight(this, touchedCell_.get());
    touchedCell_.reset();
}

bool KvGridView::onTouchBegan(eng::Touch* touch, eng::Event* event) {
    if (!isVisibleInTree()) return false;
    const bool taken = eng::ScrollView::onTouchBegan(touch, event);
    // With a second finger down the gesture is no longer a tap, so the highlighted cell is let go.
    if (getTouchesCount() != 1) {
        forgetTouchedCell();
        return taken;
    }
    const eng::Vec2 point = getContainer()->convertToNodeSpace(touch->getLocation());
    const int idx = _indexFromOffset(point, 0);
    touchedCell_.reset(idx == kInvalidIndex ? nullptr : cellAtIndex(idx));
    if (touchedCell_ && gridDelegate) gridDelegate->tableCellHighlight(this, touchedCell_.get());
    return taken;
}

void KvGridView::onTouchMoved(eng::Touch* touch, eng::Event* event) {
    eng::ScrollView::onTouchMoved(touch, event);
    // Once the touch counts as a drag, the cell is released, and lifting the finger selects
    // nothing.
    if (touchedCell_ && isTouchMoved()) forgetTouchedCell();
}

void KvGridView::onTouchEnded(eng::Touch* touch, eng::Event* event) {
    if (!isVisibleInTree()) return;
    // Let go before the delegate hears of it: a touch handler that reloads the grid recycles the cell,
    // and a cell still touched would be unhighlighted a second time.
    if (const eng::RefPtr<eng::TableViewCell> cell = std::move(touchedCell_)) {
        // The slot the data source sizes, in world space: cells need not set a content size.
        const eng::Vec2 origin = getContainer()->convertToWorldSpace(cell->getPosition());
        const eng::Size size = cellSize(cell->getIdx());
        // Only a release inside the cell's own slot is a tap; the delegate hears unhighlight
        // first, then touched.
        if (eng::Rect(origin, size).containsPoint(touch->getLocation()) && gridDelegate) {
            gridDelegate->tableCellUnhighlight(this, cell.get());
            gridDelegate->tableCellTouched(this, cell.get());
        }
    }
    eng::ScrollView::onTouchEnded(touch, event);
}

// The cell is unhighlighted but never reported as touched.
void KvGridView::onTouchCancelled(eng::Touch* touch, eng::Event* event) {
    eng::ScrollView::onTouchCancelled(touch, event);
    forgetTouchedCell();
}
