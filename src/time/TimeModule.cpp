// The timer service: clocks, life on the frame loop, deadlines and periodic callbacks.
#include "time/TimeModule.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/Guard.h"
#include "platform/services/NumberText.h"
#include "time/DeviceClock.h"
#include "time/TimeModuleDetail.h"

namespace numerge::time {

namespace chr = std::chrono;

namespace {

// Values the whole process shares (every service instance and the time texts read them).
struct SharedState {
    // Origin of the service clock: times are milliseconds counted from here.
    DateTime startTime = TimeModule::defaultTime();
    // Milliseconds added to the device's elapsed time to reach server time; 0 until SetServerTime
    // is called.
    double timeDifference = 0;
    bool isInit = false;
    // Device time as last read by Step or GetNowTime, without the server difference.
    DateTime now = TimeModule::defaultTime();
    bool IsFocus = true;
};

struct SharedHolder {
    SharedState state;
    bool resetRegistered = false;
};

// The reset replaces the whole holder, flag included, so shared values return to their defaults
// and the next access registers the reset again.
SharedHolder& Holder() {
    static SharedHolder holder;
    if (!holder.resetRegistered) {
        holder.resetRegistered = true;
        platform::ProcessReset::Register([] { Holder() = SharedHolder{}; });
    }
    return holder;
}

SharedState& Shared() {
    return Holder().state;
}

// Points at the most recently constructed service without owning it.
TimeModule*& CurrentSlot() {
    static TimeModule* current = nullptr;
    return current;
}

// The check comes before narrowing: 2147483647999 ms still gives 2147483647, while one millisecond
// more throws.
int SecondsAsInt(int64_t ms, const char* what) {
    const int64_t secs = ms / 1000;  // truncates toward zero
    if (secs < std::numeric_limits<int>::min() || secs > std::numeric_limits<int>::max()) {
        throw std::out_of_range(std::string(what) + ": seconds do not fit an int");
    }
    return static_cast<int>(secs);
}

}  // namespace

namespace detail {

// Converting an out-of-range double to int is undefined in C++, so NaN becomes 0 and values beyond
// either limit are clamped. Fractions are cut toward zero: -1.9 gives -1.
int TruncToInt(double v) {
    if (std::isnan(v)) return 0;
    v = std::trunc(v);
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

}  // namespace detail

// ---------------------------------------------------------------- life

TimeModule::TimeModule(Clocks clocks) : m_clocks(std::move(clocks)) {
    // Clocks passed in by the creator are kept; just the empty ones get the device and engine
    // defaults.
    if (!m_clocks.wallClock) m_clocks.wallClock = [] { return DeviceClock::Now(); };
    if (!m_clocks.realSecondsSinceStartup) {
        m_clocks.realSecondsSinceStartup = [] {
            return static_cast<double>(platform::Engine::RealTimeMicros()) / 1e6;
        };
    }
    // Constructing a service puts the shared origin back to the default, undoing an earlier
    // SetStartTime. The server difference is left alone.
    Shared().startTime = defaultTime();
    CurrentSlot() = this;
}

TimeModule::~TimeModule() {
    DetachFromFrameLoop();
    // If a newer service has taken the slot, destroying an older one must not clear it.
    if (CurrentSlot() == this) CurrentSlot() = nullptr;
}

TimeModule* TimeModule::Current() {
    return CurrentSlot();
}

void TimeModule::AttachToFrameLoop() {
    // A non-negative id marks the service as attached, so a repeated call does not register a
    // second updater that would step everything twice.
    if (m_updaterId >= 0) return;
    m_updaterId = platform::Engine::AddUpdater(platform::UpdatePhase::TimerService,
                                               [this](float elapse, float real) { Step(elapse, real); });
    // The app's focus notifications are the service's GameFocus event.
    m_focusListenerId = platform::Engine::AddFocusListener([this](bool hasFocus) { GameFocus({hasFocus}); });
}

void TimeModule::DetachFromFrameLoop() {
    if (m_updaterId < 0) return;
    // Both registered callbacks capture this, so they have to be gone before the object is. The
    // destructor relies on this call for that.
    platform::Engine::RemoveUpdater(m_updaterId);
    platform::Engine::RemoveListener(m_focusListenerId);
    m_updaterId = -1;
    m_focusListenerId = -1;
}

// ---------------------------------------------------------------- process-wide values

DateTime TimeModule::defaultTime() {
    return MakeDateTime(1970, 1, 1, 8, 0, 0);
}
DateTime TimeModule::startTime() {
    return Shared().startTime;
}
double TimeModule::timeDifference() {
    return Shared().timeDifference;
}
bool TimeModule::isInit() {
    return Shared().isInit;
}
DateTime TimeModule::now() {
    return Shared().now;
}
bool TimeModule::IsFocus() {
    return Shared().IsFocus;
}

int TimeModule::GetTimeId() {
    return NextId();
}

// ---------------------------------------------------------------- service clock

DateTime TimeModule::WallNow() const {
    return m_clocks.wallClock();
}

double TimeModule::GetTime(DateTime t) const {
    // Service time in milliseconds: with 97500 ms elapsed since the start time and a difference of
    // 2500, the result is 100000. Deadlines are compared with this value.
    return static_cast<double>(MillisecondsBetween(Shared().startTime, t)) + Shared().timeDifference;
}

double TimeModule::GetNowTime() {
    // Also refreshes the shared now, so calling this between steps changes what now() returns.
    Shared().now = WallNow();
    return GetTime(Shared().now);
}

int TimeModule::GetNowTimeInt() {
    // Whole device seconds since the start time. Unlike GetNowTime, this and GetNowTimeLong leave
    // out the server difference and do not touch the shared now.
    return SecondsAsInt(MillisecondsBetween(Shared().startTime, WallNow()), "GetNowTimeInt");
}

int64_t TimeModule::GetNowTimeLong() {
    return MillisecondsBetween(Shared().startTime, WallNow()) / 1000;
}

void TimeModule::SetServerTime(double t) {
    auto& s = Shared();
    // The first call in the process sets the second tick back to 0, so the next Step with a
    // service time of at least 1000 ms runs the per-second pass at once.
    if (!s.isInit) {
        m_lastTime = 0;
        s.isInit = true;
    }
    // Takes t in seconds and stores the gap to the device clock: t = 100 with 97500 ms elapsed
    // gives 2500. Later readings add this gap, so service time goes on at the device's pace.
    s.timeDifference = t * 1000.0 - static_cast<double>(MillisecondsBetween(s.startTime, WallNow()));
}

int TimeModule::GetToDayZeroTime() {
    // The result is the midnight that ends the device's current day, in seconds since the start
    // time. On 2 January 1970 with the default start it is 40 hours, or 144000.
    const auto today = chr::floor<chr::days>(DeviceClock::Now());
    return SecondsAsInt(MillisecondsBetween(Shared().startTime, DateTime{today + chr::days{1}}),
                        "GetToDayZeroTime");
}

int TimeModule::GetNextDayTwoTime() {
    // One day after GetToDayZeroTime: the midnight that ends tomorrow.
    const auto today = chr::floor<chr::days>(DeviceClock::Now());
    return SecondsAsInt(MillisecondsBetween(Shared().startTime, DateTime{today + chr::days{2}}),
                        "GetNextDayTwoTime");
}

void TimeModule::SetStartTime(int year, int month, int day) {
    // Moves the origin for all instances. Deadlines already registered and the server difference
    // are stored as plain milliseconds and are not converted, so set the start time before using
    // either.
    Shared().startTime = MakeDateTime(year, month, day);
}

// ---------------------------------------------------------------- deadlines and periodic callbacks

int TimeModule::RegisterDeadLine(double end, CompleteHandler c, EveryHandle e, bool everyMillisecond) {
    // Without a completion callback nothing is registered, not even the periodic one, and the
    // caller gets -1.
    if (!c) return -1;
    const int id = NextId();
    m_completeHandles[id] = std::make_shared<CompleteHandler>(std::move(c));
    m_completeTimes[id] = end;
    if (e) {
        // The periodic callback is filed under the deadline's own id. That lets StepEvery find the
        // end time and work out what remains, and lets one Remove delete both.
        auto& registry = everyMillisecond ? m_everyMillisecondHandles : m_everySecondHandles;
        registry[id] = std::make_shared<EveryHandleData>(EveryHandleData{std::move(e), 1, 0.0f});
    }
    return id;
}

// The period counts units of the chosen registry: seconds, milliseconds or minutes. With no
// deadline under the id, the callback receives 0 as the remaining time.
int TimeModule::RegisterEvery(Registry<EveryHandleData>& registry, EveryHandle e, int period) {
    if (!e) return -1;
    const int id = NextId();
    registry[id] = std::make_shared<EveryHandleData>(EveryHandleData{std::move(e), period, 0.0f});
    return id;
}

int TimeModule::AddDeadLine(double deadLine, CompleteHandler c, EveryHandle e) {
    return RegisterDeadLine(deadLine, std::move(c), std::move(e), false);
}

int TimeModule::AddDeadLineStr(const std::string& deadLineStr, CompleteHandler c, EveryHandle e) {
    // Tested before parsing, so a missing callback returns -1 even when the text is not a number.
    if (!c) return -1;
    size_t first = deadLineStr.find_first_not_of(" \t\r\n");
    size_t last = deadLineStr.find_last_not_of(" \t\r\n");
    double seconds = 0;
    // Blank text has no first character, and the pointer arithmetic below must not run for it.
    bool ok = first != std::string::npos;
    if (ok) {
        const char* begin = deadLineStr.data() + first;
        const char* end = deadLineStr.data() + last + 1;
        // One leading plus sign is skipped before parsing, so " +12.5 " becomes a deadline at
        // 12500 ms.
        if (*begin == '+') ++begin;
        ok = platform::ParseFloating(std::string_view(begin, static_cast<size_t>(end - begin)), seconds) &&
             std::isfinite(seconds);
    }
    if (!ok) throw std::invalid_argument("AddDeadLineStr: '" + deadLineStr + "' is not a number of seconds");
    return AddDeadLine(seconds * 1000.0, std::move(c), std::move(e));
}

int TimeModule::AddCoundDown(int sec, CompleteHandler c, EveryHandle e) {
    if (!c) return -1;
    // The end is fixed now on the service clock, so a later SetServerTime shortens or lengthens
    // the countdown. Widening to double first keeps sec * 1000 from overflowing an int.
    return RegisterDeadLine(GetNowTime() + static_cast<double>(sec) * 1000.0, std::move(c), std::move(e),
                            false);
}

int TimeModule::AddCoundDown2(int ms, CompleteHandler c, EveryHandle e) {
    if (!c) return -1;
    // The last argument files the periodic callback with the millisecond timers, so its remaining
    // time is in milliseconds, not seconds.
    return RegisterDeadLine(GetNowTime() + static_cast<double>(ms), std::move(c), std::move(e), true);
}

int TimeModule::AddSecond(EveryHandle e, int t) {
    return RegisterEvery(m_everySecondHandles, std::move(e), t);
}

int TimeModule::AddMillisecond(EveryHandle e, int t) {
    return RegisterEvery(m_everyMillisecondHandles, std::move(e), t);
}

int TimeModule::AddMinute(EveryHandle e, int t) {
    if (!e) return -1;
    // The minute mark does not move while no minute timer exists. Without this restart, an old
    // mark would make the first timer fire too early. Timers added later join the minute already
    // running.
    if (m_everyMinuteHandles.empty()) m_lastMinute = GetNowTime();
    return RegisterEvery(m_everyMinuteHandles, std::move(e), t);
}

void TimeModule::Remove(int id) {
    // Tells a StepEvery pass in progress that its snapshot may hold entries which are gone.
    ++m_removals;
    // An id can sit in several maps at once, and erasing an absent one does nothing, so unknown
    // ids and repeated calls are harmless.
    m_completeHandles.erase(id);
    m_completeTimes.erase(id);
    m_everySecondHandles.erase(id);
    m_everyMillisecondHandles.erase(id);
    m_everyMinuteHandles.erase(id);
}

int TimeModule::SetDeadLine(int s, CompleteHandler c, EveryHandle e) {
    // The seconds are an absolute point on the service clock, not a delay from now; SetCountDown
    // takes a delay.
    return AddDeadLine(static_cast<double>(s) * 1000.0, std::move(c), std::move(e));
}
int TimeModule::SetDeadLineStr(const std::string& s, CompleteHandler c, EveryHandle e) {
    return AddDeadLineStr(s, std::move(c), std::move(e));
}
int TimeModule::SetDeadLineMs(double ms, CompleteHandler c, EveryHandle e) {
    return AddDeadLine(ms, std::move(c), std::move(e));
}
int TimeModule::SetCountDown(int sec, CompleteHandler c, EveryHandle e) {
    return AddCoundDown(sec, std::move(c), std::move(e));
}
int TimeModule::SetCountDownByMillisecond(int ms, CompleteHandler c, EveryHandle e) {
    return AddCoundDown2(ms, std::move(c), std::move(e));
}
int TimeModule::SetEverySecond(EveryHandle e, int t) {
    return AddSecond(std::move(e), t);
}
int TimeModule::SetEveryMilliSecond(EveryHandle e, int t) {
    return AddMillisecond(std::move(e), t);
}
int TimeModule::SetEveryMinute(EveryHandle e, int t) {
    return AddMinute(std::move(e), t);
}
void TimeModule::RemoveTime(int id) {
    Remove(id);
}

// ---------------------------------------------------------------- the step

void TimeModule::Step(float elapseSeconds, float realElapseSeconds) {
    auto& s = Shared();
    s.now = WallNow();
    m_frameRealTime = m_clocks.realSecondsSinceStartup();
    // One reading serves all the passes below, so they agree on the time even if a callback runs
    // long.
    const double t = GetTime(s.now);

    // Deadlines go first. One that fires is removed here, so its periodic callback does not run
    // again in the same step.
    if (!m_completeHandles.empty()) StepDeadLines(t);
    // After a slow frame the pass still runs once, with the whole gap as its amount: 2500 ms since
    // the last tick adds 2.5 seconds to each entry.
    if (t - m_lastTime >= 1000.0) {
        StepEvery(m_everySecondHandles, t, 1000.0, static_cast<float>((t - m_lastTime) / 1000.0));
        m_lastTime = t;
    }
    if (t > m_lastMillisecond) {
        StepEvery(m_everyMillisecondHandles, t, 1.0, static_cast<float>(t - m_lastMillisecond));
        m_lastMillisecond = t;
    }
    // The mark moves only when there are minute timers, unlike the second mark above; AddMinute
    // restarts it for the first one.
    if (t - m_lastMinute >= 60000.0 && !m_everyMinuteHandles.empty()) {
        StepEvery(m_everyMinuteHandles, t, 60000.0, static_cast<float>((t - m_lastMinute) / 60000.0));
        m_lastMinute = t;
    }

    StepLoopTimers(elapseSeconds, realElapseSeconds);
    StepFrameTimers(elapseSeconds, realElapseSeconds);
    // Computed afresh, because callbacks may have changed the server difference or the shared now
    // during the step.
    AskForNextFrame(GetTime(s.now));
}

// A window loop that sleeps between frames wakes for the next thing the service has to do.
void TimeModule::AskForNextFrame(double t) {
    constexpr int64_t kPoll = 50000;  // timers stepped every frame: the idle pace of old
    if (!m_everyMillisecondHandles.empty() || !m_loopTimers.empty() || !m_AddLoopTimerData.empty() ||
        !m_dicFrameTimer.empty()) {
        platform::Engine::WakeWithin(kPoll);
        return;
    }
    auto inMs = [](double ms) {
        // Turns milliseconds into microseconds. Rounding up avoids waking just before the due
        // time, and anything overdue becomes 0.
        platform::Engine::WakeWithin(static_cast<int64_t>(std::ceil(std::max(0.0, ms) * 1000.0)));
    };
    // Minute timers are covered by the second tick too. With 300 ms gone since the last tick, the
    // wake-up is asked for within 700 ms.
    if (!m_everySecondHandles.empty() || !m_dicEverySecondTimer.empty() || !m_everyMinuteHandles.empty() ||
        !m_dicEveryMinuteTimer.empty())
        inMs(1000.0 - (t - m_lastTime));
    for (const auto& [id, end] : m_completeTimes) inMs(end - t);
}

void TimeModule::StepDeadLines(double t) {
    // The ids due now, in id order; a callback may remove a later one before its turn.
    std::vector<int> due;
    for (const auto& [id, end] : m_completeTimes)
        if (t >= end) due.push_back(id);
    std::vector<int> fired;
    for (int id : due) {
        const auto h = m_completeHandles.find(id);
        const auto end = m_completeTimes.find(id);
        // Looked up again because an earlier callback in this loop may have removed this id.
        // Deadlines added by a callback are not in the list and wait for the next step.
        if (h == m_completeHandles.end() || !h->second || !*h->second || end == m_completeTimes.end() ||
            !(t >= end->second)) {
            continue;
        }
        const std::shared_ptr<CompleteHandler> handler = h->second;  // alive through the call
        platform::Guarded("timer service deadline", [&] { (*handler)(id); });
        fired.push_back(id);
    }
    // Removal waits until the loop is over, so during its own callback an id still counts as held.
    for (int id : fired) Remove(id);
}

void TimeModule::StepEvery(Registry<EveryHandleData>& registry, double t, double unitMs, float added) {
    if (registry.empty()) return;
    const uint64_t removals = m_removals;
    // Callbacks may add or remove timers while this loop runs, so it walks a snapshot. New timers
    // wait for a later pass, and removed ones are filtered out by the check below.
    for (const auto& [id, entry] : detail::TakeSnapshot(registry)) {
        if (!entry || !entry->handle || !detail::StillRegistered(registry, id, entry, m_removals != removals))
            continue;
        entry->curTime += added;
        // With a period of 3, passes of 1.0 fire on the third.
        if (entry->curTime < static_cast<float>(entry->maxTime)) continue;
        // With 61500 ms left, a per-second callback receives 61 and a per-minute one receives 1.
        int remaining = 0;
        // Whole ms, then whole units, in double: a deadline weeks away overflows an int of ms but
        // not of seconds or minutes.
        if (const auto end = m_completeTimes.find(id); end != m_completeTimes.end())
            remaining = detail::TruncToInt(std::trunc(std::trunc(end->second - t) / unitMs));
        platform::Guarded("timer service periodic callback",
                          [&e = entry, id = id, remaining] { e->handle(id, remaining); });
        // Counting restarts from zero, so any overshoot is dropped: reaching 3.5 with a period of
        // 3 does not carry 0.5 over.
        entry->curTime = 0;
    }
}

// ---------------------------------------------------------------- framework events

void TimeModule::GameFocus(const ArgList& args) {
    // The type is tested first so that the cast below cannot fail; a wrong argument leaves the
    // focus state unchanged.
    if (args.empty() || args[0].type() != typeid(bool)) {
        throw std::invalid_argument("GameFocus expects a bool as its first argument");
    }
    Shared().IsFocus = std::any_cast<bool>(args[0]);
}

bool TimeModule::Holds(int id) const {
    // Queued entries count as held too, so an id is found before its timer has left the queue.
    // Empty slots are skipped.
    auto pending = [id](const auto& queue) {
        for (const auto& p : queue)
            if (p && p->id == id) return true;
        return false;
    };
    return m_completeHandles.count(id) || m_completeTimes.count(id) || m_everySecondHandles.count(id) ||
           m_everyMillisecondHandles.count(id) || m_everyMinuteHandles.count(id) || m_loopTimers.count(id) ||
           m_dicFrameTimer.count(id) || m_dicEverySecondTimer.count(id) || m_dicEveryMinuteTimer.count(id) ||
           pending(m_AddLoopTimerData) || pending(m_NewAddFrameTimer) || pending(m_NewAddEverySecond) ||
           pending(m_NewAddEveryMinute);
}

}  // namespace numerge::time
