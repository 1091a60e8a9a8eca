#pragma once
// Timing probes for harness tests: run frame by frame and note, for each probe, the game time since
// `from` at which its condition first held.
#include <functional>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/headless/Harness.h"

namespace numerge::testing {

struct Probe {
    std::function<bool()> holds;
    double at = -1;
};

inline double GameSeconds() {
    return static_cast<double>(platform::Engine::GameTimeMicros()) / 1e6;
}

inline void WatchProbes(platform::Harness& harness, const std::vector<Probe*>& probes, double from,
                        double limit) {
    const double end = GameSeconds() + limit;
    while (GameSeconds() < end) {
        harness.Frame();
        bool all = true;
        for (Probe* p : probes) {
            if (p->at < 0 && p->holds()) p->at = GameSeconds() - from;
            all = all && p->at >= 0;
        }
        if (all) return;
    }
}

}  // namespace numerge::testing
