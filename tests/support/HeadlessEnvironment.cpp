// Linked into every test program: SDL runs without a display or a sound device unless told otherwise,
// however the program is started (through CTest or by hand).
#include <cstdlib>

namespace {

const bool headlessEnvironment = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

}  // namespace
