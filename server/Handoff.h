// Items passed from the threads that make them to the one thread that works through them, taken in
// groups: whatever has queued up, up to a bound. Closing lets that thread finish what is left and
// stop.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <limits>
#include <mutex>
#include <vector>

namespace gameserver {

template <typename Item>
class Handoff {
public:
    void put(Item item) {
        {
            std::lock_guard lock(mutex_);
            items_.push_back(std::move(item));
        }
        ready_.notify_one();
    }

    // Moves every item of the group in, leaving the group empty.
    void putAll(std::vector<Item>& group) {
        {
            std::lock_guard lock(mutex_);
            for (Item& item : group)
                items_.push_back(std::move(item));
        }
        group.clear();
        ready_.notify_one();
    }

    // Waits for items and moves up to `most` of them, oldest first, into the (emptied) group; false
    // once closed with nothing left.
    bool take(std::vector<Item>& group, std::size_t most = std::numeric_limits<std::size_t>::max()) {
        group.clear();
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return closed_ || !items_.empty(); });
        while (!items_.empty() && group.size() < most) {
            group.push_back(std::move(items_.front()));
            items_.pop_front();
        }
        return !group.empty();
    }

    void close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        ready_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Item> items_;
    bool closed_ = false;
};

}  // namespace gameserver
