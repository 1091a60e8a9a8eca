#include "core/RandomHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <set>
#include <stdexcept>

#include "platform/engine/Engine.h"

namespace numerge::core {
namespace {

class RandomHelperTest : public ::testing::Test {
protected:
    void SetUp() override { RandomHelper::SetSeed(7); }
    void TearDown() override { platform::ProcessReset::RunAll(); }
};

TEST_F(RandomHelperTest, RandomIncludesBothEnds) {
    EXPECT_EQ(RandomHelper::Random(5, 5), 5);
    EXPECT_EQ(RandomHelper::Random(-7, -7), -7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = RandomHelper::Random(0, 9);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 9);
        seen.insert(v);
    }
    // With 2000 draws over ten values, missing one is practically impossible, and the fixed seed
    // makes the outcome repeatable.
    EXPECT_EQ(seen.size(), 10u);
    EXPECT_THROW(RandomHelper::Random(3, 2), std::invalid_argument);
}

// The draws are the game's own mapping of the engine's raw output, the same in every build: the
// expected values were worked out apart from the game, from the Mersenne twister's definition.
TEST_F(RandomHelperTest, DrawsMapTheRawOutputAlikeInEveryBuild) {
    std::mt19937 engine(7);
    std::vector<int> sevens;
    for (int i = 0; i < 7; ++i) sevens.push_back(RandomHelper::Draw(engine, 1, 7));
    EXPECT_EQ(sevens, (std::vector<int>{6, 7, 7, 2, 2, 5, 7}));

    // A range of 3 * 2^30 values throws away raw draws from 3 * 2^30 up (the third, sixth and
    // ninth of seed 7's), so each value is as likely as another.
    engine.seed(7);
    std::vector<int> wide;
    for (int i = 0; i < 6; ++i) wide.push_back(RandomHelper::Draw(engine, INT_MIN, INT_MAX - (1 << 30)));
    EXPECT_EQ(wide,
              (std::vector<int>{-1819742033, -1171069756, -777508362, -264530365, 959775639, -190761369}));

    // The whole range of int takes every raw draw as it is; one value takes a draw too.
    engine.seed(7);
    EXPECT_EQ(RandomHelper::Draw(engine, INT_MIN, INT_MAX), INT_MIN + 327741615);
    EXPECT_EQ(RandomHelper::Draw(engine, 4, 4), 4);
    EXPECT_EQ(engine(), 3349725721u);
    EXPECT_THROW(RandomHelper::Draw(engine, 1, 0), std::invalid_argument);

    // The process-wide source deals by the same rule.
    RandomHelper::SetSeed(99);
    std::vector<int> dealt;
    for (int i = 0; i < 5; ++i) dealt.push_back(RandomHelper::Random(0, 1000));
    EXPECT_EQ(dealt, (std::vector<int>{872, 75, 575, 180, 829}));

    engine.seed(7);
    for (int i = 0; i < 1000; ++i) {
        const double r = RandomHelper::DrawReal(engine, 20, 190);
        ASSERT_GE(r, 20);
        ASSERT_LT(r, 190);
    }
}

TEST_F(RandomHelperTest, SeedSeamReproducesTheSequence) {
    RandomHelper::SetSeed(99);
    std::vector<int> a, b;
    for (int i = 0; i < 50; ++i) a.push_back(RandomHelper::Random(0, 1000));
    RandomHelper::SetSeed(99);
    for (int i = 0; i < 50; ++i) b.push_back(RandomHelper::Random(0, 1000));
    EXPECT_EQ(a, b);
}

TEST_F(RandomHelperTest, UnseededGeneratorsDifferAcrossProcesses) {
    // After a process reset the generator is seeded from the cryptographic source again.
    platform::ProcessReset::RunAll();
    // The reset above discards the seed from SetUp. Eight draws from over a billion values make a
    // chance match negligible.
    std::vector<int> a, b;
    for (int i = 0; i < 8; ++i) a.push_back(RandomHelper::Random(0, 1 << 30));
    platform::ProcessReset::RunAll();
    for (int i = 0; i < 8; ++i) b.push_back(RandomHelper::Random(0, 1 << 30));
    EXPECT_NE(a, b);
}

TEST_F(RandomHelperTest, ShuffleRules) {
    std::vector<int> two{1, 2};
    for (int i = 0; i < 50; ++i) {
        RandomHelper::Shuffle(two);
        // A pair keeps its order on every call, so Shuffle cannot be used to swap two items.
        ASSERT_EQ(two, (std::vector<int>{1, 2}));
    }
    // Three elements: the last always moves (j is never i), the multiset is kept.
    for (int i = 0; i < 200; ++i) {
        // Rebuilt each round so that 3 starts out last.
        std::vector<int> three{1, 2, 3};
        RandomHelper::Shuffle(three);
        ASSERT_NE(three[2], 3);
        std::sort(three.begin(), three.end());
        ASSERT_EQ(three, (std::vector<int>{1, 2, 3}));
    }
    std::vector<int> one{4}, none;
    RandomHelper::Shuffle(one);
    RandomHelper::Shuffle(none);
    EXPECT_EQ(one, std::vector<int>{4});
}

TEST_F(RandomHelperTest, RandomsAndOtherDraws) {
    // The upper end is excluded here, unlike in Random: five distinct values from 10 to 14 use up
    // the range, so asking for six yields no result.
    auto r = RandomHelper::Randoms(5, 10, 15);
    ASSERT_TRUE(r.has_value());
    std::vector<int> sorted = *r;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{10, 11, 12, 13, 14}));
    EXPECT_FALSE(RandomHelper::Randoms(6, 10, 15).has_value());
    EXPECT_FALSE(RandomHelper::Randoms(0, 10, 9).has_value());

    EXPECT_EQ(RandomHelper::Random(std::vector<int>{4}), 4);
    for (int i = 0; i < 100; ++i) {
        // The first two entries act as inclusive bounds, so 3 may come out and the 100 must not
        // widen the range.
        int v = RandomHelper::Random(std::vector<int>{2, 4, 100});
        ASSERT_TRUE(v >= 2 && v <= 4);
    }
    EXPECT_THROW(RandomHelper::Random(std::vector<int>{}), std::invalid_argument);

    for (int i = 0; i < 100; ++i) {
        ASSERT_FALSE(RandomHelper::RandomPercent(0));
        ASSERT_TRUE(RandomHelper::RandomPercent(100));
    }

    std::vector<int> list{1, 2, 3, 4, 5, 6};
    auto drawn = RandomHelper::RandomGetNum(list, 4, true);
    EXPECT_EQ(drawn.size(), 4u);
    EXPECT_EQ(std::set<int>(drawn.begin(), drawn.end()).size(), 4u);
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3, 4, 5, 6}));  // a clone was drawn from
    // A count above the list size is cut to the size, not refused.
    EXPECT_EQ(RandomHelper::RandomGetNum(list, 10, true).size(), 6u);

    EXPECT_THROW(RandomHelper::RandomElement(std::vector<int>{}), std::invalid_argument);
}

}  // namespace
}  // namespace numerge::core
