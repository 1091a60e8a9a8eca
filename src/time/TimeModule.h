#pragma once
// The timer service: one step per frame over four families of timers.
//  1. deadlines and countdowns on a millisecond service clock that follows the wall clock (and can be
//     corrected to a server time), with an optional periodic callback receiving the remaining time;
//  2. periodic callbacks every n seconds, milliseconds or minutes of the service clock;
//  3. loop timers firing every n seconds of game or real time (pause, reset, read);
//  4. frame timers with a duration, a per-frame progress callback and every-second / every-minute
//     companions.
// The service is a plain object owned by whoever starts the game; it joins the frame loop through
// AttachToFrameLoop() and can be driven directly with Step() (tests, tools). Current() finds the live
// one for helpers that run their routines on it. Main thread only.
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Scheduler.h"
#include "time/DateTime.h"

namespace numerge::time {

using CompleteHandler = std::function<void(int id)>;
// time: the remaining time of the entry's deadline in the unit of its family, 0 without a deadline.
using EveryHandle = std::function<void(int id, int time)>;
using LoopCallback = std::function<void(int seconds)>;
using FrameCallback = std::function<void()>;
using FrameUpdateCallback = std::function<void(float elapsedSeconds)>;
// Loosely typed argument lists of the framework's event entry points (GamePause, GameFocus).
using ArgList = std::vector<std::any>;

struct EveryHandleData {
    EveryHandle handle;
    int maxTime = 0;    // period in the registry's unit
    float curTime = 0;  // accumulated since the last call
};

struct LoopTimerData {
    int id = 0;
    int LoopSteepTime = 0;  // period in seconds
    bool UseGamePause = false;
    bool UseTimeScale = false;
    LoopCallback CompleteActive;
    float Timer = 0;  // seconds since the last firing
    bool IsPause = false;
    float TotalTime = 0;  // seconds since creation or the last full reset
};

struct FrameTimerDate {
    int id = 0;
    float duration = 0;
    float Timer = 0;
    bool UseTimeScale = false;
    bool isLoop = false;
    bool isComplete = false;
    FrameCallback CompleteActive;
    FrameUpdateCallback UpdateActive;
};

class TimeModule : public platform::Owner {
public:
    // Where the service reads its clocks. Empty members take the defaults: the device's wall clock
    // (DeviceClock::Now) and the engine's real time since start-up.
    struct Clocks {
        std::function<DateTime()> wallClock;
        std::function<double()> realSecondsSinceStartup;
    };

    explicit TimeModule(Clocks clocks = {});
    ~TimeModule() override;
    TimeModule(const TimeModule&) = delete;
    TimeModule& operator=(const TimeModule&) = delete;

    // The most recently created service that is still alive, or null.
    static TimeModule* Current();

    // Registers Step on the frame loop's timer-service phase and GameFocus on the app's focus
    // notifications (once); the destructor takes them off.
    void AttachToFrameLoop();
    void DetachFromFrameLoop();
    bool IsAttached() const { return m_updaterId >= 0; }

    // One frame: game and real seconds elapsed since the previous frame.
    void Step(float elapseSeconds, float realElapseSeconds);

    // ---- process-wide values
    static DateTime defaultTime();  // 1970-01-01 08:00:00, no time zone
    static DateTime startTime();
    static double timeDifference();
    static bool isInit();
    static DateTime now();
    static bool IsFocus();

    // ---- per-service values
    double lastTime() const { return m_lastTime; }
    double lastMillisecond() const { return m_lastMillisecond; }
    double lastMinute() const { return m_lastMinute; }
    int timeId() const { return m_timeId; }
    double frameRealTime() const { return m_frameRealTime; }
    int GetTimeId();

    // ---- service clock (milliseconds from startTime, plus the server correction)
    double GetTime(DateTime t) const;
    double GetNowTime();
    int GetNowTimeInt();
    int64_t GetNowTimeLong();
    double RealtimeSinceStartup() const { return m_frameRealTime * 1000.0; }
    void SetServerTime(double t);
    static int GetToDayZeroTime();
    static int GetNextDayTwoTime();
    static void SetStartTime(int year, int month, int day);

    // ---- deadlines, countdowns, periodic callbacks: the new id, or -1 without the required callback
    int AddDeadLine(double deadLine, CompleteHandler c, EveryHandle e = nullptr);
    int AddDeadLineStr(const std::string& deadLineStr, CompleteHandler c, EveryHandle e = nullptr);
    int AddCoundDown(int sec, CompleteHandler c, EveryHandle e = nullptr);
    int AddCoundDown2(int ms, CompleteHandler c, EveryHandle e = nullptr);
    int AddSecond(EveryHandle e, int t);
    int AddMillisecond(EveryHandle e, int t);
    int AddMinute(EveryHandle e, int t);
    void Remove(int id);

    int SetDeadLine(int s, CompleteHandler c, EveryHandle e = nullptr);
    int SetDeadLineStr(const std::string& s, CompleteHandler c, EveryHandle e = nullptr);
    int SetDeadLineMs(double ms, CompleteHandler c, EveryHandle e = nullptr);
    int SetCountDown(int sec, CompleteHandler c, EveryHandle e = nullptr);
    int SetCountDownByMillisecond(int ms, CompleteHandler c, EveryHandle e = nullptr);
    int SetEverySecond(EveryHandle e, int t);
    int SetEveryMilliSecond(EveryHandle e, int t);
    int SetEveryMinute(EveryHandle e, int t);
    void RemoveTime(int id);

    // ---- loop timers (join the step in the frame after their registration)
    int AddLoopTimer(int LoopSteepTime, bool UseGamePause, bool UseTimeScale, bool AutoPlay,
                     LoopCallback CompleteCallBack);
    int AddLoopTimer(int LoopSteepTime, LoopCallback CompleteCallBack, bool AutoPaly, bool UseTimeScale);
    int AddLoopTimer(int LoopSteepTime, bool UseGamePause, LoopCallback CompleteCallBack, bool AutoPaly,
                     bool UseTimeScale);
    void PlayLoopTimer(int Id);
    void PauseLoopTimer(int Id, LoopCallback callback = nullptr);
    void ResetLoopTimer(int Id, bool IsResetAll);
    int GetLoopTimerValue(int Id) const;
    void RemoveLoopTimer(int Id, LoopCallback callback = nullptr);

    // ---- frame timers (join the step in the frame after their registration)
    int AddFrameTimer(float duration, bool UseTimeScale, FrameCallback CompleteActive,
                      FrameUpdateCallback EveryUpdate = nullptr, FrameCallback EverySecond = nullptr);
    int AddFrameEverySecondTimer(bool UseTimeScale, FrameCallback callback);
    int AddFrameEveryMinuteTimer(bool UseTimeScale, FrameCallback callback);
    void RemoveFrameTimer(int id);

    // ---- framework events
    void GamePause(const ArgList& args);
    void GameFocus(const ArgList& args);
    void ClearTimer();
    void Shutdown();

    // ---- registries (read-only views)
    template <class V>
    using Registry = std::map<int, std::shared_ptr<V>>;
    const Registry<CompleteHandler>& completeHandles() const { return m_completeHandles; }
    const std::map<int, double>& completeTimes() const { return m_completeTimes; }
    const Registry<EveryHandleData>& everySecondHandles() const { return m_everySecondHandles; }
    const Registry<EveryHandleData>& everyMillisecondHandles() const { return m_everyMillisecondHandles; }
    const Registry<EveryHandleData>& everyMinuteHandles() const { return m_everyMinuteHandles; }
    const Registry<LoopTimerData>& loopTimers() const { return m_loopTimers; }
    const Registry<FrameTimerDate>& dicFrameTimer() const { return m_dicFrameTimer; }
    const Registry<FrameTimerDate>& dicEverySecondTimer() const { return m_dicEverySecondTimer; }
    const Registry<FrameTimerDate>& dicEveryMinuteTimer() const { return m_dicEveryMinuteTimer; }
    // True while any registry or waiting queue still holds the id.
    bool Holds(int id) const;

private:
    DateTime WallNow() const;
    int NextId() { return ++m_timeId; }
    int RegisterDeadLine(double end, CompleteHandler c, EveryHandle e, bool everyMillisecond);
    int RegisterEvery(Registry<EveryHandleData>& registry, EveryHandle e, int period);
    int QueueLoopTimer(int LoopSteepTime, bool UseGamePause, bool UseTimeScale, bool AutoPlay,
                       LoopCallback callback);
    std::shared_ptr<LoopTimerData> FindLoopTimer(int id) const;

    void StepDeadLines(double t);
    void StepEvery(Registry<EveryHandleData>& registry, double t, double unitMs, float added);
    void StepLoopTimers(float elapseSeconds, float realElapseSeconds);
    void StepFrameTimers(float elapseSeconds, float realElapseSeconds);
    bool AdvanceFrameTimer(FrameTimerDate& timer, float elapseSeconds, float realElapseSeconds);
    void AdvanceFrameTimers(Registry<FrameTimerDate>& registry, float elapseSeconds, float realElapseSeconds,
                            bool collectCompleted);

    Clocks m_clocks;
    int m_updaterId = -1;
    int m_focusListenerId = -1;

    void AskForNextFrame(double t);

    double m_lastTime = 0;
    double m_lastMillisecond = 0;
    double m_lastMinute = 0;
    int m_timeId = 0;
    double m_frameRealTime = 0;
    uint64_t m_removals = 0;  // counts entries leaving the registries (snapshots look again after one)

    Registry<CompleteHandler> m_completeHandles;
    std::map<int, double> m_completeTimes;
    Registry<EveryHandleData> m_everySecondHandles;
    Registry<EveryHandleData> m_everyMillisecondHandles;
    Registry<EveryHandleData> m_everyMinuteHandles;

    Registry<LoopTimerData> m_loopTimers;
    std::vector<std::shared_ptr<LoopTimerData>> m_AddLoopTimerData;
    std::vector<int> m_loopTimerRemoveID;

    Registry<FrameTimerDate> m_dicFrameTimer;
    Registry<FrameTimerDate> m_dicEverySecondTimer;
    Registry<FrameTimerDate> m_dicEveryMinuteTimer;
    std::vector<std::shared_ptr<FrameTimerDate>> m_NewAddFrameTimer;
    std::vector<std::shared_ptr<FrameTimerDate>> m_NewAddEverySecond;
    std::vector<std::shared_ptr<FrameTimerDate>> m_NewAddEveryMinute;
    std::vector<int> m_CashCompleteFrameTimer;
    std::vector<int> m_CompleteFrameTimer;
};

}  // namespace numerge::time
