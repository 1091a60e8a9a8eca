#include "platform/web/WebLoop.h"

#include <SDL.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

namespace numerge::platform::web {

namespace {

// Every event SDL queues (a tap, a key, the page losing focus, the window's own wake-up for work
// posted by another part of the game) wakes the loop; the pointer's moves are not queued at all.
int OnEvent(void* loop, SDL_Event*) {
    static_cast<WebLoop*>(loop)->Wake();
    return 1;
}

}  // namespace

WebLoop::WebLoop(sdl::GameWindow& window) : m_window(window) {
    SDL_AddEventWatch(OnEvent, this);
}

WebLoop::~WebLoop() {
    SDL_DelEventWatch(OnEvent, this);
    m_stopped = true;
    CancelTimer();
}

void WebLoop::Start() {
    Schedule(0);
}

void WebLoop::Wake() {
    if (m_inTurn) {
        m_wokenInTurn = true;
        return;
    }
    Schedule(0);
}

void WebLoop::CancelTimer() {
    if (m_timer != 0) emscripten_clear_timeout(m_timer);
    m_timer = 0;
}

void WebLoop::Schedule(int64_t waitMicros) {
    if (m_stopped || waitMicros < 0) return;
    if (waitMicros == 0) {
        // At the next animation frame; one asked for already will do.
        CancelTimer();
        if (!m_framePending) {
            m_framePending = true;
            emscripten_request_animation_frame(&WebLoop::OnAnimationFrame, this);
        }
        return;
    }
    const int64_t due = sdl::GameWindow::NowMicros() + waitMicros;
    if (m_framePending || (m_timer != 0 && m_timerDue <= due)) return;  // sooner already
    CancelTimer();
    m_timerDue = due;
    m_timer = emscripten_set_timeout(&WebLoop::OnTimer, static_cast<double>(waitMicros) / 1000.0, this);
}

void WebLoop::OnTimer(void* self) {
    auto* loop = static_cast<WebLoop*>(self);
    loop->m_timer = 0;
    loop->Turn();
}

int WebLoop::OnAnimationFrame(double, void* self) {
    auto* loop = static_cast<WebLoop*>(self);
    loop->m_framePending = false;
    loop->Turn();
    return 0;  // one frame only: the next turn asks again if it needs one
}

void WebLoop::Turn() {
    if (m_stopped) return;
    ++m_turns;
    m_inTurn = true;
    m_wokenInTurn = false;
    int64_t wait = m_window.Pump();
    m_inTurn = false;
    if (wait == -2) {
        m_stopped = true;
        CancelTimer();
        return;
    }
    // Input that came in during the turn and is still queued is handled by the next one, a frame's
    // interval on (what the turn took from the queue itself needs no other).
    if (m_wokenInTurn && SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) &&
        (wait < 0 || wait > sdl::FramePacer::kBusyInterval))
        wait = sdl::FramePacer::kBusyInterval;
    // A frame due within the next display refresh is run at that refresh.
    if (wait >= 0 && wait < sdl::FramePacer::kBusyInterval / 2) wait = 0;
    Schedule(wait);
}

}  // namespace numerge::platform::web
