// The one place the engine and the game report errors and misuse: each message is one line on
// standard error, starting with the program's name. Tests install a sink to capture the lines and
// assert that a run was clean.
#pragma once

#include <functional>
#include <string>

namespace eng {

using LogSink = std::function<void(const std::string& line)>;

// Formats like printf and reports one line (without the program's prefix and newline; the default
// sink adds them).
[[gnu::format(printf, 1, 2)]] void logError(const char* format, ...);

// Replaces where lines go; an empty sink restores standard error. Returns the previous sink.
LogSink setLogSink(LogSink sink);

// Captures every line reported while it lives, and restores the previous sink when it ends.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::string& text() const { return text_; }
    int lineCount() const { return lines_; }
    bool contains(const std::string& part) const { return text_.find(part) != std::string::npos; }

private:
    LogSink previous_;
    std::string text_;
    int lines_ = 0;
};

}  // namespace eng
