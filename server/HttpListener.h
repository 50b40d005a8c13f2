// The listening socket and its accept loop. Binds with SO_REUSEADDR but not SO_REUSEPORT (which
// would let a second server bind the same port and silently take half its traffic, so a taken port
// is refused instead) and the system's full listen backlog (with a short one, a few dozen clients
// connecting at once lose their SYNs and wait a second to retry). Every connection accepted is handed
// to the next event loop in turn.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <string>

#include "server/BodyBudget.h"
#include "server/ConnectionRegistry.h"
#include "server/EventLoops.h"
#include "server/HttpLimits.h"
#include "server/HttpService.h"

namespace gameserver {

class HttpListener {
public:
    HttpListener(EventLoops& loops, RequestHandler& handler, const HttpLimits& limits,
                 ConnectionRegistry& registry, BodyBudget& bodies);

    // The port bound (the chosen one when port is 0), or -1.
    int bind(const std::string& host, int port);
    void start();
    // Safe from any thread: stops accepting and asks every connection to close once idle.
    void stop();

private:
    void accept();

    EventLoops& loops_;
    RequestHandler& handler_;
    const HttpLimits& limits_;
    ConnectionRegistry& registry_;
    BodyBudget& bodies_;
    boost::asio::ip::tcp::acceptor acceptor_;
    // Waits before accepting again when accepting failed (out of file descriptors, say).
    boost::asio::steady_timer retry_;
};

}  // namespace gameserver
