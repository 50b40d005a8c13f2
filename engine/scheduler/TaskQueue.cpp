/*
 * Passes tasks between threads through a mutex-guarded list that the queue shares with its
 * posters. Running and closing both swap the list out under the lock. Tasks are then run or
 * destroyed without it, so they can post again without deadlock.
 */
#include "engine/scheduler/TaskQueue.h"

namespace eng {

void TaskQueue::Shared::push(Task task) {
    std::lock_guard lock(mutex);
    // Checked under the lock that closing takes, so no task slips in after the destructor's swap.
    if (open) tasks.push_back(std::move(task));
}

void TaskQueue::Poster::post(Task task) const {
    if (shared_) shared_->push(std::move(task));
}

bool TaskQueue::Poster::isOpen() const {
    if (!shared_) return false;
    std::lock_guard lock(shared_->mutex);
    return shared_->open;
}

TaskQueue::TaskQueue() : shared_(std::make_shared<Shared>()) {}

TaskQueue::~TaskQueue() {
    // Destroyed after the lock is let go: what a task holds may post in its destructor.
    std::vector<Task> dropped;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->open = false;
        dropped.swap(shared_->tasks);
    }
}

void TaskQueue::post(Task task) {
    shared_->push(std::move(task));
}

std::size_t TaskQueue::runPending() {
    std::vector<Task> ready;
    {
        std::lock_guard lock(shared_->mutex);
        ready.swap(shared_->tasks);
    }
    for (Task& task : ready)
        task();
    return ready.size();
}

std::size_t TaskQueue::pendingCount() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->tasks.size();
}

}  // namespace eng
