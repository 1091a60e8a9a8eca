/*
 * Drives TimeModule through a hand-stepped clock and checks when its countdowns, deadlines,
 * periodic callbacks, loop timers and frame timers fire, and with which arguments. Each frame
 * moves the virtual real time first and then steps the service, so callbacks see the new time.
 * Countdowns, deadlines and periodic callbacks are measured on the service clock, whereas loop and
 * frame timers add up the game or real seconds handed to each step. Focus, pause, server time and
 * changes made from inside callbacks are checked against both kinds. The last but one test
 * replaces the hand stepping with the engine's frame loop.
 */
#include "time/TimeModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/services/Log.h"
#include "time/DeviceClock.h"

namespace numerge::time {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// The timer service on a virtual wall clock and a virtual real-time clock, stepped by hand.
class TimeModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetConsoleEnabled(false);
        Restart();
    }
    void TearDown() override {
        service.reset();
        platform::ProcessReset::RunAll();
    }

    // A new process with a new service; table rows call it to start afresh.
    void Restart() {
        // The old service goes before the state it ran on is reset, and the clock returns to zero
        // before a new service can read it.
        service.reset();
        platform::ProcessReset::RunAll();
        realMicros = 0;
        DeviceClock::Set([this] { return Wall(); });
        // The first clock gives the wall time, the second the real time in seconds. Both read
        // realMicros, so they move together.
        service = std::make_unique<TimeModule>(
            TimeModule::Clocks{[this] { return Wall(); }, [this] { return realMicros / 1e6; }});
        Frame(0.1);  // the first step settles the once-a-second tick
    }

    // realMicros is finer than the milliseconds wanted here, so the reading is floored and never
    // runs ahead of real time.
    DateTime Wall() const { return base + std::chrono::floor<milliseconds>(microseconds(realMicros)); }

    // One frame of `realSeconds`; the game advances by that times the time scale.
    void Frame(double realSeconds, double timeScale = 1.0) {
        // Time is summed in whole microseconds so that long runs don't gather floating-point
        // error: a 1/60 s frame adds 16667.
        realMicros += std::llround(realSeconds * 1e6);
        service->Step(static_cast<float>(realSeconds * timeScale), static_cast<float>(realSeconds));
    }
    void Run(double seconds, double frameSeconds, double timeScale = 1.0) {
        // Rounding matters because a quotient can fall just short of a whole number: 0.3 / 0.1 is
        // slightly below 3 in double and would be cut to 2 frames.
        const int frames = static_cast<int>(std::lround(seconds / frameSeconds));
        for (int i = 0; i < frames; ++i) Frame(frameSeconds, timeScale);
    }
    // Milliseconds of the service clock since the warm-up frame.
    double Elapsed() const { return static_cast<double>(realMicros) / 1000.0 - 100.0; }

    // The clocks read this through the fixture, so a test can move the date while the service is
    // running.
    DateTime base = MakeDateTime(2024, 3, 1, 12, 0, 0);
    int64_t realMicros = 0;
    std::unique_ptr<TimeModule> service;
};

struct Call {
    int id;
    int time;
    // Lets EXPECT_EQ compare whole vectors of calls, order included.
    bool operator==(const Call&) const = default;
};

TEST_F(TimeModuleTest, CountdownTicksEachSecondThenCompletesOnce) {
    // Registered some time after a second tick; ticks fall 1 s, 2 s, 3 s after the warm-up frame.
    struct Case {
        double registerAfter;  // seconds after the warm-up frame
        std::vector<int> remaining;
        double completesAt;  // seconds after the warm-up frame
    };
    // Remaining time is cut to whole seconds. Registered at 0.3 s, the countdown ends at 3.3 s,
    // and the ticks at 1, 2 and 3 s find 2.3, 1.3 and 0.3 s left, hence 2, 1, 0.
    const Case cases[] = {
        {0.0, {2, 1}, 3.0},  // the third tick coincides with the end: the deadline comes first
        {0.3, {2, 1, 0}, 3.3},
        {0.9, {2, 1, 0}, 3.9},
    };
    for (const auto& c : cases) {
        Restart();
        Run(c.registerAfter, 0.1);
        std::vector<Call> every;
        std::vector<int> completed;
        double completedAt = -1;
        const int id = service->AddCoundDown(
            3,
            [&](int i) {
                completed.push_back(i);
                completedAt = Elapsed() / 1000.0;
            },
            [&](int i, int t) {
                every.push_back({i, t});
            });
        ASSERT_GT(id, 0);
        // Runs well past each end, so a second completion or a late tick would show up in the
        // lists.
        Run(6.0, 0.1);
        std::vector<Call> expected;
        for (int r : c.remaining) expected.push_back({id, r});
        EXPECT_EQ(every, expected) << "registered after " << c.registerAfter;
        EXPECT_EQ(completed, std::vector<int>{id});
        EXPECT_NEAR(completedAt, c.completesAt, 1e-6);
        EXPECT_FALSE(service->Holds(id));
    }
}

TEST_F(TimeModuleTest, MillisecondCountdownReportsRemainingMilliseconds) {
    std::vector<Call> every;
    int completed = 0;
    const int id = service->AddCoundDown2(
        250, [&](int) { ++completed; },
        [&](int i, int t) {
            every.push_back({i, t});
        });
    // Frames fall at 100, 200 and 300 ms. The first two leave 150 and 50 ms; the third is past the
    // end, so it completes without another tick.
    Run(0.5, 0.1);
    EXPECT_EQ(every, (std::vector<Call>{{id, 150}, {id, 50}}));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(service->Holds(id));
}

TEST_F(TimeModuleTest, PeriodicCallbacksOfEachUnit) {
    struct Case {
        const char* what;
        // A pointer to member lets one loop try each registration method and its alias.
        int (TimeModule::*add)(EveryHandle, int);
        int period;
        double runSeconds;
        int calls;
    };
    // The 250 ms row shows that a period is counted from the frame that fired. With 100 ms frames
    // it fires at 300, 600 and 900 ms, three times in a second; a fixed 250 ms grid would give
    // four.
    const Case cases[] = {
        {"every 2 s", &TimeModule::AddSecond, 2, 10.0, 5},
        {"every 1 s (alias)", &TimeModule::SetEverySecond, 1, 3.0, 3},
        {"every 250 ms", &TimeModule::AddMillisecond, 250, 1.0, 3},
        {"every 1 min", &TimeModule::AddMinute, 1, 125.0, 2},
        {"every 2 min (alias)", &TimeModule::SetEveryMinute, 2, 125.0, 1},
    };
    for (const auto& c : cases) {
        Restart();
        std::vector<Call> calls;
        // unique_ptr has no ->* operator, so the member pointer is applied to the raw pointer.
        const int id = (service.get()->*c.add)([&](int i, int t) { calls.push_back({i, t}); }, c.period);
        Run(c.runSeconds, 0.1);
        // A periodic entry has no end to count down to, so its second argument is 0.
        EXPECT_EQ(calls, std::vector<Call>(c.calls, Call{id, 0})) << c.what;
        EXPECT_EQ((service.get()->*c.add)(nullptr, c.period), -1) << c.what;
    }
}

TEST_F(TimeModuleTest, RegistrationsShareOneIdCounterAndNeedTheirCallback) {
    auto done = [](int) {};
    EXPECT_EQ(service->AddCoundDown(3, nullptr, [](int, int) {}), -1);
    EXPECT_EQ(service->AddDeadLine(5, nullptr), -1);
    // A refused registration uses up no id.
    EXPECT_EQ(service->timeId(), 0);
    EXPECT_EQ(service->AddCoundDown(3, done), 1);
    // Reading an id this way also takes it, which is why the next timer gets 3.
    EXPECT_EQ(service->GetTimeId(), 2);
    EXPECT_EQ(service->AddLoopTimer(
                  1, [](int) {}, true, true),
              3);
    EXPECT_EQ(service->AddFrameTimer(1, true, [] {}), 4);
    EXPECT_EQ(service->AddSecond([](int, int) {}, 1), 5);
    EXPECT_TRUE(service->everySecondHandles().count(5));
    EXPECT_TRUE(service->completeTimes().count(1));
    EXPECT_TRUE(service->Holds(3));  // waiting for its first step
    EXPECT_TRUE(service->Holds(4));
    service->ClearTimer();
    for (int id = 1; id <= 5; ++id) EXPECT_FALSE(service->Holds(id)) << id;
    EXPECT_EQ(service->timeId(), 0);
    EXPECT_EQ(service->lastTime(), 0);
    // Clearing restarts the counter, so an id kept from before ClearTimer can later name a
    // different entry.
    EXPECT_EQ(service->AddCoundDown(1, done), 1);
}

TEST_F(TimeModuleTest, DeadlineFormsAndAliasesRegisterTheirEnd) {
    const double now = service->GetNowTime();
    struct Case {
        const char* what;
        std::function<int(TimeModule&)> add;
        double end;
        // Tells which registry should hold the tick callback: the one called every frame or the
        // one called once a second.
        bool everyMillisecond;
    };
    auto c = [](int) {};
    auto e = [](int, int) {};
    // The units differ by method. AddDeadLine and SetDeadLineMs take milliseconds, while
    // SetDeadLine and the string forms take seconds, so 2000000000 becomes 2000000000000. The
    // smallest int as a countdown checks that the conversion to milliseconds isn't done in int.
    const Case cases[] = {
        {"AddDeadLine", [&](TimeModule& s) { return s.AddDeadLine(12345.5, c, e); }, 12345.5, false},
        {"SetDeadLine", [&](TimeModule& s) { return s.SetDeadLine(2000000000, c, e); }, 2000000000000.0,
         false},
        {"SetDeadLineMs", [&](TimeModule& s) { return s.SetDeadLineMs(77, c, e); }, 77, false},
        {"AddDeadLineStr", [&](TimeModule& s) { return s.AddDeadLineStr(" 2.5 ", c, e); }, 2500, false},
        {"SetDeadLineStr", [&](TimeModule& s) { return s.SetDeadLineStr("-1", c, e); }, -1000, false},
        {"SetCountDown", [&](TimeModule& s) { return s.SetCountDown(-2147483647 - 1, c, e); },
         now - 2147483648000.0, false},
        {"SetCountDownByMillisecond", [&](TimeModule& s) { return s.SetCountDownByMillisecond(40, c, e); },
         now + 40, true},
    };
    for (const auto& k : cases) {
        const int id = k.add(*service);
        ASSERT_GT(id, 0) << k.what;
        EXPECT_EQ(service->completeTimes().at(id), k.end) << k.what;
        EXPECT_EQ(service->everyMillisecondHandles().count(id), k.everyMillisecond ? 1u : 0u) << k.what;
        EXPECT_EQ(service->everySecondHandles().count(id), k.everyMillisecond ? 0u : 1u) << k.what;
        service->RemoveTime(id);
        EXPECT_FALSE(service->Holds(id)) << k.what;
    }
    // The whole text has to be a finite number: "1.5s" has trailing text, "nan" and "inf" are not
    // finite, and 1e400 is too large for a double.
    for (const char* bad : {"", "abc", "1.5s", "nan", "inf", "1e400"}) {
        EXPECT_THROW(service->AddDeadLineStr(bad, c), std::invalid_argument) << bad;
    }
}

struct LoopCase {
    const char* what;
    bool useTimeScale;
    bool autoPlay;
    double timeScale;
    int fires;
};

TEST_F(TimeModuleTest, LoopTimersCountGameOrRealTime) {
    // With a 2 s period, 5.5 s of running gives two fires, at 2 and 4 s. At double speed 11 s of
    // game time pass, which gives five.
    const LoopCase cases[] = {
        {"game time, time scale 0", true, true, 0.0, 0},
        {"real time, time scale 0", false, true, 0.0, 2},
        {"game time", true, true, 1.0, 2},
        {"game time at double speed", true, true, 2.0, 5},
        {"not playing", true, false, 1.0, 0},
    };
    for (const auto& c : cases) {
        Restart();
        std::vector<int> fired;
        // In this form the time-scale flag comes before the auto-play flag. The forms that take
        // the callback earlier have them the other way round: auto-play, then time scale.
        const int id =
            service->AddLoopTimer(2, false, c.useTimeScale, c.autoPlay, [&](int s) { fired.push_back(s); });
        Run(5.5, 1.0 / 60, c.timeScale);
        EXPECT_EQ(fired, std::vector<int>(c.fires, 2)) << c.what;
        if (!c.autoPlay) {
            service->PlayLoopTimer(id);
            Run(2.1, 1.0 / 60, c.timeScale);
            EXPECT_EQ(fired, std::vector<int>{2}) << c.what << " after PlayLoopTimer";
        }
    }
}

TEST_F(TimeModuleTest, LoopTimerPauseResetReadAndRemove) {
    // Quarter-second frames add up exactly in float.
    std::vector<int> fired, reported;
    auto report = [&](int s) { reported.push_back(s); };
    const int id = service->AddLoopTimer(
        10, [&](int s) { fired.push_back(s); }, true, true);
    EXPECT_EQ(service->GetLoopTimerValue(id), 0);
    Run(3.5, 0.25);
    // 3.5 s have been counted; the value is cut to whole seconds.
    EXPECT_EQ(service->GetLoopTimerValue(id), 3);
    service->PauseLoopTimer(id, report);
    Run(5.0, 0.25);
    EXPECT_EQ(service->GetLoopTimerValue(id), 3);  // paused: nothing counted
    service->PlayLoopTimer(id);
    Run(1.0, 0.25);
    service->ResetLoopTimer(id, false);  // the period restarts, the total stays
    EXPECT_EQ(service->GetLoopTimerValue(id), 4);
    // The total stood at 4.5 s when the period was reset. Had the period kept that time, the timer
    // would have fired after another 5.5 s, so silence for 9.5 s shows it began again.
    Run(9.5, 0.25);
    EXPECT_TRUE(fired.empty());
    Run(0.5, 0.25);
    EXPECT_EQ(fired, std::vector<int>{10});
    service->ResetLoopTimer(id, true);
    EXPECT_EQ(service->GetLoopTimerValue(id), 0);
    Run(2.5, 0.25);
    // The callback gets the 2.5 s counted since the full reset, cut to 2.
    service->RemoveLoopTimer(id, report);
    EXPECT_EQ(reported, (std::vector<int>{3, 2}));
    EXPECT_TRUE(service->Holds(id));  // leaves in the next step
    Frame(0.25);
    EXPECT_FALSE(service->Holds(id));
    EXPECT_EQ(service->GetLoopTimerValue(id), 0);
    EXPECT_EQ(fired.size(), 1u);
    // Unknown ids: nothing happens, no callback.
    service->PauseLoopTimer(999, report);
    service->RemoveLoopTimer(999, report);
    service->ResetLoopTimer(999, true);
    service->PlayLoopTimer(999);
    EXPECT_EQ(reported.size(), 2u);
}

// New loop timers wait until the next step before they join, so removing and playing must also
// find the waiting ones. Adding 100 for the second timer shows which of the two fired.
TEST_F(TimeModuleTest, LoopTimerOperationsReachATimerBeforeItsFirstStep) {
    int fired = 0;
    const int removed = service->AddLoopTimer(
        1, [&](int) { ++fired; }, true, true);
    service->RemoveLoopTimer(removed);
    const int played = service->AddLoopTimer(
        1, [&](int) { fired += 100; }, false, true);
    service->PlayLoopTimer(played);
    Run(1.5, 0.25);
    EXPECT_EQ(fired, 100);
    EXPECT_FALSE(service->Holds(removed));
}

TEST_F(TimeModuleTest, RealTimeTimersSkipAFrameLongerThanASecond) {
    int loopFired = 0, frameUpdates = 0;
    const int loop = service->AddLoopTimer(
        1, [&](int) { ++loopFired; }, true, false);
    const int frame = service->AddFrameTimer(
        1, false, [] {}, [&](float) { ++frameUpdates; });
    Frame(0.5);
    // For timers on real time a frame of more than one second is left out entirely, not shortened:
    // just the earlier 0.5 s counts and the progress callback isn't called.
    Frame(1.5);
    EXPECT_EQ(loopFired, 0);
    EXPECT_EQ(service->GetLoopTimerValue(loop), 0);
    EXPECT_FLOAT_EQ(service->dicFrameTimer().at(frame)->Timer, 0.5f);
    EXPECT_EQ(frameUpdates, 1);
}

TEST_F(TimeModuleTest, GamePauseRestartsTheTimersThatFollowIt) {
    std::vector<int> paused, plain;
    const int a = service->AddLoopTimer(
        5, true, [&](int s) { paused.push_back(s); }, true, true);
    const int b = service->AddLoopTimer(
        5, [&](int s) { plain.push_back(s); }, true, true);
    Run(3.0, 0.25);
    // Only a first argument that is the bool true counts as a pause. False, an empty list and the
    // text "true" are ignored.
    service->GamePause({false});
    service->GamePause({});
    service->GamePause({std::string("true")});
    EXPECT_TRUE(paused.empty());
    service->GamePause({true});
    // The pause fires the callback early with the 3 s counted so far and sets that timer back to
    // zero. The other timer, registered without the flag, keeps its time.
    EXPECT_EQ(paused, std::vector<int>{3});
    EXPECT_FLOAT_EQ(service->loopTimers().at(a)->Timer, 0.0f);
    EXPECT_GT(service->loopTimers().at(b)->Timer, 2.9f);
    EXPECT_TRUE(plain.empty());
}

TEST_F(TimeModuleTest, FrameTimerWithProgressAndEverySecondCompanion) {
    std::vector<float> progress;
    int completed = 0, seconds = 0;
    const int id = service->AddFrameTimer(
        1.0f, true, [&] { ++completed; }, [&](float t) { progress.push_back(t); }, [&] { ++seconds; });
    EXPECT_TRUE(service->dicFrameTimer().empty());  // joins in the next step
    Run(1.0, 0.25);
    // Quarters are exact in float, so the progress values can be compared exactly. The frame that
    // joins the timer is counted too, which makes the first value 0.25.
    EXPECT_EQ(progress, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(seconds, 1);
    EXPECT_TRUE(service->dicEverySecondTimer().count(id));
    Frame(0.25);  // the completed timer and its companion leave
    EXPECT_FALSE(service->Holds(id));
    Run(3.0, 0.25);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(seconds, 1);
    EXPECT_EQ(progress.size(), 4u);
}

TEST_F(TimeModuleTest, LoopingFrameTimerFiresOncePerStepAndKeepsTheSurplus) {
    int fired = 0;
    const int id = service->AddFrameEverySecondTimer(true, [&] { ++fired; });
    Frame(0.0);  // joins
    // A timer on game time takes the long frame in full. It fires once per step and carries the
    // rest: 2.5 leaves 1.5, and the empty frame after it fires again and leaves 0.5.
    Frame(2.5);
    EXPECT_EQ(fired, 1);
    EXPECT_FLOAT_EQ(service->dicEverySecondTimer().at(id)->Timer, 1.5f);
    Frame(0.0);
    EXPECT_EQ(fired, 2);
    EXPECT_FLOAT_EQ(service->dicEverySecondTimer().at(id)->Timer, 0.5f);

    int minutes = 0;
    const int minute = service->AddFrameEveryMinuteTimer(false, [&] { ++minutes; });
    // Half-second frames stay under the one-second limit for real-time timers, so all 125 s count
    // and the minute passes twice.
    Run(125.0, 0.5);
    EXPECT_EQ(minutes, 2);
    // Removal takes effect in the next step, hence the extra frame before the ids are checked.
    service->RemoveFrameTimer(minute);
    service->RemoveFrameTimer(id);
    Frame(0.1);
    EXPECT_FALSE(service->Holds(minute));
    EXPECT_FALSE(service->Holds(id));
}

// Removing a timer that is still waiting has to take its every-second companion along, or that
// callback would still run.
TEST_F(TimeModuleTest, FrameTimerRemovedBeforeItsFirstStepNeverRuns) {
    int calls = 0;
    const int id = service->AddFrameTimer(
        0.1f, true, [&] { ++calls; }, [&](float) { ++calls; }, [&] { ++calls; });
    service->RemoveFrameTimer(id);
    Run(2.0, 0.1);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(service->Holds(id));
}

TEST_F(TimeModuleTest, WithoutFocusLoopAndFrameTimersStandStillWhileDeadlinesFollowTheWallClock) {
    int loops = 0, frames = 0, deadlines = 0;
    const int loop = service->AddLoopTimer(
        1, [&](int) { ++loops; }, true, false);
    const int frame = service->AddFrameTimer(1.0f, true, [&] { ++frames; });
    service->AddCoundDown(3, [&](int) { ++deadlines; });
    Frame(0.25);  // loop and frame timers join
    service->GameFocus({false});
    EXPECT_FALSE(TimeModule::IsFocus());
    // Five seconds pass without focus. The 3 s countdown completes because it compares with the
    // wall clock, while the other two timers stay at the 0.25 s they had.
    Run(5.0, 0.25);
    EXPECT_EQ(loops, 0);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(service->GetLoopTimerValue(loop), 0);
    EXPECT_FLOAT_EQ(service->dicFrameTimer().at(frame)->Timer, 0.25f);
    EXPECT_EQ(deadlines, 1);
    service->GameFocus({true});
    // Counting resumes from 0.25 s, so both one-second timers come due within this second.
    Run(1.0, 0.25);
    EXPECT_EQ(loops, 1);
    EXPECT_EQ(frames, 1);
    EXPECT_FALSE(service->Holds(frame));
    // Unlike GamePause, which ignores arguments it can't use, GameFocus throws when the first one
    // is absent or not a bool.
    EXPECT_THROW(service->GameFocus({}), std::invalid_argument);
    EXPECT_THROW(service->GameFocus({1}), std::invalid_argument);
}

TEST_F(TimeModuleTest, ServerTimeCorrectsTheServiceClock) {
    const double before = service->GetNowTime();
    EXPECT_FALSE(TimeModule::isInit());
    // Server time is given in seconds, whereas GetNowTime works in milliseconds.
    service->SetServerTime(before / 1000.0);
    EXPECT_TRUE(TimeModule::isInit());
    EXPECT_EQ(service->lastTime(), 0);
    EXPECT_NEAR(service->GetNowTime(), before, 1.0);

    // An hour ahead: the service clock moves, the whole-second readings of the wall clock do not.
    int fired = 0;
    // This deadline lies 5 s ahead on the uncorrected clock. Moving the clock on by an hour leaves
    // it 3595 s in the past, so the next frame fires it.
    const int deadline = service->AddDeadLine(before + 5000, [&](int) { ++fired; });
    const int wallSeconds = service->GetNowTimeInt();
    service->SetServerTime(before / 1000.0 + 3600);
    EXPECT_NEAR(service->GetNowTime() - before, 3600000.0, 1.0);
    EXPECT_NEAR(TimeModule::timeDifference(), 3600000.0, 1.0);
    EXPECT_EQ(service->GetNowTimeInt(), wallSeconds);
    EXPECT_EQ(service->GetNowTimeLong(), wallSeconds);
    Frame(0.1);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(service->Holds(deadline));
    // A countdown measures from the corrected clock.
    service->AddCoundDown(2, [&](int) { ++fired; });
    Run(1.9, 0.1);
    EXPECT_EQ(fired, 1);
    Run(0.2, 0.1);
    EXPECT_EQ(fired, 2);
}

TEST_F(TimeModuleTest, ClockReadingsFromTheStartTime) {
    // The wall clock reads 2024-03-01 12:00:00.100 after the warm-up frame.
    EXPECT_EQ(TimeModule::startTime(), TimeModule::defaultTime());
    EXPECT_EQ(service->GetTime(TimeModule::defaultTime() + milliseconds(1500)), 1500.0);
    TimeModule::SetStartTime(2024, 3, 1);
    // The start time is now midnight of the current day, so 12:00:00.100 reads as 43200 whole
    // seconds here and as 43200100 ms from GetNowTime.
    EXPECT_EQ(service->GetNowTimeInt(), 43200);
    EXPECT_EQ(service->GetNowTimeLong(), 43200);
    EXPECT_EQ(service->GetNowTime(), 43200100.0);
    EXPECT_EQ(TimeModule::now(), base + milliseconds(100));
    // With the start at today's midnight this gives 86400, the midnight that ends the day, and the
    // next call gives the one after that.
    EXPECT_EQ(TimeModule::GetToDayZeroTime(), 86400);
    EXPECT_EQ(TimeModule::GetNextDayTwoTime(), 172800);
    EXPECT_DOUBLE_EQ(service->RealtimeSinceStartup(), 100.0);
    EXPECT_THROW(TimeModule::SetStartTime(2023, 2, 29), std::invalid_argument);
    // Whole seconds since 1970 no longer fit an int after 2038; the reading says so.
    base = MakeDateTime(2039, 1, 1);
    TimeModule::SetStartTime(1970, 1, 1);
    // The largest int is reached in January 2038, and at the start of 2039 the count is
    // 2177452800. The int reading throws instead of wrapping, and the 64-bit one goes on.
    EXPECT_THROW(service->GetNowTimeInt(), std::out_of_range);
    EXPECT_GT(service->GetNowTimeLong(), int64_t{2147483647});
}

TEST_F(TimeModuleTest, CallbacksMayChangeTheRegistriesWhileTheStepRuns) {
    int second = 0, third = 0;
    int b = 0;
    // All three deadlines are already past and come due in the same step. `b` is captured by
    // reference because its id isn't known until the next line.
    service->AddDeadLine(0, [&](int) { service->Remove(b); });
    b = service->AddDeadLine(0, [&](int) { ++second; });
    service->AddDeadLine(0, [&](int) { ++third; });
    Frame(0.1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(third, 1);

    // Clearing everything from inside a frame timer's progress callback.
    int after = 0;
    service->AddFrameTimer(
        5, true, [] {}, [&](float) { service->ClearTimer(); });
    service->AddFrameTimer(
        5, true, [] {}, [&](float) { ++after; });
    service->AddLoopTimer(
        0,
        [&](int) {
            service->AddLoopTimer(
                1, [](int) {}, true, true);
        },
        true, true);
    Frame(0.1);
    // The second frame timer was due in the same step, after the one that cleared the registry,
    // and must not be called any more.
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(service->dicFrameTimer().empty());
    Run(1.0, 0.1);

    // A periodic callback removing a later entry, and clearing then registering anew (the new entry
    // takes a used id again): neither the removed nor the new entry runs in that step.
    std::vector<int> calls;
    int later = 0;
    service->AddMillisecond(
        [&](int id, int) {
            calls.push_back(id);
            service->Remove(later);
        },
        1);
    later = service->AddMillisecond([&](int id, int) { calls.push_back(id); }, 1);
    Frame(0.1);
    // Ids are handed out in order, so the first entry is `later - 1`.
    EXPECT_EQ(calls, std::vector<int>{later - 1});
    calls.clear();
    service->ClearTimer();
    service->AddMillisecond(
        [&](int id, int) {
            calls.push_back(id);
            // The callback goes on using its captures after ClearTimer has dropped its entry, so
            // the step has to keep the running callback alive.
            service->ClearTimer();
            // The counter has restarted, so the new entries get ids 1 and 2, the same as the
            // running entry and the old one still to come. A step that went by id alone would call
            // a new entry in place of the old; the added 100 would show it.
            service->AddMillisecond([&](int i, int) { calls.push_back(100 + i); }, 1);
            service->AddMillisecond([&](int i, int) { calls.push_back(100 + i); }, 1);
        },
        1);
    service->AddMillisecond([&](int id, int) { calls.push_back(id); }, 1);
    Frame(0.1);
    EXPECT_EQ(calls, std::vector<int>{1});
    Frame(0.1);
    // The next step runs the new entries, with ids 1 and 2.
    EXPECT_EQ(calls, (std::vector<int>{1, 101, 102}));
}

TEST_F(TimeModuleTest, AFailingCallbackIsLoggedAndTheOthersStillRun) {
    platform::LogCapture log;
    int fired = 0;
    const int bad = service->AddDeadLine(0, [](int) { throw std::runtime_error("broken reward"); });
    service->AddDeadLine(0, [&](int) { ++fired; });
    service->AddFrameEverySecondTimer(true, [] { throw std::runtime_error("broken tick"); });
    Run(2.05, 0.1);
    EXPECT_EQ(fired, 1);
    // The deadline is dropped even though its callback threw, so it isn't tried again in the next
    // step.
    EXPECT_FALSE(service->Holds(bad));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "broken reward"));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "broken tick"));
}

TEST_F(TimeModuleTest, OnTheFrameLoopGameTimeScalesAndFocusNotificationsHoldTimers) {
    // The fixture's service makes way so that `loop` is the service Current() returns.
    service.reset();
    platform::ProcessReset::RunAll();
    DeviceClock::Set([this] { return base + milliseconds(platform::Engine::RealTimeMicros() / 1000); });
    TimeModule loop;  // default clocks: the device clock and the engine's real time
    EXPECT_EQ(TimeModule::Current(), &loop);
    loop.AttachToFrameLoop();
    // Were the loop to step the service twice per frame, the real-time timer below would fire four
    // times in 4.1 s instead of twice.
    loop.AttachToFrameLoop();  // once only
    auto frames = [](double seconds) {
        for (long i = 0; i < std::lround(seconds * 60); ++i) platform::Engine::RunFrame(16667);
    };
    std::vector<int> game, real;
    int ticks = 0, countdowns = 0;
    loop.AddLoopTimer(
        2, [&](int s) { game.push_back(s); }, true, true);
    loop.AddLoopTimer(
        2, [&](int s) { real.push_back(s); }, true, false);
    loop.AddFrameEverySecondTimer(false, [&] { ++ticks; });

    platform::Engine::SetTimeScale(0);
    // 246 frames of 16667 microseconds make about 4.1 s of real time, while game time stands still
    // at scale 0.
    frames(4.1);
    EXPECT_TRUE(game.empty());
    EXPECT_EQ(real, (std::vector<int>{2, 2}));
    EXPECT_EQ(ticks, 4);
    EXPECT_NEAR(loop.RealtimeSinceStartup(), 4100.0, 1.0);

    platform::Engine::SetTimeScale(1);
    platform::Engine::PostFocus(false);
    loop.AddCoundDown(1, [&](int) { ++countdowns; });
    frames(3.0);
    EXPECT_FALSE(TimeModule::IsFocus());
    EXPECT_TRUE(game.empty());
    EXPECT_EQ(real.size(), 2u);
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(countdowns, 1);  // deadlines follow the wall clock

    platform::Engine::PostFocus(true);
    // Each timer goes on from where it stopped. The real-time ones held 0.1 s over, so the total
    // of 6.2 s gives a third fire and six ticks; the game timer counts its first 2.1 s.
    frames(2.1);
    EXPECT_EQ(game, std::vector<int>{2});
    EXPECT_EQ(real, (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(ticks, 6);

    loop.DetachFromFrameLoop();
    platform::Engine::PostFocus(false);
    frames(3.0);
    // Detaching ends the focus notifications as well as the steps, so the flag keeps its last
    // value although focus was just lost.
    EXPECT_TRUE(TimeModule::IsFocus());  // no longer listening
    EXPECT_EQ(real.size(), 3u);
    EXPECT_EQ(ticks, 6);
}

TEST_F(TimeModuleTest, RemainingSecondsOfADeadlineWeeksAway) {
    // 30 days: more milliseconds than an int holds, not more seconds.
    std::vector<int> remaining;
    service->AddDeadLine(
        service->GetNowTime() + 30.0 * 86400000.0, [](int) {}, [&](int, int t) { remaining.push_back(t); });
    Run(2.0, 0.1);
    // 30 days are 2592000000 ms, above the int limit of 2147483647, but just 2592000 s. The
    // remainder therefore has to be turned into seconds before it becomes an int.
    EXPECT_EQ(remaining, (std::vector<int>{30 * 86400 - 1, 30 * 86400 - 2}));
}

}  // namespace
}  // namespace numerge::time
