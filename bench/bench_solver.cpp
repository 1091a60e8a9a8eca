// The solver: how long a hint takes on a mid-game board at the default budget, and how the tap it
// chooses scores against the greedy choice (best immediate merge) over 1,000 seeded positions,
// both played out with the same refills (what the game would really have drawn).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <vector>

#include "core/Solver.h"

namespace {

using namespace numerge::core;

void BM_HintMidGame(benchmark::State& state) {
    const SolverPosition p = SeededPosition(2024, 3, 12);
    Hint hint;
    for (auto _ : state) {
        hint = Solve(p);
        benchmark::DoNotOptimize(hint);
    }
    state.counters["depth"] = hint.depth;
    state.counters["taps_played"] = static_cast<double>(hint.nodes);
}
BENCHMARK(BM_HintMidGame)->Unit(benchmark::kMillisecond);

// The CPU time of a hint over 100 seeded positions of levels 1 to 6: the mean and the slowest, which
// must stay under 20 ms.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void BM_HintCpuOverPositions(benchmark::State& state) {
    constexpr int kPositions = 100;
    std::vector<SolverPosition> positions;
    for (int i = 0; i < kPositions; ++i)
        positions.push_back(SeededPosition(300u + static_cast<uint32_t>(i), 1 + i % 6, 2 + i % 11));
    double total = 0, slowest = 0;
    for (auto _ : state) {
        total = slowest = 0;
        for (const SolverPosition& p : positions) {
            const double start = CpuMs();
            benchmark::DoNotOptimize(Solve(p));
            const double spent = CpuMs() - start;
            total += spent;
            slowest = std::max(slowest, spent);
        }
    }
    state.counters["mean_cpu_ms"] = total / kPositions;
    state.counters["max_cpu_ms"] = slowest;
}
BENCHMARK(BM_HintCpuOverPositions)->Unit(benchmark::kMillisecond)->Iterations(1);

// Averaging over refill draws against scoring each line on one sample of its own refills, at the
// same work bound: from each of 500 seeded positions the search plays eight taps in a row, every new
// cell and queue entry drawn from the position's own "true" source, which neither search sees.
// Counters: the mean score of the eight taps, the runs lost, and the deepest lookahead reached.
void BM_HintDrawsOverPlay(benchmark::State& state) {
    constexpr int kPositions = 500, kTaps = 8;
    const int draws = static_cast<int>(state.range(0));
    double total = 0, depth = 0;
    int lost = 0, hints = 0;
    for (auto _ : state) {
        total = depth = 0;
        lost = hints = 0;
        for (int i = 0; i < kPositions; ++i) {
            const uint32_t seed = 50000u + static_cast<uint32_t>(i);
            SolverPosition p = SeededPosition(seed, 1 + i % 6, 2 + i % 11);
            SeededRefill truth(seed * 7919u + 1u);
            SolverOptions o;
            o.draws = draws;
            for (int t = 0; t < kTaps && !p.queue.empty(); ++t) {
                const Hint hint = Solve(p, o);
                depth += hint.depth;
                ++hints;
                const BoardPos tap = hint.tap.value_or(GreedyTap(p).value_or(BoardPos{0, 0}));
                const TapOutcome out = PlayTap(p, tap, truth);
                total += out.score;
                p = out.after;
                if (p.queue.empty()) ++lost;
            }
        }
    }
    state.counters["draws"] = draws;
    state.counters["score_per_position"] = total / kPositions;
    state.counters["runs_lost"] = lost;
    state.counters["mean_depth"] = depth / hints;
}
BENCHMARK(BM_HintDrawsOverPlay)->DenseRange(1, 6)->Unit(benchmark::kSecond)->Iterations(1);

// Over the positions: the chain score of the solver's tap and of the greedy tap, each met with the
// refills the position's own seed draws, and then played on greedily for the rest of the known
// queue (so a tap that sets up a later merge is credited with it).
void BM_SolverAgainstGreedy(benchmark::State& state) {
    constexpr int kPositions = 1000;
    double solverTotal = 0, greedyTotal = 0, solverFirst = 0, greedyFirst = 0;
    int better = 0, worse = 0;
    for (auto _ : state) {
        solverTotal = greedyTotal = solverFirst = greedyFirst = 0;
        better = worse = 0;
        for (int i = 0; i < kPositions; ++i) {
            const uint32_t seed = 10000u + static_cast<uint32_t>(i);
            const SolverPosition p = SeededPosition(seed, 1 + i % 5, 4 + i % 9);
            const Hint hint = Solve(p);
            const BoardPos greedyTap = GreedyTap(p).value_or(BoardPos{0, 0});
            const BoardPos solverTap = hint.tap.value_or(greedyTap);
            auto playOut = [&](BoardPos first, double& firstScore) {
                SeededRefill truth(seed * 7919u);
                TapOutcome o = PlayTap(p, first, truth);
                firstScore += o.score;
                double total = o.score;
                SolverPosition q = o.after;
                for (size_t k = 1; k < p.queue.size() && !q.queue.empty(); ++k) {
                    const std::optional<BoardPos> next = GreedyTap(q);
                    if (!next) break;
                    o = PlayTap(q, *next, truth);
                    total += o.score;
                    q = o.after;
                }
                return total;
            };
            const double s = playOut(solverTap, solverFirst);
            const double g = playOut(greedyTap, greedyFirst);
            solverTotal += s;
            greedyTotal += g;
            better += s > g;
            worse += s < g;
        }
    }
    state.counters["solver_tap_score"] = solverFirst / kPositions;
    state.counters["greedy_tap_score"] = greedyFirst / kPositions;
    state.counters["solver_line_score"] = solverTotal / kPositions;
    state.counters["greedy_line_score"] = greedyTotal / kPositions;
    state.counters["solver_better_pct"] = 100.0 * better / kPositions;
    state.counters["solver_worse_pct"] = 100.0 * worse / kPositions;
}
BENCHMARK(BM_SolverAgainstGreedy)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
