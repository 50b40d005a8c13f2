// The toolkit's two hot paths beside the engine parts they build on:
// - a grid view of 5 columns over 10,000 items scrolled one row per frame, beside the engine's table
//   view scrolled the same way with one cell per row, and beside a table of 10,000 rows a fifth as
//   high, which recycles and fetches as many cells per frame as the grid;
// - laying out a 200-character two-colour marked-up text in the rich label, beside the engine label
//   laying out the same text without its tags.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/app/Director.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"
#include "engine/widgets/TableView.h"
#include "engine/widgets/TableViewDataSource.h"
#include "ui/KvGridView.h"
#include "ui/KvLabel.h"

namespace {

constexpr int kItems = 10000;
constexpr int kColumns = 5;
constexpr float kCell = 136;
const eng::Size kView(680, 544);
const char* const kFont = "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf";

// Cells with one child each, as the screens' cells hold one tile or row.
eng::TableViewCell* cellWithContent() {
    eng::TableViewCell* cell = eng::TableViewCell::create();
    eng::Node* content = eng::Node::create();
    content->setContentSize({kCell, kCell});
    cell->addChild(content);
    return cell;
}

class GridSource : public KvGridViewDataSource {
public:
    eng::Size cellSizeForTable(KvGridView*) override { return {kCell, kCell}; }
    int numberOfCellsInTableView(KvGridView*) override { return kItems; }
    eng::TableViewCell* tableCellAtIndex(KvGridView* grid, int) override {
        ++fetches;
        eng::TableViewCell* cell = grid->dequeueCell();
        return cell ? cell : cellWithContent();
    }
    long fetches = 0;
};

class TableSource : public eng::TableViewDataSource {
public:
    TableSource(int rows, float rowHeight) : rows_(rows), rowHeight_(rowHeight) {}
    eng::Size cellSizeForTable(eng::TableView*) override { return {kView.width, rowHeight_}; }
    int numberOfCellsInTableView(eng::TableView*) override { return rows_; }
    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, int) override {
        ++fetches;
        eng::TableViewCell* cell = table->dequeueCell();
        return cell ? cell : cellWithContent();
    }
    long fetches = 0;

private:
    int rows_;
    float rowHeight_;
};

// Scrolls one row per frame, down to the end and back up again; the frame's pool drains each time.
// "fetched" is the cells fetched (and as many recycled) per frame, to compare the cost per cell;
// "cells" counts the container's children, "inUse" those shown (a view may keep free cells there).
template <typename View, typename Source>
void scrollRows(benchmark::State& state, View* view, const Source& source) {
    const long fetchedBefore = source.fetches;
    const float top = view->getContentOffset().y;
    const float bottom = 0;
    float step = kCell;
    for (auto _ : state) {
        eng::Vec2 offset = view->getContentOffset();
        if (offset.y + step > bottom || offset.y + step < top) step = -step;
        view->setContentOffset({0, offset.y + step});
        eng::AutoreleasePool::current().drain();
    }
    state.counters["cells"] = static_cast<double>(view->getContainer()->getChildrenCount());
    state.counters["inUse"] = static_cast<double>(view->getCellsInUseCount());
    state.counters["fetched"] = benchmark::Counter(static_cast<double>(source.fetches - fetchedBefore),
                                                   benchmark::Counter::kAvgIterations);
}

void BM_GridViewScroll(benchmark::State& state) {
    eng::Director::getInstance();
    GridSource source;
    eng::RefPtr<eng::Scene> scene(eng::Scene::create());
    KvGridView* grid = KvGridView::create(&source, kView, kColumns);
    grid->setVerticalFillOrder(KvGridView::TopDown);
    scene->addChild(grid);
    grid->reloadData();
    scrollRows(state, grid, source);
}
BENCHMARK(BM_GridViewScroll)->Unit(benchmark::kMicrosecond);

void tableScroll(benchmark::State& state, int rows, float rowHeight) {
    eng::Director::getInstance();
    TableSource source(rows, rowHeight);
    eng::RefPtr<eng::Scene> scene(eng::Scene::create());
    eng::TableView* table = eng::TableView::create(&source, kView);
    table->setVerticalFillOrder(eng::TableView::VerticalFillOrder::TOP_DOWN);
    scene->addChild(table);
    table->reloadData();
    scrollRows(state, table, source);
}

void BM_TableViewScroll(benchmark::State& state) {
    tableScroll(state, kItems / kColumns, kCell);
}
BENCHMARK(BM_TableViewScroll)->Unit(benchmark::kMicrosecond);

void BM_TableViewScrollSameCells(benchmark::State& state) {
    tableScroll(state, kItems, kCell / kColumns);
}
BENCHMARK(BM_TableViewScrollSameCells)->Unit(benchmark::kMicrosecond);

// 200 shown characters in runs of 20, alternating between a colour tag and the label's own colour.
std::string markedUp(char variant) {
    std::string text;
    for (int run = 0; run < 10; ++run) {
        text += run % 2 ? "[-]" : "[00ADB5]";
        text += "Brickmoor ";
        text += std::string(9, static_cast<char>(variant + run));
        text += ' ';
    }
    return text;
}

std::string plain(char variant) {
    KvLabel* stripper = KvLabel::createWithTTF("", kFont, 24);
    return stripper->stripSymbols(markedUp(variant));
}

// Two texts set in turn, so that every iteration lays a text out afresh.
void BM_KvLabelMarkup(benchmark::State& state) {
    eng::Director::getInstance();
    eng::RefPtr<KvLabel> label(KvLabel::createWithTTF("", kFont, 24));
    label->setBBCode(true);
    const std::string texts[2] = {markedUp('a'), markedUp('A')};
    int i = 0;
    for (auto _ : state)
        label->setString(texts[i++ & 1]);
    state.counters["chars"] = label->getStringLength();
}
BENCHMARK(BM_KvLabelMarkup)->Unit(benchmark::kMicrosecond);

void BM_EngineLabelPlain(benchmark::State& state) {
    eng::Director::getInstance();
    eng::RefPtr<eng::Label> label(eng::Label::createWithTTF("", kFont, 24));
    const std::string texts[2] = {plain('a'), plain('A')};
    int i = 0;
    for (auto _ : state)
        label->setString(texts[i++ & 1]);
    state.counters["chars"] = label->getStringLength();
}
BENCHMARK(BM_EngineLabelPlain)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
