#include "core/Solver.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>

#include "core/RandomHelper.h"

namespace numerge::core {

namespace {

// A place whose cell was removed and not yet refilled.
constexpr int kEmpty = INT_MIN;

using Record = std::array<BoardPos, kBoardCols>;  // per column: cells removed, largest row removed

void NoteRemoval(Record& record, BoardPos removed) {
    BoardPos& entry = record[static_cast<size_t>(removed.y)];
    entry.x += 1;
    if (removed.x > entry.y) entry.y = removed.x;
}

// The cells above the gaps fall (each gap on the way lengthens the fall), then new cells enter at
// the top rows, column by column, top row first — the order in which the game draws them.
void Refill(Board& b, const Record& record, int level, RefillSource& refill) {
    for (int c = 0; c < kBoardCols; ++c) {
        const int n = record[static_cast<size_t>(c)].x;
        const int m = record[static_cast<size_t>(c)].y;
        int shift = 1;
        for (int r = m - 1; r >= 0; --r) {
            if (b[r][c] == kEmpty) {
                ++shift;
                continue;
            }
            b[r + shift][c] = b[r][c];
        }
        for (int j = 0; j < n; ++j) b[j][c] = refill.CellValue(level);
    }
}

// The group of the cell at `start` as the game's breadth-first search finds it (neighbours down,
// right, up, left), the start excluded, in the order found.
void FindGroup(const Board& b, BoardPos start, std::vector<BoardPos>& found) {
    static constexpr int kDr[4] = {1, 0, -1, 0};
    static constexpr int kDc[4] = {0, 1, 0, -1};
    found.clear();
    const int v = b[start.x][start.y];
    uint64_t visited = uint64_t{1} << (start.x * kBoardCols + start.y);
    BoardPos fifo[kBoardRows * kBoardCols];
    int head = 0, tail = 0;
    fifo[tail++] = start;
    while (head < tail) {
        const BoardPos cur = fifo[head++];
        for (int d = 0; d < 4; ++d) {
            const int r = cur.x + kDr[d], c = cur.y + kDc[d];
            if (r < 0 || r >= kBoardRows || c < 0 || c >= kBoardCols) continue;
            const uint64_t bit = uint64_t{1} << (r * kBoardCols + c);
            if (b[r][c] != v || (visited & bit) != 0) continue;
            visited |= bit;
            fifo[tail++] = BoardPos{r, c};
            found.push_back(BoardPos{r, c});
        }
    }
}

// Size of the group a value would have at `pos` (the cell itself counted).
int GroupSizeWith(Board b, BoardPos pos, int value) {
    b[pos.x][pos.y] = value;
    std::vector<BoardPos> found;
    FindGroup(b, pos, found);
    return 1 + static_cast<int>(found.size());
}

// The merge of the group at `at`, when it has three or more cells: scores, raises the survivor,
// refills and adds a queue entry. False (and nothing changed) for a smaller group.
bool MergeAt(SolverPosition& p, BoardPos at, RefillSource& refill, TapOutcome& out,
             std::vector<BoardPos>& scratch) {
    FindGroup(p.board, at, scratch);
    if (scratch.size() < 2) return false;
    const int v = p.board[at.x][at.y];
    MergeEvent merge;
    merge.survivor = at;
    merge.removed = scratch;
    merge.value = v;
    merge.points = static_cast<int>(scratch.size() + 1) * v;
    merge.number = static_cast<int>(out.merges.size()) + 1;
    out.score += merge.points;
    p.board[at.x][at.y] = v + 1;
    out.maxValue = std::max(out.maxValue, v + 1);
    Record record{};
    for (const BoardPos& cell : scratch) {
        NoteRemoval(record, cell);
        p.board[cell.x][cell.y] = kEmpty;
    }
    Refill(p.board, record, p.level, refill);
    if (p.queue.size() < static_cast<size_t>(kQueueLength)) p.queue.push_back(refill.QueueValue(p.level));
    out.merges.push_back(std::move(merge));
    return true;
}

// The first cell in row-major order whose group holds three or more cells, which is where a scan
// row by row first finds a group: one labelling of the board instead of a search from every cell.
std::optional<BoardPos> FirstGroupCell(const Board& b) {
    constexpr int kCells = kBoardRows * kBoardCols;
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
        // Groups are met in the order of their first cell: the first large one is the one.
        if (n >= 3) return BoardPos{start / kBoardCols, start % kBoardCols};
    }
    return std::nullopt;
}

// The chain: scan row by row for the first group that merges, until a scan finds none.
void Chain(SolverPosition& p, RefillSource& refill, TapOutcome& out, std::vector<BoardPos>& scratch) {
    while (const std::optional<BoardPos> at = FirstGroupCell(p.board)) MergeAt(p, *at, refill, out, scratch);
}

}  // namespace

std::array<int, 10> QueueValueTable(int level) {
    return {-1, 4, -1, 3, 3, 1, 1, 1, 5, -(3 * level + 4)};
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

Board GenerateBoard(int level, const std::function<int(int, int)>& random) {
    Board result{};
    bool marked[kBoardRows][kBoardCols] = {};

    std::vector<int> L;
    for (int v = LowestCellValue(level); v <= HighestCellValue(level); ++v) L.push_back(v);
    auto push = [&L](int v) {
        auto it = std::find(L.begin(), L.end(), v);
        if (it != L.end()) L.erase(it);
        L.push_back(v);
    };

    for (int i = 0; i < kBoardRows; ++i) {
        for (int j = 0; j < kBoardCols; ++j) {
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

SolverPosition StartPosition(int level, SeededRefill& draw) {
    SolverPosition p;
    p.level = level;
    p.board = GenerateBoard(level, [&draw](int lo, int hi) { return draw.Random(lo, hi); });
    for (int i = 0; i < kQueueLength; ++i) p.queue.push_back(draw.QueueValue(level));
    return p;
}

SolverPosition SeededPosition(uint32_t seed, int level, int taps) {
    SeededRefill draw(seed);
    SolverPosition p = StartPosition(level, draw);
    for (int i = 0; i < taps; ++i) {
        const BoardPos tap = GreedyTap(p).value_or(BoardPos{draw.Random(0, 6), draw.Random(0, 6)});
        p = PlayTap(p, tap, draw).after;
        while (p.queue.size() < static_cast<size_t>(kQueueLength)) p.queue.push_back(draw.QueueValue(level));
    }
    return p;
}

TapOutcome PlayTap(const SolverPosition& position, BoardPos tap, RefillSource& refill) {
    TapOutcome out;
    out.after = position;
    if (position.queue.empty()) return out;
    out.accepted = true;
    SolverPosition& p = out.after;
    out.added = p.queue.front();
    p.queue.erase(p.queue.begin());
    int& cell = p.board[tap.x][tap.y];
    cell += out.added;
    std::vector<BoardPos> scratch;
    scratch.reserve(kBoardRows * kBoardCols);
    if (cell <= 0) {
        // Removed: its column refills at once, then the board is scanned.
        out.cellRemoved = true;
        cell = kEmpty;
        Record record{};
        record[static_cast<size_t>(tap.y)] = BoardPos{1, tap.x};
        Refill(p.board, record, p.level, refill);
        Chain(p, refill, out, scratch);
        return out;
    }
    // A tap that merges nothing ends the step without a scan.
    if (!MergeAt(p, tap, refill, out, scratch)) return out;
    out.scoreBeforeRefill = out.merges.front().points;
    Chain(p, refill, out, scratch);
    return out;
}

TapOutcome SettleBoard(const SolverPosition& position, RefillSource& refill) {
    TapOutcome out;
    out.after = position;
    out.accepted = true;
    std::vector<BoardPos> scratch;
    scratch.reserve(kBoardRows * kBoardCols);
    Chain(out.after, refill, out, scratch);
    return out;
}

std::optional<BoardPos> GreedyTap(const SolverPosition& position) {
    if (position.queue.empty()) return std::nullopt;
    const int head = position.queue.front();
    std::optional<BoardPos> best;
    int bestScore = 0;
    for (int r = 0; r < kBoardRows; ++r)
        for (int c = 0; c < kBoardCols; ++c) {
            const int v = position.board[r][c] + head;
            if (v <= 0) continue;
            const int size = GroupSizeWith(position.board, BoardPos{r, c}, v);
            if (size >= 3 && size * v > bestScore) {
                bestScore = size * v;
                best = BoardPos{r, c};
            }
        }
    return best;
}

namespace {

// Values in the search are whole numbers: a line's score summed over its refill draws, each chance
// node multiplying the scale by the number of draws. Every build then compares the same integers.
using Total = long long;

// What losing the run (a step settling with the queue empty) costs a line of play in the search:
// more than any score a few taps can make, so the search keeps the run alive when it can.
constexpr Total kLostPenalty = 1000000;

// The search's own draws from the level's distributions: a small generator (SplitMix64), cheap to
// seed and to copy, since the search starts a fresh stream for every tap it plays out.
class SampleRefill : public RefillSource {
public:
    explicit SampleRefill(uint64_t seed) : m_state(seed) {}
    int CellValue(int level) override { return Uniform(LowestCellValue(level), HighestCellValue(level)); }
    int QueueValue(int level) override { return QueueValueTable(level)[static_cast<size_t>(Uniform(0, 9))]; }

private:
    int Uniform(int lo, int hi) {
        m_state += 0x9e3779b97f4a7c15ull;
        uint64_t z = m_state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        const uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
        return lo + static_cast<int>(((z >> 32) * span) >> 32);
    }
    uint64_t m_state;
};

// Counts the draws a tap takes, so a tap that draws nothing is played once, not once per draw.
class CountingRefill : public RefillSource {
public:
    explicit CountingRefill(RefillSource& source) : m_source(source) {}
    int CellValue(int level) override {
        ++m_draws;
        return m_source.CellValue(level);
    }
    int QueueValue(int level) override {
        ++m_draws;
        return m_source.QueueValue(level);
    }
    int Draws() const { return m_draws; }

private:
    RefillSource& m_source;
    int m_draws = 0;
};

struct Line {
    Total value = 0;  // score, less the penalty of a lost run
    Total score = 0;
};

class Search {
public:
    explicit Search(const SolverOptions& options) : m_options(options), m_draws(std::max(1, options.draws)) {}

    // Thrown once the work budget is spent; depth 1 is always finished.
    struct OutOfBudget {};

    // The taps worth playing out below the root: those that merge or remove their cell now, those
    // that make a pair to build on, and one that does neither (all such taps only use up the head).
    static std::vector<BoardPos> Candidates(const SolverPosition& p) {
        std::vector<BoardPos> taps;
        const int head = p.queue.front();
        bool plainTaken = false;
        for (int r = 0; r < kBoardRows; ++r)
            for (int c = 0; c < kBoardCols; ++c) {
                const int v = p.board[r][c] + head;
                bool useful = v <= 0;
                if (!useful) {
                    useful =
                        (r > 0 && p.board[r - 1][c] == v) || (r + 1 < kBoardRows && p.board[r + 1][c] == v) ||
                        (c > 0 && p.board[r][c - 1] == v) || (c + 1 < kBoardCols && p.board[r][c + 1] == v);
                }
                if (!useful) {
                    if (plainTaken) continue;
                    plainTaken = true;
                }
                taps.push_back(BoardPos{r, c});
            }
        return taps;
    }

    // The chance node of a tap `depth` taps from the end of the search: its outcome over the refill
    // draws, each followed by the best reply. Scaled by draws^depth.
    Line Chance(const SolverPosition& p, BoardPos tap, int depth, int ply, bool bounded) {
        Line total;
        for (int s = 0; s < m_draws; ++s) {
            // Every sibling meets the same draws (common random numbers), so they compare fairly.
            SampleRefill sample(SampleSeed(ply, s));
            CountingRefill counted(sample);
            if (bounded) Spend();
            const TapOutcome o = PlayTap(p, tap, counted);
            // A tap that draws nothing has one outcome: it stands for all the draws.
            const Total weight = counted.Draws() == 0 ? m_draws - s : 1;
            Line line{o.score * Scale(depth - 1), o.score * Scale(depth - 1)};
            if (o.RunLost()) {
                line.value -= kLostPenalty * Scale(depth - 1);
            } else if (depth > 1 && !o.after.queue.empty()) {
                const Line best = Best(o.after, depth - 1, ply + 1, bounded);
                line.value += best.value;
                line.score += best.score;
            }
            total.value += weight * line.value;
            total.score += weight * line.score;
            if (counted.Draws() == 0) break;
        }
        return total;
    }

    // The best tap's chance node, scaled by draws^depth.
    Line Best(const SolverPosition& p, int depth, int ply, bool bounded) {
        Line best{std::numeric_limits<Total>::min(), 0};
        for (const BoardPos& tap : Candidates(p)) {
            const Line line = Chance(p, tap, depth, ply, bounded);
            if (line.value > best.value) best = line;
        }
        return best;
    }

    Total Scale(int depth) const {
        Total scale = 1;
        for (int i = 0; i < depth; ++i) scale *= m_draws;
        return scale;
    }

    long Nodes() const { return m_nodes; }

private:
    uint64_t SampleSeed(int ply, int sample) const {
        return (static_cast<uint64_t>(m_options.seed) << 32) + static_cast<uint64_t>(ply) * 0x100000001b3ull +
               static_cast<uint64_t>(sample) * 0x9e3779b97f4a7c15ull;
    }

    void Spend() {
        ++m_nodes;
        if (m_options.nodeBudget > 0 && m_nodes > m_options.nodeBudget) throw OutOfBudget{};
    }

    const SolverOptions& m_options;
    const int m_draws;
    long m_nodes = 0;
};

}  // namespace

Hint Solve(const SolverPosition& position, const SolverOptions& options) {
    Hint hint;
    if (position.queue.empty()) return hint;
    const int deepest =
        std::max(1, std::min(options.maxDepth, static_cast<int>(std::min<size_t>(position.queue.size(), 5))));
    Search search(options);

    struct Root {
        BoardPos tap;
        Line line;
    };
    std::vector<Root> best;
    Total bestScale = 1;
    for (int depth = 1; depth <= deepest; ++depth) {
        std::vector<Root> roots;
        try {
            for (int r = 0; r < kBoardRows; ++r)
                for (int c = 0; c < kBoardCols; ++c) {
                    const BoardPos tap{r, c};
                    roots.push_back(Root{tap, search.Chance(position, tap, depth, 0, depth > 1)});
                }
        } catch (const Search::OutOfBudget&) {
            break;
        }
        best = std::move(roots);
        bestScale = search.Scale(depth);
        hint.depth = depth;
    }
    hint.nodes = search.Nodes();

    // The best line; among equal ones the tap whose own merge scores most, then row-major first.
    const Root* chosen = nullptr;
    int chosenOwn = 0;
    bool anyScores = false;
    for (const Root& root : best) {
        if (root.line.score > 0) anyScores = true;
        SampleRefill none(options.seed);
        const int own = PlayTap(position, root.tap, none).scoreBeforeRefill;
        if (!chosen || root.line.value > chosen->line.value ||
            (root.line.value == chosen->line.value && own > chosenOwn)) {
            chosen = &root;
            chosenOwn = own;
        }
    }
    if (!anyScores || !chosen) return hint;
    hint.tap = chosen->tap;
    hint.score = chosenOwn;
    hint.expected = static_cast<double>(chosen->line.score) / static_cast<double>(bestScale);
    return hint;
}

}  // namespace numerge::core
