// A hint depends on the position alone: over 200 seeded positions the search gives the answers
// recorded in hint_table.txt, whatever the build, compiler or machine load. After a deliberate
// change to the search or the game's draws, write the table again with
//   NUMERGE_RECORD_HINTS=1 tests/test_core --gtest_filter='HintTable.*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Solver.h"

namespace numerge::core {
namespace {

constexpr int kPositions = 200;
const std::string kTable = std::string(NUMERGE_TESTS_DIR) + "/core/hint_table.txt";

// One line per position: its number, the suggested cell (or "-"), the tap's own score, the depth
// reached and the taps played out.
std::string HintLine(int i) {
    const SolverPosition p = SeededPosition(7000u + static_cast<uint32_t>(i), 1 + i % 6, 2 + i % 11);
    const Hint h = Solve(p);
    std::ostringstream line;
    line << i << ' ';
    if (h.tap)
        line << h.tap->x << ',' << h.tap->y;
    else
        line << '-';
    line << ' ' << h.score << ' ' << h.depth << ' ' << h.nodes;
    return line.str();
}

std::vector<std::string> RecordedTable() {
    std::ifstream in(kTable);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// In slices, so the test runner can play them side by side.
constexpr int kSlices = 8;
class HintTable : public ::testing::TestWithParam<int> {};

TEST_P(HintTable, EverySeededPositionGetsTheRecordedHint) {
    if (std::getenv("NUMERGE_RECORD_HINTS")) {
        if (GetParam() != 0) GTEST_SKIP();
        std::ofstream out(kTable);
        for (int i = 0; i < kPositions; ++i) out << HintLine(i) << '\n';
        ASSERT_TRUE(out.good()) << kTable;
        GTEST_SKIP() << "recorded " << kTable;
    }
    const std::vector<std::string> table = RecordedTable();
    ASSERT_EQ(table.size(), static_cast<size_t>(kPositions)) << kTable;
    int scoring = 0;
    for (int i = GetParam(); i < kPositions; i += kSlices) {
        EXPECT_EQ(HintLine(i), table[static_cast<size_t>(i)]);
        scoring += table[static_cast<size_t>(i)].find(" - ") == std::string::npos;
    }
    // The table exercises real suggestions, not boards with nothing to find.
    EXPECT_GT(scoring, kPositions / kSlices / 2);
}

INSTANTIATE_TEST_SUITE_P(Slices, HintTable, ::testing::Range(0, kSlices));

}  // namespace
}  // namespace numerge::core
