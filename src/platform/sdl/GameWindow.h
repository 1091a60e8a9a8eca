#pragma once
// The game in a window: events in, frames run on real time, pictures out, sounds played. It installs
// itself into the engine (draw hook, sound player, screen size, the F11 / M keys) for its lifetime.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/sdl/Audio.h"
#include "platform/sdl/FramePacer.h"
#include "platform/sdl/Input.h"
#include "platform/sdl/Screen.h"

namespace numerge::platform::sdl {

class GameWindow {
public:
    // `sound`: open the audio device once the game shows (it runs silent without one).
    GameWindow(std::unique_ptr<Display> display, bool sound);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Waits until the next frame is due (or input arrives), handles the events and runs the frame when
    // it is due. False once the player closed the window.
    bool Step();
    // Without waiting: handles the events already queued and runs the frame if it is due. Returns
    // the microseconds until the next frame is due (0: at once), -1 when nothing is due until input
    // or posted work arrives, and -2 once the window is closed. The browser's main loop calls it.
    int64_t Pump();
    // Runs frames one millisecond apart until the game's first form is open (at most `limitMicros`
    // of real time), so the first picture comes as soon as the game has something to show. True
    // when a form is open.
    bool StartUp(int64_t limitMicros);
    // The window is shown as soon as it has its first picture (so it never appears empty), or
    // when StartUp gives up waiting for one; Run shows it at the latest.
    void ShowWithFirstPicture() { m_showPending = true; }
    // Steps until the window is closed.
    void Run();
    // Brings the window to the front (shown, restored, raised) at the loop's next turn; from any
    // thread.
    void RequestRaise();
    // Handles one event as the loop would (tests push their own).
    void HandleEvent(const SDL_Event& event);

    // Off: frames run but draw nothing (a script played on virtual time before the window shows it).
    void SetDrawing(bool drawing);

    // Plays a replay: each frame runs `step` (the replay's next frame) instead of a frame of the
    // game's own, at normal speed or, after the F key, eight at a time; the window closes when
    // `step` has no frame left. The player's own taps and keys do not reach the game meanwhile.
    void SetReplay(std::function<bool()> step);
    // What the viewer of a replay asks with the keys and the mouse: Space pauses and goes on, Left
    // and Right go to the input before or after, Home and End to the start and the end, a click or a
    // drag along the bottom strip of the window (the timeline, its lowest 6 %) to that share of the
    // run. `at` is the share for Timeline.
    enum class ReplayControl { Pause, Back, Forward, Start, End, Timeline };
    void SetReplayControl(std::function<void(ReplayControl control, double at)> control);
    // Listens again to the engine's keys and sound switch: after the game was started anew in this
    // window (a replay's viewer seeking backwards), whose reset dropped every listener.
    void ListenToEngine();
    // The window's title, e.g. the replay's place and state.
    void SetTitle(const std::string& title);
    int ReplaySpeed() const { return m_replaySpeed; }
    static constexpr int kFastReplay = 8;
    // How long StartUp waits for the first form before it shows the empty page.
    static constexpr int64_t kBlankStartMicros = 200'000;
    // How long one Pump runs the start-up chain's frames before it gives the browser its turn.
    static constexpr int64_t kStartTurnMicros = 30'000;

    void SetMuted(bool muted);
    bool Muted() const { return m_audio.Muted(); }
    // Told each time the player changes the mute setting (to keep it for the next start).
    void OnMuteChanged(std::function<void(bool muted)> listener) { m_onMute = std::move(listener); }

    Screen& GetScreen() { return m_screen; }
    // Opens the sound device if it was asked for and is not open yet (StartUp and Run do).
    void OpenSound();
    Audio& GetAudio() { return m_audio; }
    const Input& GetInput() const { return m_input; }
    const FramePacer& Pacer() const { return m_pacer; }
    uint64_t FramesRun() const { return m_frames; }
    bool Closed() const { return m_closed; }

    static int64_t NowMicros();

private:
    void RunFrame(int64_t now);
    void Deliver(const SDL_Event& event);
    void OnKey(Key key);
    void ShowIfPending();

    Screen m_screen;
    Audio m_audio;
    Input m_input;
    FramePacer m_pacer;
    std::function<void(bool)> m_onMute;
    bool m_frameFitted = false;
    std::function<bool()> m_replay;
    std::function<void(ReplayControl, double)> m_replayControl;
    bool m_dragging = false;  // the mouse is held down on the timeline
    int m_replaySpeed = 1;
    int m_keyListener = -1;
    int m_muteListener = -1;
    uint64_t m_frames = 0;
    int64_t m_blankUntil = 0;  // while starting up: no picture before the first form until then
    bool m_closed = false;
    bool m_drew = false;
    bool m_drawing = true;
    bool m_undrawnStep = false;  // a step of the game inside a frame that draws after its last step
    bool m_eventsStarted = false;
    bool m_controllersStarted = false;
    bool m_wantSound = false;
    bool m_showPending = false;
    Uint32 m_wakeEvent = static_cast<Uint32>(-1);
    Uint32 m_raiseEvent = static_cast<Uint32>(-1);
};

}  // namespace numerge::platform::sdl
