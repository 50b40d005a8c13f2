/*
 * Spreads connections over io_contexts by turns and runs them until told to end. Each loop holds a
 * work guard from construction, without which run() would return at once from a loop with nothing
 * to do; finish() drops the guards, while stop() leaves them.
 */
#include "server/EventLoops.h"

#include <thread>

namespace gameserver {

EventLoops::EventLoops(unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        // One thread runs each loop, which lets it take the cheaper single-threaded paths.
        loops_.push_back(std::make_unique<boost::asio::io_context>(1));
        keepRunning_.push_back(boost::asio::make_work_guard(*loops_.back()));
    }
}

boost::asio::io_context& EventLoops::next() {
    return *loops_[turn_.fetch_add(1, std::memory_order_relaxed) % loops_.size()];
}

void EventLoops::run() {
    std::vector<std::thread> threads;
    // Loop 0 is left to the calling thread, so 4 loops take 3 new threads.
    for (std::size_t i = 1; i < loops_.size(); ++i)
        threads.emplace_back([loop = loops_[i].get()] { loop->run(); });
    loops_.front()->run();
    for (std::thread& thread : threads)
        thread.join();
}

void EventLoops::finish() {
    for (WorkGuard& guard : keepRunning_)
        guard.reset();
}

void EventLoops::stop() {
    for (const auto& loop : loops_)
        loop->stop();
}

}  // namespace gameserver
