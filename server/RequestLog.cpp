/*
 * Builds the text of a request's log line: loggedPath hides a restore code in the path, and
 * formatRequestLine escapes and joins the fields. formatRequestLine hides nothing itself, so the
 * record's path must have been through loggedPath already.
 */
#include "server/RequestLog.h"

#include <cstdio>

#include "server/ServerLog.h"

namespace gameserver {

namespace {

constexpr std::size_t kMaxLoggedChars = 200;

// An escape may start at 199 characters and end at 202, so the cut falls between escapes. '%' is
// escaped too (as %25), so a written %0A can only mean a real newline byte.
std::string printable(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        if (out.size() >= kMaxLoggedChars) {
            out += "...";
            break;
        }
        // A plain char may be negative, which would index kHex out of bounds.
        const auto c = static_cast<unsigned char>(ch);
        if (c > ' ' && c < 0x7f && c != '%') {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0f];
        }
    }
    // "-" keeps an empty field from shifting those after it.
    return out.empty() ? "-" : out;
}

}  // namespace

std::string loggedPath(std::string_view path) {
    constexpr std::string_view kRestore = "/restore/";
    if (path.starts_with(kRestore) && path != "/restore/code") return std::string(kRestore) + "<redacted>";
    return std::string(path);
}

std::string formatRequestLine(const RequestRecord& record) {
    char tail[96];
    std::snprintf(tail, sizeof tail, " %d in=%zu out=%zu %.3fms", record.status, record.bytesIn,
                  record.bytesOut, record.durationMs);
    return utcTimestamp(record.when) + " " + printable(record.method) + " " + printable(record.path) + tail;
}

}  // namespace gameserver
