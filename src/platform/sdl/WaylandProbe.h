#pragma once
// A look at the Wayland compositor before SDL opens its driver on it: SDL 2.26 takes a compositor's
// seat (its keyboard, pointer and touch) for granted and crashes on one that offers none, as a
// headless compositor does.
#include <string>
#include <vector>

namespace numerge::platform::sdl {

struct WaylandProbe {
    bool reached = false;              // a compositor answered on WAYLAND_DISPLAY
    std::vector<std::string> missing;  // what the game's window needs and it does not offer
};

// Connects to the compositor named by the environment, lists its globals and disconnects.
WaylandProbe ProbeWayland();

}  // namespace numerge::platform::sdl
