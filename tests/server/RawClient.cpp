#include "server/RawClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>

namespace servertest {

RawClient::RawClient(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ >= 0 && connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

RawClient::~RawClient() {
    if (fd_ >= 0) close(fd_);
}

bool RawClient::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

void RawClient::finishSending() {
    shutdown(fd_, SHUT_WR);
}

std::string RawClient::readUntil(std::string_view text, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!closed_ && (text.empty() || received_.find(text) == std::string::npos)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd readable{fd_, POLLIN, 0};
        if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) break;
        char chunk[16384];
        const ssize_t got = recv(fd_, chunk, sizeof chunk, 0);
        if (got <= 0) {
            closed_ = true;
        } else {
            received_.append(chunk, static_cast<std::size_t>(got));
        }
    }
    return received_;
}

std::string RawClient::readUntilClosed(std::chrono::milliseconds wait) {
    return readUntil({}, wait);
}

std::vector<int> statusesIn(const std::string& text) {
    static const std::regex statusLine(R"((?:^|\n)HTTP/1\.[01] (\d{3}) )");
    std::vector<int> statuses;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), statusLine); it != std::sregex_iterator();
         ++it)
        statuses.push_back(std::stoi((*it)[1]));
    return statuses;
}

}  // namespace servertest
