/*
 * Runs HTTP requests on one worker thread and hands their answers back through a task queue.
 * send() queues a job and starts the worker if none runs; the worker turns jobs into transfers on
 * a shared curl multi handle, fills in each response when its transfer ends, and posts the
 * callback. The mutex guards the job list, the stopping flag and the completion queue. Each
 * request shares a cancel flag with its handle and a shutdown flag with the requests sent in the
 * same period, and both are looked at again just before the callback would run.
 */
#include "engine/services/HttpClient.h"

#include <curl/curl.h>

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "engine/app/Director.h"
#include "engine/scheduler/TaskQueue.h"

namespace eng {

namespace {

// Larger answers are refused rather than held in memory; the game's answers are a few bytes.
constexpr size_t kMaxResponseBytes = 16u << 20;
// How often a transfer in flight looks whether its request was cancelled.
constexpr int kCancelCheckMs = 50;

// The answer's header fields of its last request (after any redirect), as received.
std::vector<std::pair<std::string, std::string>> headerFields(CURL* easy) {
    std::vector<std::pair<std::string, std::string>> fields;
    curl_header* field = nullptr;
    while ((field = curl_easy_nextheader(easy, CURLH_HEADER, -1, field)))
        fields.emplace_back(field->name, field->value);
    return fields;
}

HttpClient*& instanceSlot() {
    static HttpClient* instance = nullptr;
    return instance;
}

size_t appendBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    const size_t bytes = size * count;
    // Returning less than was offered makes libcurl fail the transfer with a write error. The
    // limit is 16 << 20 = 16777216 bytes, and a body of exactly that size still passes.
    if (body->size() + bytes > kMaxResponseBytes) return 0;
    body->append(data, bytes);
    return bytes;
}

long toMilliseconds(double seconds) {
    // libcurl takes a timeout of 0 as its default or as no limit, so tiny values are raised:
    // 0.0004 s truncates to 0 ms and becomes 1.
    return std::max(1L, static_cast<long>(seconds * 1000.0));
}

}  // namespace

HttpClient* HttpClient::getInstance() {
    HttpClient*& instance = instanceSlot();
    if (!instance) {
        instance = new HttpClient();
        // The worker must be joined before the process tears its statics down.
        static std::once_flag atExit;
        // Registered once even if the client is rebuilt after destroyInstance(). The handler
        // deletes whatever the slot holds at exit, and deleting null does nothing.
        std::call_once(atExit, [] { std::atexit(&HttpClient::destroyInstance); });
    }
    return instance;
}

void HttpClient::destroyInstance() {
    delete instanceSlot();
    instanceSlot() = nullptr;
}

HttpClient::HttpClient() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
    // The worker uses the multi handle until it is joined, so the join has to come before the
    // cleanup.
    shutdown();
    curl_multi_cleanup(multi_);
}

void HttpClient::setTimeouts(double connectSeconds, double totalSeconds) {
    connectSeconds_ = connectSeconds;
    totalSeconds_ = totalSeconds;
}

// Call with mutex_ held: the worker posts through completionQueue_ under the same lock.
void HttpClient::refreshCompletionQueue() {
    completionQueue_ = taskQueue_.isOpen() ? taskQueue_ : Director::getInstance()->getTaskQueue().poster();
}

void HttpClient::setTaskQueue(TaskQueue* queue) {
    std::lock_guard lock(mutex_);
    taskQueue_ = queue ? queue->poster() : TaskQueue::Poster();
    refreshCompletionQueue();
}

HttpRequestHandle HttpClient::send(HttpRequest request) {
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard lock(mutex_);
        // The director may have been replaced since the last request.
        refreshCompletionQueue();
        // The job takes the timeouts and the shutdown flag as they are now, so a later
        // setTimeouts() changes only requests sent after it.
        jobs_.push_back(Job{std::move(request), connectSeconds_, totalSeconds_, cancelled, shutDown_,
                            std::make_shared<InFlightMark>(inFlight_)});
        // True before the first request and again after shutdown() has joined the worker, so
        // sending after a shutdown starts a fresh one.
        if (!worker_.joinable()) {
            stopping_ = false;
            worker_ = std::thread(&HttpClient::workerLoop, this);
        }
    }
    // An idle worker waits for the condition, a busy one in the transfers' poll.
    wake_.notify_one();
    if (multi_) curl_multi_wakeup(multi_);
    return HttpRequestHandle(std::move(cancelled));
}

void HttpClient::shutdown() {
    // Declared outside the locked block so that the dropped requests, with whatever their
    // callbacks hold, are destroyed after the mutex is released.
    std::deque<Job> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(jobs_);
        // The old flag silences completions already posted but not yet run; the new one lets
        // requests sent from now on be heard.
        shutDown_->store(true);
        shutDown_ = std::make_shared<std::atomic<bool>>(false);
    }
    wake_.notify_one();
    if (multi_) curl_multi_wakeup(multi_);
    if (worker_.joinable()) worker_.join();
    // Touched without the lock because the worker, which fills the list, has been joined.
    abandoned_.clear();
}

// One request on its way: its easy handle and the buffers that handle writes into, which stay put
// while it runs.
struct HttpClient::Transfer {
    HttpResponse response;
    std::shared_ptr<std::atomic<bool>> cancelled;
    std::shared_ptr<const std::atomic<bool>> shutDown;
    std::shared_ptr<InFlightMark> mark;
    // Set only while the handle is in the multi handle. Null means the transfer never started or
    // has finished, and the worker then passes it to complete().
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    char error[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
};

// Each round takes new jobs, lets curl move data, finishes ended and cancelled transfers, then
// completes and removes them. Work is done without the mutex, which is held only to take jobs, to
// post completions and to leave.
void HttpClient::workerLoop() {
    CURLM* multi = static_cast<CURLM*>(multi_);
    std::vector<std::unique_ptr<Transfer>> running;
    for (;;) {
        std::deque<Job> arrived;
        {
            std::unique_lock lock(mutex_);
            // Sleeps only when nothing is in flight; otherwise new jobs are picked up in passing
            // and the wait happens in curl_multi_poll() below.
            if (running.empty()) wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) break;
            arrived.swap(jobs_);
        }
        for (Job& job : arrived) {
            std::unique_ptr<Transfer> transfer = start(std::move(job));
            if (transfer->easy) {
                running.push_back(std::move(transfer));
            } else {
                complete(*transfer);
            }
        }
        int active = 0;
        curl_multi_perform(multi, &active);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            void* owner = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
            // The message lives in the multi handle only until the transfer leaves it.
            finish(*static_cast<Transfer*>(owner), message->data.result);
        }
        // A cancelled transfer is let go within kCancelCheckMs, its completion unheard.
        for (auto& transfer : running) {
            if (transfer->easy && transfer->cancelled->load()) finish(*transfer, CURLE_ABORTED_BY_CALLBACK);
        }
        std::erase_if(running, [this](std::unique_ptr<Transfer>& transfer) {
            if (transfer->easy) return false;
            complete(*transfer);
            return true;
        });
        // Returns early on socket activity or curl_multi_wakeup(), so the 50 ms limit matters
        // mainly for noticing cancellations.
        if (!running.empty()) curl_multi_poll(multi, nullptr, 0, kCancelCheckMs, nullptr);
    }
    std::lock_guard lock(mutex_);
    for (auto& transfer : running) {
        // A handle must leave the multi handle before it is cleaned up, which the Transfer
        // destructor does when running goes out of scope. The responses are kept for shutdown() to
        // destroy on its own thread.
        curl_multi_remove_handle(multi, transfer->easy);
        abandoned_.push_back(std::move(transfer->response));
    }
}

std::unique_ptr<HttpClient::Transfer> HttpClient::start(Job job) {
    auto transfer = std::make_unique<Transfer>();
    // The request moves on, never copied: the only copy of its callback travels to the main thread,
    // also for a cancelled request, so that what the callback holds is released there.
    transfer->response = HttpResponse(std::move(job.request));
    transfer->cancelled = std::move(job.cancelled);
    transfer->shutDown = std::move(job.shutDown);
    transfer->mark = std::move(job.mark);
    // With easy still null, the worker completes the transfer at once and no connection is made.
    if (transfer->cancelled->load()) return transfer;
    CURL* curl = curl_easy_init();
    if (!curl || !multi_) {
        if (curl) curl_easy_cleanup(curl);
        transfer->response.setErrorBuffer("cannot start a transfer");
        return transfer;
    }
    // Refers to the request inside the transfer, since the job's own has been moved from and the
    // POST data must stay in place while curl runs.
    const HttpRequest& request = transfer->response.getHttpRequest();
    for (const std::string& line : request.getHeaders())
        transfer->headers = curl_slist_append(transfer->headers, line.c_str());

    // Lets the worker get from a finished easy handle back to its Transfer.
    curl_easy_setopt(curl, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(curl, CURLOPT_URL, request.getUrl().c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for timeouts, which do not work reliably with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, toMilliseconds(job.connectSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, toMilliseconds(job.totalSeconds));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, transfer->headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer->body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, transfer->error);
    if (request.getRequestType() == HttpRequest::Type::POST) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The explicit size lets the data contain zero bytes. CURLOPT_POSTFIELDS stores only the
        // pointer, so the bytes are read from the request during the transfer.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.getRequestData().size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.getRequestData().data());
    }
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), curl) != CURLM_OK) {
        curl_easy_cleanup(curl);
        transfer->response.setErrorBuffer("cannot start a transfer");
        return transfer;
    }
    transfer->easy = curl;
    return transfer;
}

// Needs a transfer whose easy handle is still set, and leaves it null. Status and headers are read
// first because they belong to the handle. The body is passed on even after a failure, so it may
// be partial, and the status stays 0 when no answer came.
void HttpClient::finish(Transfer& transfer, int result) {
    const auto code = static_cast<CURLcode>(result);
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    transfer.response.setResponseHeaders(headerFields(transfer.easy));
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), transfer.easy);
    curl_easy_cleanup(transfer.easy);
    transfer.easy = nullptr;

    HttpResponse& response = transfer.response;
    response.setResponseCode(status);
    response.setResponseData(std::move(transfer.body));
    if (code != CURLE_OK) {
        // The buffer stays empty when curl has written no detail, as for a cancelled transfer; the
        // general text for the code is used then.
        response.setErrorBuffer(transfer.error[0] ? transfer.error : curl_easy_strerror(code));
    } else if (status < 200 || status > 299) {
        response.setErrorBuffer("HTTP status " + std::to_string(status));
    } else {
        response.setSucceed(true);
    }
}

void HttpClient::complete(Transfer& transfer) {
    std::lock_guard lock(mutex_);
    // Checked under the lock that shutdown() takes to set it, so a response is either posted
    // before the shutdown, and silenced by its flag, or set aside here.
    if (stopping_) {
        abandoned_.push_back(std::move(transfer.response));
        return;
    }
    completionQueue_.post([response = std::move(transfer.response), cancelled = transfer.cancelled,
                           shutDown = transfer.shutDown, mark = transfer.mark] {
        const HttpRequest::Callback& callback = response.getHttpRequest().getResponseCallback();
        // Checked here, on the main thread, where cancel() and shutdown() run: a request cancelled or
        // shut down is never heard.
        if (callback && !cancelled->load() && !shutDown->load()) callback(response);
    });
}

std::string HttpResponse::getResponseHeader(const std::string& name) const {
    // Header names are compared without regard to case, so "content-type" finds "Content-Type".
    // The first match wins when a field repeats, and an absent field gives the same empty string
    // as an empty one.
    const auto it = std::find_if(headers_.begin(), headers_.end(), [&](const auto& field) {
        return strcasecmp(field.first.c_str(), name.c_str()) == 0;
    });
    return it == headers_.end() ? std::string() : it->second;
}

}  // namespace eng
