#pragma once
// The engine's clocks, below everything that reads them (the form manager, the scheduler, the
// arrangement) and below the frame loop that advances them (Engine.h). Time is integer
// microseconds: real time runs with the frames; game time runs with real time × the time scale and
// stands still while the application is suspended.
//
// Sleeping and waking: a window loop runs frames only when something can change. During a frame the
// game asks for the next one with WakeWithin (the level clock's next second, an ad's next event);
// from any thread, Wake asks for one at once. The frame loop reads both when it tells the backend
// how long it may sleep (Engine::IdleMicros).
#include <cstdint>
#include <functional>

namespace numerge::platform {

class Clock {
public:
    // Since start, and of the current frame.
    static int64_t GameTimeMicros();
    static int64_t RealTimeMicros();
    static float DeltaTime();          // game seconds of the current frame
    static float UnscaledDeltaTime();  // real seconds of the current frame
    static uint64_t FrameCount();
    static double TimeScale();
    static void SetTimeScale(double scale);  // 0 pauses game time; real time cannot be scaled
    // Suspended: game time stands still (a minimised window, an app in the background).
    static void SetSuspended(bool suspended);
    static bool IsSuspended();

    // During a frame: the game needs another frame within that much real time.
    static void WakeWithin(int64_t realMicros);
    // Any thread: the game needs a frame as soon as possible (work was posted to the main thread).
    static void Wake();
    // Told on Wake (from the calling thread): the backend breaks its wait.
    static void SetWakeHook(std::function<void()> hook);
    // Woken since the frame began.
    static bool Woken();
    // The real time of the next frame the game asked for with WakeWithin; -1 when none.
    static int64_t WakeAt();

    // The frame loop's own: starts the next frame of that real length and returns its game length.
    static int64_t BeginFrame(int64_t realDeltaMicros);
    // Back to the start: no time, no frames, scale 1, not suspended, no wake asked for (the wake
    // hook belongs to the backend and stays).
    static void Reset();
};

}  // namespace numerge::platform
