#include "engine/scheduler/TaskQueue.h"

namespace eng {

void TaskQueue::post(Task task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
}

std::size_t TaskQueue::runPending() {
    std::vector<Task> ready;
    {
        std::lock_guard lock(mutex_);
        ready.swap(tasks_);
    }
    for (Task& task : ready)
        task();
    return ready.size();
}

std::size_t TaskQueue::pendingCount() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

}  // namespace eng
