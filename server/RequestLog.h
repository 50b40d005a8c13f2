// The one log line written per request: time, method, path, status, bytes in and out, duration.
// Never a body, a query or a header: those carry players' data and the operator's token; nor a
// restore code, which a lookup carries in its path.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace gameserver {

struct RequestRecord {
    std::chrono::system_clock::time_point when;
    std::string method;
    std::string path;
    int status = 0;
    std::size_t bytesIn = 0;
    std::size_t bytesOut = 0;
    double durationMs = 0;
};

// The path as logged and counted: a restore code lookup's as "/restore/<redacted>".
std::string loggedPath(std::string_view path);

// Bytes outside printable ASCII (and spaces) in method and path are written as %HH, and long paths
// are cut, so a request cannot forge or flood log lines.
std::string formatRequestLine(const RequestRecord& record);

}  // namespace gameserver
