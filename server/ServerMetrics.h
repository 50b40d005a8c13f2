// Counters of one server process, rendered in the Prometheus text format for GET /metrics:
// requests by route and status, backups stored, uploads refused for a missing or wrong key, restore
// codes issued, served and refused, and how long store calls take. Counting is lock-free: every request
// counts, and the request threads must not queue on one lock for it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace gameserver {

class ServerMetrics {
public:
    // Counted under the path when it is one of the server's own routes, else under "other" (so that
    // stray paths cannot grow the table).
    void countRequest(const std::string& path, int status);
    void countBackupStored();
    // An upload refused because its id is owned by a key it does not carry.
    void countUploadRefusedForKey();
    void countRestoreCodeIssued(bool byOperator);
    void countRestoreServed();
    // A lookup refused: no such code (unknown, expired, used or malformed), or its client over the
    // failed-lookup limit.
    void countRestoreRefused(bool clientLimited);
    void observeStoreSeconds(double seconds);
    std::string render() const;

private:
    static constexpr std::array<const char*, 10> kRoutes = {
        "/time/",        "/info/set", "/info/get", "/info/history",       "/info/restore-code",
        "/restore/code", "/health",   "/metrics",  "/restore/<redacted>", "other"};
    static constexpr int kStatuses = 600;  // HTTP statuses are 100 to 599
    static constexpr std::array<double, 10> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01,
                                                        0.025,  0.05,  0.1,    0.25,  1.0};

    static std::size_t routeIndex(const std::string& path);

    std::array<std::array<std::atomic<std::uint64_t>, kStatuses>, kRoutes.size()> requests_{};
    std::atomic<std::uint64_t> backupsStored_{0};
    std::atomic<std::uint64_t> uploadsRefusedForKey_{0};
    std::array<std::atomic<std::uint64_t>, 2> restoreCodesIssued_{};  // by the player, by the operator
    std::atomic<std::uint64_t> restoresServed_{0};
    std::array<std::atomic<std::uint64_t>, 2> restoresRefused_{};  // no such code, client limited
    std::array<std::atomic<std::uint64_t>, kBuckets.size()> storeBuckets_{};
    std::atomic<std::uint64_t> storeCount_{0};
    std::atomic<std::uint64_t> storeMicroseconds_{0};
};

}  // namespace gameserver
