/*
 * Works out a whole move on the number board without animating it: a tap goes in with a position,
 * and the finished position, score and merges come out. PlayTap changes the board according to the
 * tap mode, then mostly hands over to Chain, which merges groups until FirstGroupCell finds none.
 * Each merge goes through MergeAt, which scores, empties cells, refills the columns and may
 * lengthen the queue. New numbers come from a RefillSource, so the order of draws is part of the
 * result. The Steps detail only adds records of the moves and changes no draw.
 */
#include "core/BoardRules.h"

#include <algorithm>

#include "core/RandomHelper.h"
#include "core/StoredRange.h"

namespace numerge::core {

// Repeated entries act as weights: of the ten slots, 1 fills three, -1 and 3 two each, and 4, 5
// and the negated task value one each. Callers index it with 0 to 9.
std::array<int, 10> QueueValueTable(int level) {
    return {-1, 4, -1, 3, 3, 1, 1, 1, 5, -TaskValue(level)};
}

int GameRefill::CellValue(int level) {
    return RandomHelper::Random(LowestCellValue(level), HighestCellValue(level));
}

int GameRefill::QueueValue(int level) {
    return QueueValueTable(level)[static_cast<size_t>(RandomHelper::Random(0, 9))];
}

int SeededRefill::Random(int minValue, int maxValue) {
    return RandomHelper::Draw(m_generator, minValue, maxValue);
}

int SeededRefill::CellValue(int level) {
    return Random(LowestCellValue(level), HighestCellValue(level));
}

int SeededRefill::QueueValue(int level) {
    return QueueValueTable(level)[static_cast<size_t>(Random(0, 9))];
}

// Per column, x counts the removed cells and y keeps the lowest removed row, that is the largest
// row index. Removing rows 1 and 3 of a column leaves x = 2, y = 3.
void RecordRemoval(RemovalRecord& record, BoardPos removed) {
    BoardPos& entry = record[static_cast<size_t>(removed.y)];
    entry.x += 1;
    if (removed.x > entry.y) entry.y = removed.x;
}

namespace {

constexpr int kCells = kBoardRows * kBoardCols;

// The refill, its moves kept when `moves` is given.
void RefillInto(Board& b, const RemovalRecord& record, int level, RefillSource& refill, RefillStep* moves) {
    for (int c = 0; c < kBoardCols; ++c) {
        const int n = record[static_cast<size_t>(c)].x;
        const int m = record[static_cast<size_t>(c)].y;
        // Starts at 1 because row m is itself empty. With rows 1 and 3 removed, row 2 drops one to
        // row 3, the gap at row 1 raises the shift to 2, and row 0 drops to row 2. Removed cells
        // must already hold kNoCell, or they would be moved as numbers.
        int shift = 1;
        for (int r = m - 1; r >= 0; --r) {
            if (b[r][c] == kNoCell) {
                ++shift;
                continue;
            }
            b[r + shift][c] = b[r][c];
            if (moves) moves->push_back(RefillMove{false, BoardPos{r, c}, BoardPos{r + shift, c}, 0});
        }
        // The top n rows still hold old values or gaps, and these draws overwrite them. An
        // untouched column has n = 0 and m = 0, so neither loop runs for it.
        for (int j = 0; j < n; ++j) {
            b[j][c] = refill.CellValue(level);
            if (moves) moves->push_back(RefillMove{true, BoardPos{j, c}, BoardPos{j, c}, b[j][c]});
        }
    }
}

// The breadth-first group search: the members other than `start` into `found`, their count returned.
int SearchGroup(const Board& b, BoardPos start, Join* found) {
    static constexpr int kDr[4] = {1, 0, -1, 0};
    static constexpr int kDc[4] = {0, 1, 0, -1};
    const int v = b[start.x][start.y];
    // One bit per cell, so the board may not exceed 64 cells. Marking a cell when it is queued,
    // not when it is taken out, keeps it from being found twice and bounds both arrays by kCells.
    uint64_t visited = uint64_t{1} << (start.x * kBoardCols + start.y);
    BoardPos fifo[kCells];
    int head = 0, tail = 0, count = 0;
    fifo[tail++] = start;
    while (head < tail) {
        const BoardPos cur = fifo[head++];
        bool first = true;
        for (int d = 0; d < 4; ++d) {
            const int r = cur.x + kDr[d], c = cur.y + kDc[d];
            if (r < 0 || r >= kBoardRows || c < 0 || c >= kBoardCols) continue;
            const uint64_t bit = uint64_t{1} << (r * kBoardCols + c);
            if (b[r][c] != v || (visited & bit) != 0) continue;
            visited |= bit;
            fifo[tail++] = BoardPos{r, c};
            // Each join keeps the neighbour it was reached from, and the flag is true only for the
            // first cell found from that neighbour.
            found[count++] = Join{BoardPos{r, c}, cur, first};
            first = false;
        }
    }
    return count;
}

// The references point into the TapOutcome being built, so the caller's position stays unchanged.
struct Move {
    Position& p;
    RefillSource& refill;
    TapOutcome& out;
    bool steps;
};

// The merge of the group at `at`, when it holds three or more cells: scores, raises the survivor,
// refills and adds a queue entry. False (and nothing changed) for a smaller group.
bool MergeAt(Move& m, BoardPos at) {
    Join found[kCells];
    const int count = SearchGroup(m.p.board, at, found);
    // The count leaves out the starting cell, so two others make the smallest group of three.
    if (count < 2) return false;
    const int v = m.p.board[at.x][at.y];
    MergeEvent merge;
    merge.survivor = at;
    merge.value = v;
    // Uses the value before the raise: three cells of 4 score 12 and leave a 5.
    merge.points = SaturatedMul(count + 1, v);
    merge.number = static_cast<int>(m.out.merges.size()) + 1;
    m.out.score = SaturatedAdd(m.out.score, merge.points);
    m.p.board[at.x][at.y] = SaturatedAdd(v, 1);
    m.out.maxValue = std::max(m.out.maxValue, m.p.board[at.x][at.y]);
    RemovalRecord record{};
    for (int i = 0; i < count; ++i) {
        RecordRemoval(record, found[i].cell);
        m.p.board[found[i].cell.x][found[i].cell.y] = kNoCell;
    }
    if (m.steps) merge.joins.assign(found, found + count);
    // The survivor can fall here too, when cells below it in its column were removed;
    // merge.survivor keeps its place before the fall.
    RefillInto(m.p.board, record, m.p.level, m.refill, m.steps ? &merge.refill : nullptr);
    // At most one entry per merge, drawn after the cells. Moving this draw ahead of the refill
    // would change what a seeded source deals.
    if (m.p.queue.size() < static_cast<size_t>(kQueueLength)) {
        m.p.queue.push_back(m.refill.QueueValue(m.p.level));
        merge.queued = m.p.queue.back();
    }
    m.out.merges.push_back(std::move(merge));
    return true;
}

// The scans row by row, each merging the first group it finds, until one finds none.
void Chain(Move& m) {
    // The loop ends only because FirstGroupCell and MergeAt agree on what a group is. If the scan
    // accepted a group that MergeAt refuses, the board would stay the same and the loop would
    // never finish.
    m.out.scanned = true;
    while (const std::optional<BoardPos> at = FirstGroupCell(m.p.board)) MergeAt(m, *at);
}

}  // namespace

RefillStep Refill(Board& board, const RemovalRecord& record, int level, RefillSource& refill) {
    RefillStep moves;
    RefillInto(board, record, level, refill, &moves);
    return moves;
}

std::vector<Join> FindGroup(const Board& board, BoardPos start) {
    Join found[kCells];
    const int count = SearchGroup(board, start, found);
    return std::vector<Join>(found, found + count);
}

// Counts the starting cell, unlike FindGroup, so a lone cell gives 1.
int GroupSize(const Board& board, BoardPos at) {
    Join found[kCells];
    return 1 + SearchGroup(board, at, found);
}

std::optional<BoardPos> FirstGroupCell(const Board& b) {
    // One labelling of the board instead of a search from every cell: groups are met in the order
    // of their first cell, so the first one of three or more is where the scan finds one.
    bool seen[kCells] = {};
    int stack[kCells];
    for (int start = 0; start < kCells; ++start) {
        if (seen[start]) continue;
        const int v = b[start / kBoardCols][start % kBoardCols];
        int top = 0, n = 0;
        stack[top++] = start;
        seen[start] = true;
        while (top > 0) {
            const int at = stack[--top];
            ++n;
            const int r = at / kBoardCols, c = at % kBoardCols;
            const int next[4] = {r + 1 < kBoardRows ? at + kBoardCols : -1, c + 1 < kBoardCols ? at + 1 : -1,
                                 r > 0 ? at - kBoardCols : -1, c > 0 ? at - 1 : -1};
            for (int nb : next) {
                if (nb < 0 || seen[nb] || b[nb / kBoardCols][nb % kBoardCols] != v) continue;
                seen[nb] = true;
                stack[top++] = nb;
            }
        }
        // Gaps are labelled like numbers but never count as a group.
        if (n >= 3 && v != kNoCell) return BoardPos{start / kBoardCols, start % kBoardCols};
    }
    return std::nullopt;
}

std::vector<BoardPos> CellsOfValue(const Board& board, int value) {
    std::vector<BoardPos> cells;
    for (int r = 0; r < kBoardRows; ++r)
        for (int c = 0; c < kBoardCols; ++c)
            if (board[r][c] == value) cells.push_back(BoardPos{r, c});
    return cells;
}

// Joins are stored only with the Steps detail; without it this list is empty.
std::vector<BoardPos> MergeEvent::Removed() const {
    std::vector<BoardPos> cells;
    for (const Join& j : joins) cells.push_back(j.cell);
    return cells;
}

TapOutcome PlayTap(const Position& position, BoardPos tap, RefillSource& refill, TapMode mode,
                   PlanDetail detail) {
    TapOutcome out;
    out.mode = mode;
    out.after = position;
    // An empty queue refuses every mode, including the two that take nothing from it, and returns
    // the position unchanged.
    if (position.queue.empty()) return out;
    out.accepted = true;
    Move m{out.after, refill, out, detail == PlanDetail::Steps};
    Board& b = m.p.board;
    const int tapped = b[tap.x][tap.y];
    if (mode == TapMode::Clear) {
        // The cleared cells themselves score nothing; points come only from merges in the chain
        // that follows.
        out.cells = CellsOfValue(b, tapped);
        RemovalRecord record{};
        for (const BoardPos& cell : out.cells) {
            RecordRemoval(record, cell);
            b[cell.x][cell.y] = kNoCell;
        }
        RefillInto(b, record, m.p.level, refill, m.steps ? &out.refill : nullptr);
        Chain(m);
        return out;
    }
    if (mode == TapMode::AddFive) {
        out.cells = CellsOfValue(b, tapped);
        for (const BoardPos& cell : out.cells) b[cell.x][cell.y] = SaturatedAdd(tapped, 5);
        Chain(m);
        if (!out.merges.empty()) out.scoreBeforeRefill = out.merges.front().points;
        return out;
    }
    out.added = m.p.queue.front();
    m.p.queue.erase(m.p.queue.begin());
    int& cell = b[tap.x][tap.y];
    cell = SaturatedAdd(cell, out.added);
    // A 1 met by -1 becomes 0 and is removed, while a 3 becomes 2 and stays.
    if (cell <= 0) {
        // Removed: its column refills at once, then the board is scanned.
        out.cellRemoved = true;
        cell = kNoCell;
        RemovalRecord record{};
        RecordRemoval(record, tap);
        RefillInto(b, record, m.p.level, refill, m.steps ? &out.refill : nullptr);
        Chain(m);
        return out;
    }
    // A tap that merges nothing ends the move without a scan.
    if (!MergeAt(m, tap)) return out;
    // The tapped cell is merged first so that it is the survivor; a scan would keep the group's
    // first cell in row order instead.
    out.scoreBeforeRefill = out.merges.front().points;
    Chain(m);
    return out;
}

// Takes no queue entry and, unlike PlayTap, accepts an empty queue.
TapOutcome SettleBoard(const Position& position, RefillSource& refill, PlanDetail detail) {
    TapOutcome out;
    out.after = position;
    out.accepted = true;
    Move m{out.after, refill, out, detail == PlanDetail::Steps};
    Chain(m);
    return out;
}

// Deals a board with no group of three or more. A marked cell already belongs to a pair, so its
// value is barred from the next neighbour, as is a value shared by the cells above and to the
// left.
Board GenerateBoard(int level, const std::function<int(int, int)>& random) {
    Board result{};
    bool marked[kBoardRows][kBoardCols] = {};

    std::vector<int> L;
    for (int v = LowestCellValue(level); v <= HighestCellValue(level); ++v) L.push_back(v);
    // Moves a value to the end of the list, beyond the reach of the next draw. The order carries
    // over from cell to cell, so it affects later draws as well.
    auto push = [&L](int v) {
        auto it = std::find(L.begin(), L.end(), v);
        if (it != L.end()) L.erase(it);
        L.push_back(v);
    };

    for (int i = 0; i < kBoardRows; ++i) {
        for (int j = 0; j < kBoardCols; ++j) {
            // The draw picks among the first e entries, so the level's range must hold at least
            // seven values. With seven values and a pair of 4s to the left, 4 moves to index 6, e
            // drops to 6 and the draw stops at index 5.
            int e = 7;
            if (i > 0 && marked[i - 1][j]) {
                push(result[i - 1][j]);
                --e;
            }
            if (j > 0 && marked[i][j - 1]) {
                push(result[i][j - 1]);
                --e;
            }
            if (i > 0 && j > 0 && result[i - 1][j] == result[i][j - 1]) {
                push(result[i - 1][j]);
                --e;
            }
            int k = random(0, e - 1);
            int value = L[static_cast<size_t>(k)];
            result[i][j] = value;
            if (i > 0 && value == result[i - 1][j]) marked[i][j] = marked[i - 1][j] = true;
            if (j > 0 && value == result[i][j - 1]) marked[i][j] = marked[i][j - 1] = true;
        }
    }
    return result;
}

// The board is drawn before the queue, all from one generator; swapping the two would give a
// different start for the same seed.
Position StartPosition(int level, SeededRefill& draw) {
    Position p;
    p.level = level;
    p.board = GenerateBoard(level, [&draw](int lo, int hi) { return draw.Random(lo, hi); });
    for (int i = 0; i < kQueueLength; ++i) p.queue.push_back(draw.QueueValue(level));
    return p;
}

}  // namespace numerge::core
