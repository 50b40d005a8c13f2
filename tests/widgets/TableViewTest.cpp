/*
 * Checks how a table view reuses, places, highlights and reloads its cells. One List object serves
 * as both data source and delegate: the table asks it for sizes, counts and cells, reports touches
 * to it, and the tests read what it recorded. The fixture builds each table with a 100 by 100 view
 * at the scene's origin, so world coordinates equal view coordinates. Rows are 20 high unless a
 * test changes the size, and the expected offsets and indices follow from that.
 */
#include "engine/widgets/TableView.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/widgets/TableViewDataSource.h"
#include "engine/widgets/TableViewDelegate.h"
#include "widgets/WidgetTestFixture.h"

namespace {

using eng::Size;
using eng::TableView;
using eng::TableViewCell;
using eng::TouchPhase;
using eng::Vec2;

// Cells of one size, reused through dequeueCell; every call and event is recorded.
class List : public eng::TableViewDataSource, public eng::TableViewDelegate {
public:
    Size cellSizeForTable(TableView*) override { return cellSize; }
    TableViewCell* tableCellAtIndex(TableView* table, int idx) override {
        fetched.push_back(idx);
        // Null means there is no recycled cell to hand out, and only then is one created. This
        // makes the created count a measure of how well reuse works.
        TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = TableViewCell::create();
            ++created;
            if (withButtons) {
                // The cell holds the button as its child, and tag 1 lets a test find it again. The
                // extra list lets clicks be added up over all buttons, including those in cells
                // not in use.
                buttons.push_back(widgettest::PressButton::create(table, cellSize));
                cell->addChild(buttons.back(), 0, 1);
            }
        }
        // Done for reused cells too, so a cell follows the current cellSize.
        if (sizeCells) cell->setContentSize(cellSize);
        return cell;
    }
    int numberOfCellsInTableView(TableView*) override { return count; }

    void tableCellTouched(TableView*, TableViewCell* cell) override { log("touched", cell); }
    void tableCellHighlight(TableView*, TableViewCell* cell) override { log("highlight", cell); }
    void tableCellUnhighlight(TableView*, TableViewCell* cell) override { log("unhighlight", cell); }
    void tableCellWillRecycle(TableView*, TableViewCell* cell) override {
        ++recycled;
        // The index must still be set when this is called, so a delegate can tell which row is
        // leaving.
        EXPECT_NE(cell->getIdx(), TableViewCell::kInvalidIndex);
    }

    int count = 0;
    Size cellSize{100, 20};
    // When false, cells keep the content size they were created with, which separates the table's
    // slot size from the cell's own size.
    bool sizeCells = true;
    bool withButtons = false;
    std::vector<widgettest::PressButton*> buttons;
    int created = 0;
    int recycled = 0;
    // Indices in the order they were asked for, whether the cell was new or reused.
    std::vector<int> fetched;
    std::vector<std::string> events;

private:
    void log(const char* what, TableViewCell* cell) {
        events.push_back(what + std::to_string(cell->getIdx()));
    }
};

class TableViewTest : public widgettest::WidgetTest {
protected:
    // A 100 × 100 table at the scene's origin.
    TableView* makeTable(int count,
                         TableView::VerticalFillOrder order = TableView::VerticalFillOrder::TOP_DOWN,
                         TableView::Direction direction = TableView::Direction::VERTICAL) {
        list_.count = count;
        TableView* table = TableView::create(&list_, Size(100, 100));
        table->setDelegate(&list_);
        table->setDirection(direction);
        table->setVerticalFillOrder(order);
        scene_->addChild(table);
        // Comes after the direction and the fill order, so the cells are laid out with both in
        // effect.
        table->reloadData();
        return table;
    }
    // Every cell in use sits where its index says, and overlaps the view.
    static void expectCellsInPlace(TableView* table) {
        for (eng::Node* child : table->getContainer()->getChildren()) {
            auto* cell = static_cast<TableViewCell*>(child);
            // The container's children and the table's own lookup by index must agree on the same
            // cell object.
            ASSERT_EQ(table->cellAtIndex(cell->getIdx()), cell);
            EXPECT_EQ(cell->getPosition(), table->offsetFromIndex(cell->getIdx()));
            const Vec2 low = cell->convertToWorldSpace({0, 0});
            const Vec2 high =
                cell->convertToWorldSpace({cell->getContentSize().width, cell->getContentSize().height});
            // The comparisons are strict: a cell that merely touches the view's edge counts as
            // outside and should have been recycled.
            EXPECT_TRUE(high.y > 0 && low.y < 100 && high.x > 0 && low.x < 100) << "cell " << cell->getIdx();
        }
    }
    static std::set<int> indicesInUse(TableView* table) {
        std::set<int> indices;
        for (eng::Node* child : table->getContainer()->getChildren())
            indices.insert(static_cast<TableViewCell*>(child)->getIdx());
        return indices;
    }

    List list_;
};

TEST_F(TableViewTest, CellsAreReusedWhileALongListScrolls) {
    TableView* table = makeTable(1000);
    EXPECT_EQ(indicesInUse(table), (std::set<int>{0, 1, 2, 3, 4}));
    expectCellsInPlace(table);

    // Step through the whole list by offsets; then drag back a little by touch.
    const float bottom = table->maxContainerOffset().y;
    // The offset runs from 100 - 20000 = -19900, the list's start, up to 0, its end. Steps of 7
    // are shorter than a row, so no row is skipped.
    for (float y = table->minContainerOffset().y; y <= bottom; y += 7) {
        table->setContentOffset(Vec2(0, y));
        // Five rows fill the view exactly; at an offset between rows, parts of six are showing.
        ASSERT_LE(table->getContainer()->getChildrenCount(), 6u);
        ASSERT_EQ(table->getCellsInUseCount(), table->getContainer()->getChildrenCount());
    }
    // 19900 is no multiple of 7, so the loop stops short of the end and the last offset is set
    // exactly.
    table->setContentOffset(Vec2(0, bottom));
    expectCellsInPlace(table);
    EXPECT_EQ(indicesInUse(table), (std::set<int>{995, 996, 997, 998, 999}));
    drag({50, 80}, path({50, 80}, {50, 20}, 6), false);
    // The finger rests before it lifts, so the drag ends from a standstill.
    frames(12);
    touch(TouchPhase::Ended, {50, 20});
    expectCellsInPlace(table);
    // The drag covers 60 but the content follows by 40, or two rows, so the first row in view goes
    // from 995 to 993.
    EXPECT_EQ(*indicesInUse(table).begin(), 993);

    // At most six cells are in use at once, and the bound leaves room for one more.
    EXPECT_LE(list_.created, 7);
    EXPECT_GT(list_.recycled, 900);
    // Each index was fetched once on the way down; no index in view was fetched twice in a row.
    for (std::size_t i = 1; i < list_.fetched.size(); ++i)
        ASSERT_NE(list_.fetched[i], list_.fetched[i - 1]);
}

TEST_F(TableViewTest, FillOrderAndDirectionPlaceIndexZero) {
    struct Case {
        const char* what;
        int count;
        TableView::VerticalFillOrder order;
        TableView::Direction direction;
        Vec2 cellZeroWorld;  // lower-left corner of cell 0 on screen
        std::set<int> shown;
    };
    using Order = TableView::VerticalFillOrder;
    using Direction = TableView::Direction;
    // Fifty rows make a container 1000 high, shown from offset 100 - 1000 = -900. Top-down, index
    // 0 sits at 980 in it and so at 80 on screen; bottom-up it sits at 0 and so at -900. Three
    // rows are 60 high and start at offset 40, which puts index 0 at 80 or at 40.
    const Case cases[] = {
        {"top-down: index 0 at the top", 50, Order::TOP_DOWN, Direction::VERTICAL, {0, 80}, {0, 1, 2, 3, 4}},
        {"top-down short list: from the top", 3, Order::TOP_DOWN, Direction::VERTICAL, {0, 80}, {0, 1, 2}},
        {"bottom-up: index 0 at the container's bottom",
         50,
         Order::BOTTOM_UP,
         Direction::VERTICAL,
         {0, -900},
         {45, 46, 47, 48, 49}},
        {"bottom-up short list: index 0 lowest",
         3,
         Order::BOTTOM_UP,
         Direction::VERTICAL,
         {0, 40},
         {0, 1, 2}},
        {"horizontal: index 0 at the left",
         50,
         Order::TOP_DOWN,
         Direction::HORIZONTAL,
         {0, 0},
         {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list_.cellSize = c.direction == Direction::HORIZONTAL ? Size(20, 100) : Size(100, 20);
        TableView* table = makeTable(c.count, c.order, c.direction);
        EXPECT_EQ(indicesInUse(table), c.shown);
        expectCellsInPlace(table);
        // Goes by the computed offset and not by a cell, as index 0 may be scrolled out of view
        // and have none.
        const Vec2 zero = table->getContainer()->convertToWorldSpace(table->offsetFromIndex(0));
        EXPECT_FLOAT_EQ(zero.x, c.cellZeroWorld.x);
        EXPECT_FLOAT_EQ(zero.y, c.cellZeroWorld.y);
        table->removeFromParent();
    }
}

TEST_F(TableViewTest, ATapTouchesTheCellUnderItAndADragOnlyHighlightsIt) {
    struct Case {
        const char* what;
        Vec2 at;
        std::vector<Vec2> moves;
        std::vector<std::string> events;
        TableView::Direction direction = TableView::Direction::VERTICAL;
        bool sizeCells = true;
    };
    // Four rows of 20 hang from the top of the view, so row 2 covers y 40 to 60 and nothing lies
    // below y 20. Rows are 80 wide, so x 90 misses them. A move of (5, 8) still counts as a tap,
    // one of 25 does not. A tap unhighlights the cell before reporting it touched.
    const Case cases[] = {
        {"tap on the third row", {50, 50}, {}, {"highlight2", "unhighlight2", "touched2"}},
        {"tap that jitters within the threshold",
         {50, 50},
         {{55, 58}},
         {"highlight2", "unhighlight2", "touched2"}},
        {"drag that starts on a row", {50, 50}, {{50, 60}, {50, 75}}, {"highlight2", "unhighlight2"}},
        {"tap beside a narrow row", {90, 50}, {}, {}},
        {"tap below the last row", {50, 10}, {}, {}},
        {"tap on the second column of a horizontal table",
         {30, 50},
         {},
         {"highlight1", "unhighlight1", "touched1"},
         TableView::Direction::HORIZONTAL},
        // Taps go by the slot the data source sizes, not by the cell's own content size.
        {"tap on a row whose cell has no size of its own",
         {50, 50},
         {},
         {"highlight2", "unhighlight2", "touched2"},
         TableView::Direction::VERTICAL,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool vertical = c.direction == TableView::Direction::VERTICAL;
        list_.cellSize = vertical ? Size(80, 20) : Size(20, 80);
        list_.sizeCells = c.sizeCells;
        list_.events.clear();
        TableView* table = makeTable(4, TableView::VerticalFillOrder::TOP_DOWN, c.direction);
        drag(c.at, c.moves);
        EXPECT_EQ(list_.events, c.events);
        table->removeFromParent();
    }
}

TEST_F(TableViewTest, ACellHighlightedByATouchEndedUnheardIsUnhighlightedByTheNextTouch) {
    list_.cellSize = Size(80, 20);
    TableView* table = makeTable(4);
    touch(TouchPhase::Began, {50, 50});
    // The paused table does not hear the touch end, so row 2 stays highlighted until the next
    // touch begins. That touch, at y 70, is on row 1.
    table->pause();
    touch(TouchPhase::Ended, {50, 50});
    table->resume();
    drag({50, 70}, {});
    EXPECT_EQ(list_.events, (std::vector<std::string>{"highlight2", "unhighlight2", "highlight1",
                                                      "unhighlight1", "touched1"}));
}

TEST_F(TableViewTest, ButtonsInRecycledCellsTapOnATapAndStayQuietOnADrag) {
    list_.withButtons = true;
    TableView* table = makeTable(100);
    // Far enough down that every cell on screen has been recycled at least once.
    table->setContentOffset(Vec2(0, -1000));
    // At offset -1000 the view's centre is at 1050 in a container 2000 high: (2000 - 1050) / 20 =
    // 47.5, so the row is 47.
    const int under = table->indexFromOffset(table->getContainer()->convertToNodeSpace({50, 50}));
    auto clicksOf = [&](int idx) {
        return static_cast<widgettest::PressButton*>(table->cellAtIndex(idx)->getChildByTag(1))->clicks;
    };
    auto totalClicks = [&] {
        int total = 0;
        for (auto* button : list_.buttons)
            total += button->clicks;
        return total;
    };

    drag({50, 50}, {});
    EXPECT_EQ(clicksOf(under), 1);
    // The total rules out a second button, in another or a recycled cell, answering the same tap.
    EXPECT_EQ(totalClicks(), 1);

    drag({50, 50}, path({50, 50}, {50, 110}, 6), false);
    frames(12);
    touch(TouchPhase::Ended, {50, 110});
    // Again a drag of 60 scrolls by 40. The button's press is dropped once the touch has moved
    // more than 10, so lifting adds no click.
    EXPECT_FLOAT_EQ(table->getContentOffset().y, -1000 + 40);
    EXPECT_EQ(totalClicks(), 1);
}

TEST_F(TableViewTest, UpdatesAndReloadsAskTheDataSourceAgain) {
    TableView* table = makeTable(100);
    list_.fetched.clear();
    TableViewCell* before = table->cellAtIndex(2);
    table->updateCellAtIndex(2);
    EXPECT_EQ(list_.fetched, std::vector<int>{2});
    EXPECT_EQ(table->cellAtIndex(2), before);  // the same cell, recycled and handed straight back
    EXPECT_EQ(table->cellAtIndex(50), nullptr);
    // 100 is one past the last index; it and -1 are ignored without asking the data source.
    table->updateCellAtIndex(100);
    table->updateCellAtIndex(-1);
    EXPECT_EQ(list_.fetched.size(), 1u);

    // A reload shows the start again whatever the offset was, with the new count.
    table->setContentOffset(Vec2(0, -1000));
    list_.count = 2;
    table->reloadData();
    EXPECT_EQ(indicesInUse(table), (std::set<int>{0, 1}));
    // Two rows are 40 high, and a list shorter than the view hangs from its top: 100 - 40 = 60.
    EXPECT_FLOAT_EQ(table->getContentOffset().y, 60);

    // A reload in place keeps the scroll position, moved into the range of a shorter list.
    list_.count = 100;
    table->reloadData();
    table->setContentOffset(Vec2(0, -1000));
    table->reloadDataInPlace();
    EXPECT_FLOAT_EQ(table->getContentOffset().y, -1000);
    // Thirty rows are 600 high, so the lowest offset is 100 - 600 = -500. The old -1000 is below
    // that and is moved up to it, which shows the list's start.
    list_.count = 30;
    table->reloadDataInPlace();
    EXPECT_FLOAT_EQ(table->getContentOffset().y, table->minContainerOffset().y);

    list_.count = 0;
    table->reloadData();
    EXPECT_EQ(table->getContainer()->getChildrenCount(), 0u);
    EXPECT_EQ(table->getContainerSize(), Size(100, 0));
    // With no rows, a touch has no cell to highlight and must still pass without trouble.
    touch(TouchPhase::Began, {50, 50});
    touch(TouchPhase::Ended, {50, 50});
}

}  // namespace
