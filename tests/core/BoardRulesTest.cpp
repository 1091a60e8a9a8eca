// The rules of the board where the play screen cannot show them alone: the order and the bounds of
// a cell's neighbours in the group search.
#include <gtest/gtest.h>

#include <vector>

#include "core/BoardRules.h"

namespace numerge::core {
namespace {

TEST(BoardRules, NeighboursAreSearchedDownRightUpLeftAndStopAtTheEdges) {
    struct Case {
        BoardPos pos;
        std::vector<BoardPos> neighbours;  // in the order the search meets them
    } cases[] = {
        {{0, 0}, {{1, 0}, {0, 1}}},
        {{6, 6}, {{5, 6}, {6, 5}}},
        {{3, 3}, {{4, 3}, {3, 4}, {2, 3}, {3, 2}}},
        {{0, 6}, {{1, 6}, {0, 5}}},
    };
    for (const Case& c : cases) {
        Board b{};
        for (int r = 0; r < kBoardRows; ++r)
            for (int col = 0; col < kBoardCols; ++col) b[r][col] = 100 + 10 * r + col;
        b[c.pos.x][c.pos.y] = 7;
        for (const BoardPos& n : c.neighbours) b[n.x][n.y] = 7;
        std::vector<BoardPos> met;
        for (const Join& j : FindGroup(b, c.pos)) {
            EXPECT_EQ(j.onto, c.pos) << c.pos.ToString();
            EXPECT_EQ(j.first, met.empty()) << c.pos.ToString();
            met.push_back(j.cell);
        }
        EXPECT_EQ(met, c.neighbours) << c.pos.ToString();
        EXPECT_EQ(GroupSize(b, c.pos), static_cast<int>(c.neighbours.size()) + 1);
    }
}

}  // namespace
}  // namespace numerge::core
