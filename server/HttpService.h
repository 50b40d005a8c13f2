// What the HTTP layer and the application say to each other: the message types, the application's
// side (which body a request may carry, its answer, and a word once the answer is written), and the
// one-line text answer every refusal uses.
#pragma once

#include <boost/asio/ip/address.hpp>
#include <boost/beast/http.hpp>

#include <cstddef>
#include <functional>
#include <string_view>

#include "server/RequestLog.h"

namespace gameserver {

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HttpRequestHeader = boost::beast::http::request_header<>;
using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;

// Called once with the answer, from any thread.
using Reply = std::function<void(HttpResponse)>;

class RequestHandler {
public:
    virtual ~RequestHandler() = default;
    // The largest body the request with this header may carry; 0 refuses any body.
    virtual std::size_t bodyLimit(const HttpRequestHeader& header) const = 0;
    // Answers a whole request from client (its peer address) through reply; must not block (slow work
    // goes to other threads).
    virtual void handle(HttpRequest request, const boost::asio::ip::address& client, Reply reply) = 0;
    // Every answer once written, refusals of the HTTP layer included.
    virtual void answered(const RequestRecord& record) = 0;
};

constexpr const char* kPlainText = "text/plain; charset=utf-8";

// status with the reason as one line of plain text.
HttpResponse textAnswer(int status, std::string_view reason);

// The path of a request target: everything before the query.
std::string_view targetPath(std::string_view target);

}  // namespace gameserver
