// A short soak: the seeded random player plays the real game for a few hundred steps — taps, props,
// undo, restarts, the start screen, focus losses, the shop, reward videos good and bad, process
// restarts and crashes — and every rule it checks after each step holds.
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

}  // namespace
}  // namespace numerge::automation
