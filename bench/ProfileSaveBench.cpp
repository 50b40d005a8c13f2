// A wave's worth of goods landing: a hundred goods changes in one frame, whose saves are written
// once at the frame's end, beside the same hundred changes each committed on its own.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/GameMgr.h"
#include "config/BuildSettings.h"
#include "engine/app/Director.h"
#include "engine/services/UserDefault.h"
#include "platform/DesktopCipher.h"
#include "platform/DesktopHost.h"
#include "platform/HostBridge.h"
#include "profile/UserInfo.h"

namespace {

constexpr int kGoodsPerFrame = 100;

// Counts the documents written (one JSON write and one cipher pass each).
int documentsWritten = 0;

void installCountingCipher() {
    platform::DesktopHost::install();
    platform::HostBridge::instance().registerStaticMethod(
        config::kHostClass, "Encrypt", platform::DesktopHost::kCipherSignature,
        [](const std::vector<std::string>& args) {
            ++documentsWritten;
            return platform::DesktopCipher::encrypt(args.at(0), args.at(1));
        });
}

// Gold, rubies and coins in turn; rubies and coins also mark the progress document.
void landGoods(int i) {
    UserInfo::Instance()->addGoods(i % 3 + 1, 1);
}

void reportPerFrame(benchmark::State& state, int written) {
    state.counters["documents_per_frame"] = written / static_cast<double>(state.iterations());
}

void BM_HundredGoodsInOneFrame(benchmark::State& state) {
    eng::Director* director = eng::Director::getInstance();
    const int before = documentsWritten;
    for (auto _ : state) {
        for (int i = 0; i < kGoodsPerFrame; ++i)
            landGoods(i);
        director->mainLoop(1.0f / 60);  // one transaction at the frame's end
    }
    reportPerFrame(state, documentsWritten - before);
}
BENCHMARK(BM_HundredGoodsInOneFrame)->Unit(benchmark::kMillisecond);

void BM_HundredSeparateCommits(benchmark::State& state) {
    const int before = documentsWritten;
    for (auto _ : state) {
        for (int i = 0; i < kGoodsPerFrame; ++i) {
            landGoods(i);
            UserInfo::Instance()->flushSaves();  // each landing committed at once
        }
    }
    reportPerFrame(state, documentsWritten - before);
}
BENCHMARK(BM_HundredSeparateCommits)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // A store of its own on real disk, as the game's is.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("brickmoor-save-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    eng::UserDefault::setDatabasePath((dir / "settings.sqlite").string());
    installCountingCipher();
    int rc = 0;
    if (GameMgr::LoadData()) {
        UserInfo::Instance()->loadData();
        benchmark::RunSpecifiedBenchmarks();
    } else {
        rc = 1;
    }
    eng::Director::destroyInstance();
    eng::UserDefault::setDatabasePath("");
    std::filesystem::remove_all(dir);
    benchmark::Shutdown();
    return rc;
}
