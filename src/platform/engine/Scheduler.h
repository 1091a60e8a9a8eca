#pragma once
// Delayed calls and routines, in game time.
//  - Delayed calls are registered by owner and name and can be cancelled by name; a delay of 0 means
//    the next frame. They keep running while the owner is hidden and die with the owner.
//  - Routines wait across frames (seconds of game time, or a condition). A routine owned by a form
//    stops when that form is closed (the form manager calls StopRoutines).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace numerge::platform {

// Anything that owns delayed calls and routines. They die when the owner does.
class Owner {
public:
    Owner() : m_life(std::make_shared<int>(0)) {}
    Owner(const Owner&) : m_life(std::make_shared<int>(0)) {}
    Owner& operator=(const Owner&) { return *this; }
    virtual ~Owner() = default;
    std::weak_ptr<const void> LifeToken() const { return m_life; }
    const void* OwnerKey() const { return m_life.get(); }

private:
    std::shared_ptr<int> m_life;
};

// A routine: steps run one after another across frames.
class Routine {
public:
    Routine& Wait(float seconds);  // game time
    Routine& WaitUntil(std::function<bool()> ready);
    Routine& Then(std::function<void()> step);

    struct Step {
        enum Kind { WaitSeconds, WaitCondition, Call } kind;
        int64_t micros = 0;
        std::function<bool()> condition;
        std::function<void()> call;
    };
    const std::vector<Step>& Steps() const { return m_steps; }

private:
    std::vector<Step> m_steps;
};

class Scheduler {
public:
    static void Invoke(const Owner& owner, const std::string& name, float delaySeconds,
                       std::function<void()> call);
    static void CancelInvoke(const Owner& owner, const std::string& name);
    static void CancelAllInvokes(const Owner& owner);
    static bool IsInvoking(const Owner& owner, const std::string& name);
    // Delayed calls of the owner still to run (tools use it to tell when a screen is at rest).
    static size_t PendingInvokeCount(const Owner& owner);

    static uint64_t StartRoutine(const Owner& owner, Routine routine);
    static void StopRoutine(uint64_t id);
    static void StopRoutines(const Owner& owner);
    static size_t RunningRoutineCount(const Owner& owner);

    // Frame loop hooks: due delayed calls, then waiting routines (both inside the guard).
    static void RunDueCalls(int64_t gameNowMicros);
    static void ResumeRoutines(int64_t gameNowMicros);
    static void Clear();
    // Game microseconds from `gameNow` until a delayed call or routine needs a frame (0: the next
    // frame; a routine waiting on a condition is polled every few frames' worth); -1: none waits.
    static int64_t NextDueMicros(int64_t gameNowMicros);
};

}  // namespace numerge::platform
