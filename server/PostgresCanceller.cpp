#include "server/PostgresCanceller.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace gameserver {

namespace {
// Requests waiting to be sent; one per pooled connection is plenty.
constexpr std::size_t kMaxWaiting = 32;
}  // namespace

// Shared by the store and the sending thread, which may outlive the store while a request is stuck.
struct PostgresCanceller::Queue {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<PGcancel*> waiting;
    bool closed = false;

    // Sends until closed and nothing is left to send.
    void sendUntilClosed() {
        for (;;) {
            PGcancel* request = nullptr;
            {
                std::unique_lock lock(mutex);
                ready.wait(lock, [&] { return closed || !waiting.empty(); });
                if (waiting.empty()) return;
                request = waiting.front();
                waiting.pop_front();
            }
            // The outcome does not matter: the connection is already closed.
            char error[256];
            PQcancel(request, error, sizeof error);
            PQfreeCancel(request);
        }
    }
};

PostgresCanceller::PostgresCanceller() : queue_(std::make_shared<Queue>()) {
    std::thread([queue = queue_] { queue->sendUntilClosed(); }).detach();
}

PostgresCanceller::~PostgresCanceller() {
    std::lock_guard lock(queue_->mutex);
    queue_->closed = true;
    queue_->ready.notify_one();
}

void PostgresCanceller::cancel(PGcancel* request) {
    if (request == nullptr) return;
    {
        std::lock_guard lock(queue_->mutex);
        if (queue_->waiting.size() < kMaxWaiting) {
            queue_->waiting.push_back(request);
            queue_->ready.notify_one();
            return;
        }
    }
    PQfreeCancel(request);
}

}  // namespace gameserver
