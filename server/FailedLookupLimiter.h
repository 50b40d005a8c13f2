// Failed restore-code lookups per client, kept in this process's memory: once a client has failed
// kMaxFailures times in the last minute, all its lookups are refused until fewer are. An IPv6 client
// counts by its /64, the block one subscriber is given, so that it cannot step to a fresh address for
// each guess. Safe from any thread.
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

    // Whether the client's lookups are refused at nowMs (the wall clock, ms).
    bool limited(const boost::asio::ip::address& client, std::int64_t nowMs);
    void countFailure(const boost::asio::ip::address& client, std::int64_t nowMs);

private:
    using ClientKey = std::array<unsigned char, 16>;
    struct KeyHash {
        std::size_t operator()(const ClientKey& key) const;
    };

    static constexpr std::size_t kForgetAtLeast = 1024;

    static ClientKey keyOf(const boost::asio::ip::address& client);
    // Drops the failures that left the window, and the clients left with none.
    void forgetOld(std::int64_t nowMs);

    std::mutex mutex_;
    std::unordered_map<ClientKey, std::vector<std::int64_t>, KeyHash> failures_;
    std::size_t forgetAt_ = kForgetAtLeast;  // the table size at which old failures are next forgotten
};

}  // namespace gameserver
