// A sent HTTP request as its sender holds it, to cancel it when what its completion would touch goes
// away (a closed screen, a scene being replaced).
#pragma once

#include <atomic>
#include <memory>

namespace eng {

class HttpRequestHandle {
public:
    // Refers to no request; cancel() does nothing.
    HttpRequestHandle() = default;

    // Main thread. The request's completion never runs: a request still queued is not sent, one in
    // flight is aborted, one already answered is dropped unheard. Harmless after the completion ran.
    void cancel() {
        if (cancelled_) cancelled_->store(true);
    }
    bool isCancelled() const { return cancelled_ && cancelled_->load(); }

private:
    friend class HttpClient;
    explicit HttpRequestHandle(std::shared_ptr<std::atomic<bool>> cancelled)
        : cancelled_(std::move(cancelled)) {}

    std::shared_ptr<std::atomic<bool>> cancelled_;
};

}  // namespace eng
