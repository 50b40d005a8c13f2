// The server's own log: one line per event on standard error, written with a single write so that
// lines from concurrent requests never interleave.
#pragma once

#include <chrono>
#include <string>

namespace gameserver {

// Writes "brickmoor-server: <text>" and a newline.
void logLine(const std::string& text);

// Formats like printf, then logs the result as one line.
[[gnu::format(printf, 1, 2)]] void logFormat(const char* format, ...);

// "2026-12-23T23:05:01.123Z"
std::string utcTimestamp(std::chrono::system_clock::time_point when);

}  // namespace gameserver
