/*
 * Plays the window manager's side of the X11 client-message protocols towards another program's
 * window. Both entry points open a connection of their own, look up the protocol's atom, check
 * that the window lists it and then send a WM_PROTOCOLS message. The close request returns once it
 * is sent, while the ping goes on to wait for its answer. Failures come back as false with the
 * reason in `error`, and the connection closes when its owner goes out of scope.
 */
#include "app/XDesktop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <memory>

namespace {

using DisplayPtr = std::unique_ptr<Display, decltype(&XCloseDisplay)>;

DisplayPtr connect(const std::string& display, std::string& error) {
    DisplayPtr x(XOpenDisplay(display.c_str()), &XCloseDisplay);
    if (!x) error = "cannot connect to the X display " + display;
    return x;
}

bool listsProtocol(Display* x, Window window, Atom protocol) {
    Atom* listed = nullptr;
    int count = 0;
    bool found = false;
    if (XGetWMProtocols(x, window, &listed, &count)) {
        for (int i = 0; i < count; ++i)
            found = found || listed[i] == protocol;
        // Xlib allocates the list, so the caller has to free it.
        XFree(listed);
    }
    return found;
}

void sendProtocolMessage(Display* x, Window window, Atom protocol, long timestamp) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(protocol);
    event.xclient.data.l[1] = timestamp;
    event.xclient.data.l[2] = static_cast<long>(window);
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client selected.
    XSendEvent(x, window, False, NoEventMask, &event);
    XSync(x, False);
}

}  // namespace

bool pingWindow(const std::string& display, unsigned long window, std::chrono::milliseconds timeout,
                std::string& error) {
    DisplayPtr x = connect(display, error);
    if (!x) return false;
    const Atom ping = XInternAtom(x.get(), "_NET_WM_PING", False);
    if (!listsProtocol(x.get(), window, ping)) {
        error = "the window does not list _NET_WM_PING in its WM_PROTOCOLS";
        return false;
    }
    // The answer goes to the root window, to whoever listens for its substructure.
    XSelectInput(x.get(), DefaultRootWindow(x.get()), SubstructureNotifyMask);
    const long stamp = 4242;
    sendProtocolMessage(x.get(), window, ping, stamp);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // Empties Xlib's own queue before waiting: events already read from the socket would not
        // wake the poll below.
        while (XPending(x.get())) {
            XEvent event;
            XNextEvent(x.get(), &event);
            if (event.type == ClientMessage && event.xclient.data.l[0] == static_cast<long>(ping) &&
                event.xclient.data.l[1] == stamp)
                return true;
        }
        pollfd ready{ConnectionNumber(x.get()), POLLIN, 0};
        // The short wait lets the loop look at the deadline again even when nothing arrives.
        poll(&ready, 1, 20);
    }
    error = "the window did not answer a ping";
    return false;
}

bool askWindowToClose(const std::string& display, unsigned long window, std::string& error) {
    DisplayPtr x = connect(display, error);
    if (!x) return false;
    const Atom deleteWindow = XInternAtom(x.get(), "WM_DELETE_WINDOW", False);
    if (!listsProtocol(x.get(), window, deleteWindow)) {
        error = "the window does not list WM_DELETE_WINDOW in its WM_PROTOCOLS";
        return false;
    }
    sendProtocolMessage(x.get(), window, deleteWindow, CurrentTime);
    return true;
}
