#pragma once
// The game in a browser tab, where the browser runs the main loop and nothing may block. Each turn
// handles the input SDL has queued and runs the frame when it is due, then asks the browser to call
// again when the next one is: at the next animation frame while something moves, after a timeout
// while the game waits for its clock, and not at all while nothing can change (an idle start
// screen): input or work posted for the main thread calls again. So an idle page sleeps as the
// desktop game does, and a hidden tab, which gets no animation frames, runs nothing.
#include <cstdint>

#include "platform/sdl/GameWindow.h"

namespace numerge::platform::web {

class WebLoop {
public:
    explicit WebLoop(sdl::GameWindow& window);
    ~WebLoop();
    WebLoop(const WebLoop&) = delete;
    WebLoop& operator=(const WebLoop&) = delete;

    // The first turn; returns at once, the browser calls the next ones.
    void Start();
    // Input or posted work: a turn as soon as the browser can.
    void Wake();
    uint64_t Turns() const { return m_turns; }

private:
    static void OnTimer(void* self);
    static int OnAnimationFrame(double time, void* self);
    void Turn();
    void Schedule(int64_t waitMicros);
    void CancelTimer();

    sdl::GameWindow& m_window;
    uint64_t m_turns = 0;
    long m_timer = 0;             // the pending timeout, 0 when none
    int64_t m_timerDue = 0;       // when it fires (the window's clock)
    bool m_framePending = false;  // an animation frame is asked for
    bool m_inTurn = false;
    bool m_wokenInTurn = false;
    bool m_stopped = false;
};

}  // namespace numerge::platform::web
