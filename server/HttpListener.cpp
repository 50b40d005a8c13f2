/*
 * Binds the first usable address and feeds accepted sockets to connections in a loop: each
 * completed accept starts the next, and a failed one starts it again after a pause. bind works
 * directly in the caller and comes before start. start and stop go through the acceptor's
 * executor, where the accept handler and the retry timer run too.
 */
#include "server/HttpListener.h"

#include <boost/asio/dispatch.hpp>

#include <chrono>
#include <memory>

#include "server/HttpConnection.h"
#include "server/ServerLog.h"

namespace gameserver {

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

constexpr std::chrono::milliseconds kAcceptRetry{100};

}  // namespace

HttpListener::HttpListener(EventLoops& loops, RequestHandler& handler, const HttpLimits& limits,
                           ConnectionRegistry& registry, BodyBudget& bodies)
    : loops_(loops),
      handler_(handler),
      limits_(limits),
      registry_(registry),
      bodies_(bodies),
      acceptor_(loops.first()),
      retry_(acceptor_.get_executor()) {}

int HttpListener::bind(const std::string& host, int port) {
    boost::system::error_code error;
    tcp::resolver resolver(loops_.first());
    const auto endpoints = resolver.resolve(host, std::to_string(port),
                                            tcp::resolver::passive | tcp::resolver::numeric_service, error);
    if (error) return -1;
    // The addresses are tried in the resolver's order. A failed step skips the ones after it, and
    // the acceptor is closed because open fails on one that is still open.
    for (const auto& entry : endpoints) {
        boost::system::error_code failed;
        acceptor_.open(entry.endpoint().protocol(), failed);
        if (!failed) acceptor_.set_option(tcp::acceptor::reuse_address(true), failed);
        if (!failed) acceptor_.bind(entry.endpoint(), failed);
        if (!failed) acceptor_.listen(tcp::acceptor::max_listen_connections, failed);
        if (!failed) return acceptor_.local_endpoint().port();
        boost::system::error_code ignored;
        acceptor_.close(ignored);
    }
    return -1;
}

void HttpListener::start() {
    asio::dispatch(acceptor_.get_executor(), [this] { accept(); });
}

void HttpListener::stop() {
    asio::dispatch(acceptor_.get_executor(), [this] {
        boost::system::error_code ignored;
        acceptor_.close(ignored);
        retry_.cancel();
        registry_.stopAll();
    });
}

void HttpListener::accept() {
    acceptor_.async_accept(loops_.next(), [this](boost::system::error_code error, tcp::socket socket) {
        // Closing the acceptor in stop completes the pending accept too; returning here ends the
        // loop without a log line or a retry.
        if (!acceptor_.is_open()) return;
        if (error) {
            logFormat("cannot accept a connection: %s", error.message().c_str());
            // An error that lasts would otherwise complete each new accept at once and spin the
            // loop; with the pause it logs about ten lines a second.
            retry_.expires_after(kAcceptRetry);
            retry_.async_wait([this](boost::system::error_code waited) {
                if (!waited) accept();
            });
            return;
        }
        // The listener keeps no pointer, so the connection lives only as long as something else
        // holds a reference to it.
        std::make_shared<HttpConnection>(std::move(socket), handler_, limits_, registry_, bodies_)->open();
        accept();
    });
}

}  // namespace gameserver
