// Loading the shipped data tables and string table, beside a bare JSON parse of the same files.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "catalogue/GameMgr.h"
#include "catalogue/Language.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/services/FileUtils.h"

namespace {

// Both bare parses walk this list, so a table added to the catalogue must be added here too for
// the comparison to hold.
const std::vector<std::string> kFiles = {"data/ammo.txt",        "data/wall.txt",  "data/part.txt",
                                         "data/shop.txt",        "data/enemy.txt", "data/grade_data.txt",
                                         "data/mission_all.txt", "data/string.txt"};

// Repeats the complete load in every iteration, tables first and then strings.
void BM_CatalogueLoad(benchmark::State& state) {
    for (auto _ : state) {
        const bool loaded = GameMgr::LoadData();
        Language::LoadData();
        benchmark::DoNotOptimize(loaded);
    }
    // Checked after the loop, so a failed load is reported as an error instead of passing as a
    // fast one.
    if (!GameMgr::IsLoad()) state.SkipWithError(GameMgr::GetParseErrorDesc().c_str());
    // Releases any autoreleased objects left by the loads, outside the timed loop.
    eng::AutoreleasePool::current().drain();
}
BENCHMARK(BM_CatalogueLoad)->Unit(benchmark::kMicrosecond);

// Reads every file and parses it into a document, nothing more.
void BM_BareParseFromFiles(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& file : kFiles) {
            // Reading is inside the timed loop, so the difference from the in-memory run is the
            // cost of file access.
            const std::string text = eng::FileUtils::getInstance()->getStringFromFile(file);
            // A fresh document each time, so its allocation and release are timed as well.
            rapidjson::Document document;
            document.Parse(text.c_str(), text.size());
            benchmark::DoNotOptimize(document.IsArray());
        }
    }
}
BENCHMARK(BM_BareParseFromFiles)->Unit(benchmark::kMicrosecond);

// The same parse with the texts already in memory.
void BM_BareParseInMemory(benchmark::State& state) {
    // Filled before timing starts, which leaves parsing alone in the figure.
    std::vector<std::string> texts;
    for (const std::string& file : kFiles)
        texts.push_back(eng::FileUtils::getInstance()->getStringFromFile(file));
    for (auto _ : state) {
        for (const std::string& text : texts) {
            rapidjson::Document document;
            document.Parse(text.c_str(), text.size());
            // Using the result keeps the optimiser from discarding the parse.
            benchmark::DoNotOptimize(document.IsArray());
        }
    }
}
BENCHMARK(BM_BareParseInMemory)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
