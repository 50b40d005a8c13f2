// Counters of one server process, rendered in the Prometheus text format for GET /metrics:
// requests by route and status, backups stored, and how long store calls take.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace gameserver {

class ServerMetrics {
public:
    // route: one of the server's own paths, or "other" (so that stray paths cannot grow the table).
    void countRequest(const std::string& route, int status);
    void countBackupStored();
    void observeStoreSeconds(double seconds);
    std::string render() const;

private:
    static constexpr std::array<double, 10> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01,
                                                        0.025,  0.05,  0.1,    0.25,  1.0};

    mutable std::mutex mutex_;
    std::map<std::pair<std::string, int>, std::uint64_t> requests_;
    std::uint64_t backupsStored_ = 0;
    std::array<std::uint64_t, kBuckets.size()> storeBuckets_{};
    std::uint64_t storeCount_ = 0;
    double storeSum_ = 0;
};

}  // namespace gameserver
