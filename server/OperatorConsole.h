// The operator console: a page at /operator/ whose script takes the operator token and then uses the
// operator endpoints as any other client of them would, so it has no rights of its own. Only its own
// files are served here, each with headers that keep the page to them: a strict
// Content-Security-Policy (scripts, styles and requests from this server alone, no framing), no
// content sniffing, no referrer.
#pragma once

#include <string_view>

#include "server/HttpService.h"

namespace gameserver {

// Whether a request path is the console's: /operator or anything under /operator/.
bool isConsolePath(std::string_view path);

// The answer to a request for a console path: /operator redirects to /operator/, which is the page;
// its files are under /operator/; anything else there is 404, and methods other than GET and HEAD 405.
HttpResponse consoleAnswer(const HttpRequest& request);

}  // namespace gameserver
