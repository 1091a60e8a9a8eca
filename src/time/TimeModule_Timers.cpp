// The timer service: loop timers, frame timers, game pause and clearing.
#include <algorithm>
#include <string>

#include "platform/engine/Guard.h"
#include "platform/services/Log.h"
#include "time/TimeModule.h"
#include "time/TimeModuleDetail.h"

namespace numerge::time {

namespace {

// Advances the loop and frame timers and hands their callbacks the time they need. Add calls only
// queue a shared entry and return its id, and remove calls only note an id. The next step applies
// the noted removals, moves the queued entries into the registries, then adds the frame's time and
// fires what is due, in that order. Callbacks can therefore add, remove or clear timers while a
// registry is being walked. Both families take their ids from the one counter, and m_removals
// tells a running walk when to look an entry up again.
template <class Queue>
void ErasePending(Queue& queue, int id) {
    queue.erase(std::remove_if(queue.begin(), queue.end(), [id](const auto& p) { return !p || p->id == id; }),
                queue.end());
}

template <class Registry, class Queue>
void MovePending(Registry& registry, Queue& queue, const char* what) {
    // emplace never replaces: if the id is taken, the registered timer keeps running and the
    // queued one is dropped with the log entry.
    for (auto& p : queue) {
        if (!registry.emplace(p->id, p).second) {
            platform::Log::Error(std::string("timer service: ") + what + " id " + std::to_string(p->id) +
                                 " is registered already");
        }
    }
    queue.clear();
}

// Real-time timers skip a frame longer than a second (a stall or a return from the background).
float CountedSeconds(bool useTimeScale, float elapseSeconds, float realElapseSeconds) {
    if (useTimeScale) return elapseSeconds;
    // A frame of exactly 1.0 s still counts in full; one of 1.5 s adds nothing, not a capped 1.0.
    return realElapseSeconds > 1.0f ? 0.0f : realElapseSeconds;
}

}  // namespace

// ---------------------------------------------------------------- loop timers

int TimeModule::QueueLoopTimer(int LoopSteepTime, bool UseGamePause, bool UseTimeScale, bool AutoPlay,
                               LoopCallback callback) {
    auto timer = std::make_shared<LoopTimerData>();
    timer->id = NextId();
    timer->LoopSteepTime = LoopSteepTime;
    timer->UseGamePause = UseGamePause;
    timer->UseTimeScale = UseTimeScale;
    timer->CompleteActive = std::move(callback);
    // Without AutoPlay the timer still joins the registry, but counts nothing until PlayLoopTimer.
    timer->IsPause = !AutoPlay;
    m_AddLoopTimerData.push_back(timer);
    return timer->id;
}

int TimeModule::AddLoopTimer(int LoopSteepTime, bool UseGamePause, bool UseTimeScale, bool AutoPlay,
                             LoopCallback CompleteCallBack) {
    return QueueLoopTimer(LoopSteepTime, UseGamePause, UseTimeScale, AutoPlay, std::move(CompleteCallBack));
}

int TimeModule::AddLoopTimer(int LoopSteepTime, LoopCallback CompleteCallBack, bool AutoPaly,
                             bool UseTimeScale) {
    // UseGamePause is fixed to false here, so GamePause passes over timers made by this overload.
    return QueueLoopTimer(LoopSteepTime, false, UseTimeScale, AutoPaly, std::move(CompleteCallBack));
}

// The last two flags come in the opposite order to the first overload: autoplay, then time scale.
// Both are bool, so swapped arguments compile silently.
int TimeModule::AddLoopTimer(int LoopSteepTime, bool UseGamePause, LoopCallback CompleteCallBack,
                             bool AutoPaly, bool UseTimeScale) {
    return QueueLoopTimer(LoopSteepTime, UseGamePause, UseTimeScale, AutoPaly, std::move(CompleteCallBack));
}

// A timer still waiting for its first step is already the caller's: operations reach it too.
std::shared_ptr<LoopTimerData> TimeModule::FindLoopTimer(int id) const {
    // A timer whose removal is noted but not yet applied is still found here.
    if (const auto it = m_loopTimers.find(id); it != m_loopTimers.end()) return it->second;
    for (const auto& p : m_AddLoopTimerData)
        if (p && p->id == id) return p;
    return nullptr;
}

void TimeModule::PlayLoopTimer(int Id) {
    if (auto timer = FindLoopTimer(Id)) timer->IsPause = false;
}

void TimeModule::PauseLoopTimer(int Id, LoopCallback callback) {
    auto timer = FindLoopTimer(Id);
    if (!timer) return;
    timer->IsPause = true;
    // Receives whole seconds since the last firing, not since creation: 3.7 arrives as 3.
    if (callback) callback(detail::TruncToInt(timer->Timer));
}

void TimeModule::ResetLoopTimer(int Id, bool IsResetAll) {
    auto timer = FindLoopTimer(Id);
    if (!timer) return;
    timer->Timer = 0;
    // A plain reset restarts only the current period; the total read by GetLoopTimerValue runs on.
    if (IsResetAll) timer->TotalTime = 0;
}

int TimeModule::GetLoopTimerValue(int Id) const {
    auto timer = FindLoopTimer(Id);
    // The total continues across firings: a 5 s timer that has counted 12.5 s returns 12. An
    // unknown id also gives 0, so 0 does not prove that the timer exists.
    return timer ? detail::TruncToInt(timer->TotalTime) : 0;
}

void TimeModule::RemoveLoopTimer(int Id, LoopCallback callback) {
    // The entry stays registered until the next StepLoopTimers, which is why the lookup below can
    // still read its time.
    m_loopTimerRemoveID.push_back(Id);
    auto timer = FindLoopTimer(Id);
    if (timer && callback) callback(detail::TruncToInt(timer->Timer));
}

void TimeModule::StepLoopTimers(float elapseSeconds, float realElapseSeconds) {
    std::vector<int> queued;
    // The swap keeps this loop valid if destroying a callback's captures notes another removal;
    // that id waits for the next step.
    queued.swap(m_loopTimerRemoveID);
    for (int id : queued) {
        if (const auto it = m_loopTimers.find(id); it != m_loopTimers.end()) {
            it->second->CompleteActive = nullptr;
            m_loopTimers.erase(it);
            ++m_removals;
        }
        // Removed before its first step: it never joins.
        ErasePending(m_AddLoopTimerData, id);
    }
    MovePending(m_loopTimers, m_AddLoopTimerData, "loop timer");

    if (m_loopTimers.empty()) return;
    if (IsFocus()) {
        // Every timer gets its time before the first callback runs, so a callback that resets a
        // later timer with a positive period stops it from firing in this step.
        for (auto& [id, timer] : m_loopTimers) {
            if (timer->IsPause) continue;
            const float counted = CountedSeconds(timer->UseTimeScale, elapseSeconds, realElapseSeconds);
            timer->Timer += counted;
            timer->TotalTime += counted;
        }
    }
    const uint64_t removals = m_removals;
    for (const auto& [id, timer] : detail::TakeSnapshot(m_loopTimers)) {
        if (timer->Timer < static_cast<float>(timer->LoopSteepTime)) continue;
        if (!detail::StillRegistered(m_loopTimers, id, timer, m_removals != removals)) continue;
        // Cleared before the callback, which then sees a fresh period. The surplus is lost: with a
        // period of 5, 4.9 + 0.3 = 5.2 fires and restarts at 0, not 0.2.
        timer->Timer = 0;
        if (timer->CompleteActive) {
            platform::Guarded("timer service loop timer",
                              [&t = timer] { t->CompleteActive(t->LoopSteepTime); });
        }
    }
}

// ---------------------------------------------------------------- frame timers

int TimeModule::AddFrameTimer(float duration, bool UseTimeScale, FrameCallback CompleteActive,
                              FrameUpdateCallback EveryUpdate, FrameCallback EverySecond) {
    const int id = NextId();
    auto timer = std::make_shared<FrameTimerDate>();
    timer->id = id;
    timer->duration = duration;
    timer->UseTimeScale = UseTimeScale;
    timer->isLoop = false;
    timer->CompleteActive = std::move(CompleteActive);
    timer->UpdateActive = std::move(EveryUpdate);
    m_NewAddFrameTimer.push_back(timer);
    if (EverySecond) {
        auto companion = std::make_shared<FrameTimerDate>();
        // Sharing the id ties the companion to its main timer: completion or RemoveFrameTimer
        // takes both out together.
        companion->id = id;
        companion->duration = 1.0f;
        companion->UseTimeScale = UseTimeScale;
        companion->isLoop = true;
        companion->CompleteActive = std::move(EverySecond);
        m_NewAddEverySecond.push_back(companion);
    }
    return id;
}

int TimeModule::AddFrameEverySecondTimer(bool UseTimeScale, FrameCallback callback) {
    auto timer = std::make_shared<FrameTimerDate>();
    timer->id = NextId();
    timer->duration = 1.0f;
    timer->UseTimeScale = UseTimeScale;
    // A looping entry never becomes complete, so it runs until RemoveFrameTimer or ClearTimer.
    timer->isLoop = true;
    timer->CompleteActive = std::move(callback);
    m_NewAddEverySecond.push_back(timer);
    return timer->id;
}

int TimeModule::AddFrameEveryMinuteTimer(bool UseTimeScale, FrameCallback callback) {
    auto timer = std::make_shared<FrameTimerDate>();
    timer->id = NextId();
    timer->duration = 60.0f;
    timer->UseTimeScale = UseTimeScale;
    timer->isLoop = true;
    timer->CompleteActive = std::move(callback);
    m_NewAddEveryMinute.push_back(timer);
    return timer->id;
}

void TimeModule::RemoveFrameTimer(int id) {
    m_CashCompleteFrameTimer.push_back(id);
}

bool TimeModule::AdvanceFrameTimer(FrameTimerDate& timer, float elapseSeconds, float realElapseSeconds) {
    if (timer.isComplete || !IsFocus()) return timer.isComplete;
    if (timer.UseTimeScale) {
        timer.Timer += elapseSeconds;
    } else {
        // An overlong real-time frame also skips the progress callback, not just the counting.
        if (realElapseSeconds > 1.0f) return false;
        timer.Timer += realElapseSeconds;
    }
    if (timer.UpdateActive) {
        // Runs before the completion check and gets the unclamped time: with a duration of 2 the
        // last call may receive 2.1.
        platform::Guarded("timer service frame timer update", [&] { timer.UpdateActive(timer.Timer); });
    }
    if (timer.Timer >= timer.duration) {
        if (timer.CompleteActive) {
            platform::Guarded("timer service frame timer", [&] { timer.CompleteActive(); });
        }
        // A looping timer fires once per step however far it jumped and keeps the surplus.
        if (timer.isLoop) {
            // After a 2.5 s game-time frame a one-second timer fires once and keeps 1.5, so a
            // following 0.1 s frame fires it again and leaves 0.6.
            timer.Timer -= timer.duration;
        } else {
            timer.isComplete = true;
        }
    }
    return timer.isComplete;
}

void TimeModule::AdvanceFrameTimers(Registry<FrameTimerDate>& registry, float elapseSeconds,
                                    float realElapseSeconds, bool collectCompleted) {
    if (registry.empty()) return;
    const uint64_t removals = m_removals;
    for (const auto& [id, timer] : detail::TakeSnapshot(registry)) {
        if (!detail::StillRegistered(registry, id, timer, m_removals != removals)) continue;
        const bool complete = AdvanceFrameTimer(*timer, elapseSeconds, realElapseSeconds);
        if (complete && collectCompleted &&
            std::find(m_CompleteFrameTimer.begin(), m_CompleteFrameTimer.end(), id) ==
                m_CompleteFrameTimer.end()) {
            // Only noted here; the entry stays in the registry, marked complete, until the next
            // step erases it.
            m_CompleteFrameTimer.push_back(id);
        }
    }
}

void TimeModule::StepFrameTimers(float elapseSeconds, float realElapseSeconds) {
    // Joins the callers' removals to the ids that completed in the previous step, listing each id
    // once.
    for (int id : m_CashCompleteFrameTimer) {
        if (std::find(m_CompleteFrameTimer.begin(), m_CompleteFrameTimer.end(), id) ==
            m_CompleteFrameTimer.end()) {
            m_CompleteFrameTimer.push_back(id);
        }
    }
    m_CashCompleteFrameTimer.clear();

    if (!m_CompleteFrameTimer.empty()) ++m_removals;
    for (int id : m_CompleteFrameTimer) {
        m_dicFrameTimer.erase(id);
        m_dicEverySecondTimer.erase(id);
        m_dicEveryMinuteTimer.erase(id);
        // Removed before its first step: it never joins.
        ErasePending(m_NewAddFrameTimer, id);
        ErasePending(m_NewAddEverySecond, id);
        ErasePending(m_NewAddEveryMinute, id);
    }
    m_CompleteFrameTimer.clear();

    MovePending(m_dicFrameTimer, m_NewAddFrameTimer, "frame timer");
    MovePending(m_dicEverySecondTimer, m_NewAddEverySecond, "every-second frame timer");
    MovePending(m_dicEveryMinuteTimer, m_NewAddEveryMinute, "every-minute frame timer");

    // Companions go before the main timers: with a duration of 3 and steps of 0.5, the third
    // every-second call comes just before completion.
    AdvanceFrameTimers(m_dicEverySecondTimer, elapseSeconds, realElapseSeconds, false);
    AdvanceFrameTimers(m_dicFrameTimer, elapseSeconds, realElapseSeconds, true);
    AdvanceFrameTimers(m_dicEveryMinuteTimer, elapseSeconds, realElapseSeconds, false);
}

// ---------------------------------------------------------------- pause and clearing

void TimeModule::GamePause(const ArgList& args) {
    // Only a leading bool that is true acts; resuming, passed as false, does nothing. The type
    // check keeps any_cast from throwing.
    if (args.empty() || args[0].type() != typeid(bool) || !std::any_cast<bool>(args[0])) return;
    const uint64_t removals = m_removals;
    for (const auto& [id, timer] : detail::TakeSnapshot(m_loopTimers)) {
        if (!timer->UseGamePause || !detail::StillRegistered(m_loopTimers, id, timer, m_removals != removals))
            continue;
        if (timer->CompleteActive) {
            // Reports the unfinished period: a 60 s timer at 42.8 passes 42, then starts again
            // from 0. IsPause is left as it was.
            const int seconds = detail::TruncToInt(timer->Timer);
            platform::Guarded("timer service game pause",
                              [&t = timer, seconds] { t->CompleteActive(seconds); });
        }
        timer->Timer = 0;
    }
}

void TimeModule::ClearTimer() {
    // Lets a walk that is under way, when a callback calls this, notice that its remaining entries
    // are gone.
    ++m_removals;
    m_completeHandles.clear();
    m_completeTimes.clear();
    m_everySecondHandles.clear();
    m_everyMillisecondHandles.clear();
    m_everyMinuteHandles.clear();
    m_loopTimers.clear();
    m_AddLoopTimerData.clear();
    m_loopTimerRemoveID.clear();
    m_dicFrameTimer.clear();
    m_dicEverySecondTimer.clear();
    m_dicEveryMinuteTimer.clear();
    m_NewAddFrameTimer.clear();
    m_NewAddEverySecond.clear();
    m_NewAddEveryMinute.clear();
    m_CashCompleteFrameTimer.clear();
    m_CompleteFrameTimer.clear();
    // Ids start again from 1, so the noted removals must be cleared too, or an old one would
    // delete a new timer. Ids kept by callers from before the clear may now name other timers.
    m_timeId = 0;
    m_lastTime = 0;
    m_lastMinute = 0;
}

void TimeModule::Shutdown() {
    // The frame-loop registration stays in place; only the timers go.
    ClearTimer();
}

}  // namespace numerge::time
