// One HTTP request for the HTTP client: method, URL, header lines, body, a tag and the completion.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class HttpResponse;

class HttpRequest {
public:
    enum class Type { GET, POST };
    using Callback = std::function<void(const HttpResponse& response)>;

    void setRequestType(Type type) { type_ = type; }
    Type getRequestType() const { return type_; }
    void setUrl(std::string url) { url_ = std::move(url); }
    const std::string& getUrl() const { return url_; }
    // Whole header lines such as "Content-Type: application/x-www-form-urlencoded".
    void setHeaders(std::vector<std::string> headers) { headers_ = std::move(headers); }
    const std::vector<std::string>& getHeaders() const { return headers_; }
    // Sent as the body of a POST; ignored for GET.
    void setRequestData(std::string data) { data_ = std::move(data); }
    const std::string& getRequestData() const { return data_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    const std::string& getTag() const { return tag_; }
    // Runs on the main thread once the request has finished or failed.
    void setResponseCallback(Callback callback) { callback_ = std::move(callback); }
    const Callback& getResponseCallback() const { return callback_; }

private:
    Type type_ = Type::GET;
    std::string url_;
    std::vector<std::string> headers_;
    std::string data_;
    std::string tag_;
    Callback callback_;
};

}  // namespace eng
