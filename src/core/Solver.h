#pragma once
// The solver: the play screen's tap-and-merge rule as pure functions over a board, a queue and a
// level (no views, no game clock), and a search for the tap with the best outcome.
//
// PlayTap plays one normal tap out exactly as the play screen does: the head of the queue is added
// to the cell; a cell at 0 or below is removed and its column refills; a group of three or more
// equal 4-neighbours found breadth first (down, right, up, left) merges into the tapped cell and
// scores size x value; the freed places refill from the top of their columns; the queue gains one
// entry while it holds fewer than five; then the board is scanned row by row and the first group
// found merges in its turn (its first cell in row-major order survives), until a scan finds none.
// New cells and queue entries come from a RefillSource; the game's own draws are mirrored by
// SeededRefill, so with the same seed the whole chain, refills included, is the game's.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <vector>

#include "core/BoardPos.h"
#include "core/GlobalData.h"

namespace numerge::core {

// The queue-value table of a level: a queue value is entry Random(0, 9); the last entry is the
// negative task value -(3 level + 4).
std::array<int, 10> QueueValueTable(int level);
// The range a new cell's value is drawn from, both ends included: 3 level - 2 to 3 level + 4.
inline int LowestCellValue(int level) {
    return 3 * level - 2;
}
inline int HighestCellValue(int level) {
    return 3 * level + 4;
}

// The board a new game starts with: row-major, each cell drawn from the leading e entries of a
// candidate list that lives for the whole board; values that would complete a group of three are
// pushed to the list's end. `random(min, max)` draws an integer with both ends included.
Board GenerateBoard(int level, const std::function<int(int, int)>& random);

// Where the values of new cells and new queue entries come from.
class RefillSource {
public:
    virtual ~RefillSource() = default;
    virtual int CellValue(int level) = 0;
    virtual int QueueValue(int level) = 0;
};

// Draws from the level's distributions as the game's random source does (a Mersenne twister and
// uniform integer draws): seeded alike, the two produce the same values in the same order.
class SeededRefill : public RefillSource {
public:
    explicit SeededRefill(uint32_t seed) : m_generator(seed) {}
    int CellValue(int level) override;
    int QueueValue(int level) override;
    // A uniform integer with both ends included, as the game's random source draws it.
    int Random(int minValue, int maxValue);

private:
    std::mt19937 m_generator;
};

struct SolverPosition {
    Board board{};           // [row][column]
    std::vector<int> queue;  // head first, at most five
    int level = 1;
};

// One merge of a chain.
struct MergeEvent {
    BoardPos survivor;              // the tapped cell, or the group's first cell in row-major order
    std::vector<BoardPos> removed;  // the other members, in the order the search found them
    int value = 0;                  // the group's value before the merge (the survivor gets value + 1)
    int points = 0;                 // group size x value
    int number = 0;                 // 1 for the first merge of the tap; from 2 on a praise word shows
};

struct TapOutcome {
    bool accepted = false;     // false with an empty queue
    int added = 0;             // the head of the queue that was added
    bool cellRemoved = false;  // the tapped cell fell to 0 or below and was removed
    std::vector<MergeEvent> merges;
    int score = 0;              // all merges of the chain
    int scoreBeforeRefill = 0;  // what the tap's own merge scores before any refill arrives
    int maxValue = 0;           // the highest value a merge made (0 without a merge)
    SolverPosition after;       // the board at rest and the queue after the step
    bool RunLost() const { return accepted && after.queue.empty(); }
};

// A level's start as a new run reaching it is dealt from `draw`: the generated board, then five
// queued numbers.
SolverPosition StartPosition(int level, SeededRefill& draw);
// A position some way into a level, for tests, benchmarks and tools: the start dealt from `seed`,
// then `taps` greedy taps (a tap anywhere when nothing merges) with the queue topped up to five.
SolverPosition SeededPosition(uint32_t seed, int level, int taps);

// Plays one normal tap at `tap` (no prop mode armed) with new values from `refill`.
TapOutcome PlayTap(const SolverPosition& position, BoardPos tap, RefillSource& refill);

// The board at rest after new cells arrived outside a tap (a level change): the row-by-row scan
// merges every group it finds, in turn, as after a tap.
TapOutcome SettleBoard(const SolverPosition& position, RefillSource& refill);

// The tap whose own merge scores most before any refill arrives, ties to the first in row-major
// order; nothing when no tap merges.
std::optional<BoardPos> GreedyTap(const SolverPosition& position);

// The hint's work bound: taps played out per hint (about 8 ms of CPU on a desktop
// machine of today in a release build; see bench/bench_solver.cpp).
constexpr long kHintNodeBudget = 25000;

struct SolverOptions {
    // At most this many taps played out over the whole search (depth 1 is always finished); 0: no
    // limit. The search is bounded by work alone, so a hint depends only on the position.
    long nodeBudget = kHintNodeBudget;
    // How many refill draws each tap that draws is played against, the value of its outcome being
    // their mean (an estimate over the level's distribution); each reply below is chosen without
    // knowing which draw came (1: every line is scored against one sample of its own refills).
    int draws = 3;
    uint32_t seed = 1;
    // Deepest lookahead; the search never looks past the known queue.
    int maxDepth = 5;
};

struct Hint {
    std::optional<BoardPos> tap;  // nothing when no tap scores now or later in the search
    int score = 0;                // the suggested tap's own merge before any refill (0 without tap)
    double expected = 0;          // mean score of the best line over its refill draws
    int depth = 0;                // the deepest lookahead completed
    long nodes = 0;               // taps played out
};

// Searches the taps of a board at rest over the known queue. An empty queue gives no tap.
Hint Solve(const SolverPosition& position, const SolverOptions& options = {});

}  // namespace numerge::core
