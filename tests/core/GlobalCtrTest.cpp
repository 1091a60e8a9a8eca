#include "core/GlobalCtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <vector>

#include "CoreFixture.h"
#include "core/BoardRules.h"
#include "core/StoredRange.h"

namespace numerge::core {
namespace {

using testing::CoreTest;

// Replays the candidate list of the generation from a finished board and checks every cell against
// the rules: its value stood among the first e candidates, a value shared by unmarked upper and left
// neighbours was excluded. Returns how many cells had only four candidates.
int CheckAgainstCandidateRules(const Board& b, int level) {
    // Seven consecutive values, 3 * level - 2 to 3 * level + 4; level 2 gives 4 to 10. The order
    // of L carries over from cell to cell, so cells have to be replayed row by row.
    std::vector<int> L;
    for (int v = 3 * level - 2; v <= 3 * level + 4; ++v) L.push_back(v);
    // Moves v to the back, where a smaller e then shuts it out. v has to be in L, which the
    // caller's range checks ensure before this function runs.
    auto push = [&L](int v) {
        L.erase(std::find(L.begin(), L.end(), v));
        L.push_back(v);
    };
    bool marked[kBoardRows][kBoardCols] = {};
    int fourCandidateCells = 0;
    for (int i = 0; i < kBoardRows; ++i) {
        for (int j = 0; j < kBoardCols; ++j) {
            int e = 7;
            bool upMarked = i > 0 && marked[i - 1][j];
            bool leftMarked = j > 0 && marked[i][j - 1];
            bool upEqualsLeft = i > 0 && j > 0 && b[i - 1][j] == b[i][j - 1];
            if (upMarked) {
                push(b[i - 1][j]);
                --e;
            }
            if (leftMarked) {
                push(b[i][j - 1]);
                --e;
            }
            // When the upper and left values are equal and both marked, the same value is pushed
            // three times but e still drops to 4. That shuts out the value itself and the two
            // candidates just ahead of it.
            if (upEqualsLeft) {
                push(b[i - 1][j]);
                --e;
            }
            auto at = std::find(L.begin(), L.end(), b[i][j]) - L.begin();
            EXPECT_LT(at, e) << "cell (" << i << ", " << j << ")";
            if (upEqualsLeft && !upMarked && !leftMarked) {
                EXPECT_NE(b[i][j], b[i - 1][j]) << "cell (" << i << ", " << j << ")";
            }
            if (upEqualsLeft && upMarked && leftMarked) {
                EXPECT_EQ(e, 4);
                ++fourCandidateCells;
            }
            // Marks are set only after the cell is checked, and on both cells of the pair. A later
            // neighbour of either one then excludes the shared value, which keeps a pair from
            // growing to three.
            if (i > 0 && b[i][j] == b[i - 1][j]) marked[i][j] = marked[i - 1][j] = true;
            if (j > 0 && b[i][j] == b[i][j - 1]) marked[i][j] = marked[i][j - 1] = true;
        }
    }
    return fourCandidateCells;
}

TEST_F(CoreTest, GeneratedBoardsFollowTheRules) {
    struct Case {
        int level, lo, hi;
    } cases[] = {{1, 1, 7}, {2, 4, 10}, {4, 10, 16}};
    for (const Case& c : cases) {
        mgr->SetLevel(c.level);
        int boardsWithPairs = 0, fourCandidateCells = 0;
        for (int n = 0; n < 400; ++n) {
            Board b = ctr().GenerateBoradData();
            bool pair = false;
            for (int i = 0; i < kBoardRows; ++i) {
                for (int j = 0; j < kBoardCols; ++j) {
                    ASSERT_GE(b[i][j], c.lo);
                    ASSERT_LE(b[i][j], c.hi);
                    ASSERT_LT(GroupSize(b, BoardPos{i, j}), 3)
                        << "level " << c.level << " cell (" << i << ", " << j << ")";
                    if (GroupSize(b, BoardPos{i, j}) == 2) pair = true;
                }
            }
            boardsWithPairs += pair;
            fourCandidateCells += CheckAgainstCandidateRules(b, c.level);
        }
        EXPECT_GT(boardsWithPairs, 300) << "level " << c.level;
        EXPECT_GT(fourCandidateCells, 0) << "level " << c.level;
    }
}

TEST_F(CoreTest, GenerationDoesNotStoreButBoradDataDoes) {
    EXPECT_FALSE(mgr->BoradData().has_value());
    ctr().GenerateBoradData();
    EXPECT_FALSE(mgr->BoradData().has_value());
    Board& first = ctr().BoradData();
    ASSERT_TRUE(mgr->BoradData().has_value());
    // Same address, not just equal content: the caller gets the stored grid itself, and writing
    // through the reference changes the record.
    EXPECT_EQ(&first, &*mgr->BoradData());
    Board copy = first;
    EXPECT_EQ(ctr().BoradData(), copy);  // read again: the same grid, not a new one
}

TEST_F(CoreTest, LevelFormulas) {
    struct Case {
        int level, task, goal;
    } cases[] = {{1, 7, 500}, {2, 10, 1200}, {3, 13, 1900}};
    for (const Case& c : cases) {
        mgr->SetLevel(c.level);
        EXPECT_EQ(ctr().taskValue(), c.task);
        EXPECT_EQ(ctr().GolaScore(), c.goal);
        auto table = QueueValueTable(c.level);
        EXPECT_EQ(table[9], -c.task);
        EXPECT_EQ(std::vector<int>(table.begin(), table.begin() + 9),
                  (std::vector<int>{-1, 4, -1, 3, 3, 1, 1, 1, 5}));
    }
}

// The highest level the range repair keeps is one on which every formula of a level is defined: a
// save claiming any higher level is brought down to it, and its goal, task, board and queue are
// what the formulas say, with nothing overflowing (the sanitizer would stop the test).
TEST_F(CoreTest, EveryLevelFormulaIsDefinedAtTheHighestLevelTheRepairKeeps) {
    GlobalData d;
    d.level = INT_MAX;
    BringIntoRange(d);
    ASSERT_EQ(d.level, kMaxLevel);
    mgr->SetLevel(d.level);
    EXPECT_EQ(ctr().GolaScore(), static_cast<int>(700LL * kMaxLevel - 200));
    EXPECT_EQ(ctr().taskValue(), 3 * kMaxLevel + 4);
    const Board board = ctr().GenerateBoradData();
    for (const auto& row : board)
        for (int v : row) {
            EXPECT_GE(v, LowestCellValue(kMaxLevel));
            EXPECT_LE(v, HighestCellValue(kMaxLevel));
        }
    EXPECT_EQ(QueueValueTable(kMaxLevel)[9], -(3 * kMaxLevel + 4));
    // A cell at the level's highest value with the highest queue value added, merged once more.
    EXPECT_GT(HighestCellValue(kMaxLevel) + kMaxQueueValue + 1, 0);
}

TEST_F(CoreTest, ScoreRaisesTopScoreOnly) {
    mgr->SetScore(50);
    EXPECT_EQ(mgr->TopScore(), 50);
    mgr->SetScore(20);
    EXPECT_EQ(mgr->Score(), 20);
    EXPECT_EQ(mgr->TopScore(), 50);
    mgr->SetScore(80);
    EXPECT_EQ(mgr->TopScore(), 80);
}

TEST_F(CoreTest, SnapshotAndRestore) {
    Board& board = ctr().BoradData();
    Board before = board;
    mgr->NumberSolider() = Queue{3, -1, 4, 0, 0};
    ctr().SaveLastData();
    EXPECT_TRUE(mgr->CanLastStep());

    // board refers to the stored grid, so these edits change the record, while before is a
    // separate copy to compare with.
    board[0][0] += 10;
    board[6][6] = 99;
    *mgr->NumberSolider() = Queue{5, 5, 5, 5, 5};
    ctr().RetriteDataByLastData();
    EXPECT_EQ(ctr().BoradData(), before);
    // The restore must not replace the grid object, or references taken earlier would no longer
    // point at the current board.
    EXPECT_EQ(&ctr().BoradData(), &board);  // written in place
    EXPECT_EQ(*mgr->NumberSolider(), (Queue{3, -1, 4, 0, 0}));
    EXPECT_TRUE(mgr->CanLastStep());
}

// With nothing saved, the restore keeps the board, fills the undo board with a copy of it and sets
// the queue to Queue{}. Undo stays unavailable.
TEST_F(CoreTest, RestoreWithoutSnapshot) {
    Board before = ctr().BoradData();
    ctr().RetriteDataByLastData();
    EXPECT_EQ(ctr().BoradData(), before);
    ASSERT_TRUE(mgr->LastBoradData().has_value());
    EXPECT_EQ(*mgr->LastBoradData(), before);
    ASSERT_TRUE(mgr->NumberSolider().has_value());
    EXPECT_EQ(*mgr->NumberSolider(), Queue{});
    EXPECT_FALSE(mgr->CanLastStep());
}

TEST_F(CoreTest, SnapshotBeforeAnyBoardReadMakesTheBoardFirst) {
    // The undo grid copies the board; with no board yet, the board is generated and stored first.
    ctr().SaveLastData();
    ASSERT_TRUE(mgr->BoradData().has_value());
    ASSERT_TRUE(mgr->LastBoradData().has_value());
    EXPECT_EQ(*mgr->LastBoradData(), *mgr->BoradData());
    EXPECT_EQ(*mgr->LastNumberSolider(), Queue{});
}

TEST_F(CoreTest, ControllerKeepsTheManagerItWasMadeWith) {
    GlobalMgr* taken = ctr().globalMgr;
    EXPECT_EQ(taken, mgr);
    EXPECT_EQ(&GlobalCtr::I(), &ctr());
}

TEST(GlobalCtrWithoutPool, CreationBeforeThePoolIsALogicError) {
    // Clears whatever earlier tests left, so that the pool has no record; the next line confirms
    // this before the throw is tried.
    platform::ProcessReset::RunAll();
    ASSERT_EQ(persistence::DataManagerPool::Instance().GetModel<GlobalMgr>(), nullptr);
    EXPECT_THROW(GlobalCtr::I(), std::logic_error);
    // A failed creation must not leave an instance behind for later callers to find.
    EXPECT_FALSE(GlobalCtr::HasInstance());
    platform::ProcessReset::RunAll();
}

}  // namespace
}  // namespace numerge::core
