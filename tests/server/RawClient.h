// A plain TCP client to the server on 127.0.0.1, for what an HTTP library will not send: malformed or
// conflicting framing, trickled bytes, half-closed connections, headers without the body they declare.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace servertest {

class RawClient {
public:
    explicit RawClient(int port);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    // False once the server has closed or reset the connection.
    bool send(std::string_view bytes);
    // shutdown(SHUT_WR): the request is complete, the answer still wanted.
    void finishSending();
    // What arrives until the server closes the connection or the wait passes; closed() tells which.
    std::string readUntilClosed(std::chrono::milliseconds wait);
    // What arrives until it holds text (or the server closes, or the wait passes).
    std::string readUntil(std::string_view text, std::chrono::milliseconds wait);
    bool closed() const { return closed_; }

private:
    int fd_ = -1;
    bool closed_ = false;
    std::string received_;
};

// The statuses of the answers in text, in order.
std::vector<int> statusesIn(const std::string& text);

}  // namespace servertest
