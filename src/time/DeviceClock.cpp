/*
 * Gives the local wall-clock time, either from a replacement source or from the system. Now asks
 * the source if one is set; otherwise SystemNow splits the system time into seconds and
 * milliseconds and has LocalTime convert the seconds.
 */
#include "time/DeviceClock.h"

#include <ctime>

#include "platform/engine/Engine.h"

namespace numerge::time {

namespace {
struct ClockState {
    DeviceClock::Source source;
    bool resetRegistered = false;
};

ClockState& State() {
    static ClockState state;
    return state;
}
}  // namespace

DateTime DeviceClock::Now() {
    auto& s = State();
    return s.source ? s.source() : SystemNow();
}

// The reset replaces the whole state, including resetRegistered, so the first Set after a reset
// registers the handler again.
void DeviceClock::Set(Source source) {
    auto& s = State();
    if (!s.resetRegistered) {
        s.resetRegistered = true;
        platform::ProcessReset::Register([] { State() = ClockState{}; });
    }
    s.source = std::move(source);
}

// With a 32-bit limit, second 2200000000 becomes 1316387200 after one span; that is looked up in
// 2011 and moved on to 2039.
DateTime DeviceClock::LocalTime(int64_t unixSeconds, int64_t widest) {
    namespace chr = std::chrono;
    constexpr int64_t kSpanYears = 28;
    constexpr int64_t kSpanSeconds = 10227LL * 86400;  // 28 years of 365 days and 7 leap days
    int64_t years = 0;
    int64_t secs = unixSeconds;
    while (secs > widest) secs -= kSpanSeconds, years += kSpanYears;
    const std::time_t t = static_cast<std::time_t>(secs);
    std::tm local{};
    if (!localtime_r(&t, &local)) return DateTime{chr::milliseconds{unixSeconds * 1000}};  // as UTC
    // tm_year counts from 1900 and tm_mon from 0. 29 February stays valid, as 28 years later is
    // again a leap year here.
    const chr::year_month_day ymd{chr::year{static_cast<int>(local.tm_year + 1900 + years)},
                                  chr::month{static_cast<unsigned>(local.tm_mon + 1)},
                                  chr::day{static_cast<unsigned>(local.tm_mday)}};
    return DateTime{chr::local_days{ymd}} + chr::hours{local.tm_hour} + chr::minutes{local.tm_min} +
           chr::seconds{local.tm_sec};
}

DateTime DeviceClock::SystemNow() {
    namespace chr = std::chrono;
    const auto now = chr::system_clock::now();
    const int64_t ms = chr::duration_cast<chr::milliseconds>(now.time_since_epoch()).count();
    // Rounds down before 1970 too: -1 ms gives second -1 and a remainder of 999 ms, not a negative
    // one.
    const int64_t secs = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    // The local time of a second is worked out once (zone and daylight saving change on whole
    // seconds); the frames within that second add their milliseconds.
    thread_local int64_t cachedSecs = 0;
    // Kept per thread, so no lock is needed.
    thread_local DateTime cachedLocal{};
    thread_local bool cached = false;
    if (!cached || secs != cachedSecs) {
        cachedLocal = LocalTime(secs);
        cachedSecs = secs;
        cached = true;
    }
    return cachedLocal + chr::milliseconds{ms - secs * 1000};
}

}  // namespace numerge::time
