/*
 * Writes prefixed lines straight to standard error and formats UTC timestamps; logFormat() builds
 * its text in a fixed buffer and hands it to logLine().
 */
#include "server/ServerLog.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace gameserver {

void logLine(const std::string& text) {
    std::string line = "brickmoor-server: ";
    line += text;
    line += '\n';
    const char* data = line.data();
    std::size_t left = line.size();
    // A partial write continues with the rest; an error or a zero return drops what remains.
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, left);
        if (written <= 0) return;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

void logFormat(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 1023 characters; logLine() adds the newline afterwards, so the cut
    // cannot lose it.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    logLine(buffer);
}

std::string utcTimestamp(std::chrono::system_clock::time_point when) {
    const auto sinceEpoch = when.time_since_epoch();
    const std::time_t seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count();
    // The remainder is the part within the second: 5123 ms gives 5 seconds and 123.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000;
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  static_cast<int>(millis));
    return buffer;
}

}  // namespace gameserver
