// The failed-lookup limiter under a flood from as many clients as it tracks: what one more lookup
// costs while the table stays full.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "server/FailedLookupLimiter.h"

namespace {

using gameserver::FailedLookupLimiter;

// An IPv6 client of its own /64 for each number.
boost::asio::ip::address clientNumbered(std::uint32_t number) {
    boost::asio::ip::address_v6::bytes_type bytes{};
    bytes[0] = 0x20;
    bytes[1] = 0x01;
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<unsigned char>(number >> (8 * i));
    return boost::asio::ip::address_v6(bytes);
}

void BM_FailedLookupWhileTheTableIsFull(benchmark::State& state) {
    FailedLookupLimiter limiter;
    std::int64_t nowMs = 1'000'000;
    for (std::uint32_t i = 0; i < FailedLookupLimiter::kMaxClients; ++i)
        limiter.admit(clientNumbered(i), nowMs);
    std::uint32_t next = 0;
    for (auto _ : state) {
        // A millisecond apart, as lookups from a flood arrive; every failure stays in its minute.
        benchmark::DoNotOptimize(limiter.admit(clientNumbered(next++ % 1000), ++nowMs));
    }
}
// Half a minute of lookups, one a millisecond, so the table stays full throughout.
BENCHMARK(BM_FailedLookupWhileTheTableIsFull)->Iterations(30000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
