// A scrolling list whose rows hold a fixed number of cells side by side (the item grids of the
// screens, and one-column lists). Only the cells in view are shown; cells that scroll out wait in a
// free list for dequeueCell(), hidden but still in the container, so that scrolling moves no child in
// or out of it. Hidden cells are neither drawn nor touched (controls test visibility up the tree). The
// owner supplies cells through a data source and hears touches through `gridDelegate`, as with the
// engine's table view.
//
// Vertical grids lay rows out along y (row height: the height of the row's last cell) and cells along
// x; horizontal grids are the same turned: rows along x (row width: the width of the row's last cell),
// cells along y from the bottom.
#pragma once

#include <deque>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/ScrollViewDelegate.h"
#include "engine/widgets/TableViewCell.h"

class KvGridView;

class KvGridViewDataSource {
public:
    virtual ~KvGridViewDataSource() = default;
    virtual eng::Size tableCellSizeForIndex(KvGridView* grid, int idx) { return cellSizeForTable(grid); }
    virtual eng::Size cellSizeForTable(KvGridView* grid) { return eng::Size(); }
    // A cell for the index, from grid->dequeueCell() when it gives one, else a new one; never null.
    virtual eng::TableViewCell* tableCellAtIndex(KvGridView* grid, int idx) = 0;
    virtual int numberOfCellsInTableView(KvGridView* grid) = 0;
};

class KvGridViewDelegate : public eng::ScrollViewDelegate {
public:
    // A touch began and ended on the cell without dragging.
    virtual void tableCellTouched(KvGridView* grid, eng::TableViewCell* cell) = 0;
    virtual void tableCellHighlight(KvGridView* grid, eng::TableViewCell* cell) {}
    virtual void tableCellUnhighlight(KvGridView* grid, eng::TableViewCell* cell) {}
    // The cell leaves the visible range (its index is still set).
    virtual void tableCellWillRecycle(KvGridView* grid, eng::TableViewCell* cell) {}
};

class KvGridView : public eng::ScrollView, public eng::ScrollViewDelegate {
public:
    enum VerticalFillOrder {
        TopDown = 0,   // index 0 at the top
        BottomUp = 1,  // index 0 at the bottom
    };
    // What _indexFromOffset gives for a point no cell covers.
    static constexpr int kInvalidIndex = -1;

    // No data source, zero view size, one column.
    static KvGridView* create();
    // The data source is not owned and must outlive the grid; fewer than one column counts as one.
    static KvGridView* create(KvGridViewDataSource* dataSource, eng::Size viewSize, int columns,
                              eng::Node* container = nullptr);
    ~KvGridView() override;
    bool initWithViewSize(eng::Size viewSize, eng::Node* container = nullptr) override;

    void setDataSource(KvGridViewDataSource* dataSource) { dataSource_ = dataSource; }
    KvGridViewDataSource* getDataSource() const { return dataSource_; }
    int getColumns() const { return columns_; }
    // Changing the order reloads a grid that has cells in use.
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return fillOrder_; }

    // Recycles every cell, recomputes positions and content size, scrolls to the start and fetches
    // the cells in view.
    void reloadData();
    // Every cell in use is fetched again from the data source, without scrolling.
    void updateCell();
    void updateCellAtIndex(int idx);
    void insertCellAtIndex(int idx);
    void removeCellAtIndex(int idx);
    // The cell in use at the index, or null.
    eng::TableViewCell* cellAtIndex(int idx) const;
    // A free cell taken out of the free list and shown, or null. Asked while the grid fetches a cell,
    // it stays in the container for the data source to configure; asked at any other time, it leaves
    // the container and lives until the frame ends unless the caller keeps it.
    eng::TableViewCell* dequeueCell();
    std::size_t getCellsInUseCount() const { return cellsUsed_.size(); }
    std::size_t getFreeCellsCount() const { return freeCells_.size(); }

    // Where the cell of the index lies in the container (its lower-left corner).
    eng::Vec2 _offsetFromIndex(int idx);
    // The index under a container point: mode 0 the cell under it, 1 the first and 2 the last cell of
    // its row; kInvalidIndex when no cell is there.
    int _indexFromOffset(eng::Vec2 offset, int mode);

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;
    void scrollViewDidScroll(eng::ScrollView* view) override;
    void scrollViewDidZoom(eng::ScrollView* view) override {}

    // Not owned; set directly by the owner.
    KvGridViewDelegate* gridDelegate = nullptr;

private:
    KvGridView() = default;
    bool isVertical() const { return getDirection() != Direction::HORIZONTAL; }
    // Fill order and direction already applied: offsets along the grid's own axes.
    eng::Vec2 rawOffsetFromIndex(int idx) const;
    int rawIndexFromOffset(eng::Vec2 offset, int mode);
    void _updateCellPositions();
    void _updateContentSize();
    void _moveCellOutOfSight(eng::TableViewCell* cell);
    // Tells the delegate, forgets the index, hides the cell and puts it in the free list.
    void recycle(eng::RefPtr<eng::TableViewCell> cell);
    // Takes the free cell out of the free list and shows it again.
    eng::RefPtr<eng::TableViewCell> takeFreeCell(std::vector<eng::RefPtr<eng::TableViewCell>>::iterator at);
    void _setIndexForCell(int idx, eng::TableViewCell* cell);
    // Adds the cell to the container and to the cells in use at its sorted place.
    void _addCellIfNecessary(eng::TableViewCell* cell);
    // Puts the cell into the container unless it is there.
    void attachCell(eng::TableViewCell* cell);
    // The data source's cell for the index, placed; null (logged) when it gives none. Cells it dequeued
    // but did not return leave the container, as dequeued cells do outside a fetch.
    eng::TableViewCell* fetchCell(int idx);
    // Fetches every index from first to last that has no cell in use.
    void fetchMissingCells(int first, int last);
    using CellQueue = std::deque<eng::RefPtr<eng::TableViewCell>>;
    void forgetTouchedCell();
    eng::Size cellSize(int idx);

    int columns_ = 1;
    int count_ = 0;
    eng::RefPtr<eng::TableViewCell> touchedCell_;
    // Indices in view that have no cell yet, gathered before they are fetched.
    std::vector<int> missing_;
    std::vector<float> rowPositions_;
    std::vector<float> columnPositions_;
    // Kept sorted by index, so that it is also the ordered set of indices in use: a fetched cell goes
    // to its place (the front or back when scrolling), and lookups are binary searches.
    CellQueue cellsUsed_;
    // Hidden children of the container; the last one recycled is reused first.
    std::vector<eng::RefPtr<eng::TableViewCell>> freeCells_;
    // Cells dequeued during the fetch under way; fetching_ is set while the data source is asked.
    std::vector<eng::TableViewCell*> dequeuedInFetch_;
    bool fetching_ = false;
    // Cells fetched before the front of the cells in use while scrolling, until they join it.
    std::vector<eng::RefPtr<eng::TableViewCell>> fetchedAhead_;
    KvGridViewDataSource* dataSource_ = nullptr;
    int previousDirection_ = -1;
    VerticalFillOrder fillOrder_ = BottomUp;
};
