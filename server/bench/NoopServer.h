// The limit of this machine for the server's two requests: the server's own HTTP layer (event loops,
// listener and connections, within the server's default limits) under a handler that answers at once
// without storing, so that the server is compared with the same HTTP layer doing nothing else.
#pragma once

#include <cstddef>
#include <thread>

#include "server/BodyBudget.h"
#include "server/ConnectionRegistry.h"
#include "server/EventLoops.h"
#include "server/HttpLimits.h"
#include "server/HttpListener.h"
#include "server/HttpService.h"

namespace serverload {

class NoopServer final : public gameserver::RequestHandler {
public:
    // Listens on 127.0.0.1, on a port of its own choosing.
    NoopServer();
    ~NoopServer() override;
    NoopServer(const NoopServer&) = delete;
    NoopServer& operator=(const NoopServer&) = delete;

    // -1 when it could not listen.
    int port() const { return port_; }

    // Reads any body up to the upload's limit.
    std::size_t bodyLimit(const gameserver::HttpRequestHeader& header) const override;
    // A POST is answered as a stored upload, anything else with the time.
    void handle(gameserver::HttpRequest request, const boost::asio::ip::address&,
                gameserver::Reply reply) override;
    void answered(const gameserver::RequestRecord& record) override {}

private:
    const gameserver::HttpLimits limits_;
    gameserver::ConnectionRegistry registry_;
    gameserver::BodyBudget bodies_{gameserver::kMaxBodyBytesInFlight};
    gameserver::EventLoops loops_;
    gameserver::HttpListener listener_;
    int port_ = -1;
    std::thread thread_;
};

}  // namespace serverload
