/*
 * Turns the last frame's start and what EndFrame stored into the time the next frame is due, where
 * an interval below 0 means that only input brings one.
 */
#include "platform/sdl/FramePacer.h"

#include <algorithm>

namespace numerge::platform::sdl {

int64_t FramePacer::BeginFrame(int64_t now) {
    int64_t delta = m_started ? std::max<int64_t>(0, now - m_last) : 0;
    if (m_mode == Mode::Busy) delta = std::min(delta, kMaxFrame);
    m_started = true;
    m_last = now;
    m_input = false;
    return delta;
}

int64_t FramePacer::BusyInterval() const {
    if (m_speed < 0) return kBusyInterval;
    // Tested as a product so that a speed of 0 is never divided by: up to 180 pixels a second is
    // slow, while 300 gives 6,000,000 / 300 = 20000.
    if (m_speed * static_cast<float>(kSlowInterval) <= kStepPixels * 1e6f) return kSlowInterval;
    return std::clamp(static_cast<int64_t>(kStepPixels * 1e6f / m_speed), kBusyInterval, kSlowInterval);
}

int64_t FramePacer::Interval() const {
    if (m_input) return kBusyInterval;
    switch (m_mode) {
        case Mode::Busy:
            return BusyInterval();
        case Mode::Idle:
            return m_idle < 0 ? -1 : std::max(m_idle, kBusyInterval);
        case Mode::Suspended:
            return m_idle < 0 ? -1 : std::max(m_idle, kSuspendedInterval);
    }
    return kBusyInterval;
}

int64_t FramePacer::WaitMicros(int64_t now) const {
    if (!m_started) return 0;
    const int64_t interval = Interval();
    if (interval < 0) return -1;
    // An overdue frame gives 0, since -1 would read as nothing due.
    return std::max<int64_t>(0, m_last + interval - now);
}

}  // namespace numerge::platform::sdl
