// The play screen against the plan the board's rules make for a tap: with the refills drawn from the
// same seed, the screen shows the plan's merges in their order (each merge's points added at once,
// one slide and sound per removed cell) and comes to rest on the plan's board, queue, score and
// highest merge. Hand-made boards pin the rules themselves: survivors, members, points, removals.
#include <random>

#include "PlayFixture.h"
#include "core/BoardRules.h"
#include "core/Solver.h"

namespace numerge::scenarios {
namespace {

using core::MergeEvent;
using core::PlayTap;
using core::Position;
using core::SeededRefill;
using core::TapOutcome;

class SolverAgreement : public PlayScenario {
protected:
    Position Now() const {
        Position p;
        p.board = Shown();
        p.queue = QueueValues();
        p.level = mgr->Level();
        return p;
    }

    // Plans the tap, plays it on the screen from the same seed, and checks the screen's timeline and
    // its rest against the plan.
    TapOutcome PlayBoth(BoardPos tap, uint32_t refillSeed) {
        const Position before = Now();
        const int scoreBefore = mgr->Score();
        const int maxBefore = mgr->MaxMergeNum();
        const int soundsBefore = Sounds();
        SeededRefill refill(refillSeed);
        TapOutcome planned = PlayTap(before, tap, refill);
        core::RandomHelper::SetSeed(refillSeed);
        TapCell(tap);
        std::vector<int> gains;
        int score = scoreBefore;
        EXPECT_TRUE(harness->AdvanceUntil(
            [&] {
                if (mgr->Score() != score) gains.push_back(mgr->Score() - score);
                score = mgr->Score();
                return AtRest();
            },
            30));
        std::vector<int> points;
        int slides = 0;
        for (const MergeEvent& m : planned.merges) {
            points.push_back(m.points);
            slides += static_cast<int>(m.joins.size());
        }
        EXPECT_EQ(gains, points) << "tap " << tap.ToString();
        EXPECT_EQ(Sounds() - soundsBefore, slides) << "tap " << tap.ToString();
        EXPECT_EQ(Shown(), planned.after.board) << "tap " << tap.ToString();
        EXPECT_EQ(QueueValues(), planned.after.queue) << "tap " << tap.ToString();
        EXPECT_EQ(mgr->Score() - scoreBefore, planned.score) << "tap " << tap.ToString();
        EXPECT_EQ(mgr->MaxMergeNum(), std::max(maxBefore, planned.maxValue)) << "tap " << tap.ToString();
        return planned;
    }
};

struct Expected {
    BoardPos survivor;
    std::vector<BoardPos> removed;
    int points;
};

struct HandCase {
    const char* name;
    std::vector<std::pair<BoardPos, int>> cells;  // over the background
    Queue queue;
    BoardPos tap;
    bool cellRemoved;
    std::vector<Expected> merges;  // the first merges of the chain, in order
    int scoreBeforeRefill;
};

TEST_F(SolverAgreement, HandMadeBoardsPlayAsPredicted) {
    const std::vector<HandCase> cases = {
        {"single merge",
         {{{3, 0}, 3}, {{3, 1}, 4}, {{3, 2}, 4}},
         {1, 1, 1, 1, 1},
         {3, 0},
         false,
         {{{3, 0}, {{3, 1}, {3, 2}}, 12}},
         12},
        {"four stages",
         {{{3, 0}, 3}, {{3, 1}, 4}, {{3, 2}, 4}, {{3, 3}, 4}, {{3, 4}, 4}},
         {1, 3, 1, 1, 1},
         {3, 0},
         false,
         {{{3, 0}, {{3, 1}, {3, 2}, {3, 3}, {3, 4}}, 20}},
         20},
        {"branching group, breadth first",
         {{{3, 3}, 2}, {{4, 3}, 3}, {{3, 4}, 3}, {{2, 3}, 3}, {{3, 2}, 3}, {{5, 3}, 3}},
         {1, 1, 1, 1, 1},
         {3, 3},
         false,
         {{{3, 3}, {{4, 3}, {3, 4}, {2, 3}, {3, 2}, {5, 3}}, 18}},
         18},
        // The survivor (3, 0) becomes 5 and meets (1, 0) and (2, 0): the scan starts from (1, 0),
        // which survives, though the tapped cell started the chain.
        {"chain keeps the row-major survivor",
         {{{3, 0}, 3}, {{3, 1}, 4}, {{3, 2}, 4}, {{1, 0}, 5}, {{2, 0}, 5}},
         {1, 1, 1, 1, 1},
         {3, 0},
         false,
         {{{3, 0}, {{3, 1}, {3, 2}}, 12}, {{1, 0}, {{2, 0}, {3, 0}}, 15}},
         12},
        {"a negative head lowers a cell into its group",
         {{{4, 4}, 6}, {{4, 5}, 5}, {{5, 4}, 5}},
         {-1, 1, 1, 1, 1},
         {4, 4},
         false,
         {{{4, 4}, {{5, 4}, {4, 5}}, 15}},
         15},
        {"minus one removes a cell of one", {{{6, 6}, 1}}, {-1, 1, 1, 1, 1}, {6, 6}, true, {}, 0},
        {"the task value removes any cell of the level",
         {{{0, 3}, 7}},
         {-7, 1, 1, 1, 1},
         {0, 3},
         true,
         {},
         0},
        {"a full board without any merge", {}, {1, 1, 1, 1, 1}, {2, 2}, false, {}, 0},
    };
    uint32_t seed = 100;
    for (const HandCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlayRecord record;
        for (const auto& [pos, value] : c.cells) record.board[pos.x][pos.y] = value;
        record.queue = c.queue;
        Open(record);
        const TapOutcome o = PlayBoth(c.tap, ++seed);
        EXPECT_TRUE(o.accepted);
        EXPECT_EQ(o.added, c.queue[0]);
        EXPECT_EQ(o.cellRemoved, c.cellRemoved);
        EXPECT_EQ(o.scoreBeforeRefill, c.scoreBeforeRefill);
        ASSERT_GE(o.merges.size(), c.merges.size());
        if (c.merges.empty() && !c.cellRemoved) {
            EXPECT_TRUE(o.merges.empty());
        }
        for (size_t i = 0; i < c.merges.size(); ++i) {
            const MergeEvent& m = o.merges[i];
            EXPECT_EQ(m.survivor, c.merges[i].survivor) << "merge " << i + 1;
            EXPECT_EQ(m.Removed(), c.merges[i].removed) << "merge " << i + 1;
            EXPECT_EQ(m.points, c.merges[i].points) << "merge " << i + 1;
            EXPECT_EQ(m.number, static_cast<int>(i) + 1);
        }
        Reboot();
    }
}

// Thousands of taps on boards the game itself made and changed, at two levels: mostly taps that
// merge (so chains, refills and queue growth are exercised), some anywhere (removals, pairs).
TEST_F(SolverAgreement, SeededBoardsPlayAsPredicted) {
    constexpr int kTapsPerLevel = 1000;
    int merges = 0, chains = 0, removals = 0;
    for (int level : {1, 4}) {
        SCOPED_TRACE("level " + std::to_string(level));
        PlayRecord record;
        record.level = level;
        record.timer = 1e6f;  // the clock never decides anything here
        Write(record);
        mgr->Data().boradData.reset();  // a board the game generates for the level
        OpenPlay();
        std::mt19937 rng(static_cast<uint32_t>(level));
        for (int i = 0; i < kTapsPerLevel; ++i) {
            if (form->NumberQueue().size() <= 1) form->FillNumberSolider();
            const Position p = Now();
            std::optional<BoardPos> tap = core::GreedyTap(p);
            if (!tap || rng() % 4 == 0)
                tap = BoardPos{static_cast<int>(rng() % 7), static_cast<int>(rng() % 7)};
            const TapOutcome o = PlayBoth(*tap, static_cast<uint32_t>(rng()));
            if (HasFailure()) {
                ADD_FAILURE() << "first disagreement at tap " << i;
                return;
            }
            merges += o.merges.empty() ? 0 : 1;
            chains += o.merges.size() >= 2 ? 1 : 0;
            removals += o.cellRemoved ? 1 : 0;
        }
        Reboot();
    }
    // The sample really covered the kinds of taps it is meant to check.
    EXPECT_GT(merges, 500);
    EXPECT_GT(chains, 50);
    EXPECT_GT(removals, 50);
}

}  // namespace
}  // namespace numerge::scenarios
