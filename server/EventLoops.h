// The server's event loops: one per core, each an io_context run by a thread of its own. A connection
// lives on one loop for its whole life, so loops never contend for one queue, and no connection costs
// a thread.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace gameserver {

class EventLoops {
public:
    explicit EventLoops(unsigned count);

    // The loop the listening socket lives on.
    boost::asio::io_context& first() { return *loops_.front(); }
    // The loop for the next connection, taking turns.
    boost::asio::io_context& next();
    // Runs every loop, one on the calling thread, until finish() and each has run out of work, or stop().
    void run();
    // Lets each loop end once it has run out of work (until then, a loop without connections waits).
    void finish();
    // Safe from any thread: ends run() at once, with what is still pending left undone.
    void stop();

private:
    using WorkGuard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;

    std::vector<std::unique_ptr<boost::asio::io_context>> loops_;
    std::vector<WorkGuard> keepRunning_;
    std::atomic<std::size_t> turn_{0};
};

}  // namespace gameserver
