// The bytes of request bodies all connections may hold at once: with many connections each reading a
// body of the largest size, memory would otherwise grow with the number of clients.
#pragma once

#include <atomic>
#include <cstddef>

namespace gameserver {

class BodyBudget {
public:
    explicit BodyBudget(std::size_t bytes) : left_(bytes) {}

    // Takes bytes from the budget; false, taking nothing, when too few are left.
    bool reserve(std::size_t bytes) {
        std::size_t left = left_.load(std::memory_order_relaxed);
        do {
            if (left < bytes) return false;
        } while (!left_.compare_exchange_weak(left, left - bytes, std::memory_order_relaxed));
        return true;
    }
    void release(std::size_t bytes) { left_.fetch_add(bytes, std::memory_order_relaxed); }

private:
    std::atomic<std::size_t> left_;
};

}  // namespace gameserver
