#include "platform/sdl/FramePacer.h"

#include <algorithm>

namespace numerge::platform::sdl {

int64_t FramePacer::BeginFrame(int64_t now) {
    int64_t delta = m_started ? now - m_last : 0;
    m_started = true;
    m_last = now;
    m_input = false;
    return std::clamp<int64_t>(delta, 0, kMaxFrame);
}

int64_t FramePacer::Interval() const {
    if (m_input) return kBusyInterval;
    switch (m_mode) {
        case Mode::Busy:
            return kBusyInterval;
        case Mode::Idle:
            return kIdleInterval;
        case Mode::Suspended:
            return kSuspendedInterval;
    }
    return kBusyInterval;
}

int64_t FramePacer::WaitMicros(int64_t now) const {
    if (!m_started) return 0;
    return std::max<int64_t>(0, m_last + Interval() - now);
}

}  // namespace numerge::platform::sdl
