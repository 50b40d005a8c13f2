// The bounds every connection is served within, so that no client can hold more than its own
// connection, or a bounded share of memory, for a bounded time.
#pragma once

#include <chrono>
#include <cstddef>

namespace gameserver {

// Request line and header fields together.
constexpr std::size_t kMaxHeaderBytes = 16 * 1024;
constexpr std::size_t kMaxHeaderFields = 100;
constexpr std::size_t kMaxTargetBytes = 2048;
// The most a connection buffers beyond its body; a connection waiting for its next request holds
// only a small read of it.
constexpr std::size_t kReadBufferBytes = 32 * 1024;
constexpr std::size_t kIdleReadBytes = 2048;
// Bodies held by all connections at once (a body being read counts at its declared length, or the
// path's limit when chunked); an upload beyond it is refused with 503.
constexpr std::size_t kMaxBodyBytesInFlight = 256 * 1024 * 1024;

// How long a keep-alive connection may wait for the first byte of its next request.
constexpr std::chrono::seconds kIdleTimeout{5};
// After a refusal the connection is closed; until then (bounded) it reads and drops what the client
// still sends, so that the client is not reset before it has read the refusal.
constexpr std::chrono::seconds kLingerTimeout{1};
constexpr std::size_t kMaxLingerBytes = 8 * 1024 * 1024;
// From a stop request to exit: requests in flight are finished within it, or cut off.
constexpr std::chrono::seconds kStopGrace{5};

// The bounds the operator sets (ServerOptions holds their defaults).
struct HttpLimits {
    // From a request's first byte to its last (headers and body); also the bound on writing an answer.
    std::chrono::seconds requestTimeout{};
    int maxConnections = 0;
    int maxConnectionsPerClient = 0;
};

}  // namespace gameserver
