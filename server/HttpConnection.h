// One client connection on the event loop: reads its requests one at a time within the limits and
// deadlines, hands each whole request to the handler, writes the answers in order, and closes after
// a refusal of its framing or size, so that what the client sent after it is never read as a request.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "server/BodyBudget.h"
#include "server/HttpLimits.h"
#include "server/HttpService.h"
#include "server/RequestLog.h"

namespace gameserver {

class ConnectionRegistry;

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    HttpConnection(boost::asio::ip::tcp::socket socket, RequestHandler& handler, const HttpLimits& limits,
                   ConnectionRegistry& registry, BodyBudget& bodies);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // Joins the registry and serves requests until the client leaves, a deadline passes or the
    // server stops; over a connection cap, answers 503 with the reason and closes.
    void open();
    // Safe from any thread: closes once the request in flight, if any, is answered.
    void stopWhenIdle();

private:
    void awaitRequest();
    void readHeader();
    void onHeader(boost::beast::error_code error);
    void readBody();
    void onBody(boost::beast::error_code error);
    void dispatch();
    // Writes the answer; refusal: the connection closes after it whatever the request asked.
    void respond(HttpResponse response, bool refusal);
    void refuse(int status, const std::string& reason);
    void onWritten(boost::beast::error_code error);
    // Stops sending, reads and drops what still comes for a bounded time, then closes.
    void closeGracefully();
    void drain();
    void close();
    void releaseBody();

    boost::beast::tcp_stream stream_;
    RequestHandler& handler_;
    const HttpLimits& limits_;
    ConnectionRegistry& registry_;
    BodyBudget& bodies_;
    const boost::asio::ip::address client_;
    bool joined_ = false;
    bool stopping_ = false;
    bool waitingIdle_ = false;

    boost::beast::flat_buffer buffer_{kReadBufferBytes};
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
    boost::beast::http::response<boost::beast::http::empty_body> continue_;
    std::optional<HttpResponse> response_;

    // The request being served, for its log line.
    RequestRecord record_;
    std::optional<std::chrono::steady_clock::time_point> routedAt_;
    unsigned version_ = 11;
    bool keepAlive_ = false;
    bool head_ = false;
    std::size_t lingered_ = 0;
    std::size_t bodyReserved_ = 0;  // taken from bodies_ for the request in flight
};

}  // namespace gameserver
