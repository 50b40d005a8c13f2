// Binding a cpp-httplib server (the load generator's no-op reference) the way the server's own
// listener binds (HttpListener): SO_REUSEADDR without the library's
// SO_REUSEPORT (which lets a second server bind the same port and silently take half the traffic, so
// a taken port is refused instead), and the system's listen backlog instead of the library's 5, with
// which a few dozen clients connecting at once lose their SYNs and wait a second to retry.
#pragma once

#include <httplib.h>

#include <string>

namespace gameserver {

// Installs the socket options on http and binds it: the port bound (the chosen one when port is 0),
// or -1.
int bindListeningSocket(httplib::Server& http, const std::string& host, int port);

}  // namespace gameserver
