#include "platform/sdl/GameWindow.h"

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UIManager.h"
#include "platform/services/Log.h"

namespace numerge::platform::sdl {

int64_t GameWindow::NowMicros() {
    static const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 t = SDL_GetPerformanceCounter();
    return static_cast<int64_t>(t / frequency * 1000000 + t % frequency * 1000000 / frequency);
}

namespace {

void HangUp(int) {
    ::raise(SIGTERM);
}

// A hang-up (the terminal or the session went away) ends the game as SIGTERM does: SDL turns that
// into a quit event, and the game saves as its window closes. A hang-up that is ignored (nohup) stays
// ignored.
void EndOnHangUp() {
    struct sigaction term {};
    struct sigaction hup {};
    if (::sigaction(SIGTERM, nullptr, &term) != 0 || term.sa_handler == SIG_DFL || term.sa_handler == SIG_IGN)
        return;
    if (::sigaction(SIGHUP, nullptr, &hup) != 0 || hup.sa_handler != SIG_DFL) return;
    struct sigaction on {};
    on.sa_handler = HangUp;
    sigemptyset(&on.sa_mask);
    ::sigaction(SIGHUP, &on, nullptr);
}

}  // namespace

GameWindow::GameWindow(std::unique_ptr<Display> display, bool sound) : m_screen(std::move(display)) {
    m_eventsStarted = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    if (m_eventsStarted) EndOnHangUp();
    m_wantSound = sound;
    // The pointer's moves matter to nothing in the game: they do not wake the loop.
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
    // The double-click time the desktop gives SDL (SDL_MOUSE_DOUBLE_CLICK_TIME, in milliseconds)
    // bounds the double-tap guard; without one the guard keeps its 0.5 s.
    if (const char* ms = SDL_GetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME); ms && *ms)
        UIManager::SetDoubleTapSeconds(std::atof(ms) / 1000.0);
    m_wakeEvent = SDL_RegisterEvents(2);
    if (m_wakeEvent != static_cast<Uint32>(-1)) m_raiseEvent = m_wakeEvent + 1;
    // Controllers plugged in before the start and later are told as they are found.
    m_controllersStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!m_controllersStarted)
        Log::Info(std::string("No game controllers (") + SDL_GetError() +
                  "); the keyboard and the mouse play");
    if (m_wakeEvent != static_cast<Uint32>(-1)) {
        const Uint32 type = m_wakeEvent;
        Engine::SetWakeHook([type] {
            SDL_Event e{};
            e.type = type;
            SDL_PushEvent(&e);
        });
    }
    Engine::SetSoundPlayer([this](const std::string& name) { m_audio.Play(name); });
    Engine::SetDrawHook([this] {
        if (!m_drawing || m_input.Suspended()) return;  // nobody sees a minimised window
        if (m_undrawnStep) return;                      // a step inside a longer frame
        // The start-up chain opens the first form within a few frames: the window's first picture
        // is that form, not the empty page before it (a whole window of pixels painted and sent
        // for nothing). A chain that takes longer shows the page meanwhile.
        if (m_blankUntil != 0) {
            if (UIManager::OpenForms().empty() && NowMicros() < m_blankUntil) return;
            m_blankUntil = 0;
        }
        if (m_screen.DrawIfChanged()) m_drew = true;
    });
    ListenToEngine();
}

void GameWindow::ListenToEngine() {
    Engine::RemoveListener(m_keyListener);
    Engine::RemoveListener(m_muteListener);
    m_keyListener = Engine::AddKeyListener([this](Key key) { OnKey(key); });
    // The sound switch lives in the engine (M, the game's menu); the audio follows it.
    m_muteListener = Engine::AddMuteListener([this](bool muted) {
        m_audio.SetMuted(muted);
        if (m_onMute) m_onMute(muted);
        Log::Info(muted ? "Sound off" : "Sound on");
    });
}

GameWindow::~GameWindow() {
    Engine::RemoveListener(m_keyListener);
    Engine::RemoveListener(m_muteListener);
    Engine::SetWakeHook({});
    Engine::SetDrawHook({});
    Engine::SetSoundPlayer({});
    Engine::SetSuspended(false);
    if (m_controllersStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (m_eventsStarted) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void GameWindow::RequestRaise() {
    if (m_raiseEvent == static_cast<Uint32>(-1)) return;
    SDL_Event e{};
    e.type = m_raiseEvent;
    SDL_PushEvent(&e);
}

void GameWindow::SetDrawing(bool drawing) {
    m_drawing = drawing;
    if (drawing) m_screen.RequestRedraw();
}

void GameWindow::OnKey(Key key) {
    if (key == Key::F11) {
        m_screen.GetDisplay().ToggleFullscreen();
        m_screen.UpdateSize();
    }
}

void GameWindow::SetReplay(std::function<bool()> step) {
    m_replay = std::move(step);
}

void GameWindow::SetMuted(bool muted) {
    // Quietly: the choice at start is not a change to remember.
    auto onMute = std::move(m_onMute);
    m_onMute = {};
    m_audio.SetMuted(muted);
    Engine::SetSoundMuted(muted);
    m_onMute = std::move(onMute);
}

void GameWindow::SetReplayControl(std::function<void(ReplayControl, double)> control) {
    m_replayControl = std::move(control);
}

void GameWindow::SetTitle(const std::string& title) {
    if (SDL_Window* w = m_screen.GetDisplay().Window()) SDL_SetWindowTitle(w, title.c_str());
}

void GameWindow::HandleEvent(const SDL_Event& event) {
    if (m_replay && event.type == SDL_KEYDOWN && !event.key.repeat && event.key.keysym.sym == SDLK_f)
        m_replaySpeed = m_replaySpeed == 1 ? kFastReplay : 1;
    if (m_replay && m_replayControl) {
        // A seek plays many frames: none of them is drawn, only where it lands.
        auto ask = [this](ReplayControl control, double at) {
            const bool drawing = m_drawing;
            m_drawing = false;
            m_replayControl(control, at);
            m_drawing = drawing;
            if (!drawing) return;
            m_screen.RequestRedraw();
            if (m_screen.DrawIfChanged()) m_drew = true;
        };
        // The viewer's keys and its timeline along the bottom of the window.
        if (event.type == SDL_KEYDOWN) {
            switch (event.key.keysym.sym) {
                case SDLK_SPACE:
                    if (!event.key.repeat) ask(ReplayControl::Pause, 0);
                    break;
                case SDLK_LEFT:
                    ask(ReplayControl::Back, 0);
                    break;
                case SDLK_RIGHT:
                    ask(ReplayControl::Forward, 0);
                    break;
                case SDLK_HOME:
                    ask(ReplayControl::Start, 0);
                    break;
                case SDLK_END:
                    ask(ReplayControl::End, 0);
                    break;
                default:
                    break;
            }
        }
        // Mouse points are the window's; the viewport counts pixels.
        float sx = 1, sy = 1;
        m_screen.GetDisplay().PointScale(sx, sy);
        const double w = m_screen.CurrentViewport().pixelWidth, h = m_screen.CurrentViewport().pixelHeight;
        auto along = [&](int x, int y, bool anywhere) {
            if (w <= 0 || h <= 0 || (!anywhere && y * sy < h * 0.94)) return false;
            ask(ReplayControl::Timeline, std::clamp(x * sx / w, 0.0, 1.0));
            return true;
        };
        if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT)
            m_dragging = along(event.button.x, event.button.y, false);
        else if (event.type == SDL_MOUSEMOTION && m_dragging)
            along(event.motion.x, event.motion.y, true);
        else if (event.type == SDL_MOUSEBUTTONUP)
            m_dragging = false;
        m_pacer.InputArrived();
    }
    float sx = 1, sy = 1;
    m_screen.GetDisplay().PointScale(sx, sy);
    // The frame is told some events after the window appeared: until then the window is fitted
    // again with each of its events.
    if (!m_frameFitted && event.type == SDL_WINDOWEVENT) m_frameFitted = m_screen.GetDisplay().FitFrame();
    const Input::Result r = m_input.Handle(event, m_screen.CurrentViewport(), sx, sy);
    if (r.quit) m_closed = true;
    if (r.resized) m_screen.UpdateSize();
    if (r.texturesLost) m_screen.TexturesLost();
    if (r.redraw) m_screen.RequestRedraw();
    if (r.input || r.redraw) m_pacer.InputArrived();
}

void GameWindow::RunFrame(int64_t now) {
    const bool busy = m_pacer.Started() && m_pacer.CurrentMode() == FramePacer::Mode::Busy;
    const int64_t delta = m_pacer.BeginFrame(now);
    m_drew = false;
    if (m_replay) {
        // The replay brings its own frame times; the window only sets the pace.
        for (int i = 0; i < m_replaySpeed && !m_closed; ++i)
            if (!m_replay()) m_closed = true;
    } else {
        // A busy frame shown less often than 60 times a second (slow motion) runs the game in steps
        // of at most 1/60 s and draws after the last: what the game does (which of two things due
        // close together comes first) never depends on how often the window shows it.
        constexpr int64_t kLongestStep = FramePacer::kBusyInterval * 5 / 4;  // room for a late frame
        const int64_t steps = busy ? std::max<int64_t>(1, (delta + kLongestStep - 1) / kLongestStep) : 1;
        for (int64_t i = 0; i < steps; ++i) {
            m_undrawnStep = i + 1 < steps;
            Engine::RunFrame(delta * (i + 1) / steps - delta * i / steps);
        }
        m_undrawnStep = false;
    }
    m_audio.Update(now);
    ++m_frames;
    FramePacer::Mode mode = FramePacer::Mode::Idle;
    if (m_replay)
        mode = FramePacer::Mode::Busy;  // the next recorded frame is always due
    else if (m_input.Suspended())
        mode = FramePacer::Mode::Suspended;
    else if (m_drew || TweenEngine::ActiveCount() > 0)  // something moves or just changed
        mode = FramePacer::Mode::Busy;
    int64_t idle = Engine::IdleMicros();
    const int64_t sound = m_audio.WaitMicros(now);
    if (sound >= 0 && (idle < 0 || sound < idle)) idle = sound;
    // The replay's frames come as they were recorded; a game's as fast as its motion needs.
    const float speed = m_replay || mode != FramePacer::Mode::Busy
                            ? -1.0f
                            : TweenEngine::MotionSpeed() * m_screen.CurrentViewport().scale;
    m_pacer.EndFrame(mode, idle, speed);
}

void GameWindow::Deliver(const SDL_Event& event) {
    // The time slept before input belongs to the frames before it (the level clock ran then): a
    // frame covering it runs first, then the input's own frame.
    if (event.type == m_wakeEvent) {
        m_pacer.InputArrived();  // work was posted for the main thread
        return;
    }
    if (event.type == m_raiseEvent) {
        ShowIfPending();
        m_screen.GetDisplay().Raise();
        Log::Info("Another launch of the game asked for its window: brought to the front");
        m_pacer.InputArrived();
        return;
    }
    if (m_pacer.Started() && m_pacer.CurrentMode() != FramePacer::Mode::Busy) {
        const int64_t now = NowMicros();
        if (now - m_pacer.LastFrame() > FramePacer::kBusyInterval) RunFrame(now);
    }
    HandleEvent(event);
}

bool GameWindow::Step() {
    if (m_closed) return false;
    SDL_Event event;
    const int64_t wait = m_pacer.WaitMicros(NowMicros());
    bool got = false;
    if (wait < 0) {
        got = SDL_WaitEvent(&event) != 0;  // nothing is due: sleep until something happens
    } else if (wait > 0) {
        const int ms = static_cast<int>(std::clamp<int64_t>((wait + 999) / 1000, 1, 3'600'000));
        got = SDL_WaitEventTimeout(&event, ms) != 0;
    }
    if (got) Deliver(event);
    // A wait that timed out has just looked at the queue and found it empty: no second look (each one
    // asks the X server) before the frame that was due.
    if (got || wait == 0)
        while (!m_closed && SDL_PollEvent(&event)) Deliver(event);
    if (m_closed) return false;
    const int64_t now = NowMicros();
    if (m_pacer.WaitMicros(now) == 0) RunFrame(now);
    if (Engine::QuitRequested()) m_closed = true;  // Ctrl+Q: saved and ended as a closed window
    return !m_closed;
}

int64_t GameWindow::Pump() {
    if (m_closed) return -2;
    SDL_Event event;
    while (!m_closed && SDL_PollEvent(&event)) Deliver(event);
    if (!m_closed) {
        const int64_t start = NowMicros();
        if (UIManager::OpenForms().empty()) {
            // Until the first form is open the start-up chain runs frame after frame, as StartUp
            // runs it, for a few milliseconds a turn so that the page stays responsive.
            for (int64_t now = start;
                 now - start < kStartTurnMicros && UIManager::OpenForms().empty() && !m_closed;
                 now = NowMicros())
                RunFrame(now);
        } else if (m_pacer.WaitMicros(start) == 0) {
            RunFrame(start);
        }
        if (m_drew) ShowIfPending();
        if (Engine::QuitRequested()) m_closed = true;
    }
    if (m_closed) return -2;
    if (UIManager::OpenForms().empty()) return 0;
    return m_pacer.WaitMicros(NowMicros());
}

bool GameWindow::StartUp(int64_t limitMicros) {
    SDL_Event event;
    const int64_t end = NowMicros() + limitMicros;
    const int64_t showBy = NowMicros() + kBlankStartMicros;
    m_blankUntil = showBy;
    int frame = 0;
    const bool opened = UIManager::RunUntilFirstForm(
        [&] {
            if (m_closed || NowMicros() >= end) return false;
            while (!m_closed && SDL_PollEvent(&event)) HandleEvent(event);
            RunFrame(NowMicros());
            if (m_drew || NowMicros() >= showBy) ShowIfPending();
            // The start-up chain takes a handful of frames; beyond that it waits for something real.
            if (frame++ > 30 && UIManager::OpenForms().empty()) SDL_Delay(1);
            return true;
        },
        std::numeric_limits<int>::max());
    m_blankUntil = 0;
    ShowIfPending();
    // The sound device opens once there is a picture (opening one can take a while on a desktop).
    OpenSound();
    return opened;
}

void GameWindow::OpenSound() {
    if (!m_wantSound) return;
    m_wantSound = false;
    Engine::SetSoundDevice(m_audio.Open());
}

void GameWindow::ShowIfPending() {
    if (!m_showPending) return;
    m_showPending = false;
    m_screen.GetDisplay().Show();
}

void GameWindow::Run() {
    ShowIfPending();
    OpenSound();
    while (Step()) {
    }
}

}  // namespace numerge::platform::sdl
