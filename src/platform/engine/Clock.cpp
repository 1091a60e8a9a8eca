/*
 * Advances real and game time one frame at a time and keeps the requests for the next frame.
 * BeginFrame clears the old requests and moves both clocks; WakeWithin and Wake then gather new
 * ones until the next BeginFrame. Only the woken flag and the hook are guarded for other threads;
 * the rest belongs to the frame thread.
 */
#include "platform/engine/Clock.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace numerge::platform {

namespace {

struct ClockState {
    int64_t gameTime = 0;
    int64_t realTime = 0;
    int64_t gameDelta = 0;
    int64_t realDelta = 0;
    double scaledRemainder = 0;  // keeps scaled game time from drifting
    uint64_t frames = 0;
    double timeScale = 1;
    bool suspended = false;
    // -1 can mean none because real time starts at 0 and never runs backwards.
    int64_t wakeAt = -1;  // real time of the next frame the game asked for
};

ClockState& S() {
    static ClockState state;
    return state;
}

// Set from any thread by Clock::Wake.
std::atomic<bool> g_woken{false};
std::mutex g_wakeHookMutex;
std::function<void()> g_wakeHook;

}  // namespace

int64_t Clock::BeginFrame(int64_t realDeltaMicros) {
    ClockState& s = S();
    if (realDeltaMicros < 0) realDeltaMicros = 0;
    ++s.frames;
    // A store with release order (no full fence each frame); a wake from another thread that lands
    // before it belongs to this frame either way.
    g_woken.store(false, std::memory_order_release);
    s.wakeAt = -1;
    int64_t gameDelta = 0;
    if (!s.suspended && s.timeScale > 0) {
        if (s.timeScale == 1) {
            gameDelta = realDeltaMicros;
        } else {
            // The fraction cut off by floor is carried over. At scale 0.5, two frames of 3
            // microseconds give 1 and then 2, together exactly half of 6.
            double exact = static_cast<double>(realDeltaMicros) * s.timeScale + s.scaledRemainder;
            gameDelta = static_cast<int64_t>(std::floor(exact));
            s.scaledRemainder = exact - static_cast<double>(gameDelta);
        }
    }
    s.realDelta = realDeltaMicros;
    s.gameDelta = gameDelta;
    s.realTime += realDeltaMicros;
    s.gameTime += gameDelta;
    return gameDelta;
}

void Clock::WakeWithin(int64_t realMicros) {
    ClockState& s = S();
    // The earliest request wins: at real time 1000, asking for 500 and then 200 leaves 1200.
    const int64_t at = s.realTime + std::max<int64_t>(0, realMicros);
    if (s.wakeAt < 0 || at < s.wakeAt) s.wakeAt = at;
}

void Clock::Wake() {
    // The flag is set before the hook runs, so a loop it rouses finds Woken true. The hook runs
    // under the mutex and must not call Wake or SetWakeHook itself.
    g_woken = true;
    std::lock_guard lock(g_wakeHookMutex);
    if (g_wakeHook) g_wakeHook();
}

void Clock::SetWakeHook(std::function<void()> hook) {
    std::lock_guard lock(g_wakeHookMutex);
    g_wakeHook = std::move(hook);
}

bool Clock::Woken() {
    return g_woken;
}

int64_t Clock::WakeAt() {
    return S().wakeAt;
}

int64_t Clock::GameTimeMicros() {
    return S().gameTime;
}
int64_t Clock::RealTimeMicros() {
    return S().realTime;
}
float Clock::DeltaTime() {
    return static_cast<float>(static_cast<double>(S().gameDelta) / 1e6);
}
float Clock::UnscaledDeltaTime() {
    return static_cast<float>(static_cast<double>(S().realDelta) / 1e6);
}
uint64_t Clock::FrameCount() {
    return S().frames;
}
double Clock::TimeScale() {
    return S().timeScale;
}

void Clock::SetTimeScale(double scale) {
    if (!(scale >= 0)) scale = 0;  // also NaN
    S().timeScale = scale;
}

void Clock::SetSuspended(bool suspended) {
    S().suspended = suspended;
}
bool Clock::IsSuspended() {
    return S().suspended;
}

void Clock::Reset() {
    S() = ClockState{};
    g_woken = false;
}

}  // namespace numerge::platform
