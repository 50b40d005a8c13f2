// The grid view: row and column positions, the cells in view over a long list and their reuse,
// reloads, touches through the delegate, an empty grid, and the horizontal variant.
#include "ui/KvGridView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "engine/base/Log.h"

#include "ui/UiTestFixture.h"

namespace {

using uitest::TouchPhase;
using uitest::Vec2;

// Cells of one size; counts what the grid asks and hears.
class Source : public KvGridViewDataSource, public KvGridViewDelegate {
public:
    Source(int count, eng::Size size) : count(count), size(size) {}
    eng::Size cellSizeForTable(KvGridView*) override { return size; }
    eng::TableViewCell* tableCellAtIndex(KvGridView* grid, int idx) override {
        ++fetched;
        order.push_back(idx);
        if (idx == refused) return nullptr;
        if (keepsOwnCells && own.count(idx)) return own[idx].get();
        eng::TableViewCell* cell = grid->dequeueCell();
        if (!cell || discardDequeued) {
            ++created;
            cell = eng::TableViewCell::create();
        }
        if (keepsOwnCells) own[idx] = cell;
        return cell;
    }
    int numberOfCellsInTableView(KvGridView*) override { return count; }
    void tableCellTouched(KvGridView* grid, eng::TableViewCell* cell) override {
        touched.push_back(cell->getIdx());
        if (reloadOnTouch) grid->reloadData();
    }
    void tableCellHighlight(KvGridView*, eng::TableViewCell*) override { ++highlights; }
    void tableCellUnhighlight(KvGridView*, eng::TableViewCell*) override { ++unhighlights; }

    int count;
    eng::Size size;
    int fetched = 0, created = 0, highlights = 0, unhighlights = 0;
    // Indices asked for, in order; the one index answered with no cell.
    std::vector<int> order;
    int refused = -1;
    // Dequeues a cell and answers with a new one all the same.
    bool discardDequeued = false;
    // Answers an index with the cell it gave for it before, without dequeueing.
    bool keepsOwnCells = false;
    // Reloads the grid when a cell is touched, as a tap that changes the list does.
    bool reloadOnTouch = false;
    std::map<int, eng::RefPtr<eng::TableViewCell>> own;
    std::vector<int> touched;
};

class KvGridViewTest : public uitest::UiTest {
protected:
    // A grid of 5 columns of 136 × 136 at (20, 100), filled from the top, the way the screens set it up.
    KvGridView* grid(Source& source, eng::Size view = {680, 544}, int columns = 5) {
        KvGridView* g = KvGridView::create(&source, {0, 0}, columns);
        g->setViewSize(view);
        g->setPosition(20, 100);
        g->setDirection(eng::ScrollView::Direction::VERTICAL);
        g->setVerticalFillOrder(KvGridView::TopDown);
        g->gridDelegate = &source;
        scene_->addChild(g);
        g->reloadData();
        return g;
    }
    // The screen point at a container point of the grid.
    static Vec2 at(KvGridView* g, Vec2 containerPoint) {
        return g->getContainer()->convertToWorldSpace(containerPoint);
    }
};

TEST_F(KvGridViewTest, CellsArePlacedByRowAndColumnFromTheTop) {
    Source source(12, {136, 136});
    KvGridView* g = grid(source);
    EXPECT_FLOAT_EQ(g->getContainerSize().height, 408);
    EXPECT_EQ(g->_offsetFromIndex(0), Vec2(0, 272));
    EXPECT_EQ(g->_offsetFromIndex(5), Vec2(0, 136));
    EXPECT_EQ(g->_offsetFromIndex(11), Vec2(136, 0));
    EXPECT_EQ(g->getCellsInUseCount(), 12u);
    ASSERT_NE(g->cellAtIndex(11), nullptr);
    EXPECT_EQ(g->cellAtIndex(11)->getPosition(), Vec2(136, 0));
    EXPECT_EQ(g->cellAtIndex(12), nullptr);

    g->setVerticalFillOrder(KvGridView::BottomUp);
    EXPECT_EQ(g->_offsetFromIndex(0), Vec2(0, 0));
    EXPECT_EQ(g->_offsetFromIndex(5), Vec2(0, 136));
    EXPECT_EQ(g->_offsetFromIndex(11), Vec2(136, 272));
    EXPECT_EQ(g->getCellsInUseCount(), 12u);
    EXPECT_EQ(g->cellAtIndex(11)->getPosition(), Vec2(136, 272));
}

TEST_F(KvGridViewTest, OnlyVisibleCellsExistOverTenThousandItemsAndAreReusedWhileScrolling) {
    Source source(10000, {136, 136});
    KvGridView* g = grid(source);
    // 544 high: four rows in view, a fifth when rows straddle the edges.
    EXPECT_LE(g->getCellsInUseCount(), 25u);
    EXPECT_GE(g->getCellsInUseCount(), 20u);
    ASSERT_NE(g->cellAtIndex(0), nullptr);
    const int createdAtStart = source.created;

    for (int row = 0; row < 300; ++row)
        g->setContentOffset(g->getContentOffset() + Vec2(0, 136.0f / 3));
    EXPECT_LE(source.created, createdAtStart + 5);
    EXPECT_EQ(g->cellAtIndex(0), nullptr);
    EXPECT_NE(g->cellAtIndex(500), nullptr);
    EXPECT_LE(g->getCellsInUseCount(), 25u);
    frames(1);
}

// The indices of the cells in use, each checked to sit at its own place.
std::vector<int> shownIndices(KvGridView* g, int count) {
    std::vector<int> shown;
    for (int i = 0; i < count; ++i) {
        if (eng::TableViewCell* cell = g->cellAtIndex(i)) {
            EXPECT_EQ(cell->getIdx(), i);
            EXPECT_EQ(cell->getPosition(), g->_offsetFromIndex(i)) << i;
            shown.push_back(i);
        }
    }
    EXPECT_EQ(shown.size(), g->getCellsInUseCount());
    return shown;
}

TEST_F(KvGridViewTest, ScrollingByAnyStepShowsWhatAJumpThereShowsFetchingInIndexOrder) {
    Source stepped(1000, {136, 136}), jumped(1000, {136, 136});
    KvGridView* g = grid(stepped);
    KvGridView* reference = grid(jumped);
    const float steps[] = {136, 136 * 3, 50, -136, -136 * 2, -70, 136 * 40, -136 * 25};
    for (float step : steps) {
        const Vec2 offset = g->getContentOffset() + Vec2(0, step);
        stepped.order.clear();
        g->setContentOffset(offset);
        EXPECT_TRUE(std::is_sorted(stepped.order.begin(), stepped.order.end())) << step;
        reference->setContentOffset(offset);
        EXPECT_EQ(shownIndices(g, 1000), shownIndices(reference, 1000)) << "after a step of " << step;
    }
}

TEST_F(KvGridViewTest, ACellTheSourceCouldNotGiveIsAskedForAgainAtTheNextScroll) {
    Source source(1000, {136, 136});
    source.refused = 12;
    {
        const eng::LogCapture log;
        grid(source);
        EXPECT_TRUE(log.contains("index 12"));
    }
    KvGridView* g = static_cast<KvGridView*>(scene_->getChildren().back());
    EXPECT_EQ(g->cellAtIndex(12), nullptr);
    EXPECT_NE(g->cellAtIndex(13), nullptr);

    source.refused = -1;
    source.order.clear();
    g->setContentOffset(g->getContentOffset() + Vec2(0, 136));
    EXPECT_EQ(source.order.front(), 12) << "the gap is filled before the new row";
    const std::vector<int> shown = shownIndices(g, 1000);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back() - shown.front() + 1, static_cast<int>(shown.size())) << "no gap is left";
}

// Recycled cells wait in the container, hidden; one that leaves the free list other than by being
// given back from a fetch leaves the container too.
TEST_F(KvGridViewTest, FreeCellsTakenOutsideAFetchOrNotGivenBackLeaveTheContainer) {
    Source source(1000, {136, 136});
    KvGridView* g = grid(source);
    const auto inContainer = [g] { return g->getContainer()->getChildrenCount(); };
    source.count = 3;
    g->reloadData();
    ASSERT_GT(g->getFreeCellsCount(), 0u);
    EXPECT_EQ(inContainer(), g->getCellsInUseCount() + g->getFreeCellsCount());

    eng::TableViewCell* taken = g->dequeueCell();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->getParent(), nullptr);
    EXPECT_TRUE(taken->isVisible());
    scene_->addChild(taken);
    EXPECT_EQ(taken->getParent(), scene_);
    EXPECT_EQ(inContainer(), g->getCellsInUseCount() + g->getFreeCellsCount());

    source.count = 1000;
    source.discardDequeued = true;
    g->reloadData();
    EXPECT_GT(source.created, 25);
    for (int row = 0; row < 3; ++row)
        g->setContentOffset(g->getContentOffset() + Vec2(0, 136));
    EXPECT_EQ(inContainer(), g->getCellsInUseCount() + g->getFreeCellsCount());
    shownIndices(g, 1000);
    frames(1);
}

TEST_F(KvGridViewTest, ACellTheSourceGivesBackFromTheFreeListItselfIsShownAndLeavesTheList) {
    Source source(1000, {136, 136});
    source.keepsOwnCells = true;
    KvGridView* g = grid(source);
    for (float step : {136.0f * 2, -136.0f * 2})
        g->setContentOffset(g->getContentOffset() + Vec2(0, step));
    ASSERT_NE(g->cellAtIndex(0), nullptr);
    for (int idx : shownIndices(g, 1000))
        EXPECT_TRUE(g->cellAtIndex(idx)->isVisible()) << idx;
    EXPECT_EQ(g->getContainer()->getChildrenCount(), g->getCellsInUseCount() + g->getFreeCellsCount());
}

// A data source may dequeue a cell, decide on another and hand the first out later, as it may with a
// cell dequeued outside a fetch; a delegate may look the grid up while it hears of a recycle.
class SpareKeepingSource : public Source {
public:
    using Source::Source;
    eng::TableViewCell* tableCellAtIndex(KvGridView* grid, int idx) override {
        if (spare) {
            eng::TableViewCell* given = spare;
            spare = nullptr;
            return given;
        }
        spare = grid->dequeueCell();
        return eng::TableViewCell::create();
    }
    void tableCellWillRecycle(KvGridView* grid, eng::TableViewCell* cell) override {
        recycledStillInUse += grid->cellAtIndex(cell->getIdx()) == cell;
    }
    eng::TableViewCell* spare = nullptr;
    int recycledStillInUse = 0;
};

TEST_F(KvGridViewTest, ACellDequeuedInAFetchButNotGivenLivesOnAndRecyclesMayLookTheGridUp) {
    SpareKeepingSource source(100, {136, 136});
    KvGridView* g = grid(source);
    const std::size_t inUse = g->getCellsInUseCount();
    source.recycledStillInUse = 0;
    g->reloadData();
    EXPECT_EQ(source.recycledStillInUse, static_cast<int>(inUse));
    for (int row = 0; row < 4; ++row)
        g->setContentOffset(g->getContentOffset() + Vec2(0, 136));
    for (int idx : shownIndices(g, 100))
        EXPECT_TRUE(g->cellAtIndex(idx)->isVisible()) << idx;
    frames(1);
}

TEST_F(KvGridViewTest, BottomUpGridsShowTheLastRowsAtTheTop) {
    Source source(10000, {136, 136});
    KvGridView* g = grid(source);
    g->setVerticalFillOrder(KvGridView::BottomUp);
    EXPECT_NE(g->cellAtIndex(9999), nullptr);
    EXPECT_EQ(g->cellAtIndex(0), nullptr);
    EXPECT_LE(g->getCellsInUseCount(), 25u);
    g->setContentOffset({0, 0});  // the bottom of the content
    EXPECT_NE(g->cellAtIndex(0), nullptr);
    EXPECT_EQ(g->cellAtIndex(9999), nullptr);
    EXPECT_LE(g->getCellsInUseCount(), 25u);
}

TEST_F(KvGridViewTest, ReloadShowsTheTopRowsWhateverTheOffset) {
    Source source(100, {136, 136});
    KvGridView* g = grid(source);
    g->setContentOffset(g->getContentOffset() + Vec2(0, 1000));
    EXPECT_EQ(g->cellAtIndex(0), nullptr);
    g->reloadData();
    EXPECT_FLOAT_EQ(g->getContentOffset().y, g->minContainerOffset().y);
    EXPECT_NE(g->cellAtIndex(0), nullptr);
}

TEST_F(KvGridViewTest, UpdateCellRefetchesEveryCellInUseWithoutScrolling) {
    Source source(15, {136, 136});
    KvGridView* g = grid(source);
    ASSERT_EQ(g->getCellsInUseCount(), 15u);
    const Vec2 offset = g->getContentOffset();
    source.fetched = 0;
    g->updateCell();
    EXPECT_EQ(source.fetched, 15);
    EXPECT_EQ(g->getContentOffset(), offset);
    EXPECT_EQ(g->getCellsInUseCount(), 15u);
}

TEST_F(KvGridViewTest, TapsReachTheCellUnderTheFingerAndUnhighlightItOnce) {
    for (const bool reloadOnTouch : {false, true}) {
        SCOPED_TRACE(reloadOnTouch ? "the tap reloads the grid" : "a plain tap");
        Source source(12, {136, 136});
        source.reloadOnTouch = reloadOnTouch;
        KvGridView* g = grid(source);
        // Fourth column of the second row (from the top).
        tap(at(g, {3 * 136 + 60, 136 + 60}));
        ASSERT_EQ(source.touched.size(), 1u);
        EXPECT_EQ(source.touched[0], 8);
        EXPECT_EQ(source.highlights, 1);
        EXPECT_EQ(source.unhighlights, 1);
        g->removeFromParent();
    }
}

TEST_F(KvGridViewTest, ATapRightOfTheColumnsReachesTheNextRow) {
    Source source(12, {100, 136});
    KvGridView* g = grid(source, {680, 544}, 3);  // three columns of 100 in a 680-wide view
    EXPECT_EQ(g->_indexFromOffset(g->getContainer()->convertToNodeSpace(at(g, {350, 544 - 60})), 0), 3);
    EXPECT_EQ(g->_indexFromOffset({650, 60}, 0), KvGridView::kInvalidIndex);  // past the last row
}

TEST_F(KvGridViewTest, ADragThatStartsOnACellUnhighlightsItAndTouchesNothing) {
    Source source(100, {136, 136});
    KvGridView* g = grid(source);
    const Vec2 start = at(g, {60, g->getContainerSize().height - 60});
    drag(start, path(start, start + Vec2(0, 60), 6));
    EXPECT_EQ(source.highlights, 1);
    EXPECT_EQ(source.unhighlights, 1);
    EXPECT_TRUE(source.touched.empty());
}

TEST_F(KvGridViewTest, ACellRecycledUnderAFingerIsNotTouchedWhenTheFingerLifts) {
    Source source(100, {136, 136});
    KvGridView* g = grid(source);
    const Vec2 point = at(g, {60, g->getContainerSize().height - 60});
    touch(TouchPhase::Began, point);
    frames(1);
    // The owner scrolls the list away meanwhile: the touched cell is reused further down.
    g->setContentOffset({0, 0});
    frames(1);
    touch(TouchPhase::Ended, point);
    frames(1);
    EXPECT_EQ(source.highlights, 1);
    EXPECT_EQ(source.unhighlights, 1);
    EXPECT_TRUE(source.touched.empty());
}

TEST_F(KvGridViewTest, AnEmptyGridHasNoContentAndATouchFindsNoCell) {
    Source source(0, {136, 136});
    KvGridView* g = grid(source);
    EXPECT_EQ(g->getContainerSize(), eng::Size(0, 0));
    EXPECT_EQ(g->getCellsInUseCount(), 0u);
    tap({100, 200});
    EXPECT_EQ(g->_indexFromOffset({10, 10}, 0), KvGridView::kInvalidIndex);
    EXPECT_EQ(source.highlights, 0);
    EXPECT_TRUE(source.touched.empty());
}

TEST_F(KvGridViewTest, HorizontalGridsRunRowsAlongX) {
    Source source(7, {100, 50});
    KvGridView* g = KvGridView::create(&source, {250, 100}, 2);
    g->setDirection(eng::ScrollView::Direction::HORIZONTAL);
    g->gridDelegate = &source;
    scene_->addChild(g);
    g->reloadData();
    EXPECT_EQ(g->getContainerSize(), eng::Size(400, 100));
    EXPECT_EQ(g->_offsetFromIndex(1), Vec2(0, 50));
    EXPECT_EQ(g->_offsetFromIndex(6), Vec2(300, 0));
    EXPECT_EQ(g->getCellsInUseCount(), 6u);  // three of the four columns of cells are in view
    EXPECT_EQ(g->_indexFromOffset({120, 60}, 0), 3);
}

}  // namespace
