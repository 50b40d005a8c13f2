// Failed restore-code lookups per client, kept in this process's memory: once a client has failed
// kMaxFailures times in the last minute, all its lookups are refused until fewer are. A lookup counts
// as failed from the moment it is admitted, so that lookups sent at once cannot all be admitted
// before the first of them has failed. An IPv6 client counts by its /64, the block one subscriber is
// given, so that it cannot step to a fresh address for each guess. Safe from any thread.
#pragma once

#include <boost/asio/ip/address.hpp>

#include <array>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace gameserver {

class FailedLookupLimiter {
public:
    static constexpr int kMaxFailures = 10;
    static constexpr std::int64_t kWindowMs = 60 * 1000;
    // Clients with failures in the window that are tracked at once; past it (a flood from as many
    // addresses), clients not yet tracked are refused until the window has passed over the flood.
    static constexpr std::size_t kMaxClients = 100000;

    // Whether the client may look up a code at nowMs (the wall clock, ms); if so, the lookup counts
    // as a failure at nowMs until forgiven.
    bool admit(const boost::asio::ip::address& client, std::int64_t nowMs);
    // The lookup admitted at admittedAtMs did not fail: it served a backup, or the store could not say.
    void forgive(const boost::asio::ip::address& client, std::int64_t admittedAtMs);

private:
    using ClientKey = std::array<unsigned char, 16>;
    struct KeyHash {
        std::size_t operator()(const ClientKey& key) const;
    };

    static constexpr std::size_t kForgetAtLeast = 1024;
    // A full table is swept at most this often, so that a flood that keeps it full costs one sweep a
    // second rather than one per lookup.
    static constexpr std::int64_t kSweepEveryMs = 1000;

    static ClientKey keyOf(const boost::asio::ip::address& client);
    // Drops the failures that left the window, and the clients left with none.
    void forgetOld(std::int64_t nowMs);

    std::mutex mutex_;
    std::unordered_map<ClientKey, std::vector<std::int64_t>, KeyHash> failures_;
    std::size_t forgetAt_ = kForgetAtLeast;  // the table size at which old failures are next forgotten
    std::int64_t nextSweepMs_ = 0;           // and not before this time
};

}  // namespace gameserver
