/*
 * Keeps delayed calls and multi-step routines in one process-wide state and runs them when the
 * passes at the end are called with the current game time in microseconds. Entries are tied to
 * their owner by a weak life token and a key. Cancelling or stopping only flags an entry; the next
 * pass skips it and erases it when done. Since a callback may add, flag or clear entries, or even
 * start another pass, the passes work from lists of ids and look each entry up again. An entry is
 * not run in the frame that made it.
 */
#include "platform/engine/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Clock.h"
#include "platform/engine/Guard.h"

namespace numerge::platform {

namespace {

// Zero, negative and NaN delays all give 0, which is why the test is negated. The product is taken
// in double and rounded: 0.1f becomes 100000.
int64_t ToMicros(float seconds) {
    if (!(seconds > 0)) return 0;
    return std::llround(static_cast<double>(seconds) * 1e6);
}

struct Call {
    uint64_t id;
    std::weak_ptr<const void> life;
    const void* key;
    std::string name;
    int64_t due;
    uint64_t frame;  // frame it was made in; it runs from the next one on
    std::function<void()> fn;
    bool cancelled = false;
};

struct RoutineState {
    uint64_t id;
    std::weak_ptr<const void> life;
    const void* key;
    Routine routine;
    size_t step = 0;
    bool waitArmed = false;
    int64_t waitUntil = 0;
    uint64_t frame;
    bool stopped = false;
};

struct SchedState {
    uint64_t nextId = 1;
    std::vector<Call> calls;
    std::vector<RoutineState> routines;
    // The frame's lists of what is due, their storage kept from frame to frame (a frame run from
    // inside a call or a step takes its own).
    std::vector<std::pair<int64_t, uint64_t>> dueCalls;
    std::vector<uint64_t> dueRoutines;
    bool runningCalls = false;
    bool resumingRoutines = false;
};

// Allocated once and not freed, so code that runs during static destruction can still reach it.
SchedState& State() {
    static SchedState* state = new SchedState;
    return *state;
}

// An equal key is not enough: an entry whose owner's life has ended matches nobody.
bool Owns(const std::weak_ptr<const void>& life, const void* key, const Owner& owner) {
    return key == owner.OwnerKey() && !life.expired();
}

}  // namespace

Routine& Routine::Wait(float seconds) {
    m_steps.push_back({Step::WaitSeconds, ToMicros(seconds), {}, {}});
    return *this;
}

// An empty condition counts as met when the routine reaches it.
Routine& Routine::WaitUntil(std::function<bool()> ready) {
    m_steps.push_back({Step::WaitCondition, 0, std::move(ready), {}});
    return *this;
}

Routine& Routine::Then(std::function<void()> step) {
    m_steps.push_back({Step::Call, 0, {}, std::move(step)});
    return *this;
}

// Names need not be unique: invoking the same name twice leaves two calls waiting, and
// CancelInvoke flags both.
void Scheduler::Invoke(const Owner& owner, const std::string& name, float delaySeconds,
                       std::function<void()> call) {
    SchedState& s = State();
    s.calls.push_back(Call{s.nextId++, owner.LifeToken(), owner.OwnerKey(), name,
                           Clock::GameTimeMicros() + ToMicros(delaySeconds), Clock::FrameCount(),
                           std::move(call)});
}

void Scheduler::CancelInvoke(const Owner& owner, const std::string& name) {
    for (auto& c : State().calls)
        if (c.name == name && Owns(c.life, c.key, owner)) c.cancelled = true;
}

void Scheduler::CancelAllInvokes(const Owner& owner) {
    for (auto& c : State().calls)
        if (Owns(c.life, c.key, owner)) c.cancelled = true;
}

// A call is flagged before its function runs, so asked from inside that function this is false
// unless another call of the same name waits.
bool Scheduler::IsInvoking(const Owner& owner, const std::string& name) {
    for (const auto& c : State().calls)
        if (!c.cancelled && c.name == name && Owns(c.life, c.key, owner)) return true;
    return false;
}

size_t Scheduler::PendingInvokeCount(const Owner& owner) {
    size_t n = 0;
    for (const auto& c : State().calls)
        if (!c.cancelled && Owns(c.life, c.key, owner)) ++n;
    return n;
}

uint64_t Scheduler::StartRoutine(const Owner& owner, Routine routine) {
    SchedState& s = State();
    RoutineState r{
        s.nextId++, owner.LifeToken(), owner.OwnerKey(), std::move(routine), 0, false, 0, Clock::FrameCount(),
        false};
    // A leading wait counts from now, like a delayed call made at the same moment.
    const auto& steps = r.routine.Steps();
    if (!steps.empty() && steps[0].kind == Routine::Step::WaitSeconds) {
        r.waitArmed = true;
        r.waitUntil = Clock::GameTimeMicros() + steps[0].micros;
    }
    // Ids come from the counter that calls use too, starting at 1, so 0 names no routine.
    uint64_t id = r.id;
    s.routines.push_back(std::move(r));
    return id;
}

// An unknown id does nothing. A routine that stops itself finishes its current step, then goes no
// further.
void Scheduler::StopRoutine(uint64_t id) {
    for (auto& r : State().routines)
        if (r.id == id) r.stopped = true;
}

void Scheduler::StopRoutines(const Owner& owner) {
    for (auto& r : State().routines)
        if (r.key == owner.OwnerKey()) r.stopped = true;
}

size_t Scheduler::RunningRoutineCount(const Owner& owner) {
    size_t n = 0;
    for (const auto& r : State().routines)
        if (!r.stopped && Owns(r.life, r.key, owner)) ++n;
    return n;
}

// Microseconds until something needs a pass, 0 when it is already due, -1 when nothing waits. At
// 1000000, with calls due at 1200000 and 1030000, the answer is 30000; with only the later call
// and a routine waiting on a condition it is 50000.
int64_t Scheduler::NextDueMicros(int64_t gameNowMicros) {
    // A routine waiting on a condition is looked at this often while nothing else happens.
    constexpr int64_t kConditionPoll = 50000;
    SchedState& s = State();
    int64_t next = -1;
    // Overdue times are raised to 0 so that they cannot be mistaken for the -1 that means nothing
    // waits.
    auto take = [&next](int64_t in) {
        in = std::max<int64_t>(0, in);
        if (next < 0 || in < next) next = in;
    };
    for (const auto& c : s.calls)
        if (!c.cancelled && !c.life.expired()) take(c.due - gameNowMicros);
    for (const auto& r : s.routines) {
        if (r.stopped || r.life.expired()) continue;
        if (r.step >= r.routine.Steps().size()) {
            take(0);  // ends next frame
            continue;
        }
        const Routine::Step& step = r.routine.Steps()[r.step];
        if (step.kind == Routine::Step::WaitSeconds)
            take(r.waitArmed ? r.waitUntil - gameNowMicros : 0);
        else if (step.kind == Routine::Step::WaitCondition)
            take(kConditionPoll);
        else
            take(0);
    }
    return next;
}

namespace {

// Most frames have nothing waiting: the passes below are called only when something does.
[[gnu::noinline]] void RunDueCallsNow(int64_t gameNowMicros) {
    SchedState& s = State();
    uint64_t frame = Clock::FrameCount();
    std::vector<std::pair<int64_t, uint64_t>> nested;
    std::vector<std::pair<int64_t, uint64_t>>& order = s.runningCalls ? nested : s.dueCalls;
    order.clear();
    for (const auto& c : s.calls)
        if (!c.cancelled && c.frame < frame && c.due <= gameNowMicros && !c.life.expired())
            order.emplace_back(c.due, c.id);
    // Earliest due first, and in the order made when due together: (500, 7), (300, 9), (500, 4)
    // run as 9, 4, 7.
    std::sort(order.begin(), order.end());
    const bool outer = !s.runningCalls;
    s.runningCalls = true;
    for (const auto& entry : order) {
        const auto id = entry.second;  // a named copy: lambdas cannot capture structured bindings everywhere
        // Searched by id because an earlier call may have grown the vector and moved its elements,
        // cancelled this call or cleared the list.
        auto it = std::find_if(s.calls.begin(), s.calls.end(), [id](const Call& c) { return c.id == id; });
        if (it == s.calls.end() || it->cancelled || it->life.expired()) continue;
        // Flagged before it runs, so a pass started from inside the function does not run it
        // again.
        it->cancelled = true;  // runs once
        // The function and its label are taken out of the entry first, as the entry may move or be
        // erased while the function runs.
        std::function<void()> fn = std::move(it->fn);
        std::string what = "Delayed call '" + it->name + "'";
        if (fn) Guarded(what.c_str(), fn);
    }
    order.clear();
    if (outer) s.runningCalls = false;
    // Calls added during this pass are not flagged, so they stay for a later frame.
    s.calls.erase(std::remove_if(s.calls.begin(), s.calls.end(),
                                 [](const Call& c) { return c.cancelled || c.life.expired(); }),
                  s.calls.end());
}

[[gnu::noinline]] void ResumeRoutinesNow(int64_t gameNowMicros) {
    SchedState& s = State();
    uint64_t frame = Clock::FrameCount();
    std::vector<uint64_t> nested;
    std::vector<uint64_t>& ids = s.resumingRoutines ? nested : s.dueRoutines;
    ids.clear();
    for (const auto& r : s.routines)
        if (r.frame < frame) ids.push_back(r.id);
    const bool outer = !s.resumingRoutines;
    s.resumingRoutines = true;
    for (uint64_t id : ids) {
        // Looked up each time: a step may start or stop routines.
        auto find = [&s, id]() -> RoutineState* {
            for (auto& r : s.routines)
                if (r.id == id) return &r;
            return nullptr;
        };
        // Runs as many steps as it can in one pass and leaves at a wait that is not over. Wait(0)
        // therefore does not cost a frame once the routine is being resumed.
        for (;;) {
            RoutineState* r = find();
            if (!r || r->stopped) break;
            if (r->life.expired() || r->step >= r->routine.Steps().size()) {
                r->stopped = true;
                break;
            }
            const Routine::Step& step = r->routine.Steps()[r->step];
            if (step.kind == Routine::Step::WaitSeconds) {
                // Armed when first reached, so a wait counts from the pass that ended the step
                // before it. Wait(0.5) reached at 2000000 ends at 2500000; if the next pass comes
                // at 2516000, a following wait counts from 2516000.
                if (!r->waitArmed) {
                    r->waitArmed = true;
                    r->waitUntil = gameNowMicros + step.micros;
                }
                if (gameNowMicros < r->waitUntil) break;
                r->waitArmed = false;
                ++r->step;
            } else if (step.kind == Routine::Step::WaitCondition) {
                bool ready = false;
                // Copied, because the condition may start a routine and move the storage that the
                // step lives in.
                auto cond = step.condition;
                bool ok = Guarded("Routine condition", [&] { ready = !cond || cond(); });
                r = find();
                // Gone if the condition cleared the scheduler or a nested pass erased the routine.
                if (!r) break;
                // A failed condition or step ends the whole routine; its later steps do not run.
                if (!ok) {
                    r->stopped = true;
                    break;
                }
                if (!ready) break;
                ++r->step;
            } else {
                auto call = step.call;
                // Advanced before the call, so a nested pass goes on with the next step instead of
                // repeating this one.
                ++r->step;
                bool ok = call ? Guarded("Routine step", call) : true;
                r = find();
                if (!r) break;
                if (!ok) {
                    r->stopped = true;
                    break;
                }
            }
        }
    }
    ids.clear();
    if (outer) s.resumingRoutines = false;
    s.routines.erase(
        std::remove_if(s.routines.begin(), s.routines.end(), [](const RoutineState& r) { return r.stopped; }),
        s.routines.end());
}

}  // namespace

void Scheduler::RunDueCalls(int64_t gameNowMicros) {
    if (!State().calls.empty()) RunDueCallsNow(gameNowMicros);
}

void Scheduler::ResumeRoutines(int64_t gameNowMicros) {
    if (!State().routines.empty()) ResumeRoutinesNow(gameNowMicros);
}

// Erases at once, even from inside a callback: the running pass then finds none of its remaining
// ids. The id counter is not reset, so entries added afterwards cannot be taken for the old ones.
void Scheduler::Clear() {
    SchedState& s = State();
    s.calls.clear();
    s.routines.clear();
}

}  // namespace numerge::platform
