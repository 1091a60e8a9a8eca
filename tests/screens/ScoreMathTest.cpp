/*
 * Pins the score arithmetic at its edges: prices and sums that stop at the int limits instead of
 * overflowing, and amounts shortened to fit a digit count.
 */
#include "screens/ScoreMath.h"

#include <gtest/gtest.h>

#include <climits>

namespace numerge::screens {
namespace {

TEST(ScoreMath, PriceDoublesEveryThirdLevelAndHoldsAtIntMax) {
    struct Case {
        int level;
        int price;
    };
    // The price is 100 doubled level / 3 times in integer division: level 5 gives 200, level 72
    // gives 100 * 2^24 = 1677721600, and level 75 would give 3355443200, past INT_MAX. From level
    // 96 on there are 32 or more doublings, too many for a plain 32-bit shift.
    const Case cases[] = {
        {1, 100},      {2, 100},      {3, 200},      {5, 200},         {6, 400},
        {8, 400},      {9, 800},      {11, 800},     {72, 1677721600}, {74, 1677721600},
        {75, INT_MAX}, {93, INT_MAX}, {96, INT_MAX}, {1000, INT_MAX},  {INT_MAX, INT_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(PriceForLevel(c.level), c.price) << "level " << c.level;
}

TEST(ScoreMath, AddSaturatedHoldsAtTheIntLimits) {
    EXPECT_EQ(AddSaturated(300, 200), 500);
    EXPECT_EQ(AddSaturated(1, INT_MAX), INT_MAX);
    EXPECT_EQ(AddSaturated(INT_MAX, INT_MAX), INT_MAX);
    EXPECT_EQ(AddSaturated(INT_MIN, -1), INT_MIN);
    EXPECT_EQ(AddSaturated(INT_MAX, -1), INT_MAX - 1);
}

// Digits past the third are cut, not rounded: 1638400 gives 1.63M and INT_MAX gives 2.14B.
TEST(ScoreMath, AmountTextShortensOnlyWhatTheBoxCannotHold) {
    const struct {
        int value;
        size_t digits;
        const char* text;
    } cases[] = {
        {0, 6, "0"},
        {999999, 6, "999999"},
        {1000000, 6, "1.00M"},
        {1638400, 6, "1.63M"},
        {13107200, 6, "13.1M"},
        {INT_MAX, 6, "2.14B"},
        {INT_MAX, 10, "2147483647"},
        {-1234567, 6, "-1.23M"},
        {123456, 3, "123K"},
    };
    for (const auto& c : cases) EXPECT_EQ(AmountText(c.value, c.digits), c.text) << c.value;
}

}  // namespace
}  // namespace numerge::screens
