// What a desktop's window manager does to a client window, for tests that drive the real program: ask
// whether it still answers, and ask it to close. Kept apart from the tests because the X11 headers
// define macros (None, Bool, Status) that clash with other code.
#pragma once

#include <chrono>
#include <string>

// Sends the window a _NET_WM_PING and waits for the client's answer: once it arrives, the client is
// reading its events. False, with `error`, when no answer came in time.
bool pingWindow(const std::string& display, unsigned long window, std::chrono::milliseconds timeout,
                std::string& error);

// Sends the window a WM_DELETE_WINDOW message, as a window manager does when its close button is
// pressed, after checking that the window lists the protocol in its WM_PROTOCOLS (a window manager
// would otherwise kill the client). False, with `error`, when it cannot.
bool askWindowToClose(const std::string& display, unsigned long window, std::string& error);
