/*
 * Counts what the server does in independent atomics and writes them out as Prometheus text. The
 * count and observe methods add to counters that start at zero with the process and are never
 * reset, while render loads them one by one without stopping the writers. A rendering made under
 * load can therefore mix counters from slightly different moments.
 */
#include "server/ServerMetrics.h"

#include <cstdio>

namespace gameserver {

namespace {

// Relaxed order is enough because no counter announces that other data is ready; each addition
// only has to be atomic.
constexpr auto kRelaxed = std::memory_order_relaxed;

}  // namespace

// The loop stops before the last entry, "other", which is the fallback. The match is exact, so
// "/time" without its slash counts as "other", and a restore lookup finds its own entry only in
// the form loggedPath gives it.
std::size_t ServerMetrics::routeIndex(const std::string& path) {
    for (std::size_t i = 0; i + 1 < kRoutes.size(); ++i) {
        if (path == kRoutes[i]) return i;
    }
    return kRoutes.size() - 1;
}

void ServerMetrics::countRequest(const std::string& path, int status) {
    // Keeps the index inside the table: a status such as 600 or -1 is counted in slot 0 and
    // rendered as status="0".
    if (status < 0 || status >= kStatuses) status = 0;
    requests_[routeIndex(path)][static_cast<std::size_t>(status)].fetch_add(1, kRelaxed);
}

void ServerMetrics::countBackupStored() {
    backupsStored_.fetch_add(1, kRelaxed);
}

void ServerMetrics::countUploadRefusedForKey() {
    uploadsRefusedForKey_.fetch_add(1, kRelaxed);
}

void ServerMetrics::countRestoreCodeIssued(bool byOperator) {
    // Slot 0 is the player and slot 1 the operator; render relies on these positions for its
    // labels.
    restoreCodesIssued_[byOperator ? 1 : 0].fetch_add(1, kRelaxed);
}

void ServerMetrics::countRestoreServed() {
    restoresServed_.fetch_add(1, kRelaxed);
}

void ServerMetrics::countRestoreRefused(bool clientLimited) {
    restoresRefused_[clientLimited ? 1 : 0].fetch_add(1, kRelaxed);
}

// Buckets are cumulative, as Prometheus histograms require: 0.003 s is added to the bucket for
// 0.005 and to each larger one. A call of 2 s fits none and shows only in the count, which render
// also uses for the +Inf bucket.
void ServerMetrics::observeStoreSeconds(double seconds) {
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
        if (seconds <= kBuckets[i]) storeBuckets_[i].fetch_add(1, kRelaxed);
    }
    storeCount_.fetch_add(1, kRelaxed);
    // The sum is kept in whole microseconds so that an integer addition suffices; any fraction of
    // a microsecond is dropped. The seconds given must not be negative, since the sum is unsigned.
    storeMicroseconds_.fetch_add(static_cast<std::uint64_t>(seconds * 1e6), kRelaxed);
}

std::string ServerMetrics::render() const {
    std::string out;
    char line[256];
    out += "# HELP brickmoor_requests_total HTTP requests answered, by route and status.\n";
    out += "# TYPE brickmoor_requests_total counter\n";
    for (std::size_t route = 0; route < kRoutes.size(); ++route) {
        for (int status = 0; status < kStatuses; ++status) {
            const std::uint64_t count = requests_[route][static_cast<std::size_t>(status)].load(kRelaxed);
            // Only pairs that have occurred are written; otherwise every rendering would carry 10
            // routes times 600 statuses, 6000 lines.
            if (count == 0) continue;
            std::snprintf(line, sizeof line, "brickmoor_requests_total{path=\"%s\",status=\"%d\"} %llu\n",
                          kRoutes[route], status, static_cast<unsigned long long>(count));
            out += line;
        }
    }
    out += "# HELP brickmoor_backups_stored_total Backups committed to the store by this process.\n";
    out += "# TYPE brickmoor_backups_stored_total counter\n";
    out += "brickmoor_backups_stored_total " + std::to_string(backupsStored_.load(kRelaxed)) + "\n";
    out +=
        "# HELP brickmoor_uploads_refused_key_total Uploads refused: the userId is owned by another "
        "key.\n";
    out += "# TYPE brickmoor_uploads_refused_key_total counter\n";
    out +=
        "brickmoor_uploads_refused_key_total " + std::to_string(uploadsRefusedForKey_.load(kRelaxed)) + "\n";
    out += "# HELP brickmoor_restore_codes_issued_total Restore codes handed out, by who asked.\n";
    out += "# TYPE brickmoor_restore_codes_issued_total counter\n";
    // Unlike the request counts, these are written even at zero, so both series exist from the
    // first scrape.
    out += "brickmoor_restore_codes_issued_total{by=\"player\"} " +
           std::to_string(restoreCodesIssued_[0].load(kRelaxed)) + "\n";
    out += "brickmoor_restore_codes_issued_total{by=\"operator\"} " +
           std::to_string(restoreCodesIssued_[1].load(kRelaxed)) + "\n";
    out += "# HELP brickmoor_restores_served_total Backups served for a restore code.\n";
    out += "# TYPE brickmoor_restores_served_total counter\n";
    out += "brickmoor_restores_served_total " + std::to_string(restoresServed_.load(kRelaxed)) + "\n";
    out += "# HELP brickmoor_restores_refused_total Restore code lookups refused, by why.\n";
    out += "# TYPE brickmoor_restores_refused_total counter\n";
    out += "brickmoor_restores_refused_total{reason=\"no_such_code\"} " +
           std::to_string(restoresRefused_[0].load(kRelaxed)) + "\n";
    out += "brickmoor_restores_refused_total{reason=\"client_limited\"} " +
           std::to_string(restoresRefused_[1].load(kRelaxed)) + "\n";
    out += "# HELP brickmoor_store_seconds Time taken by store calls.\n";
    out += "# TYPE brickmoor_store_seconds histogram\n";
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
        std::snprintf(line, sizeof line, "brickmoor_store_seconds_bucket{le=\"%g\"} %llu\n", kBuckets[i],
                      static_cast<unsigned long long>(storeBuckets_[i].load(kRelaxed)));
        out += line;
    }
    // Loaded once and printed twice, because the +Inf bucket and the _count line must agree even
    // while store calls are being counted.
    const auto count = static_cast<unsigned long long>(storeCount_.load(kRelaxed));
    std::snprintf(line, sizeof line,
                  "brickmoor_store_seconds_bucket{le=\"+Inf\"} %llu\nbrickmoor_store_seconds_sum %.6f\n"
                  "brickmoor_store_seconds_count %llu\n",
                  count, static_cast<double>(storeMicroseconds_.load(kRelaxed)) / 1e6, count);
    out += line;
    return out;
}

}  // namespace gameserver
