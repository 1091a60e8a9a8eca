// The backend's tests never need a display or a sound card: SDL gets its dummy drivers before any test
// starts, however the program is run.
#include <cstdlib>

namespace {
const bool g_driversChosen = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    return true;
}();
}  // namespace
