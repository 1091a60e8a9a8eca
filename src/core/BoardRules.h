#pragma once
// The rules of the board, written once: what a tap does and everything that follows from it, as pure
// functions over a board, a queue and a level. A tap gives its plan: the steps in the order the
// game shows them, the new values drawn from a RefillSource in the order the game draws them. The
// play screen animates the plan, the solver searches with it, the checks of the play screen at rest
// and the balance bots play and check with it.
//
// A normal tap adds the head of the queue to the cell (saturating). A cell at 0 or below is removed,
// its column refills and the board is scanned. Otherwise the group of the cell — its equal
// 4-neighbours, found breadth first (down, right, up, left) — merges into it when it holds three or
// more: it scores size x value, the survivor becomes value + 1, the other members' places refill
// from the top of their columns, and the queue gains one entry while it holds fewer than five; then
// the board is scanned row by row and the first group found merges in its turn (its first cell in
// row-major order survives), until a scan finds none. A tap that merges nothing ends there, unscanned.
// With Clear armed a tap takes no number: every cell of the tapped value goes, the columns refill
// and the board is scanned. With +5 armed every cell of the tapped value gains 5 and the board is
// scanned. Refills: in each column, from the left, the cells above the gaps fall (each gap on the way
// lengthens the fall), then new cells enter at the top rows, top row first.
#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <vector>

#include "core/BoardPos.h"
#include "core/GlobalData.h"

namespace numerge::core {

// A place whose cell was removed and not yet refilled.
constexpr int kNoCell = INT_MIN;

// The range a new cell's value is drawn from, both ends included.
inline int LowestCellValue(int level) {
    return 3 * level - 2;
}
inline int HighestCellValue(int level) {
    return 3 * level + 4;
}
// The level's task value: the queue table's last entry is its negative.
inline int TaskValue(int level) {
    return 3 * level + 4;
}
// The queue-value table of a level: a queue value is entry Random(0, 9).
std::array<int, 10> QueueValueTable(int level);

// Where the values of new cells and new queue entries come from.
class RefillSource {
public:
    virtual ~RefillSource() = default;
    virtual int CellValue(int level) = 0;
    virtual int QueueValue(int level) = 0;
};

// The game's own random source (RandomHelper): what the play screen draws.
class GameRefill : public RefillSource {
public:
    int CellValue(int level) override;
    int QueueValue(int level) override;
};

// Draws from the level's distributions as the game's random source does: seeded alike, the two give
// the same values in the same order.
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

// A board with its queue (head first, at most five) and level.
struct Position {
    Board board{};  // [row][column]
    std::vector<int> queue;
    int level = 1;
};

// Cells removed, per column: x the number of cells removed and y the largest row index among them.
using RemovalRecord = std::array<BoardPos, kBoardCols>;
void RecordRemoval(RemovalRecord& record, BoardPos removed);

// One move of a refill: a cell falling to its new place, or a new cell entering at the top.
struct RefillMove {
    bool arrives = false;  // a new cell (its value drawn), else a cell falling from `from`
    BoardPos from;
    BoardPos to;
    int value = 0;  // the new cell's value
};
// Column by column from the left: the falls, lowest cell first, then the new cells, top row first.
using RefillStep = std::vector<RefillMove>;

// Fills the places marked kNoCell that the record names, as the game does, and returns the moves.
RefillStep Refill(Board& board, const RemovalRecord& record, int level, RefillSource& refill);

// A member of a group and the member it was found from, whose place it slides onto; `first` for the
// first member found from that one.
struct Join {
    BoardPos cell;
    BoardPos onto;
    bool first = false;
};

// The other members of the group of the cell at `start`, in the order the search finds them (empty
// when the cell has no equal neighbour). The group merges when it holds two or more.
std::vector<Join> FindGroup(const Board& board, BoardPos start);
// Size of the group that holds `at` (the cell itself counted).
int GroupSize(const Board& board, BoardPos at);
// Where a scan row by row first finds a group of three or more; nothing when the board is settled.
std::optional<BoardPos> FirstGroupCell(const Board& board);
// The cells holding `value`, in row-major order.
std::vector<BoardPos> CellsOfValue(const Board& board, int value);

// One merge of a chain.
struct MergeEvent {
    BoardPos survivor;          // the tapped cell, or the group's first cell in row-major order
    std::vector<Join> joins;    // the other members, in the order the search found them
    int value = 0;              // the group's value before the merge (the survivor gets value + 1)
    int points = 0;             // group size x value
    int number = 0;             // 1 for the first merge of the move; from 2 on a praise word shows
    RefillStep refill;          // the members' places refilled
    std::optional<int> queued;  // the queue entry the merge added (the queue held fewer than five)
    std::vector<BoardPos> Removed() const;
};

enum class TapMode { Normal, Clear, AddFive };

// How much of the plan to keep: every step, or (for a search) only the totals and each merge's
// survivor, value, points and number.
enum class PlanDetail { Steps, Totals };

struct TapOutcome {
    bool accepted = false;  // false with an empty queue
    TapMode mode = TapMode::Normal;
    int added = 0;                // a normal tap: the head of the queue, added to the cell
    bool cellRemoved = false;     // a normal tap: the cell fell to 0 or below and was removed
    std::vector<BoardPos> cells;  // Clear: the cells removed; +5: the cells raised (row-major)
    RefillStep refill;            // after the removal of the tapped cell, or of Clear's cells
    bool scanned = false;         // the board was scanned for groups after the tap's own step
    std::vector<MergeEvent> merges;
    int score = 0;              // all merges of the move
    int scoreBeforeRefill = 0;  // what the move scores before any new cell arrives: a normal tap's own
                                // merge, or +5's first merge (0 for Clear and removals)
    int maxValue = 0;           // the highest value a merge made (0 without a merge)
    Position after;             // the board at rest and the queue after the move
    bool RunLost() const { return accepted && after.queue.empty(); }
};

// Plays one tap at `tap` in `mode`, the new values from `refill`.
TapOutcome PlayTap(const Position& position, BoardPos tap, RefillSource& refill,
                   TapMode mode = TapMode::Normal, PlanDetail detail = PlanDetail::Steps);

// The board at rest after new cells arrived outside a tap (a shuffle, a removal by a prop, a level
// change): the scan row by row merges every group it finds, in turn, as after a tap.
TapOutcome SettleBoard(const Position& position, RefillSource& refill, PlanDetail detail = PlanDetail::Steps);

// The board a new game starts with: row-major, each cell drawn from the leading e entries of a
// candidate list that lives for the whole board; values that would complete a group of three are
// pushed to the list's end. `random(min, max)` draws an integer with both ends included.
Board GenerateBoard(int level, const std::function<int(int, int)>& random);

// A level's start as a new run reaching it is dealt from `draw`: the generated board, then five
// queued numbers.
Position StartPosition(int level, SeededRefill& draw);

}  // namespace numerge::core
