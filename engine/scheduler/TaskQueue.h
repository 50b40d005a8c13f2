// Tasks posted from any thread and run on the main thread once per frame, in posting order.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace eng {

class TaskQueue {
    struct Shared;

public:
    using Task = std::function<void()>;

    // Posts to a queue without keeping it alive: once the queue is gone, posting drops the task. A
    // service that posts from its own threads holds one of these, so a queue may go before the service
    // without telling it.
    class Poster {
    public:
        // Posts nowhere.
        Poster() = default;
        // Safe from any thread.
        void post(Task task) const;
        // Whether the queue still takes tasks (false once it is gone, or for a poster of none).
        bool isOpen() const;

    private:
        friend class TaskQueue;
        explicit Poster(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
        std::shared_ptr<Shared> shared_;
    };

    TaskQueue();
    // Tasks still waiting are dropped; posters post nowhere from then on.
    ~TaskQueue();
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    // Safe from any thread.
    void post(Task task);
    Poster poster() const { return Poster(shared_); }
    // Main thread only: runs the tasks posted before this call; tasks they post wait for the next call.
    // Returns how many ran.
    std::size_t runPending();
    std::size_t pendingCount() const;

private:
    // Outlives the queue while posters hold it.
    struct Shared {
        // Adds the task unless the queue is gone.
        void push(Task task);

        std::mutex mutex;
        std::vector<Task> tasks;
        bool open = true;
    };
    std::shared_ptr<Shared> shared_;
};

}  // namespace eng
