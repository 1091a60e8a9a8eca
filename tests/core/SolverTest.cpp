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

}  // namespace
}  // namespace numerge::core
