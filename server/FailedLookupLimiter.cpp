/*
 * Keeps, for each client, the times of the lookups that count as failed, all under one mutex.
 * admit drops the times that left the window, refuses at the cap and otherwise records the lookup;
 * forgive needs that same time to take it back. Clients that stay away are cleared by forgetOld,
 * which admit runs once the table has reached its threshold.
 */
#include "server/FailedLookupLimiter.h"

#include <algorithm>
#include <string_view>

namespace gameserver {

namespace {

// Whether a failure at atMs still counts at nowMs. A clock set back leaves later failures counting
// until it catches up, rather than freeing the client at once.
bool inWindow(std::int64_t atMs, std::int64_t nowMs) {
    return atMs > nowMs - FailedLookupLimiter::kWindowMs;
}

}  // namespace

std::size_t FailedLookupLimiter::KeyHash::operator()(const ClientKey& key) const {
    return std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<const char*>(key.data()), key.size()));
}

FailedLookupLimiter::ClientKey FailedLookupLimiter::keyOf(const boost::asio::ip::address& client) {
    ClientKey key{};
    if (client.is_v6() && !client.to_v6().is_v4_mapped()) {
        const auto bytes = client.to_v6().to_bytes();
        std::copy_n(bytes.begin(), 8, key.begin());
        key[15] = 6;
        return key;
    }
    const auto bytes =
        client.is_v4()
            ? client.to_v4().to_bytes()
            : boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, client.to_v6()).to_bytes();
    std::copy(bytes.begin(), bytes.end(), key.begin());
    key[15] = 4;
    return key;
}

bool FailedLookupLimiter::admit(const boost::asio::ip::address& client, std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    // A clock set back does not hold the next sweep off until it catches up.
    const bool sweepDue = nowMs >= nextSweepMs_ || nowMs < nextSweepMs_ - kSweepEveryMs;
    if (failures_.size() >= forgetAt_ && sweepDue) forgetOld(nowMs);
    const ClientKey key = keyOf(client);
    auto found = failures_.find(key);
    if (found == failures_.end()) {
        if (failures_.size() >= kMaxClients) return false;
        found = failures_.emplace(key, std::vector<std::int64_t>()).first;
    }
    std::vector<std::int64_t>& times = found->second;
    std::erase_if(times, [nowMs](std::int64_t atMs) { return !inWindow(atMs, nowMs); });
    // A refused lookup is not recorded, so trying on does not prolong the refusal, and a list
    // never exceeds kMaxFailures.
    if (times.size() >= static_cast<std::size_t>(kMaxFailures)) return false;
    times.push_back(nowMs);
    return true;
}

void FailedLookupLimiter::forgive(const boost::asio::ip::address& client, std::int64_t admittedAtMs) {
    std::lock_guard lock(mutex_);
    const auto found = failures_.find(keyOf(client));
    if (found == failures_.end()) return;
    std::vector<std::int64_t>& times = found->second;
    // Lookups admitted in the same millisecond are interchangeable, so just one is taken out; a
    // time already dropped leaves nothing to remove.
    if (const auto admitted = std::find(times.begin(), times.end(), admittedAtMs); admitted != times.end())
        times.erase(admitted);
    if (times.empty()) failures_.erase(found);
}

void FailedLookupLimiter::forgetOld(std::int64_t nowMs) {
    for (auto entry = failures_.begin(); entry != failures_.end();) {
        std::erase_if(entry->second, [nowMs](std::int64_t atMs) { return !inWindow(atMs, nowMs); });
        entry = entry->second.empty() ? failures_.erase(entry) : std::next(entry);
    }
    // Doubling spaces the sweeps out as the table grows: 700 clients left give 1400, while 60000
    // give the cap of 100000, so a full table still reaches the threshold.
    forgetAt_ = std::min(kMaxClients, std::max(kForgetAtLeast, 2 * failures_.size()));
    nextSweepMs_ = nowMs + kSweepEveryMs;
}

}  // namespace gameserver
