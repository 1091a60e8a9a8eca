// The search over the known queue: what it suggests, what it reports, and when it has nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Solver.h"

namespace numerge::core {
namespace {

// Neighbours differ by 10 or more, so taps of +1 to +5 never make a group of three by themselves.
SolverPosition Spaced(std::vector<int> queue) {
    SolverPosition p;
    for (int r = 0; r < kBoardRows; ++r)
        for (int c = 0; c < kBoardCols; ++c) p.board[r][c] = 1000 + 10 * (kBoardCols * r + c);
    p.queue = std::move(queue);
    return p;
}

SolverOptions Deterministic() {
    SolverOptions o;
    o.nodeBudget = 200000;
    return o;
}

TEST(Solver, SuggestsTheBetterMergeAndReportsItsOwnScore) {
    // One number known: the search compares the immediate chains.
    SolverPosition p = Spaced({1});
    // 3 at (1, 1) next to two 4s: 12 points; 4 at (5, 3) next to three 5s: 20 points.
    p.board[1][1] = 3, p.board[1][2] = 4, p.board[1][3] = 4;
    p.board[5][3] = 4, p.board[5][4] = 5, p.board[6][3] = 5, p.board[4][3] = 5;
    for (const SolverOptions& o : {SolverOptions{}, Deterministic()}) {
        const Hint h = Solve(p, o);
        ASSERT_TRUE(h.tap);
        EXPECT_EQ(*h.tap, (BoardPos{5, 3}));
        EXPECT_EQ(h.score, 20);
        EXPECT_GE(h.expected, 20);
        EXPECT_GE(h.depth, 1);
        // Every tap's line is kept for an analysis of the taps a player made.
        EXPECT_DOUBLE_EQ(h.lines[5][3], h.expected);
        EXPECT_GE(h.lines[1][1], 12);
        EXPECT_LT(h.lines[1][1], h.lines[5][3]);
        EXPECT_DOUBLE_EQ(h.lines[0][0], 0);
    }
    EXPECT_EQ(GreedyTap(p), (BoardPos{5, 3}));
}

TEST(Solver, LooksAheadOverTheKnownQueue) {
    // No tap merges now; two taps on (3, 3) make 5 beside two 5s. Every other line empties the queue.
    SolverPosition p = Spaced({1, 1});
    p.board[3][3] = 3, p.board[3][4] = 5, p.board[3][5] = 5;
    EXPECT_FALSE(GreedyTap(p));
    const Hint h = Solve(p, Deterministic());
    ASSERT_TRUE(h.tap);
    EXPECT_EQ(*h.tap, (BoardPos{3, 3}));
    EXPECT_EQ(h.score, 0);  // the tap itself merges nothing
    EXPECT_DOUBLE_EQ(h.expected, 15);
    EXPECT_EQ(h.depth, 2);
    // With one number known there is nothing to find.
    p.queue = {1};
    EXPECT_FALSE(Solve(p, Deterministic()).tap);
}

TEST(Solver, NothingToSuggestWithoutAScoringLineOrAQueue) {
    for (const std::vector<int>& queue : {std::vector<int>{1, 1, 1, 1, 1}, std::vector<int>{}}) {
        const Hint h = Solve(Spaced(queue), Deterministic());
        EXPECT_FALSE(h.tap);
        EXPECT_EQ(h.score, 0);
    }
    SeededRefill refill(1);
    const TapOutcome o = PlayTap(Spaced({}), BoardPos{0, 0}, refill);
    EXPECT_FALSE(o.accepted);
}

TEST(Solver, SeededRefillDrawsFromTheLevelsRanges) {
    SeededRefill refill(7);
    const auto table = QueueValueTable(2);
    EXPECT_EQ(table[9], -10);
    for (int i = 0; i < 500; ++i) {
        const int cell = refill.CellValue(2);
        EXPECT_GE(cell, 4);
        EXPECT_LE(cell, 10);
        const int q = refill.QueueValue(2);
        EXPECT_NE(std::find(table.begin(), table.end(), q), table.end());
    }
}

TEST(Solver, AnArmedPropIsPartOfTheAnswer) {
    // A +1 nowhere merges; +5 on the 2 at (5, 5) makes three 7s; clearing the 50 at (1, 0) lets the
    // 5 above it fall onto two 5s.
    SolverPosition p = Spaced({1});
    p.board[5][5] = 2, p.board[5][6] = 7, p.board[6][6] = 7;
    p.board[0][0] = 5, p.board[1][0] = 50, p.board[2][0] = 5, p.board[3][0] = 5;
    EXPECT_FALSE(Solve(p, Deterministic()).tap);

    SolverOptions five = Deterministic();
    five.armed = TapMode::AddFive;
    const Hint h5 = Solve(p, five);
    ASSERT_TRUE(h5.tap);
    EXPECT_EQ(*h5.tap, (BoardPos{5, 5}));
    EXPECT_EQ(h5.armed, TapMode::AddFive);
    EXPECT_EQ(h5.score, 21);  // before any new cell arrives
    EXPECT_EQ(h5.reason, HintReason::Merge);
    EXPECT_EQ(ReasonText(h5), "merge of 3");

    SolverOptions clear = Deterministic();
    clear.armed = TapMode::Clear;
    const Hint hc = Solve(p, clear);
    ASSERT_TRUE(hc.tap);
    EXPECT_EQ(*hc.tap, (BoardPos{1, 0}));
    EXPECT_EQ(hc.score, 0);  // the merge comes after the refill
    EXPECT_GE(hc.expected, 15);

    // Nothing worth clearing or raising: the prop waits.
    for (TapMode mode : {TapMode::Clear, TapMode::AddFive}) {
        SolverOptions o = Deterministic();
        o.armed = mode;
        const Hint h = Solve(Spaced({1}), o);
        EXPECT_FALSE(h.tap);
        EXPECT_EQ(h.armed, mode);
    }
}

TEST(Solver, TheReasonNamesAChainASetUpOrAMerge) {
    // 3 at (1, 1) beside two 4s; the 5 it becomes meets two 5s above: a chain of two, whatever comes.
    SolverPosition chain = Spaced({1});
    chain.board[2][1] = 3, chain.board[2][2] = 4, chain.board[2][3] = 4;
    chain.board[0][1] = 5, chain.board[1][1] = 5;
    const Hint c = Solve(chain, Deterministic());
    ASSERT_TRUE(c.tap);
    EXPECT_EQ(c.reason, HintReason::Chain);
    EXPECT_EQ(ReasonText(c), "chain of 2");
    SolverPosition setUp = Spaced({1, 1});
    setUp.board[3][3] = 3, setUp.board[3][4] = 5, setUp.board[3][5] = 5;
    const Hint s = Solve(setUp, Deterministic());
    ASSERT_TRUE(s.tap);
    EXPECT_EQ(s.reason, HintReason::SetsUp);
    EXPECT_EQ(ReasonText(s), "sets up a merge");
}

}  // namespace
}  // namespace numerge::core
