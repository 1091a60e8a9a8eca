#pragma once
// The solver: a search over the taps of a board at rest and the known queue, played out with the
// board's own rules (core/BoardRules.h), for the tap whose line scores most. It is the hint the play
// screen shows and numerge-cli prints, the balance tool's strongest bot, and the analysis of a
// recorded run's taps.
//
// A tap that draws new cells (it merges or removes cells) is a chance node: its outcome is the mean
// over a few refill draws from the level's distributions, and the reply below each draw is chosen
// without knowing which draw came. The search deepens one tap at a time over the known queue until
// its work bound (taps played out) is spent; the deepest depth it finished decides. It reads no
// clock and compares whole numbers, so the same position gives the same hint on every machine.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/BoardPos.h"
#include "core/BoardRules.h"
#include "core/GlobalData.h"

namespace numerge::core {

// The search's name for a position.
using SolverPosition = Position;

// A position some way into a level, for tests, benchmarks and tools: the start dealt from `seed`,
// then `taps` greedy taps (a tap anywhere when nothing merges) with the queue topped up to five.
SolverPosition SeededPosition(uint32_t seed, int level, int taps);

// The tap whose own merge scores most before any refill arrives, ties to the first in row-major
// order; nothing when no tap merges.
std::optional<BoardPos> GreedyTap(const SolverPosition& position);

// The hint's work bound: taps played out per hint (about 8 ms of CPU on a desktop machine of today
// in a release build, under 20 ms at the slowest; see bench/bench_solver.cpp).
constexpr long kHintNodeBudget = 25000;

struct SolverOptions {
    // At most this many taps played out over the whole search (depth 1 is always finished); 0: no
    // limit. The search is bounded by work alone, so a hint depends only on the position.
    long nodeBudget = kHintNodeBudget;
    // How many refill draws each tap that draws is played against, the value of its outcome being
    // their mean (an estimate over the level's distribution); each reply below is chosen without
    // knowing which draw came (1: every line is scored against one sample of its own refills).
    int draws = 4;
    uint32_t seed = 1;
    // Deepest lookahead; the search never looks past the known queue.
    int maxDepth = 5;
    // The prop armed on the play screen: the first tap plays in its mode (it takes no number).
    TapMode armed = TapMode::Normal;
};

// Why the suggested tap is good, in a word the hint ring shows.
enum class HintReason {
    None,
    Merge,   // it merges a group now
    Chain,   // its move merges two or more times, whatever the refills
    SetsUp,  // it scores nothing now but sets up a merge of a later tap
};

struct Hint {
    std::optional<BoardPos> tap;      // nothing when no tap scores now or later in the search
    int score = 0;                    // what the suggested move scores before any new cell arrives
    TapMode armed = TapMode::Normal;  // the mode the suggested tap plays in
    HintReason reason = HintReason::None;
    int reasonCount = 0;  // Merge: the group's size; Chain: the fewest merges over the draws
    double expected = 0;  // mean score of the best line over its refill draws
    int depth = 0;        // the deepest lookahead completed
    long nodes = 0;       // taps played out
    // Every tap's line at that depth, [row][column]: its mean score over the draws (a tap that loses
    // the run counts what it scored). The points a tap gives up are expected - lines[row][column].
    std::array<std::array<double, kBoardCols>, kBoardRows> lines{};
};

// Searches the taps of a board at rest over the known queue. An empty queue gives no tap; with a
// prop armed and no tap worth it, no tap either (the prop waits).
Hint Solve(const SolverPosition& position, const SolverOptions& options = {});

// The reason in plain English ("chain of 3", "merge of 4", "sets up a merge"; empty for none), for
// tools; the play screen shows it from its dictionary.
std::string ReasonText(const Hint& hint);

}  // namespace numerge::core
