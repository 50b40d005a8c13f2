#include "server/bench/Disturbance.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <random>
#include <string_view>

#include "server/HttpLimits.h"

namespace serverload {

namespace {

namespace asio = boost::asio;
using namespace asio::experimental::awaitable_operators;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr auto kNoThrow = asio::as_tuple(asio::use_awaitable);

constexpr std::string_view kTimeRequest = "GET /time/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
constexpr std::size_t kUploadBytes = 20000;
const std::string kUploadHead =
    "POST /info/set HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
    "Content-Length: " +
    std::to_string(kUploadBytes) + "\r\n\r\n";
const std::string kUploadFields = "userId=1&userData1=";
const std::string kUploadBody = kUploadFields + std::string(kUploadBytes - kUploadFields.size(), 'a');

// An idle client's first question comes this long before the server would close its connection.
constexpr std::chrono::milliseconds kFirstAskMargin{1000};
// A slow client sends about a byte a second, never in step with the others.
constexpr std::chrono::milliseconds kTrickleInterval{1000};
constexpr std::chrono::milliseconds kTrickleJitter{250};
// An attacker sends this much beyond the request's head on each connection, then waits until the
// server closes it, and pauses before the next.
constexpr std::size_t kAttackBytes = 64 * 1024;
constexpr std::chrono::milliseconds kAttackPause{100};
// Before connecting again when connecting failed.
constexpr std::chrono::milliseconds kRetryPause{100};
constexpr std::chrono::seconds kConnectWait{10};

struct Attack {
    std::string head;
    std::string piece;  // repeated after the head
};

const Attack& attackOf(DisturbanceKind kind) {
    static const Attack kOversized{
        "POST /info/set HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Content-Length: 10000000000\r\n\r\nuserId=1&userData1=",
        std::string(4096, 'a')};
    static const Attack kChunked{
        "POST /time/ HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n",
        "1000\r\n" + std::string(4096, 'a') + "\r\n"};
    static const Attack kEndlessHeader{"GET /time/ HTTP/1.1\r\nHost: 127.0.0.1\r\n",
                                       "X-Filler: " + std::string(100, 'a') + "\r\n"};
    switch (kind) {
        case DisturbanceKind::OversizedBody:
            return kOversized;
        case DisturbanceKind::ChunkedBody:
            return kChunked;
        default:
            return kEndlessHeader;
    }
}

// Each client's own source address: 127.<kind + 1>.x.y.
asio::ip::address_v4 sourceOf(DisturbanceKind kind, int index) {
    return asio::ip::make_address_v4((127u << 24) | ((static_cast<unsigned>(kind) + 1) << 16) |
                                     ((1 + static_cast<unsigned>(index) / 250) << 8) |
                                     (1 + static_cast<unsigned>(index) % 250));
}

// Counts one open connection for as long as it lives.
class Connected {
public:
    explicit Connected(DisturbanceTally& tally) : tally_(tally) { ++tally_.connected; }
    ~Connected() {
        const int now = --tally_.connected;
        int fewest = tally_.fewest.load();
        while (now < fewest && !tally_.fewest.compare_exchange_weak(fewest, now)) {
        }
    }
    Connected(const Connected&) = delete;
    Connected& operator=(const Connected&) = delete;

private:
    DisturbanceTally& tally_;
};

asio::awaitable<void> pause(std::chrono::milliseconds wait) {
    asio::steady_timer timer(co_await asio::this_coro::executor, wait);
    co_await timer.async_wait(kNoThrow);
}

asio::awaitable<std::optional<tcp::socket>> connectFrom(const asio::ip::address_v4& source,
                                                        const tcp::endpoint& server) {
    tcp::socket socket(co_await asio::this_coro::executor);
    boost::system::error_code error;
    socket.open(tcp::v4(), error);
    if (!error) socket.bind({source, 0}, error);
    if (!error) std::tie(error) = co_await socket.async_connect(server, kNoThrow);
    if (!error) socket.set_option(tcp::no_delay(true), error);
    if (error) co_return std::nullopt;
    co_return socket;
}

// A connection, trying again after a pause for as long as the server refuses or the run goes on.
asio::awaitable<tcp::socket> connectRetrying(const asio::ip::address_v4& source,
                                             const tcp::endpoint& server) {
    for (;;) {
        if (std::optional<tcp::socket> socket = co_await connectFrom(source, server))
            co_return std::move(*socket);
        co_await pause(kRetryPause);
    }
}

// Reads until the server closes the connection; the status of its answer, or 0 without one.
asio::awaitable<int> readUntilClosed(tcp::socket& socket) {
    static constexpr std::string_view kStatusLine = "HTTP/1.1 ";
    std::string head;
    char buffer[16 * 1024];
    for (;;) {
        const auto [error, bytes] = co_await socket.async_read_some(asio::buffer(buffer), kNoThrow);
        if (error) break;
        if (head.size() < kStatusLine.size() + 3) head.append(buffer, bytes);
    }
    if (head.size() < kStatusLine.size() + 3 || head.compare(0, 5, "HTTP/") != 0) co_return 0;
    co_return std::atoi(head.c_str() + kStatusLine.size());
}

// Asks the time and holds the connection until the server closes it, then opens the next. The first
// connection asks at a random moment within the server's idle timeout, so that the server closes the
// clients' connections at different times, as it would players'.
asio::awaitable<void> holdIdle(tcp::endpoint server, asio::ip::address_v4 source, unsigned seed,
                               DisturbanceTally& tally) {
    std::mt19937 random(seed);
    const auto spread =
        std::chrono::duration_cast<std::chrono::milliseconds>(gameserver::kIdleTimeout) - kFirstAskMargin;
    std::chrono::milliseconds wait(random() % spread.count());
    for (;;) {
        tcp::socket socket = co_await connectRetrying(source, server);
        const Connected connected(tally);
        co_await pause(wait);
        wait = std::chrono::milliseconds(0);
        co_await asio::async_write(socket, asio::buffer(kTimeRequest), kNoThrow);
        ++tally.answers[co_await readUntilClosed(socket)];
    }
}

// Sends bytes one at a time, a jittered second apart, until they run out or the connection fails.
asio::awaitable<void> trickle(tcp::socket& socket, std::string_view bytes, std::mt19937& random) {
    std::uniform_int_distribution<long> jitter(-kTrickleJitter.count(), kTrickleJitter.count());
    asio::steady_timer timer(socket.get_executor());
    for (const char& byte : bytes) {
        timer.expires_after(kTrickleInterval + std::chrono::milliseconds(jitter(random)));
        const auto [waited] = co_await timer.async_wait(kNoThrow);
        if (waited) co_return;
        const auto [error, written] = co_await asio::async_write(socket, asio::buffer(&byte, 1), kNoThrow);
        if (error) co_return;
    }
}

// An upload trickled from its first byte (the header never ends in time), or its header sent at
// once and its body trickled.
asio::awaitable<void> trickleUploads(tcp::endpoint server, asio::ip::address_v4 source, bool wholeHeader,
                                     unsigned seed, DisturbanceTally& tally) {
    std::mt19937 random(seed);
    co_await pause(std::chrono::milliseconds(random() % kTrickleInterval.count()));
    const std::string trickled = wholeHeader ? kUploadBody : kUploadHead + kUploadBody;
    for (;;) {
        tcp::socket socket = co_await connectRetrying(source, server);
        const Connected connected(tally);
        if (wholeHeader) co_await asio::async_write(socket, asio::buffer(kUploadHead), kNoThrow);
        const auto ended = co_await (readUntilClosed(socket) || trickle(socket, trickled, random));
        if (ended.index() == 0) ++tally.answers[std::get<0>(ended)];
    }
}

// The attack's head, then its piece over and over up to kAttackBytes, or until the server stops
// reading.
asio::awaitable<void> pump(tcp::socket& socket, const Attack& attack) {
    auto [error, written] = co_await asio::async_write(socket, asio::buffer(attack.head), kNoThrow);
    for (std::size_t sent = 0; !error && sent < kAttackBytes; sent += attack.piece.size())
        std::tie(error, written) = co_await asio::async_write(socket, asio::buffer(attack.piece), kNoThrow);
}

asio::awaitable<void> attackRepeatedly(tcp::endpoint server, asio::ip::address_v4 source,
                                       const Attack& attack, DisturbanceTally& tally) {
    for (;;) {
        if (std::optional<tcp::socket> socket = co_await connectFrom(source, server)) {
            const Connected connected(tally);
            ++tally.answers[co_await (readUntilClosed(*socket) && pump(*socket, attack))];
        }
        co_await pause(kAttackPause);
    }
}

// The client of the kind with the given index, for as long as the context runs.
asio::awaitable<void> clientOf(DisturbanceKind kind, int index, const tcp::endpoint& server,
                               DisturbanceTally& tally) {
    const asio::ip::address_v4 source = sourceOf(kind, index);
    switch (kind) {
        case DisturbanceKind::Idle:
            return holdIdle(server, source, static_cast<unsigned>(index), tally);
        case DisturbanceKind::Slow:
            return trickleUploads(server, source, index % 2 == 0, static_cast<unsigned>(index), tally);
        default:
            return attackRepeatedly(server, source, attackOf(kind), tally);
    }
}

}  // namespace

const char* describe(DisturbanceKind kind) {
    switch (kind) {
        case DisturbanceKind::Idle:
            return "idle keep-alive";
        case DisturbanceKind::Slow:
            return "slow trickle";
        case DisturbanceKind::OversizedBody:
            return "oversized body";
        case DisturbanceKind::ChunkedBody:
            return "chunked body to /time/";
        case DisturbanceKind::EndlessHeader:
            return "endless header";
    }
    return "";
}

Disturbance::Disturbance(int port, const DisturbanceMix& mix) : mix_(mix) {
    const tcp::endpoint server(asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port));
    for (std::size_t kind = 0; kind < kDisturbanceKinds; ++kind) {
        for (int index = 0; index < mix[kind]; ++index)
            asio::co_spawn(context_,
                           clientOf(static_cast<DisturbanceKind>(kind), index, server, tallies_[kind]),
                           asio::detached);
    }
    thread_ = std::thread([this] { context_.run(); });
}

Disturbance::~Disturbance() {
    stop();
}

void Disturbance::waitUntilConnected() {
    const auto allConnected = [this] {
        for (const DisturbanceKind kind : {DisturbanceKind::Idle, DisturbanceKind::Slow}) {
            const auto index = static_cast<std::size_t>(kind);
            if (tallies_[index].connected < mix_[index]) return false;
        }
        return true;
    };
    const auto deadline = Clock::now() + kConnectWait;
    while (!allConnected() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (DisturbanceTally& tally : tallies_)
        tally.fewest = tally.connected.load();
}

int Disturbance::fewestConnected(DisturbanceKind kind) const {
    return tallies_[static_cast<std::size_t>(kind)].fewest;
}

void Disturbance::stop() {
    context_.stop();
    if (thread_.joinable()) thread_.join();
}

const std::map<int, long>& Disturbance::answers(DisturbanceKind kind) const {
    return tallies_[static_cast<std::size_t>(kind)].answers;
}

}  // namespace serverload
