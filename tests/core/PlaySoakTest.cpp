// A long seeded random play: taps, props, undo, revive, restart, time-ups and level changes, with
// the rules that must hold checked after every step once the board is at rest.
#include <random>

#include "PlayFixture.h"

namespace numerge::scenarios {
namespace {

// An upper limit, since the loop stops at the first failed check. The coverage checks after the
// loop need enough steps for the rarer kinds, such as a level change, to turn up.
constexpr int kActions = 3000;

// Indexed by prop kind, in the same order as the button names chosen below. The texts serve only
// as labels for messages and tallies.
const char* const kPropButtons[core::kDaoJuCount] = {"UseFillNumberSolider", "UseDaLuan",  "UseKillSomeNum",
                                                     "UseAddFive",           "UseKillRow", "UseKillCol",
                                                     "UseLastStep"};

class Soak : public PlayScenario {
protected:
    // Runs to rest and returns the number of merges the step made (the merge count only grows
    // within a step and drops to 0 when the board comes to rest).
    int SettleCountingMerges() {
        int merges = 0;
        // The predicate samples the merge count before it tests for rest, so the peak survives the
        // drop to 0. If the limit runs out, the failure is recorded but the peak so far is still
        // returned.
        const bool rested = harness->AdvanceUntil(
            [&] {
                merges = std::max(merges, form->ContinueNumber());
                return AtRest();
            },
            120);
        EXPECT_TRUE(rested);
        return merges;
    }
};

// Each step notes the state, performs one action, picks the queue rule that action must obey,
// settles, and then checks that rule along with the score rules.
TEST_F(Soak, SeededRandomPlayKeepsEveryRule) {
    // The fixed seed repeats the test's own choices. Another standard library may map the same raw
    // numbers to other values, because uniform_int_distribution's algorithm is not prescribed.
    std::mt19937 rng(77);
    // Draws 0 to 99, so chance(75) is true for 0 to 74.
    auto chance = [&rng](int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; };
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    PlayRecord s;
    s.board = core::GlobalCtr::I().GenerateBoradData();
    s.storeQueue = false;
    s.counts.fill(2);
    Open(s);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(RestInvariants());

    // Tallies steps by label; reading a label that never occurred yields 0, which the final checks
    // rely on.
    std::map<std::string, int> done;
    int maxMerge = mgr->MaxMergeNum();
    for (int step = 0; step < kActions; ++step) {
        const int scoreBefore = mgr->Score();
        const size_t queueBefore = form->NumberQueue().size();
        // The undo snapshot has to be copied before the action, which may replace or use it up.
        // Without one, the queue reads as all zeros.
        const Queue snapshotQueue = mgr->LastNumberSolider().value_or(Queue{});
        const std::optional<Board> snapshotBoard = mgr->LastBoradData();
        // Selects the queue rule: a tap costs one entry, NoHeadUsed costs none, Full means five
        // entries, Snapshot means the saved length, and Unchanged allows no growth either.
        enum class Expect { TapUsesHead, NoHeadUsed, Full, Snapshot, Unchanged } expect = Expect::NoHeadUsed;
        std::string what;
        bool scoreMayDrop = false;

        // Dialogs are handled before any tap or prop. The idle time at the end of a step can open
        // one, so the check is made afresh here. A revive leaves scoreMayDrop false and so must
        // keep the score.
        if (IsOpen("FailUI")) {
            mgr->SetIsFail(false);
            if (chance(75)) {
                what = "revive";
                util::Messenger<>::Broadcast("Revive");
            } else {
                what = "restart";
                util::Messenger<>::Broadcast("Restart");
                scoreMayDrop = true;
            }
            expect = Expect::Full;
        } else if (IsOpen("VictoryUI")) {
            // What the victory and task dialogs do: next level, the goal taken off the score.
            what = "next level";
            // Read before the level is raised, so that the change cannot affect the amount taken
            // off.
            const int goal = core::GlobalCtr::I().GolaScore();
            mgr->SetLevel(mgr->Level() + 1);
            mgr->SetScore(mgr->Score() - goal);
            platform::UIManager::CloseUIForm(platform::UIManager::GetUIForm("VictoryUI")->SerialId());
            util::Messenger<>::Broadcast("NextLevel");
            scoreMayDrop = true;
            expect = Expect::Full;
        } else if (chance(80)) {
            // Read before the tap, because the tap itself ends the mode.
            const bool mode = form->IsUseKillSomeNum() || form->IsUseAddFive();
            what = mode ? "tap in a prop mode" : "tap";
            // Half the taps look for a merge, as a player would; the others land anywhere.
            std::vector<BoardPos> merging;
            // The search runs for 70% of the taps made outside a mode with a queue to use; the
            // rest go to a random cell.
            if (!mode && !form->NumberQueue().empty() && chance(70)) {
                const int head = form->NumberQueue().front()->Value();
                const Board b = Shown();
                for (int r = 0; r < 7; ++r)
                    for (int c = 0; c < 7; ++c) {
                        // Tries the head on a copy of the board. A head of -1 on a 6 beside two 5s
                        // makes a group of three and qualifies; sums of 0 or less are skipped.
                        Board t = b;
                        t[r][c] += head;
                        if (t[r][c] > 0 && GroupSize(t, r, c) >= 3) merging.push_back({r, c});
                    }
            }
            // The empty check also protects the draw: with no candidates the range would be 0 to
            // -1, which the distribution does not allow.
            TapCell(merging.empty()
                        ? BoardPos{pick(0, 6), pick(0, 6)}
                        : merging[static_cast<size_t>(pick(0, static_cast<int>(merging.size()) - 1))]);
            expect = mode ? Expect::NoHeadUsed : Expect::TapUsesHead;
        } else {
            const int kind = pick(0, core::kDaoJuCount - 1);
            // Restocking only half the time keeps both accepted and refused presses in the run.
            if (mgr->DaoJuCount(kind) == 0 && chance(50)) mgr->SetDaoJuCount(kind, 1);  // bought in the shop
            const int before = mgr->DaoJuCount(kind);
            const bool lock = form->Find("img_lockLastStep")->ActiveSelf();
            const bool armed = (kind == 2 && form->IsUseKillSomeNum()) || (kind == 3 && form->IsUseAddFive());
            const bool undo = kind == static_cast<int>(DaoJuEnum::LastStep);
            // Worked out before the press, which changes these inputs. A press is refused without
            // stock, when that mode is already armed, or, for undo, when the lock shows or no step
            // can be taken back.
            const bool acts = before >= 1 && !armed && (!undo || (!lock && mgr->CanLastStep()));
            what = std::string(kPropButtons[kind]) + (acts ? "" : " (refused)");
            TapButton(std::string("btn_") + (kind == 0   ? "fillNumberSolider"
                                             : kind == 1 ? "daluan"
                                             : kind == 2 ? "killSomeNum"
                                             : kind == 3 ? "AddFive"
                                             : kind == 4 ? "killRow"
                                             : kind == 5 ? "killCol"
                                                         : "lastStep"));
            // Checked before settling, so the prop must be spent at once. An undo also ends one
            // lower.
            EXPECT_EQ(mgr->DaoJuCount(kind), acts ? before - 1 : before) << what << " at step " << step;
            expect = !acts       ? Expect::Unchanged
                     : undo      ? Expect::Snapshot
                     : kind == 0 ? Expect::Full
                                 : Expect::NoHeadUsed;
        }
        ++done[what];
        const int merges = SettleCountingMerges();
        const std::string at = what + " at step " + std::to_string(step);

        ASSERT_TRUE(RestInvariants()) << at;
        ASSERT_EQ(log->Count(platform::LogLevel::Error), 0) << at;
        // Queue size rules.
        const size_t after = form->NumberQueue().size();
        // Each merge adds one entry, up to five: 4 entries and 3 merges give 5, not 7.
        const size_t grown = std::min<size_t>(5, queueBefore + static_cast<size_t>(merges));
        switch (expect) {
            case Expect::TapUsesHead:
                // Guards the unsigned subtraction: from an empty queue without merges, 0 - 1 would
                // wrap and the minimum would come out as 5. With 5 entries and 2 merges the result
                // is min(5, 6) = 5.
                if (queueBefore > 0) {
                    EXPECT_EQ(after, std::min<size_t>(5, queueBefore - 1 + static_cast<size_t>(merges)))
                        << at;
                }
                break;
            case Expect::NoHeadUsed:
                EXPECT_EQ(after, grown) << at;
                break;
            case Expect::Full:
                EXPECT_EQ(after, 5u) << at;
                break;
            case Expect::Snapshot: {
                // The first 0 ends the saved queue, so {4, -1, 0, 0, 0} counts as 2.
                size_t n = 0;
                while (n < 5 && snapshotQueue[n] != 0) ++n;
                EXPECT_EQ(after, n) << at;
                ASSERT_TRUE(snapshotBoard.has_value());
                EXPECT_EQ(Shown(), *snapshotBoard) << at;
                break;
            }
            case Expect::Unchanged:
                EXPECT_EQ(after, queueBefore) << at;
                break;
        }
        // Score: only merges raise it; only a restart and a level change lower it.
        if (!scoreMayDrop) {
            EXPECT_GE(mgr->Score(), scoreBefore) << at;
            if (merges == 0) {
                EXPECT_EQ(mgr->Score(), scoreBefore) << at;
            }
        }
        EXPECT_GE(mgr->TopScore(), mgr->Score()) << at;
        EXPECT_GE(mgr->MaxMergeNum(), maxMerge) << at;
        // Moves the bound up, so the next step is compared with this one and not with the start.
        maxMerge = mgr->MaxMergeNum();
        // The run fails as soon as a move settles with the queue empty.
        if (after == 0) {
            EXPECT_TRUE(IsOpen("FailUI")) << at;
        }
        // EXPECT failures do not end the test by themselves; stopping here keeps one broken step
        // from flooding the output with follow-on failures.
        if (HasFatalFailure() || ::testing::Test::HasFailure()) break;

        // Idle time now and then, so that levels run out.
        if (chance(50)) harness->Advance(pick(1, 120) / 60.0);
    }
    // The run went through every kind of step.
    for (const char* kind :
         {"tap", "revive", "restart", "next level", "UseLastStep", "UseDaLuan", "UseKillRow"})
        EXPECT_GT(done[kind], 0) << kind;
    // Printed even after an early stop, so the tallies show how far the run got.
    std::cerr << "soak:";
    for (const auto& [k, n] : done) std::cerr << " " << k << "=" << n;
    std::cerr << " score=" << mgr->Score() << " level=" << mgr->Level() << " max=" << mgr->MaxMergeNum()
              << "\n";
}

}  // namespace
}  // namespace numerge::scenarios
