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

void DeviceClock::Set(Source source) {
    auto& s = State();
    if (!s.resetRegistered) {
        s.resetRegistered = true;
        platform::ProcessReset::Register([] { State() = ClockState{}; });
    }
    s.source = std::move(source);
}

DateTime DeviceClock::SystemNow() {
    namespace chr = std::chrono;
    const auto now = chr::system_clock::now();
    const std::time_t secs = chr::system_clock::to_time_t(now);
    // The local time of a second is worked out once (zone and daylight saving change on whole
    // seconds); the frames within that second add their milliseconds.
    thread_local std::time_t cachedSecs = 0;
    thread_local DateTime cachedLocal{};
    thread_local bool cached = false;
    if (!cached || secs != cachedSecs) {
        std::tm local{};
        localtime_r(&secs, &local);
        const chr::year_month_day ymd{chr::year{local.tm_year + 1900},
                                      chr::month{static_cast<unsigned>(local.tm_mon + 1)},
                                      chr::day{static_cast<unsigned>(local.tm_mday)}};
        cachedLocal = DateTime{chr::local_days{ymd}} + chr::hours{local.tm_hour} +
                      chr::minutes{local.tm_min} + chr::seconds{local.tm_sec};
        cachedSecs = secs;
        cached = true;
    }
    const auto ms = chr::duration_cast<chr::milliseconds>(now.time_since_epoch()).count() % 1000;
    return cachedLocal + chr::milliseconds{ms < 0 ? ms + 1000 : ms};
}

}  // namespace numerge::time
