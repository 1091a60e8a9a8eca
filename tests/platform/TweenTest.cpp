// Tween and sequence timing: the play screen's merge animation relies on these exact semantics.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "PlatformFixture.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Tween.h"

namespace numerge::platform::testing {
namespace {

using Events = std::vector<std::pair<std::string, double>>;

// Runs tweens and sequences on nodes of one scene and checks when their completions fire and where
// the nodes end up. Completions either record a name with the current game time, to compare with a
// computed timetable, or raise a counter that must stay at a given value. A tween takes its start
// value in its first update, not when it is created, so many tests run one frame before they
// measure. Time checks leave room for that frame and for rounding up to a frame boundary.
class TweenTest : public PlatformTest {
protected:
    Node* NewNode(const std::string& name) { return scene.CreateChild(name); }
    Node scene{"scene"};
    Events events;
    void Record(const std::string& what) { events.emplace_back(what, Now()); }
};

// Built the way the merge animation is: per stage one move prepended and one inserted at 0, then
// callbacks A, B, C with intervals, then a prepended interval, then linear.
TEST_F(TweenTest, MergeShapedSequenceFiresAtTableTimes) {
    struct Case {
        int stages;
    };
    for (Case c : {Case{1}, Case{2}, Case{3}}) {
        SCOPED_TRACE("stages " + std::to_string(c.stages));
        events.clear();
        harness->Frame();
        double t0 = Now();
        SequencePtr s = NewSequence();
        for (int k = 0; k < c.stages; ++k) {
            Node* a = NewNode("a" + std::to_string(k));
            Node* b = NewNode("b" + std::to_string(k));
            std::string stage = "stage" + std::to_string(k);
            // Prepending pushes all earlier stages back by 0.3 s, and the insert at 0 then lays
            // the second move beside the new first one. With two stages, stage 1 runs from 0 to
            // 0.3 and stage 0 from 0.3 to 0.6.
            s->Prepend(DoMove(a, {100, 100}, 0.3f)->OnComplete([this, stage] { Record(stage); }));
            s->Insert(0, DoMove(b, {100, 100}, 0.3f)->OnComplete([this, stage] { Record(stage + "'"); }));
        }
        s->AppendCallback([this] { Record("A"); });
        s->AppendInterval(0.2f);
        s->AppendCallback([this] { Record("B"); });
        s->AppendInterval(0.1f);
        s->AppendCallback([this] { Record("C"); });
        // Shifts everything already placed, callbacks included, by 0.1 s. With two stages the
        // moves then end at 0.4 and 0.7, A fires at 0.7, B at 0.9 and C at 1.0.
        s->PrependInterval(0.1f);
        s->SetEase(Ease::Linear);
        // C is due at 0.4 + 0.3 per stage; the last 0.2 s leave room for the late start and for
        // the sequence to become inactive.
        harness->Advance(0.4 + 0.3 * c.stages + 0.2);

        // Expected: the last stage built plays first; A at 0.1 + 0.3k, B 0.2 s later, C 0.1 s after B.
        Events expected;
        for (int k = c.stages - 1; k >= 0; --k) {
            double end = 0.1 + 0.3 * (c.stages - k);
            // Both moves of a stage end together, and the names are compared in order, so the
            // prepended move must report before the inserted one.
            expected.emplace_back("stage" + std::to_string(k), end);
            expected.emplace_back("stage" + std::to_string(k) + "'", end);
        }
        expected.emplace_back("A", 0.1 + 0.3 * c.stages);
        expected.emplace_back("B", 0.3 + 0.3 * c.stages);
        expected.emplace_back("C", 0.4 + 0.3 * c.stages);
        ASSERT_EQ(events.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(events[i].first, expected[i].first) << "event " << i;
            // Fired in the first frame at or after its time (the sequence starts one frame in).
            double at = events[i].second - t0;
            // The 1e-9 absorbs rounding in the double arithmetic. An event may never be early, and
            // may be at most two frames late.
            EXPECT_GE(at + 1e-9, expected[i].second) << events[i].first;
            EXPECT_LE(at, expected[i].second + 2.0 / 60 + 1e-9) << events[i].first;
        }
        EXPECT_FALSE(s->IsActive());
    }
}

TEST_F(TweenTest, MoveEndsExactlyAtTargetAndEasesOutByDefault) {
    Node* n = NewNode("n");
    n->SetWorldPosition({0, 0});
    bool done = false;
    TweenPtr t = DoMove(n, {600, 0}, 1.0f)->OnComplete([&] { done = true; });
    harness->Frame();  // starts here, captures (0, 0)
    harness->Advance(0.5);
    // Out-quadratic at half time: 1 - 0.25 = 0.75 of the way (linear would be 0.5).
    EXPECT_NEAR(n->WorldPosition().x, 450, 12);
    EXPECT_FALSE(done);
    harness->Advance(0.5);
    EXPECT_TRUE(done);
    // Compared exactly: the last step has to land on the target itself, not on a value
    // interpolated close to it.
    EXPECT_EQ(n->WorldPosition(), (Vec2{600, 0}));

    Node* m = NewNode("m");
    DoScale(m, 3.0f, 1.0f)->SetEase(Ease::Linear);
    harness->Frame();
    harness->Advance(0.5);
    EXPECT_NEAR(m->Scale(), 2.0f, 0.05f);
}

// The window paces its frames by how fast the tweens move their targets' farthest points.
TEST_F(TweenTest, MotionSpeedIsTheFarthestTravelOfAnyTargetPerSecond) {
    harness->Frame();
    EXPECT_EQ(TweenEngine::MotionSpeed(), 0.0f) << "nothing moves";
    Node* slide = NewNode("slide");
    slide->SetWorldPosition({0, 0});
    DoMove(slide, {600, 0}, 1.0f)->SetEase(Ease::Linear);
    Node* grow = NewNode("grow");
    grow->SetSize({200, 100});
    DoScale(grow, 2.0f, 1.0f)->SetEase(Ease::Linear);  // its corner: 100 units in a second
    Node* label = grow->CreateChild("label");
    harness->Frame();
    harness->Frame();
    EXPECT_NEAR(TweenEngine::MotionSpeed(), 600.0f, 1.0f);
    EXPECT_TRUE(TweenEngine::IsScaling(grow));
    EXPECT_TRUE(TweenEngine::IsScaling(label)) << "its parent's scale changes";
    EXPECT_FALSE(TweenEngine::IsScaling(slide)) << "moved, not scaled";
    harness->Advance(1.0);
    EXPECT_EQ(TweenEngine::MotionSpeed(), 0.0f) << "both ended";
    EXPECT_FALSE(TweenEngine::IsScaling(label)) << "at rest at its end";
    Node* turn = NewNode("turn");
    turn->SetSize({200, 200});
    DoRotate(turn, 360.0f, 1.0f)->SetEase(Ease::Linear);  // 2 pi x 100 units a second at its rim
    harness->Frame();
    harness->Frame();
    EXPECT_NEAR(TweenEngine::MotionSpeed(), 628.3f, 2.0f);
}

TEST_F(TweenTest, StartValueIsCapturedAtFirstUpdateNotAtCreation) {
    Node* n = NewNode("n");
    n->SetWorldPosition({0, 0});
    DoMove(n, {100, 0}, 0.5f)->SetEase(Ease::Linear);
    n->SetWorldPosition({50, 0});  // moved before the tween's first update
    harness->Frame();
    harness->Advance(0.25);
    // From 50 to 100, halfway is 75. Had the start been taken at creation, when the node was at 0,
    // the result would be near 50.
    EXPECT_NEAR(n->WorldPosition().x, 75, 3);
}

TEST_F(TweenTest, KillRunsNoCompletionOfItOrItsChildren) {
    Node* n = NewNode("n");
    // One counter serves the child's completion, the sequence's callback, the sequence's own
    // completion and the lone tween, so 0 at the end rules out all four.
    int fired = 0;
    SequencePtr s = NewSequence();
    s->Append(DoMove(n, {10, 10}, 0.3f)->OnComplete([&] { ++fired; }));
    s->AppendCallback([&] { ++fired; });
    s->OnComplete([&] { ++fired; });
    TweenPtr lone = DoScale(n, 2, 0.2f)->OnComplete([&] { ++fired; });
    harness->Frame();
    s->Kill();
    lone->Kill();
    harness->Advance(1.0);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(s->IsActive());
    // Killing leaves the node where it was; it does not jump to the end value.
    EXPECT_LT(n->Scale(), 2.0f);
    EXPECT_EQ(TweenEngine::ActiveCount(), 0u);
}

TEST_F(TweenTest, TargetDestroyedMidwayIsDroppedSilentlyAndSequenceGoesOn) {
    Node* gone = NewNode("gone");
    Node* kept = NewNode("kept");
    int goneDone = 0, after = 0;
    TweenPtr lone = DoMove(gone, {500, 500}, 0.5f)->OnComplete([&] { ++goneDone; });
    SequencePtr s = NewSequence();
    s->Append(DoMove(gone, {100, 0}, 0.2f)->OnComplete([&] { ++goneDone; }));
    s->Append(DoMove(kept, {0, 100}, 0.2f));
    s->AppendCallback([&] { ++after; });
    harness->Advance(0.1);
    // Both the lone move and the sequence's first item are under way at this point, 0.1 s in, and
    // lose their target together.
    Destroy(gone);
    harness->Advance(1.0);
    EXPECT_EQ(goneDone, 0);
    EXPECT_FALSE(lone->IsActive());
    // The sequence outlives its lost item: the second move still reaches its target and the
    // callback after it runs once.
    EXPECT_EQ(after, 1);
    EXPECT_EQ(kept->WorldPosition(), (Vec2{0, 100}));
}

TEST_F(TweenTest, LoopsRestartFromStartValueAndEndlessNeverCompletes) {
    Node* n = NewNode("n");
    int loopsDone = 0;
    DoRotate(n, 90, 0.2f)->SetLoops(3)->SetEase(Ease::Linear)->OnComplete([&] { ++loopsDone; });
    Node* e = NewNode("e");
    int endless = 0;
    TweenPtr forever = DoScale(e, 2, 0.1f)->SetLoops(-1)->OnComplete([&] { ++endless; });
    harness->Frame();
    harness->Advance(0.5);
    // Three loops of 0.2 s need 0.6 s, and only a little over 0.5 s has passed. The next 0.2 s
    // goes past the end, and the completion has run once, not once per loop.
    EXPECT_EQ(loopsDone, 0);
    harness->Advance(0.2);
    EXPECT_EQ(loopsDone, 1);
    EXPECT_NEAR(n->Rotation(), 90, 0.01);  // each loop rotates from the same start
    harness->Advance(2.0);
    // A loop count of -1 repeats without end, so some twenty rounds pass without a completion and
    // only Kill stops the tween.
    EXPECT_EQ(endless, 0);
    EXPECT_TRUE(forever->IsActive());
    forever->Kill();
}

TEST_F(TweenTest, ChildCompletionsRunInEveryLoopOfTheirSequenceAndMayReplaceThemselves) {
    Node* n = NewNode("n");
    std::vector<std::string> calls;
    SequencePtr s = NewSequence();
    s->Append(DoMove(n, {10, 0}, 0.1f)->OnComplete([&calls] { calls.push_back("move"); }));
    TweenPtr grow = DoScale(n, 2, 0.1f);
    // The callback gets a plain pointer, so that the tween does not hold a handle to itself
    // through its own completion.
    Tween* self = grow.get();
    grow->OnComplete([&calls, self] {
        calls.push_back("first");
        self->OnComplete([&calls] { calls.push_back("later"); });
    });
    s->Append(grow);
    s->SetLoops(3);
    harness->Advance(1.0);
    // The first loop gives "move", "first", and there the completion replaces itself. The
    // replacement takes effect from the second loop on, so loops two and three give "move",
    // "later".
    EXPECT_EQ(calls, (std::vector<std::string>{"move", "first", "move", "later", "move", "later"}));
}

TEST_F(TweenTest, CompletionRunsBeforeDelayedCallDueInTheSameFrame) {
    Node* n = NewNode("n");
    Owner owner;
    std::vector<std::string> order;
    harness->Frame();
    // The tween starts next frame and needs 0.5 s; the call is due 0.5 s + one frame from now.
    DoMove(n, {1, 1}, 0.5f)->OnComplete([&] { order.push_back("tween"); });
    Scheduler::Invoke(owner, "Later", 0.5f + 1.0f / 60, [&] { order.push_back("call"); });
    harness->Advance(1.0);
    // Both fall due in the same frame, and the tween's completion comes first because a frame runs
    // tweens before delayed calls.
    EXPECT_EQ(order, (std::vector<std::string>{"tween", "call"}));
}

TEST_F(TweenTest, PrependShiftsExistingContentInsertDoesNot) {
    Node* n = NewNode("n");
    harness->Frame();
    double t0 = Now();
    double a = -1, b = -1, c = -1;
    SequencePtr s = NewSequence();
    s->AppendCallback([&] { a = Now() - t0; });                              // at 0, then shifted by prepends
    s->Insert(0, DoScale(n, 2, 0.5f)->OnComplete([&] { b = Now() - t0; }));  // ends 0.5, unmoved
    s->Prepend(DoMove(n, {5, 5}, 0.3f));         // callback moves to 0.3, the scale to 0.3-0.8
    s->PrependInterval(0.2f);                    // everything 0.2 later
    s->AppendCallback([&] { c = Now() - t0; });  // after the longest item: 1.0
    harness->Advance(1.5);
    const double frame = 1.0 / 60;
    // The callback goes from 0 to 0.3 to 0.5 with the two prepends. The scale's end moves from 0.5
    // to 0.8 to 1.0, and the last callback, appended after that, lands on the same 1.0.
    EXPECT_NEAR(a, 0.5, 2 * frame);
    EXPECT_NEAR(b, 1.0, 2 * frame);
    EXPECT_NEAR(c, 1.0, 2 * frame);
}

}  // namespace
}  // namespace numerge::platform::testing
