// Time services: the timer service's per-frame step with many timers registered, and the time texts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/services/Log.h"
#include "time/NetDateTime.h"
#include "time/TimeHelper.h"
#include "time/TimeModule.h"

namespace {

using numerge::time::DateTime;
using numerge::time::MakeDateTime;
using numerge::time::TimeHelper;
using numerge::time::TimeModule;

// Which timers the service holds: one family, or all of them at once.
enum Family { Deadlines, Seconds, Milliseconds, Minutes, LoopTimers, FrameTimers, All };

// Indexed by the Family value, so the names must keep the enum's order. The first name mentions
// seconds because a deadline is registered with a per-second callback as well.
const char* FamilyName(int family) {
    static const char* names[] = {
        "deadlines+every-second", "every-second", "every-millisecond", "every-minute", "loop timers",
        "frame timers",           "all families"};
    return names[family];
}

// A service on a virtual clock stepped at 60 frames per second, holding `count` timers of a family
// (of each family for All). Deadlines lie far ahead, so every step walks the whole registry.
struct Bench {
    // The only source of time for the service, moved on by Frame alone, so a run doesn't depend on
    // the real clock.
    int64_t micros = 0;
    DateTime base = MakeDateTime(2024, 3, 5, 12, 0, 0);
    std::unique_ptr<TimeModule> service;
    // Raised by every callback, whichever timer it belongs to.
    long calls = 0;

    Bench(int family, int count) {
        // Both clocks read micros through this, so a Bench must stay at one address once built.
        // After one frame the date is 16 ms past base, the fraction being cut off, and the other
        // clock reads 0.016667 s.
        service = std::make_unique<TimeModule>(
            TimeModule::Clocks{[this] { return base + std::chrono::milliseconds(micros / 1000); },
                               [this] { return micros / 1e6; }});
        Frame();
        // With All, each pass adds one timer of each of the six families, so a count of 1000
        // registers 6000.
        for (int i = 0; i < count; ++i) {
            auto every = [this](int, int) { ++calls; };
            if (family == Deadlines || family == All)
                service->AddCoundDown(
                    1000000 + i, [this](int) { ++calls; }, every);
            // The remainders spread the intervals evenly: of 1000 timers, 200 get each value from
            // 1 to 5 here, and 20 get each value from 1 to 50 on the next line.
            if (family == Seconds || family == All) service->AddSecond(every, 1 + i % 5);
            if (family == Milliseconds || family == All) service->AddMillisecond(every, 1 + i % 50);
            if (family == Minutes || family == All) service->AddMinute(every, 1);
            if (family == LoopTimers || family == All)
                service->AddLoopTimer(
                    1 + i % 5, i % 2 == 0, [this](int) { ++calls; }, true, i % 3 != 0);
            if (family == FrameTimers || family == All) {
                service->AddFrameTimer(
                    1e6f, i % 2 == 0, [this] { ++calls; }, [this](float) { ++calls; }, [this] { ++calls; });
            }
        }
        Frame();  // queued loop and frame timers join
    }

    // The clock moves before the step, so the service sees the new time. Both amounts must agree,
    // or the clock and the elapsed time passed in would drift apart.
    void Frame() {
        micros += 16667;
        service->Step(0.016667f, 0.016667f);
    }
};

// The timers are registered before the loop, so only the steps are timed.
void BM_TimerServiceStep(benchmark::State& state) {
    numerge::platform::Log::SetConsoleEnabled(false);
    const int family = static_cast<int>(state.range(0));
    Bench bench(family, static_cast<int>(state.range(1)));
    for (auto _ : state) bench.Frame();
    benchmark::DoNotOptimize(bench.calls);
    state.SetLabel(FamilyName(family));
    // The two extra steps are those of the constructor, whose callbacks are in the count too.
    state.counters["callbacks/step"] =
        benchmark::Counter(static_cast<double>(bench.calls) / static_cast<double>(state.iterations() + 2));
}
BENCHMARK(BM_TimerServiceStep)
    ->ArgsProduct({{Deadlines, Seconds, Milliseconds, Minutes, LoopTimers, FrameTimers, All}, {1000}})
    ->Args({All, 10000})
    ->Unit(benchmark::kMicrosecond);

// The durations stay below 400,000 s, which is over four days, so the texts with days get non-zero
// ones as well. Tripled, the value still fits an int.
void BM_DurationTexts(benchmark::State& state) {
    int sec = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        sec = (sec + 7919) % 400000;
        bytes += TimeHelper::ToHHMMSS(sec).size();
        bytes += TimeHelper::ToDDHHMMSS(sec).size();
        bytes += TimeHelper::MSecondToString(sec * 3).size();
        // Reads the fourth element, so the result must hold at least four.
        bytes += TimeHelper::ToDDHHMMSSByArray(sec)[3];
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_DurationTexts);

void BM_DateTexts(benchmark::State& state) {
    int64_t ms = 1709611200000;
    size_t bytes = 0;
    for (auto _ : state) {
        // One millisecond short of a day, so the date changes each time and the time of day slips
        // back slowly.
        ms += 86399999;
        bytes += TimeHelper::ToLongTimeString(ms).size();
        bytes += TimeHelper::ToSDKNotificationformat(TimeHelper::ToDateTime(ms)).size();
        // The lowest bit is enough to make the result count as used.
        bytes += static_cast<size_t>(TimeHelper::ToTimestampLong(TimeHelper::ToDateTime(ms)) & 1);
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_DateTexts);

// Takes in turn a well-formed date, the same date with the wrong weekday, and text that is no
// date, so the time is an average over the three.
void BM_GMTStrParse(benchmark::State& state) {
    const std::string texts[] = {"Tue, 05 Mar 2024 04:00:00 GMT", "Mon, 05 Mar 2024 04:00:00 GMT", "garbage"};
    size_t ok = 0, i = 0;
    for (auto _ : state) {
        DateTime out;
        ok += numerge::time::NetDateTime::GMTStrParse(texts[i++ % 3], out) ? 1 : 0;
    }
    benchmark::DoNotOptimize(ok);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GMTStrParse);

}  // namespace
