// Whether the header of a request may be served before its body is read: strict HTTP/1.1 framing
// (one plain Content-Length, or Transfer-Encoding: chunked alone), the bounds on its target and its
// fields, and its body against the path's limit (no body where the limit is 0, no content coding).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "server/BackupRequests.h"
#include "server/HttpService.h"

namespace gameserver {

// Whether the request has a body (declared by length above 0, or chunked).
bool hasBody(const HttpRequestHeader& header);
// The Content-Length declared; 0 when there is none.
std::uint64_t declaredLength(const HttpRequestHeader& header);

// The refusal for the header, or nothing when its body (if any) may be read.
std::optional<Refusal> checkRequestHeader(const HttpRequestHeader& header, std::size_t bodyLimit);

}  // namespace gameserver
