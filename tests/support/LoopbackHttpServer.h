// A small HTTP/1.1 server for tests on 127.0.0.1 and a free port, one connection at a time. Each
// request is recorded and answered by the test's handler; a handler answering with `hang` keeps the
// connection open without a reply. Stopped (and joined) when it goes out of scope.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One background thread accepts, reads and answers, and it also runs the handler, so data a
// handler shares with the test needs its own protection. The test's side reads the recorded
// requests through a lock.
class LoopbackHttpServer {
public:
    struct Request {
        std::string method;
        std::string path;
        std::string contentType;
        std::string body;
        std::string head;  // the request line and headers as received

        // The value of a header, or empty text.
        std::string header(const std::string& name) const { return headerIn(head, name); }
    };
    struct Reply {
        // Not explicit, so a handler may return a bare status such as 404, or a braced list such
        // as {200, "text"}.
        Reply(int status = 200, std::string body = {}, bool hang = false, std::string headers = {})
            : status(status), body(std::move(body)), hang(hang), headers(std::move(headers)) {}

        int status;
        std::string body;
        bool hang;
        // Further header lines of the answer, each ending in "\r\n".
        std::string headers;
    };
    using Handler = std::function<Reply(const Request&)>;

    // On a free port, or on `port` (a server that comes up where the game already looks).
    explicit LoopbackHttpServer(Handler handler, int port = 0) : handler_(std::move(handler)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port; getsockname below then reads which one it
        // was.
        address.sin_port = htons(static_cast<uint16_t>(port));
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, when the listener and port are already set.
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackHttpServer() {
        stop_ = true;
        // The join must come before the closes, because the thread uses both the listener and the
        // hanging connections until it ends.
        thread_.join();
        for (int fd : hanging_)
            ::close(fd);
        ::close(listener_);
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::string baseUrl() const { return urlOf(port_); }
    std::vector<Request> requests() const {
        // Returns a copy made under the lock, so the caller can walk it while the thread records
        // more.
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

    // A base URL on which nothing listens, and the port under it.
    static std::string refusedUrl() { return urlOf(freePort()); }
    // Binds to port 0, notes the port chosen and closes the socket again, so that a server can
    // later be opened on that number.
    static int freePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(fd);
        return ntohs(address.sin_port);
    }
    static std::string urlOf(int port) { return "http://127.0.0.1:" + std::to_string(port); }

private:
    void serve() {
        while (!stop_) {
            pollfd wait{listener_, POLLIN, 0};
            // Waits 20 ms at a time so that stop_ is noticed; a bare accept would block the
            // destructor's join until a client came.
            if (::poll(&wait, 1, 20) <= 0) continue;
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd >= 0) handle(fd);
        }
    }

    static std::string headerIn(const std::string& head, const std::string& name) {
        // The line break in front ties the match to a whole header name, so "Type" doesn't match
        // "Content-Type". Case and the single space after the colon must match too.
        const size_t at = head.find("\r\n" + name + ": ");
        if (at == std::string::npos) return {};
        // The 4 covers the line break and the ": ". In "GET / HTTP/1.1\r\nHost: a" the match is at
        // 14, so the value starts at 14 + 4 + 4 = 22. The last header has no line break after it;
        // the length is then huge and substr cuts it at the end.
        const size_t start = at + name.size() + 4;
        return head.substr(start, head.find("\r\n", start) - start);
    }

    void handle(int fd) {
        std::string data;
        // One limit for head and body together. A request not complete by then is closed without
        // being recorded or answered.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        size_t headEnd;
        while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
            if (!readSome(fd, data, deadline)) return (void)::close(fd);
        }
        const std::string head = data.substr(0, headEnd);
        const std::string contentLength = headerIn(head, "Content-Length");
        const size_t bodyLength = contentLength.empty() ? 0 : std::stoul(contentLength);
        // The 4 is the blank line between head and body.
        while (data.size() < headEnd + 4 + bodyLength) {
            if (!readSome(fd, data, deadline)) return (void)::close(fd);
        }
        Request request;
        request.method = head.substr(0, head.find(' '));
        const size_t pathStart = request.method.size() + 1;
        request.path = head.substr(pathStart, head.find(' ', pathStart) - pathStart);
        request.contentType = headerIn(head, "Content-Type");
        request.body = data.substr(headEnd + 4, bodyLength);
        request.head = head;
        {
            // Released before the handler runs, so a handler may itself call requests(), and finds
            // the current request already there.
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(request);
        }
        const Reply reply = handler_(request);
        if (reply.hang) {
            // Kept open until the destructor, so the client sees neither an answer nor a close.
            hanging_.push_back(fd);
            return;
        }
        // The empty line that ends the head comes after reply.headers, which is why each of those
        // lines must bring its own line break.
        const std::string response = "HTTP/1.1 " + std::to_string(reply.status) +
                                     " X\r\nContent-Length: " + std::to_string(reply.body.size()) +
                                     "\r\nConnection: close\r\n" + reply.headers + "\r\n" + reply.body;
        // MSG_NOSIGNAL: a client that has already hung up gives an error here instead of a SIGPIPE
        // that would end the test program.
        const ssize_t sent = ::send(fd, response.data(), response.size(), MSG_NOSIGNAL);
        (void)sent;
        ::close(fd);
    }

    // Adds one chunk and returns true, so callers loop until they have enough. False means the
    // peer closed, an error, the deadline or a stop.
    bool readSome(int fd, std::string& data, std::chrono::steady_clock::time_point deadline) {
        char buffer[4096];
        while (std::chrono::steady_clock::now() < deadline && !stop_) {
            pollfd wait{fd, POLLIN, 0};
            if (::poll(&wait, 1, 20) <= 0) continue;
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) return false;
            data.append(buffer, static_cast<size_t>(got));
            return true;
        }
        return false;
    }

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    // Guards requests_, the list both threads use; mutable so that the const requests() can lock
    // it.
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    // Used by the server thread, and by the destructor once that thread is joined, so it needs no
    // lock.
    std::vector<int> hanging_;
    std::thread thread_;
};
