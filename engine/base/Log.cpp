/*
 * Formats a message into one line and passes it to the installed sink, or to standard error when
 * there is none. setLogSink() swaps sinks and returns the old one, which LogCapture holds while it
 * collects lines and puts back when it is destroyed. Captures that overlap must therefore end in
 * the reverse order of their start.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace eng {
namespace {

LogSink& currentSink() {
    // Created on first use, so logging works even while other static objects are being
    // constructed.
    static LogSink sink;
    return sink;
}

}  // namespace

void logError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // A pass through vsnprintf uses up its argument list, so measuring takes a copy and writing
    // takes the original.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (length > 0) {
        // One extra byte for the terminating null, which vsnprintf writes but does not count in
        // its length.
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        line.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(args);
    while (!line.empty() && line.back() == '\n')
        line.pop_back();

    if (const LogSink& sink = currentSink()) {
        sink(line);
    } else {
        std::fprintf(stderr, "brickmoor: %s\n", line.c_str());
    }
}

LogSink setLogSink(LogSink sink) {
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

LogCapture::LogCapture() {
    previous_ = setLogSink([this](const std::string& line) {
        text_ += line;
        text_ += '\n';
        ++lines_;
    });
}

LogCapture::~LogCapture() {
    setLogSink(std::move(previous_));
}

}  // namespace eng
