#include "server/ListeningSocket.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "server/ServerLog.h"

namespace gameserver {

int bindListeningSocket(httplib::Server& http, const std::string& host, int port) {
    // The library makes a socket per address it tries; the last one is the bound one.
    auto made = std::make_shared<socket_t>(INVALID_SOCKET);
    http.set_socket_options([made](socket_t socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        *made = socket;
    });
    const int bound = port == 0 ? http.bind_to_any_port(host) : (http.bind_to_port(host, port) ? port : -1);
    // Listening again on a listening socket sets its backlog anew.
    if (bound > 0 && ::listen(*made, SOMAXCONN) != 0)
        logFormat("cannot raise the listen backlog: %s", std::strerror(errno));
    return bound;
}

}  // namespace gameserver
