// The live connections of one server: admitted within a cap for the whole instance and a cap per
// client address, and reachable all at once when the server stops.
#pragma once

#include <boost/asio/ip/address.hpp>

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace gameserver {

class HttpConnection;

class ConnectionRegistry {
public:
    ConnectionRegistry(int maxConnections, int maxPerClient);

    // Registers connection as live; the one-line reason it is refused instead, when over a cap.
    std::optional<std::string> join(const std::shared_ptr<HttpConnection>& connection,
                                    const boost::asio::ip::address& client);
    // From the connection's destructor, for a connection that joined.
    void leave(const HttpConnection* connection, const boost::asio::ip::address& client);
    // Asks every live connection to close once its request in flight is answered.
    void stopAll();

private:
    const std::size_t maxConnections_;
    const int maxPerClient_;
    std::mutex mutex_;
    std::unordered_map<const HttpConnection*, std::weak_ptr<HttpConnection>> live_;
    std::unordered_map<boost::asio::ip::address, int> perClient_;
};

}  // namespace gameserver
