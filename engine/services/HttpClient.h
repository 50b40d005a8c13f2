// HTTP client: runs requests side by side on a single worker thread, each with its own bounded
// timeouts, and delivers every completion on the main thread through the director's task queue.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/scheduler/TaskQueue.h"
#include "engine/services/HttpRequest.h"
#include "engine/services/HttpRequestHandle.h"
#include "engine/services/HttpResponse.h"

namespace eng {

class HttpClient {
public:
    static HttpClient* getInstance();
    // Shuts the client down and deletes it; the next getInstance() makes a fresh one. Also runs at exit.
    static void destroyInstance();

    // Main thread. Queues the request and starts it at once beside any already on their way; its
    // callback runs exactly once on the main thread when it finishes or fails, unless the request is
    // cancelled through the handle or the client is shut down first.
    HttpRequestHandle send(HttpRequest request);

    // Applies to requests sent from now on. Defaults: 10 s to connect, 30 s in all.
    void setTimeouts(double connectSeconds, double totalSeconds);
    double getConnectTimeout() const { return connectSeconds_; }
    double getTotalTimeout() const { return totalSeconds_; }

    // Requests sent whose completion has not yet run (or been dropped) on the main thread: queued, on
    // their way, or answered and waiting in the task queue. Cancelled ones count until the worker lets
    // them go.
    int requestsInFlight() const { return inFlight_->load(); }

    // Main thread. Where completions are posted, also those of requests already sent: a completion
    // goes to the queue set when it is posted. Null (the default), or a set queue that is gone, means
    // the director's task queue (as it is at the last send() or setTaskQueue()). A completion posted
    // after its queue is gone is dropped on the worker thread, callback and all, so replace the queue,
    // or shut the client down, before the queue (or the director) goes.
    void setTaskQueue(TaskQueue* queue);

    // Abandons queued requests, aborts those on their way and joins the worker; no callback of a
    // request sent before runs, not even one whose completion is already waiting in the task queue. A
    // later send() starts a new worker.
    void shutdown();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    // Keeps a request counted in requestsInFlight() for as long as any copy of it lives.
    class InFlightMark {
    public:
        explicit InFlightMark(std::shared_ptr<std::atomic<int>> count) : count_(std::move(count)) {
            ++*count_;
        }
        ~InFlightMark() { --*count_; }
        InFlightMark(const InFlightMark&) = delete;
        InFlightMark& operator=(const InFlightMark&) = delete;

    private:
        std::shared_ptr<std::atomic<int>> count_;
    };
    struct Job {
        HttpRequest request;
        double connectSeconds;
        double totalSeconds;
        std::shared_ptr<std::atomic<bool>> cancelled;
        std::shared_ptr<const std::atomic<bool>> shutDown;
        std::shared_ptr<InFlightMark> mark;
    };
    struct Transfer;

    HttpClient();
    ~HttpClient();

    // Under mutex_: where completions go, the set queue or else the current director's.
    void refreshCompletionQueue();
    void workerLoop();
    // A transfer of the job added to the multi handle; one without an easy handle could not start and
    // is complete with its error already.
    std::unique_ptr<Transfer> start(Job job);
    // Fills the response of a transfer that ended with `result` and takes it out of the multi handle.
    void finish(Transfer& transfer, int result);
    // Hands the response to the main thread, or keeps it for shutdown() once the client is stopping.
    void complete(Transfer& transfer);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::thread worker_;
    // Requests abandoned on their way by shutdown, kept so that their callbacks (and whatever those
    // hold) are destroyed on the main thread after the join.
    std::vector<HttpResponse> abandoned_;
    bool stopping_ = false;
    // The transfer engine's multi handle (CURLM*): it runs the transfers side by side, and send() and
    // shutdown() wake its wait.
    void* multi_ = nullptr;
    double connectSeconds_ = 10.0;
    double totalSeconds_ = 30.0;
    std::shared_ptr<std::atomic<int>> inFlight_ = std::make_shared<std::atomic<int>>(0);
    // Shared by the requests sent since the last shutdown(), which sets it and starts a fresh one.
    std::shared_ptr<std::atomic<bool>> shutDown_ = std::make_shared<std::atomic<bool>>(false);
    TaskQueue::Poster taskQueue_;
    // Where the worker posts completions (taskQueue_ or the director's), under mutex_: the worker
    // posts while holding it, so a queue replaced by setTaskQueue() gets nothing after it returns.
    TaskQueue::Poster completionQueue_;
};

}  // namespace eng
