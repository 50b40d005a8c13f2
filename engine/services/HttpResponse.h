// The outcome of one HTTP request as the completion sees it: success flag, status, body, error text.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/services/HttpRequest.h"

namespace eng {

class HttpResponse {
public:
    HttpResponse() = default;
    explicit HttpResponse(HttpRequest request) : request_(std::move(request)) {}

    const HttpRequest& getHttpRequest() const { return request_; }
    const std::string& getTag() const { return request_.getTag(); }
    // True when the server answered and its status is 2xx.
    bool isSucceed() const { return succeed_; }
    // The HTTP status, or 0 when no answer arrived (refused, timed out, abandoned).
    long getResponseCode() const { return responseCode_; }
    const std::string& getResponseData() const { return data_; }
    // Why the request failed; empty on success.
    const std::string& getErrorBuffer() const { return error_; }
    // The value of the answer's header field with that name (compared ignoring case), or empty text.
    std::string getResponseHeader(const std::string& name) const;

    void setSucceed(bool succeed) { succeed_ = succeed; }
    void setResponseCode(long code) { responseCode_ = code; }
    void setResponseData(std::string data) { data_ = std::move(data); }
    void setErrorBuffer(std::string error) { error_ = std::move(error); }
    void setResponseHeaders(std::vector<std::pair<std::string, std::string>> headers) {
        headers_ = std::move(headers);
    }

private:
    HttpRequest request_;
    bool succeed_ = false;
    long responseCode_ = 0;
    std::string data_;
    std::string error_;
    std::vector<std::pair<std::string, std::string>> headers_;
};

}  // namespace eng
