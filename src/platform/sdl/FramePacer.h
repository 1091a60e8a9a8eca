#pragma once
// When the window runs its next frame. While something moves (a tween runs, the scene changed) frames
// come as often as the motion needs: at 60 Hz while a target travels fast, down to 30 Hz for slow
// motion and for changes that do not move (a counter, a text); otherwise the loop sleeps until the next thing
// the game said it needs (the level clock's next second, a delayed call, an ad's event), or until input, and
// not at all when nothing is due (an idle start screen). A minimised game runs at most 10 frames a second.
// Input brings the next frame forward to at most one 60 Hz interval after the last. The real time a busy
// frame covers is clamped, so a stall (a dragged window, a debugger) does not make the animations jump; a
// frame after a sleep covers the whole sleep, so clocks keep real time.
#include <cstdint>

namespace numerge::platform::sdl {

class FramePacer {
public:
    static constexpr int64_t kBusyInterval = 16667;
    static constexpr int64_t kSlowInterval = 33333;  // changes that move slowly, or not at all
    // A busy frame comes before anything on screen travels farther than this many pixels.
    static constexpr float kStepPixels = 6.0f;
    static constexpr int64_t kSuspendedInterval = 100000;
    static constexpr int64_t kMaxFrame = 100000;  // the longest real time one busy frame may cover

    enum class Mode { Busy, Idle, Suspended };

    // Starts a frame at `now`: the real time it covers (never negative; clamped to kMaxFrame after a
    // busy frame).
    int64_t BeginFrame(int64_t nowMicros);
    // What the frame found: the pace of the frames that follow. `idleMicros`: when not busy, how long
    // until the game needs its next frame (-1: not until input). `pixelsPerSecond`: when busy, how fast
    // the fastest thing on screen moves (-1: not known, every busy frame at 60 Hz).
    void EndFrame(Mode mode, int64_t idleMicros = -1, float pixelsPerSecond = -1) {
        m_mode = mode;
        m_idle = idleMicros;
        m_speed = pixelsPerSecond;
    }
    // Input arrived: the next frame is due one busy interval after the last one.
    void InputArrived() { m_input = true; }
    // Microseconds to wait from `now` until the next frame is due (0 when it is due, -1 when no frame
    // is due until input).
    int64_t WaitMicros(int64_t nowMicros) const;
    Mode CurrentMode() const { return m_mode; }
    // The last frame's start (valid once a frame ran).
    int64_t LastFrame() const { return m_last; }
    bool Started() const { return m_started; }

private:
    int64_t Interval() const;
    int64_t BusyInterval() const;
    bool m_started = false;
    bool m_input = false;
    int64_t m_last = 0;
    int64_t m_idle = -1;
    float m_speed = -1;
    Mode m_mode = Mode::Busy;
};

}  // namespace numerge::platform::sdl
