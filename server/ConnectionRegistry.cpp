/*
 * Counts connections in and out under one mutex, in a table of live ones and a tally per address.
 * join adds to both or, when it refuses, to neither; leave undoes one join, so calling it for a
 * refused connection would free a place that another still holds. The table holds weak pointers
 * and so keeps no connection alive.
 */
#include "server/ConnectionRegistry.h"

#include <vector>

#include "server/HttpConnection.h"

namespace gameserver {

ConnectionRegistry::ConnectionRegistry(int maxConnections, int maxPerClient)
    : maxConnections_(static_cast<std::size_t>(maxConnections)), maxPerClient_(maxPerClient) {}

std::optional<std::string> ConnectionRegistry::join(const std::shared_ptr<HttpConnection>& connection,
                                                    const boost::asio::ip::address& client) {
    std::lock_guard lock(mutex_);
    if (live_.size() >= maxConnections_) return "too many connections, try again later";
    int& fromClient = perClient_[client];
    if (fromClient >= maxPerClient_) return "too many connections from this address";
    ++fromClient;
    live_.emplace(connection.get(), connection);
    return std::nullopt;
}

void ConnectionRegistry::leave(const HttpConnection* connection, const boost::asio::ip::address& client) {
    std::lock_guard lock(mutex_);
    live_.erase(connection);
    // An address goes at zero, so the tally does not grow with each one ever seen.
    const auto found = perClient_.find(client);
    if (found != perClient_.end() && --found->second <= 0) perClient_.erase(found);
}

void ConnectionRegistry::stopAll() {
    std::vector<std::weak_ptr<HttpConnection>> connections;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [key, connection] : live_)
            connections.push_back(connection);
    }
    // Outside the lock: the last reference to a connection may go here, and its destructor leaves.
    for (const std::weak_ptr<HttpConnection>& weak : connections) {
        // lock() gives null for a connection whose last reference has gone, even if its leave has
        // yet to run.
        if (std::shared_ptr<HttpConnection> connection = weak.lock()) connection->stopWhenIdle();
    }
}

}  // namespace gameserver
