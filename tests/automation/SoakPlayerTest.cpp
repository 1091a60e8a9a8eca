// The seeded random player of the soak runs, in the suite. A short soak plays the real game for a few
// hundred steps — taps, props, undo, restarts, the start screen, focus losses, the shop, reward videos
// good and bad, process restarts and crashes — and every rule it checks after each step holds.
#include <gtest/gtest.h>

#include "automation/SoakPlayer.h"

namespace numerge::automation {
namespace {

TEST(Soak, ShortSeededRunKeepsEveryRule) {
    for (uint32_t seed : {11u, 12u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SoakOptions options;
        options.seed = seed;
        options.maxSteps = 500;
        SoakReport report = SoakPlayer(options).Run();
        EXPECT_EQ(report.violationCount, 0) << report.Summary();
        // It really played: the board was checked at rest, and every kind of step happened.
        EXPECT_EQ(report.steps, 500);
        EXPECT_GT(report.checks, 250);
        EXPECT_GT(report.taps, 150);
        EXPECT_GT(report.presses, 50);
        EXPECT_GT(report.restarts + report.crashes, 0);
    }
}

// A longer run of one seed, for the rules of each step on the play screen: a tap uses the queue's
// head and each merge gives one tile back, a prop takes one from its count (or none when refused)
// and leaves the queue as it should, undo brings back the board before the last move, only merges
// raise the score, the run is lost when the queue runs out, and the highest merge never falls.
TEST(Soak, SeededRandomPlayKeepsEveryRule) {
    SoakOptions options;
    options.seed = 77;
    options.maxSteps = 700;
    SoakReport report = SoakPlayer(options).Run();
    EXPECT_EQ(report.violationCount, 0) << report.Summary();
    EXPECT_GT(report.ruledSteps, 150) << report.Summary();
    for (const char* prop : {"UseFillNumberSolider", "UseDaLuan", "UseKillSomeNum", "UseAddFive",
                             "UseKillRow", "UseKillCol", "UseLastStep"})
        EXPECT_GT(report.pressed[prop], 0) << prop << " was never pressed";
}

}  // namespace
}  // namespace numerge::automation
