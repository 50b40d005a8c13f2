/*
 * Decides from a request's header alone whether its body may be read, and with which status to
 * refuse it otherwise. checkRequestHeader() tests the sizes first, then the framing fields, and
 * only then uses declaredLength() and hasBody(), whose answers depend on well-formed framing. An
 * empty result means the request may go on.
 */
#include "server/RequestFraming.h"

#include <boost/beast/core/string.hpp>

#include <charconv>
#include <iterator>

#include "server/HttpLimits.h"

namespace gameserver {

namespace {

namespace http = boost::beast::http;

// Empty text is refused too, so a Content-Length without a value counts as malformed.
bool isDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Beast's parser has already refused conflicting values and Content-Length beside chunked; what it
// lets through is a list ("5, 5"), a repeated field, and a Transfer-Encoding without chunked last
// (whose body it would then take for the next request).
std::optional<Refusal> checkFraming(const HttpRequestHeader& header) {
    const auto lengths = header.equal_range(http::field::content_length);
    // A repeated field is refused even when its values agree; "5, 5" in one field fails on the
    // comma.
    if (std::distance(lengths.first, lengths.second) > 1 ||
        (lengths.first != lengths.second && !isDigits(lengths.first->value())))
        return Refusal{400, "malformed Content-Length"};
    const auto codings = header.equal_range(http::field::transfer_encoding);
    if (codings.first != codings.second &&
        (std::distance(codings.first, codings.second) > 1 ||
         !boost::beast::iequals(trimmed(codings.first->value()), "chunked")))
        return Refusal{400, "Transfer-Encoding other than chunked"};
    return std::nullopt;
}

}  // namespace

std::uint64_t declaredLength(const HttpRequestHeader& header) {
    const auto found = header.find(http::field::content_length);
    if (found == header.end()) return 0;
    const std::string_view value = found->value();
    std::uint64_t length = 0;
    std::from_chars(value.data(), value.data() + value.size(), length);
    return length;
}

// A chunked body declares no length, so the presence of Transfer-Encoding alone counts as a body.
bool hasBody(const HttpRequestHeader& header) {
    return header.count(http::field::transfer_encoding) > 0 || declaredLength(header) > 0;
}

std::optional<Refusal> checkRequestHeader(const HttpRequestHeader& header, std::size_t bodyLimit) {
    if (header.target().size() > kMaxTargetBytes) return Refusal{414, "request target too long"};
    if (static_cast<std::size_t>(std::distance(header.begin(), header.end())) > kMaxHeaderFields)
        return Refusal{431, "too many header fields"};
    if (std::optional<Refusal> refusal = checkFraming(header)) return refusal;
    if (!hasBody(header)) return std::nullopt;
    // A limit of 0 means that no body is accepted, chunked ones included. Otherwise a declared
    // length equal to the limit passes, while a chunked request counts as 0 here because its size
    // is not known yet.
    if (bodyLimit == 0 || declaredLength(header) > bodyLimit) return Refusal{413, "body over the limit"};
    const auto coding = header.find(http::field::content_encoding);
    if (coding != header.end() && !boost::beast::iequals(trimmed(coding->value()), "identity"))
        return Refusal{415, "Content-Encoding not supported"};
    return std::nullopt;
}

}  // namespace gameserver
