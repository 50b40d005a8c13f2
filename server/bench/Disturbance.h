// Clients that hold the server's connections without being served much, run beside the measured
// ones: idle keep-alive connections, slow clients trickling a request that never completes, and
// attackers sending what the server must refuse from the header (oversized declared bodies, chunked
// bodies to paths that take none, endless header fields). Each client connects from an address of
// its own in 127.0.0.0/8, as players do from theirs, so that the per-address cap neither refuses
// them nor the measured clients on 127.0.0.1. Whenever the server closes a connection, its client
// opens the next one.
#pragma once

#include <boost/asio/io_context.hpp>

#include <array>
#include <atomic>
#include <map>
#include <string>
#include <thread>

namespace serverload {

enum class DisturbanceKind { Idle, Slow, OversizedBody, ChunkedBody, EndlessHeader };
constexpr std::size_t kDisturbanceKinds = 5;

// What each kind is called in the report.
const char* describe(DisturbanceKind kind);

// How many clients of each kind.
using DisturbanceMix = std::array<int, kDisturbanceKinds>;

// What the clients of one kind have seen.
struct DisturbanceTally {
    std::atomic<int> connected{0};
    std::atomic<int> fewest{0};
    std::map<int, long> answers;  // touched by the clients' thread only
};

class Disturbance {
public:
    // Starts every client at once, on a thread of its own, against the server on 127.0.0.1:port.
    Disturbance(int port, const DisturbanceMix& mix);
    ~Disturbance();
    Disturbance(const Disturbance&) = delete;
    Disturbance& operator=(const Disturbance&) = delete;

    // Waits (a few seconds at most) until every idle and slow client is connected, then counts the
    // fewest connected at once from there on.
    void waitUntilConnected();
    // The fewest clients of the kind connected at once since waitUntilConnected().
    int fewestConnected(DisturbanceKind kind) const;
    // Stops every client; then the answers can be read.
    void stop();
    // The statuses of the answers the kind's clients got, with 0 for connections the server closed
    // without an answer.
    const std::map<int, long>& answers(DisturbanceKind kind) const;

private:
    const DisturbanceMix mix_;
    // Before the context, whose clients count themselves out here as it destroys them.
    std::array<DisturbanceTally, kDisturbanceKinds> tallies_;
    boost::asio::io_context context_{1};
    std::thread thread_;
};

}  // namespace serverload
