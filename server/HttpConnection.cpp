#include "server/HttpConnection.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/beast/core/string.hpp>

#include "server/ConnectionRegistry.h"
#include "server/RequestFraming.h"

namespace gameserver {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

asio::ip::address peerOf(const tcp::socket& socket) {
    beast::error_code ignored;
    return socket.remote_endpoint(ignored).address();
}

const std::string kKeepAliveHint = "timeout=" + std::to_string(kIdleTimeout.count());

// Errors of the request itself (its syntax, framing or size), as against those of the socket.
bool isMessageError(const beast::error_code& error) {
    return error.category() == http::make_error_code(http::error::bad_target).category() &&
           error != http::error::end_of_stream;
}

}  // namespace

HttpConnection::HttpConnection(tcp::socket socket, RequestHandler& handler, const HttpLimits& limits,
                               ConnectionRegistry& registry, BodyBudget& bodies)
    : stream_(std::move(socket)),
      handler_(handler),
      limits_(limits),
      registry_(registry),
      bodies_(bodies),
      client_(peerOf(stream_.socket())) {
    continue_.result(http::status::continue_);
    continue_.version(11);
}

HttpConnection::~HttpConnection() {
    releaseBody();
    if (joined_) registry_.leave(this, client_);
}

void HttpConnection::open() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] {
        // The head and the body of an answer may go out as separate writes; without this, Nagle's
        // algorithm holds the second until the client's delayed acknowledgement.
        beast::error_code ignored;
        self->stream_.socket().set_option(tcp::no_delay(true), ignored);
        if (std::optional<std::string> refusal = self->registry_.join(self, self->client_))
            return self->refuse(503, *refusal);
        self->joined_ = true;
        self->awaitRequest();
    });
}

void HttpConnection::stopWhenIdle() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] {
        self->stopping_ = true;
        if (self->waitingIdle_) self->stream_.cancel();
    });
}

void HttpConnection::awaitRequest() {
    if (stopping_) return closeGracefully();
    record_ = RequestRecord();
    routedAt_.reset();
    // A request pipelined behind the last one is already here.
    if (buffer_.size() > 0) return readHeader();
    // An idle connection keeps no more than the small read it waits with.
    buffer_.shrink_to_fit();
    waitingIdle_ = true;
    stream_.expires_after(kIdleTimeout);
    stream_.async_read_some(buffer_.prepare(kIdleReadBytes),
                            [self = shared_from_this()](beast::error_code error, std::size_t bytes) {
                                self->waitingIdle_ = false;
                                if (error) return self->close();
                                self->buffer_.commit(bytes);
                                self->readHeader();
                            });
}

void HttpConnection::readHeader() {
    version_ = 11;
    keepAlive_ = false;
    head_ = false;
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(kMaxHeaderBytes));
    // The limit depends on the path, so it is set once the header is in.
    parser_->body_limit(boost::none);
    // One deadline for the whole request, headers and body, however slowly its bytes come.
    stream_.expires_after(limits_.requestTimeout);
    http::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code error, std::size_t) { self->onHeader(error); });
}

void HttpConnection::onHeader(beast::error_code error) {
    if (error == http::error::header_limit || error == http::error::buffer_overflow)
        return refuse(431, "request header too large");
    if (isMessageError(error)) return refuse(400, "bad request");
    if (error) return close();

    const HttpRequestHeader& header = parser_->get().base();
    record_.method = std::string(header.method_string());
    record_.path = loggedPath(targetPath(header.target()));
    version_ = header.version() == 10 ? 10 : 11;
    head_ = header.method() == http::verb::head;
    record_.bytesIn = static_cast<std::size_t>(declaredLength(header));
    const std::size_t bodyLimit = handler_.bodyLimit(header);
    if (std::optional<Refusal> refusal = checkRequestHeader(header, bodyLimit))
        return refuse(refusal->status, refusal->reason);
    routedAt_ = std::chrono::steady_clock::now();
    if (!hasBody(header)) return dispatch();

    const std::size_t bodyBytes =
        parser_->chunked() ? bodyLimit : static_cast<std::size_t>(declaredLength(header));
    if (!bodies_.reserve(bodyBytes)) return refuse(503, "too many uploads in progress, try again later");
    bodyReserved_ = bodyBytes;
    parser_->body_limit(bodyLimit);
    if (!beast::iequals(header[http::field::expect], "100-continue")) return readBody();
    http::async_write(stream_, continue_, [self = shared_from_this()](beast::error_code error, std::size_t) {
        if (error) return self->close();
        self->readBody();
    });
}

void HttpConnection::readBody() {
    http::async_read(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code error, std::size_t) { self->onBody(error); });
}

void HttpConnection::onBody(beast::error_code error) {
    if (error == http::error::body_limit) return refuse(413, "body over the limit");
    if (isMessageError(error)) return refuse(400, "bad request");
    if (error) return close();
    dispatch();
}

void HttpConnection::dispatch() {
    keepAlive_ = parser_->keep_alive();
    HttpRequest request = parser_->release();
    if (record_.bytesIn == 0) record_.bytesIn = request.body().size();
    // The answer may come from another thread; it is written on this connection's event loop, which
    // counts it as work until then (so that a stopping loop waits for it).
    auto loop = asio::prefer(stream_.get_executor(), asio::execution::outstanding_work.tracked);
    handler_.handle(std::move(request), client_, [self = shared_from_this(), loop](HttpResponse response) {
        asio::dispatch(loop, [self, response = std::move(response)]() mutable {
            self->respond(std::move(response), false);
        });
    });
}

void HttpConnection::refuse(int status, const std::string& reason) {
    respond(textAnswer(status, reason), true);
}

void HttpConnection::respond(HttpResponse response, bool refusal) {
    response.version(version_);
    response.keep_alive(!refusal && keepAlive_ && !stopping_);
    // Tells the client how long the connection may stay idle, so that it does not send a request
    // just as the server closes it.
    if (response.keep_alive()) response.set(http::field::keep_alive, kKeepAliveHint);
    response.prepare_payload();
    record_.status = response.result_int();
    record_.bytesOut = response.body().size();
    // The answer to HEAD is the header GET would have, Content-Length included.
    if (head_) response.body().clear();
    response_ = std::move(response);
    stream_.expires_after(limits_.requestTimeout);
    http::async_write(stream_, *response_, [self = shared_from_this()](beast::error_code error, std::size_t) {
        self->onWritten(error);
    });
}

void HttpConnection::onWritten(beast::error_code error) {
    record_.when = std::chrono::system_clock::now();
    if (routedAt_)
        record_.durationMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - *routedAt_).count();
    handler_.answered(record_);
    releaseBody();
    if (error) return close();
    const bool keepAlive = response_->keep_alive();
    response_.reset();
    parser_.reset();
    if (!keepAlive) return closeGracefully();
    awaitRequest();
}

void HttpConnection::closeGracefully() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(kLingerTimeout);
    drain();
}

void HttpConnection::drain() {
    buffer_.clear();
    stream_.async_read_some(buffer_.prepare(kReadBufferBytes),
                            [self = shared_from_this()](beast::error_code error, std::size_t bytes) {
                                self->lingered_ += bytes;
                                if (error || self->lingered_ > kMaxLingerBytes) return self->close();
                                self->drain();
                            });
}

void HttpConnection::releaseBody() {
    bodies_.release(bodyReserved_);
    bodyReserved_ = 0;
}

void HttpConnection::close() {
    beast::error_code ignored;
    stream_.socket().close(ignored);
}

}  // namespace gameserver
