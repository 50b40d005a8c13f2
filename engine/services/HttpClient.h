// HTTP client: runs requests one after another on a single worker thread with bounded timeouts and
// delivers every completion on the main thread through the director's task queue.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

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

    // Main thread. Queues the request; its callback runs exactly once on the main thread when it
    // finishes or fails, unless the request is cancelled through the handle or the client is shut
    // down first.
    HttpRequestHandle send(HttpRequest request);

    // Applies to requests sent from now on. Defaults: 10 s to connect, 30 s in all.
    void setTimeouts(double connectSeconds, double totalSeconds);
    double getConnectTimeout() const { return connectSeconds_; }
    double getTotalTimeout() const { return totalSeconds_; }

    // Main thread. Where completions are posted, also those of requests already sent: a completion
    // goes to the queue set when it is posted. Null (the default), or a set queue that is gone, means
    // the director's task queue (as it is at the last send() or setTaskQueue()). A completion posted
    // after its queue is gone is dropped on the worker thread, callback and all, so replace the queue,
    // or shut the client down, before the queue (or the director) goes.
    void setTaskQueue(TaskQueue* queue);

    // Abandons queued requests, aborts the one in flight and joins the worker; their callbacks never
    // run. A later send() starts a new worker.
    void shutdown();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    // Under mutex_: where completions go, the set queue or else the current director's.
    void refreshCompletionQueue();
    struct Job {
        HttpRequest request;
        double connectSeconds;
        double totalSeconds;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };

    HttpClient();
    ~HttpClient();

    void workerLoop();
    // Performs the transfer of response's request; false when it was aborted by shutdown.
    bool perform(void* curl, const Job& job, HttpResponse& response);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::thread worker_;
    // The request in flight. The worker owns it while it runs; a request abandoned by shutdown stays
    // here so that its callback (and whatever that holds) is destroyed on the main thread after the join.
    HttpResponse current_;
    bool stopping_ = false;
    std::atomic<bool> abort_{false};
    // The transfer engine's multi handle (CURLM*): it lets shutdown() wake a waiting transfer.
    void* multi_ = nullptr;
    double connectSeconds_ = 10.0;
    double totalSeconds_ = 30.0;
    TaskQueue::Poster taskQueue_;
    // Where the worker posts completions (taskQueue_ or the director's), under mutex_: the worker
    // posts while holding it, so a queue replaced by setTaskQueue() gets nothing after it returns.
    TaskQueue::Poster completionQueue_;
};

}  // namespace eng
