// Tasks posted from any thread and run on the main thread once per frame, in posting order.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace eng {

class TaskQueue {
public:
    using Task = std::function<void()>;

    // Safe from any thread.
    void post(Task task);
    // Main thread only: runs the tasks posted before this call; tasks they post wait for the next call.
    // Returns how many ran.
    std::size_t runPending();
    std::size_t pendingCount() const;

private:
    mutable std::mutex mutex_;
    std::vector<Task> tasks_;
};

}  // namespace eng
