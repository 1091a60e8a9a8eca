#include "core/Solver.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/StoredRange.h"

namespace numerge::core {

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

std::optional<BoardPos> GreedyTap(const SolverPosition& position) {
    if (position.queue.empty()) return std::nullopt;
    const int head = position.queue.front();
    std::optional<BoardPos> best;
    int bestScore = 0;
    for (int r = 0; r < kBoardRows; ++r)
        for (int c = 0; c < kBoardCols; ++c) {
            const int v = SaturatedAdd(position.board[r][c], head);
            if (v <= 0) continue;
            Board tried = position.board;
            tried[r][c] = v;
            const int size = GroupSize(tried, BoardPos{r, c});
            if (size >= 3 && SaturatedMul(size, v) > bestScore) {
                bestScore = SaturatedMul(size, v);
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
                const int v = SaturatedAdd(p.board[r][c], head);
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
    Line Chance(const SolverPosition& p, BoardPos tap, int depth, int ply, bool bounded,
                TapMode mode = TapMode::Normal) {
        Line total;
        for (int s = 0; s < m_draws; ++s) {
            // Every sibling meets the same draws (common random numbers), so they compare fairly.
            SampleRefill sample(SampleSeed(ply, s));
            CountingRefill counted(sample);
            if (bounded) Spend();
            const TapOutcome o = PlayTap(p, tap, counted, mode, PlanDetail::Totals);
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
    int Draws() const { return m_draws; }

    uint64_t SampleSeed(int ply, int sample) const {
        return (static_cast<uint64_t>(m_options.seed) << 32) + static_cast<uint64_t>(ply) * 0x100000001b3ull +
               static_cast<uint64_t>(sample) * 0x9e3779b97f4a7c15ull;
    }

private:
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
    hint.armed = options.armed;
    // An armed prop's tap takes no number: the known queue lasts one tap longer.
    const int known = static_cast<int>(std::min<size_t>(position.queue.size(), kQueueLength)) +
                      (options.armed == TapMode::Normal ? 0 : 1);
    const int deepest = std::max(1, std::min(options.maxDepth, known));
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
                    roots.push_back(
                        Root{tap, search.Chance(position, tap, depth, 0, depth > 1, options.armed)});
                }
        } catch (const Search::OutOfBudget&) {
            break;
        }
        best = std::move(roots);
        bestScale = search.Scale(depth);
        hint.depth = depth;
    }
    hint.nodes = search.Nodes();
    for (const Root& root : best)
        hint.lines[root.tap.x][root.tap.y] =
            static_cast<double>(root.line.score) / static_cast<double>(bestScale);

    // The best line; among equal ones the tap whose move scores most before new cells arrive, then
    // row-major first.
    const Root* chosen = nullptr;
    int chosenOwn = 0;
    bool anyScores = false;
    for (const Root& root : best) {
        if (root.line.score > 0) anyScores = true;
        SampleRefill none(options.seed);
        const int own =
            PlayTap(position, root.tap, none, options.armed, PlanDetail::Totals).scoreBeforeRefill;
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

    // Why: the move's merges over the search's own draws at the root.
    int fewest = std::numeric_limits<int>::max(), firstSize = 0;
    for (int s = 0; s < search.Draws(); ++s) {
        SampleRefill sample(search.SampleSeed(0, s));
        const TapOutcome o = PlayTap(position, *hint.tap, sample, options.armed);
        fewest = std::min(fewest, static_cast<int>(o.merges.size()));
        if (s == 0 && !o.merges.empty()) firstSize = static_cast<int>(o.merges.front().joins.size()) + 1;
    }
    if (fewest >= 2) {
        hint.reason = HintReason::Chain;
        hint.reasonCount = fewest;
    } else if (fewest == 1) {
        hint.reason = HintReason::Merge;
        hint.reasonCount = firstSize;
    } else {
        hint.reason = HintReason::SetsUp;
    }
    return hint;
}

std::string ReasonText(const Hint& hint) {
    switch (hint.reason) {
        case HintReason::Merge:
            return "merge of " + std::to_string(hint.reasonCount);
        case HintReason::Chain:
            return "chain of " + std::to_string(hint.reasonCount);
        case HintReason::SetsUp:
            return "sets up a merge";
        case HintReason::None:
            break;
    }
    return "";
}

}  // namespace numerge::core
