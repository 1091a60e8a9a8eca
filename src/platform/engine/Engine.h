#pragma once
// The frame loop and its clocks. One main thread; time is integer microseconds.
// Each frame, in this order: input events (taps, keys, focus) -> procedure update -> state machine
// updates -> open forms' per-frame step -> timer service step -> tweens (completions) -> due delayed
// calls -> waiting routines -> deferred destroys -> draw. Work scheduled during a step starts in the
// next frame. Every call into game code runs inside the guard (Guard.h).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/Keys.h"
#include "platform/engine/Types.h"

namespace numerge::platform {

class Node;

enum class UpdatePhase { Procedure = 0, StateMachines = 1, TimerService = 2 };

// One input as the frame loop delivers it.
struct InputEvent {
    enum Kind { Tap, KeyPress, FocusChange } kind;
    Vec2 point;
    Key key = Key::Other;
    bool focus = false;
    KeyMods mods;
};

// What a frame starts from, apart from the game itself: its real elapsed time, whether the
// application is suspended, the screen size and the inputs it delivers. Seen by a recorder.
struct FrameInputs {
    uint64_t frame = 0;  // 1 for the first frame
    int64_t realDelta = 0;
    bool suspended = false;
    Vec2 screen;
    const std::vector<InputEvent>* inputs = nullptr;
};

class Engine {
public:
    using Updater = std::function<void(float elapseSeconds, float realElapseSeconds)>;

    // Runs one frame with the given real elapsed time. The game time advances by it × time scale
    // (0 while the application is suspended, e.g. minimised).
    static void RunFrame(int64_t realDeltaMicros);

    // Clocks (since start, and of the current frame): see Clock.h.
    static int64_t GameTimeMicros() { return Clock::GameTimeMicros(); }
    static int64_t RealTimeMicros() { return Clock::RealTimeMicros(); }
    static float DeltaTime() { return Clock::DeltaTime(); }
    static float UnscaledDeltaTime() { return Clock::UnscaledDeltaTime(); }
    static uint64_t FrameCount() { return Clock::FrameCount(); }
    static double TimeScale() { return Clock::TimeScale(); }
    static void SetTimeScale(double scale) { Clock::SetTimeScale(scale); }
    static void SetSuspended(bool suspended) { Clock::SetSuspended(suspended); }
    static bool IsSuspended() { return Clock::IsSuspended(); }

    // Per-frame work of the framework layer, run in phase order then registration order.
    static int AddUpdater(UpdatePhase phase, Updater updater);
    static void RemoveUpdater(int id);

    // Input, queued by the backend and delivered at the start of the next frame.
    static void PostTap(Vec2 designPoint);
    static void PostKey(Key key, KeyMods mods = {});
    static void PostFocus(bool hasFocus);
    // The application has the focus: true at start, then as the last focus event delivered said.
    static bool HasFocus();
    static void PostInput(const InputEvent& event);
    // Drops the inputs posted since the last frame (a replay takes its inputs from its file only).
    static void DiscardInput();
    // Called at the start of every frame, before its inputs are delivered; one at a time.
    static void SetFrameObserver(std::function<void(const FrameInputs&)> observer);
    // Focus and key listeners (the play screen saves on focus loss; the SDL window uses F11 / M).
    static int AddFocusListener(std::function<void(bool hasFocus)> listener);
    static int AddKeyListener(std::function<void(Key)> listener);
    // The modifiers of the key being delivered (none outside a key listener).
    static KeyMods CurrentKeyMods();
    // Ctrl+Q, or the game's own quit: the window (or a script) saves and ends as when it is closed.
    static void RequestQuit();
    static bool QuitRequested();
    // Sound on or off for the whole game (the window's audio follows; the menu and M switch it).
    static void SetSoundMuted(bool muted);
    static bool SoundMuted();
    // Whether the backend has a sound device to play on (the headless one counts as having one).
    static void SetSoundDevice(bool available);
    static bool HasSoundDevice();
    static int AddMuteListener(std::function<void(bool muted)> listener);
    static void RemoveListener(int id);
    // The node that took the last tap delivered (null when nothing did or it is gone).
    static Node* LastTapTarget();

    // Shutdown: listeners run once, in registration order (the shutdown save).
    static int AddShutdownListener(std::function<void()> listener);
    static void Shutdown();
    static bool IsShutDown();

    // Screen size in pixels, set by the backend (the headless one keeps the design size).
    static Vec2 ScreenSize();
    static void SetScreenSize(Vec2 pixels);

    // One-shot sounds. The backend installs the player; every request is counted by name.
    static void PlaySound(const std::string& name);
    static int SoundCount(const std::string& name);
    static void SetSoundPlayer(std::function<void(const std::string&)> player);

    // Draw hook, called last in each frame by the backend's renderer (may be empty).
    static void SetDrawHook(std::function<void()> draw);

    // Sleeping between frames (see Clock.h): the game's wake requests.
    static void WakeWithin(int64_t realMicros) { Clock::WakeWithin(realMicros); }
    static void Wake() { Clock::Wake(); }
    static void SetWakeHook(std::function<void()> hook) { Clock::SetWakeHook(std::move(hook)); }
    // After a frame: real microseconds until the next frame is needed when no input comes; 0 for
    // the next frame at once, -1 when nothing is due at all.
    static int64_t IdleMicros();

    // Forgets everything (clocks, queues, listeners, updaters, tweens, calls, scene): a new process
    // for tests and replays. Game singletons register their own reset with ProcessReset.
    static void Reset();
};

// Process-wide state that a new process would not have. Tests and the soak player call RunAll()
// to simulate a restart of the game from its save file.
class ProcessReset {
public:
    static void Register(std::function<void()> reset);
    static void RunAll();
    // Resets registered and waiting for the next RunAll (each singleton registers at most one).
    static size_t Pending();
};

}  // namespace numerge::platform
