#include "server/ServerMetrics.h"

#include <cstdio>

namespace gameserver {

void ServerMetrics::countRequest(const std::string& route, int status) {
    std::lock_guard lock(mutex_);
    ++requests_[{route, status}];
}

void ServerMetrics::countBackupStored() {
    std::lock_guard lock(mutex_);
    ++backupsStored_;
}

void ServerMetrics::observeStoreSeconds(double seconds) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
        if (seconds <= kBuckets[i]) ++storeBuckets_[i];
    }
    ++storeCount_;
    storeSum_ += seconds;
}

std::string ServerMetrics::render() const {
    std::lock_guard lock(mutex_);
    std::string out;
    char line[256];
    out += "# HELP brickmoor_requests_total HTTP requests answered, by route and status.\n";
    out += "# TYPE brickmoor_requests_total counter\n";
    for (const auto& [key, count] : requests_) {
        std::snprintf(line, sizeof line, "brickmoor_requests_total{path=\"%s\",status=\"%d\"} %llu\n",
                      key.first.c_str(), key.second, static_cast<unsigned long long>(count));
        out += line;
    }
    out += "# HELP brickmoor_backups_stored_total Backups committed to the store by this process.\n";
    out += "# TYPE brickmoor_backups_stored_total counter\n";
    out += "brickmoor_backups_stored_total " + std::to_string(backupsStored_) + "\n";
    out += "# HELP brickmoor_store_seconds Time taken by store calls.\n";
    out += "# TYPE brickmoor_store_seconds histogram\n";
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
        std::snprintf(line, sizeof line, "brickmoor_store_seconds_bucket{le=\"%g\"} %llu\n", kBuckets[i],
                      static_cast<unsigned long long>(storeBuckets_[i]));
        out += line;
    }
    std::snprintf(line, sizeof line,
                  "brickmoor_store_seconds_bucket{le=\"+Inf\"} %llu\nbrickmoor_store_seconds_sum %.6f\n"
                  "brickmoor_store_seconds_count %llu\n",
                  static_cast<unsigned long long>(storeCount_), storeSum_,
                  static_cast<unsigned long long>(storeCount_));
    out += line;
    return out;
}

}  // namespace gameserver
