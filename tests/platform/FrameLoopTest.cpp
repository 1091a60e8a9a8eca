// The frame loop: integer clocks, time scale, suspension, the order of a frame and the guard.
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "PlatformFixture.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Tween.h"

namespace numerge::platform::testing {
namespace {

class FrameLoopTest : public PlatformTest {};

// At 60 frames a second a frame is 16,666.67 µs, which no integer holds. Rounding each one to
// 16,667 would give 1,000,020 after sixty frames, so the exact comparisons hold only while the
// remainder is carried from frame to frame. The further 180 seconds, 10,800 frames, would show
// even a slow drift.
TEST_F(FrameLoopTest, SixtyFramesAreExactlyOneSecondOfGameAndRealTime) {
    harness->Advance(1.0);
    EXPECT_EQ(Engine::GameTimeMicros(), 1'000'000);
    EXPECT_EQ(Engine::RealTimeMicros(), 1'000'000);
    EXPECT_EQ(Engine::FrameCount(), 60u);
    harness->Advance(180.0);
    EXPECT_EQ(Engine::GameTimeMicros(), 181'000'000);
}

// Every stretch adds to real time, 2 + 1 + 1 = 4 seconds by the suspended check, while game time
// gets 2 × 0.5 = 1 second and then nothing. The last second at scale 1 adds exactly one more, so
// no time missed at scale 0 or under suspension is made up later.
TEST_F(FrameLoopTest, TimeScaleAndSuspensionStopGameTimeOnly) {
    Engine::SetTimeScale(0.5);
    harness->Advance(2.0);
    EXPECT_EQ(Engine::GameTimeMicros(), 1'000'000);
    Engine::SetTimeScale(0);
    harness->Advance(1.0);
    EXPECT_EQ(Engine::GameTimeMicros(), 1'000'000);
    Engine::SetTimeScale(1);
    Engine::SetSuspended(true);
    harness->Advance(1.0);
    EXPECT_EQ(Engine::GameTimeMicros(), 1'000'000);
    EXPECT_EQ(Engine::RealTimeMicros(), 4'000'000);
    Engine::SetSuspended(false);
    harness->Advance(1.0);
    EXPECT_EQ(Engine::GameTimeMicros(), 2'000'000);
}

// The updaters are added as timers, procedure, states but run as procedure, states, timers: the
// phase decides, not the order of registration.
TEST_F(FrameLoopTest, StepsRunInTheFixedOrderAndNewWorkStartsNextFrame) {
    std::vector<std::string> order;
    Owner owner;
    Node scene("scene");
    Node* n = scene.CreateChild("n");
    Engine::AddUpdater(UpdatePhase::TimerService, [&](float, float) { order.push_back("timers"); });
    Engine::AddUpdater(UpdatePhase::Procedure, [&](float, float) { order.push_back("procedure"); });
    Engine::AddUpdater(UpdatePhase::StateMachines, [&](float, float) { order.push_back("states"); });
    harness->Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"procedure", "states", "timers"}));

    order.clear();
    // None of the three has any delay, yet each must wait for the frame. Had one run at the moment
    // it was made, its entry would stand before "procedure" in the list.
    DoMove(n, {1, 1}, 0)->OnComplete([&] { order.push_back("tween"); });
    Scheduler::Invoke(owner, "now", 0, [&] { order.push_back("call"); });
    Scheduler::StartRoutine(owner, Routine().Then([&] { order.push_back("routine"); }));
    harness->Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"procedure", "states", "timers", "tween", "call", "routine"}));
}

// Updaters and tweens taken away while the frame runs them stop at once, and what was taken away is
// let go only once the frame is done with it (the sanitizers watch the memory).
TEST_F(FrameLoopTest, WorkTakenAwayMidFrameStopsAtOnceEvenFromAFrameRunInside) {
    std::vector<std::string> order;
    // Both ids are captured by reference because they are known only once AddUpdater has returned;
    // by the time the first updater runs, both are set.
    int first = -1, second = -1;
    first = Engine::AddUpdater(UpdatePhase::Procedure, [&](float, float) {
        order.push_back("first");
        Engine::RemoveUpdater(first);
        Engine::RemoveUpdater(second);
    });
    second = Engine::AddUpdater(UpdatePhase::Procedure, [&](float, float) { order.push_back("second"); });
    // Six frames pass. A single "first" shows that an updater can remove itself for good from
    // inside its own call, and the absent "second" that a removal counts for updaters still to
    // come in the same phase.
    harness->Advance(0.1);
    EXPECT_EQ(order, (std::vector<std::string>{"first"}));

    Node scene("scene");
    Node* a = scene.CreateChild("a");
    Node* b = scene.CreateChild("b");
    order.clear();
    // Both tweens last 0.1 s and so fall due in the same frame. KillAll from a's completion must
    // keep b from its last step as well as from its callback, which is why b's scale stays below
    // 2.
    DoMove(a, {5, 5}, 0.1f)->OnComplete([&] {
        order.push_back("a");
        TweenEngine::KillAll();
    });
    DoScale(b, 2, 0.1f)->OnComplete([&] { order.push_back("b"); });
    harness->Advance(0.5);
    EXPECT_EQ(order, (std::vector<std::string>{"a"}));
    EXPECT_LT(b->Scale(), 2.0f);

    order.clear();
    // The completion runs a whole frame while the outer frame is still going through the tweens.
    // The inner one drops a's finished tween from the list; the outer one must then neither
    // complete a twice nor lose b, which still has 0.1 s to run.
    DoMove(a, {9, 9}, 0.1f)->OnComplete([&] {
        order.push_back("a");
        harness->Frame();  // its own tween leaves the list in there
    });
    DoMove(b, {9, 9}, 0.2f)->OnComplete([&] { order.push_back("b"); });
    harness->Advance(0.5);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(b->WorldPosition(), (Vec2{9, 9}));
    EXPECT_EQ(TweenEngine::ActiveCount(), 0u);
}

TEST_F(FrameLoopTest, ExceptionsFromGameCodeAreLoggedAndTheFrameGoesOn) {
    // The name "Boom" ties three places together: the layout's handler, the Bind call in OnInit
    // and the Press below. The throwing code runs only if all three agree.
    WriteLayout("Dialog", R"({"children": [{"name": "btn_boom", "pos": [0, 0], "size": [200, 100],
                               "button": {"handler": "Boom"}}]})");
    struct Dialog : UIFormLogic {
        void OnInit(void*) override {
            Bind("btn_boom", "Boom", [] { throw std::runtime_error("button exploded"); });
        }
    };
    UIManager::RegisterForm("Dialog", [] { return std::make_unique<Dialog>(); });
    harness->OpenForm("Dialog", "UIWindow", false);

    LogCapture log;
    Owner owner;
    Node scene("scene");
    int laterFrames = 0;
    DoScale(scene.CreateChild("n"), 2, 0.1f)->OnComplete([] { throw std::runtime_error("tween exploded"); });
    Scheduler::Invoke(owner, "Explode", 0.05f, [] { throw std::logic_error("call exploded"); });
    Engine::AddUpdater(UpdatePhase::Procedure, [&](float, float) { ++laterFrames; });
    EXPECT_TRUE(harness->Press("Boom"));
    harness->Advance(0.5);
    for (const char* text : {"button exploded", "tween exploded", "call exploded"})
        EXPECT_TRUE(log.Contains(LogLevel::Error, text)) << text;
    // The exact count shows that a callback that threw is reported once and not tried again in the
    // remaining frames.
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
    // Advance(0.5) is thirty frames, and the updater has to run in each of them, including those
    // in which something threw. The lower bound leaves open how many frames Press takes.
    EXPECT_GE(laterFrames, 30);
    EXPECT_EQ(Log::ErrorCount(), 3);
}

// A form's steps are named in the log line by the form and the step, and the form goes on updating.
TEST_F(FrameLoopTest, AFormStepThatThrowsIsLoggedUnderTheFormsNameAndTheFormGoesOn) {
    WriteLayout("Shaky", R"({"children": []})");
    struct Shaky : UIFormLogic {
        int updates = 0;
        void OnOpen(void*) override { throw std::runtime_error("open exploded"); }
        void OnUpdate(float, float) override {
            // The count goes up before the throw, so the second update sees 2 and passes. Raised
            // afterwards, it would stay at 0 and every frame would log another error, breaking the
            // count of two below.
            if (++updates == 1) throw std::logic_error("update exploded");
        }
    };
    Shaky* shaky = nullptr;
    UIManager::RegisterForm("Shaky", [&shaky] {
        auto f = std::make_unique<Shaky>();
        // The raw pointer is taken before ownership goes to the caller. It is good only while the
        // form lives, so the test reads it with the form still open.
        shaky = f.get();
        return f;
    });
    LogCapture log;
    harness->OpenForm("Shaky", "UIWindow", false);
    harness->Advance(0.1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Form 'Shaky' OnOpen: open exploded"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Form 'Shaky' OnUpdate: update exploded"));
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    ASSERT_TRUE(shaky);
    EXPECT_GT(shaky->updates, 3);
}

TEST_F(FrameLoopTest, DelayedCallsByOwnerAndNameCancelAndDieWithTheOwner) {
    int a = 0, b = 0, c = 0;
    Owner keep;
    auto dying = std::make_unique<Owner>();
    Scheduler::Invoke(keep, "A", 0.5f, [&] { ++a; });
    Scheduler::Invoke(keep, "B", 0.5f, [&] { ++b; });
    Scheduler::Invoke(*dying, "C", 0.5f, [&] { ++c; });
    EXPECT_TRUE(Scheduler::IsInvoking(keep, "B"));
    // Pending calls are counted for each owner: "C" belongs to the other owner and is not among
    // the two.
    EXPECT_EQ(Scheduler::PendingInvokeCount(keep), 2u);
    Scheduler::CancelInvoke(keep, "B");
    EXPECT_FALSE(Scheduler::IsInvoking(keep, "B"));
    EXPECT_EQ(Scheduler::PendingInvokeCount(keep), 1u);
    // The owner goes before its call is due, so the call must go with it; the lambda would
    // otherwise run at 0.5 s and raise c.
    dying.reset();
    // 0.45 s is 27 frames, short of the thirty that 0.5 s needs; the next 0.1 s brings it to 33.
    harness->Advance(0.45);
    EXPECT_EQ(a, 0);
    harness->Advance(0.1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(Scheduler::PendingInvokeCount(keep), 0u);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 0);
}

TEST_F(FrameLoopTest, RoutinesWaitInGameTimeAndForConditions) {
    Owner owner;
    bool ready = false;
    std::vector<double> at;
    Scheduler::StartRoutine(
        owner,
        Routine().Wait(1.0f).Then([&] { at.push_back(Now()); }).WaitUntil([&] { return ready; }).Then([&] {
            at.push_back(Now());
        }));
    harness->Advance(0.9);
    EXPECT_TRUE(at.empty());
    harness->Advance(0.2);
    ASSERT_EQ(at.size(), 1u);
    // A step can run only on a frame, so the time may miss 1.0 slightly; the tolerance is one and
    // a half frames, 0.025 s.
    EXPECT_NEAR(at[0], 1.0, 1.5 / 60);
    harness->Advance(1.0);
    EXPECT_EQ(at.size(), 1u);
    ready = true;
    // One frame is enough to see the condition true, run the step behind it and drop the finished
    // routine from the count.
    harness->Frame();
    EXPECT_EQ(at.size(), 2u);
    EXPECT_EQ(Scheduler::RunningRoutineCount(owner), 0u);
}

// How long a window loop may sleep after a frame: until the next delayed call or routine step (in
// game time, so scaled and stopped with it), a deadline asked for, or at once for a running tween, a
// wake from another thread or queued input; forever when nothing waits.
TEST_F(FrameLoopTest, TheIdleWaitLastsUntilTheNextThingThatIsDue) {
    harness->Frame();
    EXPECT_EQ(Engine::IdleMicros(), -1);
    Owner owner;
    Scheduler::Invoke(owner, "later", 2.0f, [] {});
    harness->Frame();
    // One frame of the two seconds has gone: 2,000,000 − 16,667 leaves 1,983,333 µs. The tolerance
    // of 2 covers rounding to whole microseconds.
    EXPECT_NEAR(static_cast<double>(Engine::IdleMicros()), 2e6 - 1e6 / 60, 2);
    Engine::SetTimeScale(0.5);
    // The wait is told in real time: at half speed the same game time takes twice as long, about
    // 3,966,667 µs. No frame has run since the scale changed, so the answer must follow the
    // current scale.
    EXPECT_NEAR(static_cast<double>(Engine::IdleMicros()), 2 * (2e6 - 1e6 / 60), 4);
    Engine::SetTimeScale(1);
    Engine::SetSuspended(true);
    EXPECT_EQ(Engine::IdleMicros(), -1) << "game time stands still while suspended";
    Engine::SetSuspended(false);
    Engine::RunFrame(0);
    // The nearest deadline wins: 300,000 µs comes before the delayed call's 1,983,333. The
    // zero-length frame after it drops the request without moving game time, so the call's
    // remainder comes back unchanged.
    Engine::WakeWithin(300'000);
    EXPECT_EQ(Engine::IdleMicros(), 300'000);
    Engine::RunFrame(0);  // a request lasts one frame
    EXPECT_NEAR(static_cast<double>(Engine::IdleMicros()), 2e6 - 1e6 / 60, 2);
    Scheduler::CancelAllInvokes(owner);
    Scheduler::StartRoutine(owner, Routine().Wait(0.25f).Then([] {}));
    EXPECT_NEAR(static_cast<double>(Engine::IdleMicros()), 250'000, 2);
    harness->Frame();
    EXPECT_NEAR(static_cast<double>(Engine::IdleMicros()), 250'000 - 1e6 / 60, 2);
    Scheduler::StopRoutines(owner);
    harness->Frame();
    EXPECT_EQ(Engine::IdleMicros(), -1);
    Node n("n");
    DoScale(&n, 2, 1.0f);
    EXPECT_EQ(Engine::IdleMicros(), 0) << "a tween runs";
    harness->Advance(1.1);
    EXPECT_EQ(Engine::IdleMicros(), -1);
    int wakes = 0;
    Engine::SetWakeHook([&] { ++wakes; });
    // No frame runs between the wake and the checks, so the hook must have been called by Wake
    // itself. Joining the thread first is what lets the plain int be read here.
    std::thread([] { Engine::Wake(); }).join();
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(Engine::IdleMicros(), 0);
    // The hook refers to the local counter, so it has to be taken out before the test returns.
    Engine::SetWakeHook({});
    harness->Frame();
    EXPECT_EQ(Engine::IdleMicros(), -1);
}

TEST_F(FrameLoopTest, ShutdownListenersRunOnceInOrder) {
    std::vector<int> order;
    Engine::AddShutdownListener([&] { order.push_back(1); });
    Engine::AddShutdownListener([&] { order.push_back(2); });
    Engine::Shutdown();
    // The second call must find nothing left to do; listeners that ran again would make the list
    // 1, 2, 1, 2.
    Engine::Shutdown();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(Engine::IsShutDown());
}

}  // namespace
}  // namespace numerge::platform::testing
