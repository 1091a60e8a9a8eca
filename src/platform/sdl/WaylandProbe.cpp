/*
 * Connects to the Wayland compositor, notes which globals it announces and reports those the
 * window needs but did not see. Built without NUMERGE_WAYLAND_PROBE, it reports an unreached
 * compositor with nothing missing.
 */
#include "platform/sdl/WaylandProbe.h"

#ifdef NUMERGE_WAYLAND_PROBE
#include <wayland-client.h>

#include <cstring>
#endif

namespace numerge::platform::sdl {

#ifdef NUMERGE_WAYLAND_PROBE
namespace {

struct Globals {
    bool compositor = false, shm = false, shell = false, seat = false;
};

void Global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    auto* g = static_cast<Globals*>(data);
    if (std::strcmp(interface, "wl_compositor") == 0) g->compositor = true;
    if (std::strcmp(interface, "wl_shm") == 0) g->shm = true;
    if (std::strcmp(interface, "xdg_wm_base") == 0) g->shell = true;
    if (std::strcmp(interface, "wl_seat") == 0) g->seat = true;
}

// The listener needs a function for removals too; they do not matter for so short a connection.
void GlobalRemoved(void*, wl_registry*, uint32_t) {}

}  // namespace

WaylandProbe ProbeWayland() {
    WaylandProbe probe;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return probe;
    Globals g;
    static const wl_registry_listener listener{Global, GlobalRemoved};
    if (wl_registry* registry = wl_display_get_registry(display)) {
        wl_registry_add_listener(registry, &listener, &g);
        // The roundtrip returns once the compositor has handled the requests before it, so by then
        // Global has been called for the globals it announced.
        probe.reached = wl_display_roundtrip(display) >= 0;
        wl_registry_destroy(registry);
    }
    wl_display_disconnect(display);
    // An empty missing list means something only when reached is true, so callers have to check
    // both.
    if (!probe.reached) return probe;
    if (!g.compositor) probe.missing.emplace_back("wl_compositor (surfaces)");
    if (!g.shm) probe.missing.emplace_back("wl_shm (shared memory)");
    if (!g.shell) probe.missing.emplace_back("xdg_wm_base (windows)");
    if (!g.seat) probe.missing.emplace_back("wl_seat (keyboard, pointer or touch)");
    return probe;
}
#else
WaylandProbe ProbeWayland() {
    return {};
}
#endif

}  // namespace numerge::platform::sdl
