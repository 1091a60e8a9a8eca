#pragma once
// When the window runs its next frame. While something moves (a tween runs, the scene changed) frames
// come at 60 Hz; an idle game steps at 20 Hz and draws only when its picture changes (the play
// screen's clock, once a second); a minimised game steps at 10 Hz. Input brings the next frame
// forward to at most one 60 Hz interval after the last. The real time a frame covers is clamped, so
// a stall (a dragged window, a debugger) does not make the animations jump.
#include <cstdint>

namespace numerge::platform::sdl {

class FramePacer {
public:
    static constexpr int64_t kBusyInterval = 16667;
    static constexpr int64_t kIdleInterval = 50000;
    static constexpr int64_t kSuspendedInterval = 100000;
    static constexpr int64_t kMaxFrame = 100000;  // the longest real time one frame may cover

    enum class Mode { Busy, Idle, Suspended };

    // Starts a frame at `now`: the real time it covers (clamped to kMaxFrame, never negative).
    int64_t BeginFrame(int64_t nowMicros);
    // What the frame found: the pace of the frames that follow.
    void EndFrame(Mode mode) { m_mode = mode; }
    // Input arrived: the next frame is due one busy interval after the last one.
    void InputArrived() { m_input = true; }
    // Microseconds to wait from `now` until the next frame is due (0 when it is due).
    int64_t WaitMicros(int64_t nowMicros) const;
    Mode CurrentMode() const { return m_mode; }

private:
    int64_t Interval() const;
    bool m_started = false;
    bool m_input = false;
    int64_t m_last = 0;
    Mode m_mode = Mode::Busy;
};

}  // namespace numerge::platform::sdl
