// What an upload leaves of a player's history on each store: the newest versions, the first of each
// of the last 24 hours and the first of each of the last 30 days, each still read by its number.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "server/BackupStore.h"
#include "server/ServerTestSupport.h"

namespace servertest {
namespace {

constexpr std::int64_t kMinuteMs = 60 * 1000;
constexpr std::int64_t kHourMs = 60 * kMinuteMs;
constexpr std::int64_t kDayMs = 24 * kHourMs;
// A UTC midnight.
constexpr std::int64_t kStartMs = 19700 * kDayMs;

// One case is one player's whole run. Versions count up from 1, so the upload at index i of
// receivedAfterStartMs becomes version i + 1. The kept versions must be listed in ascending order,
// because the test compares the vector as a whole with the history's listing.
struct SpreadCase {
    const char* name;
    int history;
    std::vector<std::int64_t> receivedAfterStartMs;  // one upload each, in order: versions 1, 2, ...
    std::vector<std::int64_t> kept;                  // the versions left after the last
};

// Uploads a second apart, count of them, from atMs on.
std::vector<std::int64_t> quickUploads(std::int64_t atMs, int count) {
    std::vector<std::int64_t> times;
    for (int i = 0; i < count; ++i)
        times.push_back(atMs + i * 1000);
    return times;
}

// The first list comes in by value, so it can be extended and handed back without touching the
// caller's.
std::vector<std::int64_t> joined(std::vector<std::int64_t> first, const std::vector<std::int64_t>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// A version stays for any one of the three reasons. In the first case 4 and 5 are the newest two,
// 1 and 3 open their hours, and 2, at 30 minutes, has no reason left. In the second, 4 is 23 hours
// older than the newest and opens its hour, 3 and 1 open their days, and 2 goes. In the last, the
// quick uploads are versions 5 to 34: 5 opens its hour and 32 to 34 are the newest three.
const SpreadCase kCases[] = {
    {"the first of each hour stays",
     2,
     {0, 30 * kMinuteMs, kHourMs, 90 * kMinuteMs, 2 * kHourMs},
     {1, 3, 4, 5}},
    {"past 24 hours only the first of each day stays",
     1,
     {0, kHourMs, kDayMs, kDayMs + kHourMs, 2 * kDayMs},
     {1, 3, 4, 5}},
    {"past 30 days nothing but the newest stays", 1, {0, 29 * kDayMs, 30 * kDayMs}, {2, 3}},
    {"a run of quick uploads leaves the hours and days before it",
     3,
     joined({0, kHourMs, 2 * kHourMs, 3 * kHourMs}, quickUploads(4 * kHourMs, 30)),
     {1, 2, 3, 4, 5, 32, 33, 34}},
};

class HistorySpreadTest : public StoreFixture {};

// The cases share one database, so each gets a user id of its own to keep the histories apart. The
// time received is passed to put, which lets a case cover 30 days without waiting.
TEST_P(HistorySpreadTest, AnUploadKeepsTheNewestVersionsAndTheFirstOfEachRecentHourAndDay) {
    int player = 0;
    for (const SpreadCase& spread : kCases) {
        SCOPED_TRACE(spread.name);
        gameserver::StoreLimits limits;
        limits.history = spread.history;
        // The longest case makes 34 uploads for one player in a row. A refusal by the rate limit
        // would end the test at the status check below.
        limits.uploadsPerMinute = 1000;
        const std::unique_ptr<gameserver::BackupStore> store = gameserver::openStore(databaseUrl_, limits);
        ASSERT_NE(store, nullptr);
        const std::string userId = "spread-" + std::to_string(++player);
        for (const std::int64_t afterStartMs : spread.receivedAfterStartMs) {
            const gameserver::PutResult put =
                store->put(userId, "at " + std::to_string(afterStartMs), {}, {}, kStartMs + afterStartMs);
            ASSERT_EQ(put.status, gameserver::StoreStatus::Ok);
        }
        const gameserver::HistoryResult history = store->history(userId);
        ASSERT_EQ(history.status, gameserver::StoreStatus::Ok);
        std::vector<std::int64_t> listed;
        for (const gameserver::VersionInfo& info : history.versions)
            listed.push_back(info.version);
        EXPECT_EQ(listed, spread.kept);
        const auto uploaded = static_cast<std::int64_t>(spread.receivedAfterStartMs.size());
        // Version 0 asks for the newest. With five uploads, 0 expects version 5 and 2 expects
        // version 2, which is NotFound if it was thinned out.
        for (std::int64_t version = 0; version <= uploaded; ++version) {
            const gameserver::GetResult got = store->get(userId, version);
            const std::int64_t expected = version == 0 ? uploaded : version;
            const bool kept =
                std::find(spread.kept.begin(), spread.kept.end(), expected) != spread.kept.end();
            ASSERT_EQ(got.status, kept ? gameserver::StoreStatus::Ok : gameserver::StoreStatus::NotFound)
                << "version " << version;
            if (!kept) continue;
            const std::int64_t afterStartMs =
                spread.receivedAfterStartMs[static_cast<std::size_t>(expected - 1)];
            // The text and time differ for each upload of a case, so together they show that
            // thinning did not shift numbers onto other contents.
            EXPECT_EQ(got.info.version, expected);
            EXPECT_EQ(got.info.receivedAtMs, kStartMs + afterStartMs);
            EXPECT_EQ(got.data, "at " + std::to_string(afterStartMs));
        }
        // A number past the newest is not answered with the newest.
        EXPECT_EQ(store->get(userId, uploaded + 1).status, gameserver::StoreStatus::NotFound);
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, HistorySpreadTest,
                         ::testing::Values(StoreKind::SQLite, StoreKind::PostgreSQL), storeName);

}  // namespace
}  // namespace servertest
