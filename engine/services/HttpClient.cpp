#include "engine/services/HttpClient.h"

#include <curl/curl.h>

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

HttpClient*& instanceSlot() {
    static HttpClient* instance = nullptr;
    return instance;
}

size_t appendBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    const size_t bytes = size * count;
    if (body->size() + bytes > kMaxResponseBytes) return 0;
    body->append(data, bytes);
    return bytes;
}

long toMilliseconds(double seconds) {
    return std::max(1L, static_cast<long>(seconds * 1000.0));
}

}  // namespace

HttpClient* HttpClient::getInstance() {
    HttpClient*& instance = instanceSlot();
    if (!instance) {
        instance = new HttpClient();
        // The worker must be joined before the process tears its statics down.
        static std::once_flag atExit;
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
    shutdown();
    curl_multi_cleanup(multi_);
}

void HttpClient::setTimeouts(double connectSeconds, double totalSeconds) {
    connectSeconds_ = connectSeconds;
    totalSeconds_ = totalSeconds;
}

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
    std::lock_guard lock(mutex_);
    // The director may have been replaced since the last request.
    refreshCompletionQueue();
    jobs_.push_back(Job{std::move(request), connectSeconds_, totalSeconds_, cancelled});
    if (!worker_.joinable()) {
        stopping_ = false;
        abort_ = false;
        worker_ = std::thread(&HttpClient::workerLoop, this);
    }
    wake_.notify_one();
    return HttpRequestHandle(std::move(cancelled));
}

void HttpClient::shutdown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        abort_ = true;
        jobs_.clear();
    }
    wake_.notify_one();
    if (multi_) curl_multi_wakeup(multi_);
    if (worker_.joinable()) worker_.join();
    current_ = HttpResponse();
}

void HttpClient::workerLoop() {
    CURL* curl = curl_easy_init();
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // The request moves on, never copied: the only copy of its callback travels to the main thread,
        // also for a cancelled request, so that what the callback holds is released there.
        current_ = HttpResponse(std::move(job.request));
        if (!job.cancelled->load() && !perform(curl, job, current_)) break;
        std::lock_guard lock(mutex_);
        completionQueue_.post(
            [response = std::exchange(current_, HttpResponse()), cancelled = job.cancelled] {
                const HttpRequest::Callback& callback = response.getHttpRequest().getResponseCallback();
                // Checked here, on the main thread, where cancel() runs: a cancelled request is never heard.
                if (callback && !cancelled->load()) callback(response);
            });
    }
    curl_easy_cleanup(curl);
}

bool HttpClient::perform(void* handle, const Job& job, HttpResponse& response) {
    CURL* curl = static_cast<CURL*>(handle);
    if (!curl || !multi_) {
        response.setErrorBuffer("cannot start a transfer");
        return true;
    }
    const HttpRequest& request = response.getHttpRequest();
    curl_easy_reset(curl);
    std::string body;
    char error[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    for (const std::string& line : request.getHeaders())
        headers = curl_slist_append(headers, line.c_str());

    curl_easy_setopt(curl, CURLOPT_URL, request.getUrl().c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, toMilliseconds(job.connectSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, toMilliseconds(job.totalSeconds));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    if (request.getRequestType() == HttpRequest::Type::POST) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.getRequestData().size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.getRequestData().data());
    }

    // Driven through the multi interface so that shutdown() can wake the wait at once.
    CURLcode result = CURLE_FAILED_INIT;
    if (curl_multi_add_handle(multi_, curl) == CURLM_OK) {
        int running = 1;
        while (!abort_ && !job.cancelled->load() && curl_multi_perform(multi_, &running) == CURLM_OK &&
               running > 0) {
            // shutdown() wakes the wait; a cancel is noticed within kCancelCheckMs.
            curl_multi_poll(multi_, nullptr, 0, kCancelCheckMs, nullptr);
        }
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg == CURLMSG_DONE) result = message->data.result;
        }
        curl_multi_remove_handle(multi_, curl);
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    const std::string errorText = error[0] ? error : curl_easy_strerror(result);
    // The handle outlives this call's buffers; it must not keep pointers to them.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    if (abort_) return false;

    response.setResponseCode(status);
    response.setResponseData(std::move(body));
    if (result != CURLE_OK) {
        response.setErrorBuffer(errorText);
    } else if (status < 200 || status > 299) {
        response.setErrorBuffer("HTTP status " + std::to_string(status));
    } else {
        response.setSucceed(true);
    }
    return true;
}

}  // namespace eng
