/*
 * Checks the parsing, scaling, powers and display of amounts held as big integers in hundredths,
 * so 100 stands for 1 and 12345 for 123.45. Most tests walk a table of inputs and expected
 * results, with the less obvious rows worked out beside them. Group size and symbols are static
 * state of BigNumExtension, so the fixture resets them around each test, and display tests install
 * symbols before showing amounts of 1 or more. Coefficients count as decimal text, seven
 * significant digits for a float and fifteen for a double, and whole results are truncated toward
 * zero. Failures are checked by exception type and often by a fragment of the message as well.
 */
#include "util/BigNumExtension.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/services/Log.h"
#include "util/OfflineAdd.h"
#include "util/SystemNumber.h"

namespace numerge::util {
namespace {

using platform::LogCapture;
using platform::LogLevel;

// Builds expected values too long for an integer literal. Boost integers read a leading 0 as octal
// and 0x as hexadecimal, so digits passed here must be plain decimal without padding.
BigInt Big(const std::string& digits) {
    return BigInt(digits);
}
// Exact integer power, so expected values such as 15 * TenTo(39) carry no floating-point error.
BigInt TenTo(unsigned n) {
    return boost::multiprecision::pow(BigInt(10), n);
}

// Runs f, expects exception E whose text contains the fragment.
template <class E, class F>
void ExpectThrowWith(F&& f, const std::string& fragment) {
    // Only E and types derived from it are caught. Another exception type leaves this helper and
    // GoogleTest reports it as a failure of the running test.
    try {
        f();
        // Reached only when f returned normally. It records a failure without stopping, so a loop
        // over cases goes on to the next one.
        ADD_FAILURE() << "expected an exception containing: " << fragment;
    } catch (const E& e) {
        // Matching a fragment tells apart failures that share a type, such as the three kinds of
        // bad dictionary, without fixing the whole wording. The full text is printed on a
        // mismatch.
        EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
    }
}

// Fixture for tests that touch the static symbols and deg of BigNumExtension. The reset runs both
// before and after a test, so neither an earlier test nor a later suite in the same process sees
// leftover symbols.
class BigNumTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetConsoleEnabled(false);
        platform::ProcessReset::RunAll();  // no symbols, deg 0
    }
    void TearDown() override { platform::ProcessReset::RunAll(); }

    // Groups of three digits: deg becomes 3, and K, M and B stand for 10^3, 10^6 and 10^9 whole
    // units, which is 10^5, 10^8 and 10^11 in hundredths.
    static void UseKMB() { BigNumExtension::SetBigNumSymbol({{3, "K"}, {6, "M"}, {9, "B"}}); }
};

// ---- symbols ----------------------------------------------------------------------------------

TEST_F(BigNumTest, SetBigNumSymbolKeepsValuesInOrderAndTakesDegFromTheFirstKey) {
    EXPECT_EQ(BigNumExtension::deg(), 0);
    EXPECT_TRUE(BigNumExtension::bigNumSymbol().empty());

    // The key 2 comes last on purpose: it shows that deg is the first key, 4, rather than the
    // smallest, and that the entries are not sorted by key.
    BigNumExtension::SetBigNumSymbol({{4, "万"}, {8, "亿"}, {2, "x"}});
    EXPECT_EQ(BigNumExtension::deg(), 4);
    EXPECT_EQ(BigNumExtension::bigNumSymbol(), (std::vector<std::string>{"万", "亿", "x"}));
    // ASSERT rather than EXPECT, because the next check indexes element 2 and must not run on a
    // shorter dictionary.
    ASSERT_EQ(BigNumExtension::bigNumSymbolDic().size(), 3u);
    EXPECT_EQ(BigNumExtension::bigNumSymbolDic()[2], (std::pair<int, std::string>{2, "x"}));

    // A new call replaces everything.
    UseKMB();
    EXPECT_EQ(BigNumExtension::deg(), 3);
    EXPECT_EQ(BigNumExtension::bigNumSymbol(), (std::vector<std::string>{"K", "M", "B"}));
}

TEST_F(BigNumTest, SetBigNumSymbolRejectsDictionariesWithoutAUsableGroupAndKeepsTheOldOnes) {
    UseKMB();
    struct Case {
        BigNumExtension::SymbolDictionary dic;
        std::string fragment;
    };
    // Covers an empty dictionary, a first key of zero, a negative first key followed by a good
    // one, and a repeated key. The first key matters most because it becomes the group size.
    const std::vector<Case> cases = {
        {{}, "no symbols"},
        {{{0, "K"}}, "at least 1"},
        {{{-3, "K"}, {6, "M"}}, "at least 1"},
        {{{3, "K"}, {3, "M"}}, "given twice"},
    };
    for (const Case& c : cases) {
        ExpectThrowWith<std::invalid_argument>([&] { BigNumExtension::SetBigNumSymbol(c.dic); }, c.fragment);
        // A rejected call must leave the earlier K, M, B setup whole, so validation has to finish
        // before any static state changes.
        EXPECT_EQ(BigNumExtension::deg(), 3);
        EXPECT_EQ(BigNumExtension::bigNumSymbol().size(), 3u);
    }
    // The old symbols still work for display: 100000 hundredths are 1000 units, one group of three
    // digits, hence 1.00K.
    EXPECT_EQ(BigNumExtension::BigToString(100000), "1.00K");
}

// ---- parsing ----------------------------------------------------------------------------------

TEST_F(BigNumTest, GetPowByStringReadsDecimalIntegersAndEverythingElseAsZero) {
    // One parsing case. With split the text is cut at the first dot before reading; with by100 the
    // integer read is multiplied by 100 to give hundredths, so "12.5" with both gives 12 and then
    // 1200. The decimals are dropped, not rounded or carried into the hundredths.
    struct Case {
        const char* text;
        bool split;
        bool by100;
        std::string expected;
    };
    // Surrounding whitespace, one sign and leading zeros are accepted. Anything else makes the
    // whole text count as 0 rather than being read up to the bad character, so "12abc" is 0 and
    // not 12.
    const std::vector<Case> cases = {
        {"123", false, true, "12300"},
        {"123", false, false, "123"},
        {"  -45 \t", false, true, "-4500"},
        {"+7", false, true, "700"},
        {"\n42\r\n", false, false, "42"},
        {"0", false, true, "0"},
        {"-0", false, true, "0"},
        {"00", false, true, "0"},
        {"0123", false, false, "123"},  // decimal, not octal
        {"-089", false, true, "-8900"},
        {"0012.9", true, false, "12"},
        {"123456789012345678901234567890", false, true, "12345678901234567890123456789000"},
        // Texts that are not one decimal integer.
        {"abc", false, true, "0"},
        {"abc", true, true, "0"},
        {"", false, true, "0"},
        {"", true, true, "0"},
        {"   ", false, true, "0"},
        {"+", false, true, "0"},
        {"- 5", false, true, "0"},
        {"1 2", false, true, "0"},
        {"12abc", false, true, "0"},
        {"0x10", false, true, "0"},
        {"1e5", false, true, "0"},
        {"12.5", false, true, "0"},
        // With split only the part before the first "." is read.
        {"12.5", true, true, "1200"},
        {"12.5", true, false, "12"},
        {"-3.99", true, true, "-300"},
        {"1.2.3", true, false, "1"},
        {".5", true, true, "0"},
        {"12.", true, true, "1200"},
        {"x.5", true, true, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text '") + c.text + "' split " + std::to_string(c.split));
        EXPECT_EQ(BigNumExtension::GetPowByString(c.text, c.split, c.by100), Big(c.expected));
        // The overloads without a split argument must behave like split = false, for both C
        // strings and std::string, so only those rows are repeated through them.
        if (!c.split) {
            EXPECT_EQ(BigNumExtension::GetPowByString(c.text, c.by100), Big(c.expected));
            EXPECT_EQ(BigNumExtension::GetPowByString(std::string(c.text), c.by100), Big(c.expected));
        }
    }
    // An absent text.
    const char* absent = nullptr;
    // The null is held in a typed pointer so that the C string overloads are chosen. A null text
    // counts as 0, like an empty one.
    EXPECT_EQ(BigNumExtension::GetPowByString(absent, true), 0);
    EXPECT_EQ(BigNumExtension::GetPowByString(absent, true, true), 0);
}

// The result is the length of the whole part's text minus one. For 12345 the whole part is "123",
// giving 2; for -12345 the minus sign is counted too, giving 3. Amounts below 1 have the whole
// part "0" and give 0.
TEST_F(BigNumTest, GetDigitCountsTheCharactersOfTheWholePart) {
    struct Case {
        BigInt input;
        int expected;
    };
    const std::vector<Case> cases = {
        {0, 0},          {99, 0}, {100, 0}, {999, 0}, {1000, 1}, {12345, 2}, {-12345, 3},  // "-123"
        {TenTo(30), 28},
    };
    for (const Case& c : cases) EXPECT_EQ(BigNumExtension::GetDigit(c.input), c.expected) << c.input;
}

// ---- scaling ----------------------------------------------------------------------------------

TEST_F(BigNumTest, CoefficientTextUsesTheGeneralFormOrTwoDecimalsInsteadOfAnExponent) {
    struct Case {
        double coe;
        int digits;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {0.5, 7, "0.5"},
        {-0.25, 7, "-0.25"},
        {0.0, 7, "0"},
        {static_cast<double>(0.1f), 7, "0.1"},  // not 0.100000001490116
        {static_cast<double>(0.1f), 15, "0.100000001490116"},
        {1234567.0, 7, "1234567"},
        {12345678.0, 7, "12345680.00"},  // 1.234568E+07 at seven digits
        {0.0001, 7, "0.0001"},
        {0.00001, 7, "0.00"},  // 1E-05
        {1.0 / 3.0, 15, "0.333333333333333"},
        {2.5e15, 15, "2500000000000000.00"},
        {-1e20, 15, "-100000000000000000000.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BigNumExtension::CoefficientText(c.coe, c.digits), c.expected) << c.coe;
    }
    // NaN has no decimal text, so it is refused here instead of reaching the integer arithmetic.
    EXPECT_THROW(BigNumExtension::CoefficientText(std::nan(""), 7), std::invalid_argument);
}

// The coefficient is turned into seven-digit decimal text and multiplied exactly, then the product
// is truncated toward zero. So 100 × 0.1f is 10 although the float is slightly above 0.1, and
// 100000 × 0.00001f is 0 because the coefficient's text is 0.00.
TEST_F(BigNumTest, MulityWithFloatIsExactOnTheCoefficientsDecimalText) {
    struct Case {
        BigInt big;
        float coe;
        BigInt expected;
    };
    // Infinity is not an error for this method: it counts as the largest finite float of the same
    // sign, unlike NaN, which throws.
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<Case> cases = {
        {1000, 0.5f, 500},
        {1000, -0.25f, -250},
        {1000, 0.0f, 0},
        {1000, -0.0f, 0},
        {-1000, 0.5f, -500},
        {100, 0.1f, 10},  // the float 0.1 counts as exactly 0.1
        {3, 0.5f, 1},     // truncated
        {-3, 0.5f, -1},   // toward zero
        {1, 12345678.0f, 12345680},
        {100000, 0.0001f, 10},
        {100000, 0.00001f, 0},
        {TenTo(40), 1.5f, 15 * TenTo(39)},
        {1, inf, 3402823 * TenTo(32)},  // the largest float, 3.402823E+38
        {1, -inf, -3402823 * TenTo(32)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BigNumExtension::MulityWithFloat(c.big, c.coe), c.expected) << c.big << " × " << c.coe;
    }
    EXPECT_THROW(BigNumExtension::MulityWithFloat(BigInt(1), std::nanf("")), std::invalid_argument);
}

// The double overload keeps fifteen digits: 0.123456789012345678 is read as 0.123456789012346,
// which times 10^15 gives 123456789012346. One third is read as fifteen threes, so three times it
// stays just below 1 and truncates to 0.
TEST_F(BigNumTest, MulityWithFloatOnDoublesReadsFifteenDigits) {
    struct Case {
        BigInt big;
        double coe;
        BigInt expected;
    };
    const std::vector<Case> cases = {
        {1000, 0.5, 500},
        {TenTo(20), 0.1, TenTo(19)},
        {TenTo(15), 0.123456789012345678, 123456789012346},
        {3, 1.0 / 3.0, 0},  // 0.999999999999999 truncated
        {1, 1e300, TenTo(300)},
        {1, std::numeric_limits<double>::infinity(), 179769313486232 * TenTo(294)},
        {-7, -2.0, 14},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BigNumExtension::MulityWithFloat(c.big, c.coe), c.expected) << c.big << " × " << c.coe;
    }
    EXPECT_THROW(BigNumExtension::MulityWithFloat(BigInt(1), std::nan("")), std::invalid_argument);
}

// Differs from MulityWithFloat in two ways: a result of 0 is replaced by 1, even when the amount
// or the coefficient is itself 0, and non-finite values are refused. Negative results are kept, as
// -1000 × 0.5 = -500 shows.
TEST_F(BigNumTest, MulityWithTestScalesBySevenDigitsAndNeverGivesZero) {
    struct Case {
        BigInt big;
        float coe;
        BigInt expected;
    };
    const std::vector<Case> cases = {
        {1000, 0.5f, 500},
        {-1000, 0.5f, -500},
        {1000, 0.1f, 100},
        {1000, 0.3f, 300},
        {TenTo(30), 2.0f, 2 * TenTo(30)},
        {1, 0.5f, 1},  // 0 becomes 1
        {0, 0.5f, 1},
        {1000, 0.0f, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BigNumExtension::MulityWithTest(c.big, c.coe), c.expected) << c.big << " × " << c.coe;
    }
    // 1e33 is a finite float, yet it is refused: scaled up by seven digits it would be 1e40,
    // beyond the largest float of about 3.4e38.
    ExpectThrowWith<std::overflow_error>([] { BigNumExtension::MulityWithTest(1, 1e33f); }, "not finite");
    ExpectThrowWith<std::overflow_error>(
        [] { BigNumExtension::MulityWithTest(1, std::numeric_limits<float>::infinity()); }, "not finite");
    // NaN gives overflow_error here, not the invalid_argument of MulityWithFloat, so callers that
    // catch by type must tell the two methods apart.
    EXPECT_THROW(BigNumExtension::MulityWithTest(1, std::nanf("")), std::overflow_error);
}

// ---- ratios -----------------------------------------------------------------------------------

TEST_F(BigNumTest, DivisionOfTwoAmountsIsTheNearestFloat) {
    struct Case {
        BigInt first;
        BigInt second;
        float expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<Case> cases = {
        {1, 2, 0.5f},
        {3, 1, 3.0f},        // not 100 / 33
        {1000, 1, 1000.0f},  // a ratio above 100 is not infinite
        {TenTo(20), TenTo(30), 1e-10f},
        {TenTo(30), TenTo(20), 1e10f},
        {-1, 4, -0.25f},
        {-6, -3, 2.0f},
        {7 * TenTo(50) + 1, TenTo(50), 7.0f},
        {2, 3, 2.0f / 3.0f},
        {TenTo(60), 1, inf},
        {-TenTo(60), 1, -inf},
        {1, TenTo(60), 0.0f},
        {0, 5, 0.0f},
        {5, 0, 0.0f},
        {0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        const float got = BigNumExtension::Division(c.first, c.second);
        // EXPECT_FLOAT_EQ allows a few units in the last place and would accept the largest finite
        // float as infinity, so infinities are compared exactly.
        if (std::isinf(c.expected)) {
            EXPECT_EQ(got, c.expected) << c.first << " / " << c.second;
        } else {
            EXPECT_FLOAT_EQ(got, c.expected) << c.first << " / " << c.second;
        }
    }
}

// The divisor is cut to whole hundredths and the amount multiplied by 100 before one truncating
// integer division. For 0.333 the divisor is 33, and 100000 / 33 = 3030; for -3 it is -300, giving
// -333.
TEST_F(BigNumTest, DivisionByAFloatUsesItsHundredthsAndRejectsZero) {
    struct Case {
        BigInt coe;
        float num;
        BigInt expected;
    };
    const std::vector<Case> cases = {
        {1000, 2.0f, 500},   {1000, 0.5f, 2000},  {1000, 0.333f, 3030},  // 100000 / 33
        {-1000, 2.0f, -500}, {1000, -3.0f, -333}, {TenTo(40), 4.0f, 25 * TenTo(38)},
        {0, 7.0f, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BigNumExtension::Division(c.coe, c.num), c.expected) << c.coe << " / " << c.num;
    }
    // Divisors smaller than one hundredth in size become 0 once cut to hundredths, so 0.001 and
    // -0.009 fail just like 0. This overload throws, while the one for two amounts returns 0.
    for (float below : {0.0f, 0.001f, -0.009f}) {
        ExpectThrowWith<std::domain_error>([&] { BigNumExtension::Division(BigInt(1000), below); },
                                           "division by zero");
    }
    EXPECT_THROW(BigNumExtension::Division(BigInt(1000), std::nanf("")), std::invalid_argument);
    // 1e37 is a finite float, but its hundredths, 1e39, are not.
    EXPECT_THROW(BigNumExtension::Division(BigInt(1000), 1e37f), std::overflow_error);
    EXPECT_THROW(BigNumExtension::Division(BigInt(1000), -std::numeric_limits<float>::infinity()),
                 std::overflow_error);
}

// ---- powers -----------------------------------------------------------------------------------

TEST_F(BigNumTest, PowUsesTheThreeLeadingDigitsAndGivesWholeAmounts) {
    struct Case {
        BigInt big;
        float pow;
        BigInt expected;
    };
    const std::vector<Case> cases = {
        {10000, 2.0f, 1000000},       // 100² = 10000
        {12300, 2.0f, 1512900},       // 123² = 15129
        {12399, 2.0f, 1512900},       // the hundredths of the base do not count
        {12345600, 1.0f, 12300000},   // 123456 to three digits: 123000
        {100000000, 0.5f, 100000},    // √1000000 = 1000
        {50000, 3.5f, 279508500000},  // 500^3.5 = 2795085000 to seven digits
        {200, 0.5f, 100},             // √2 = 1.41…, whole part 1
        {12345, 0.0f, 100},           // anything to the power 0 is 1
        {0, 0.0f, 100},
        {0, 2.0f, 0},
        {50, 2.0f, 0},      // 0.50 has the whole part 0
        {100, -1.0f, 100},  // 1 / 1
        {500, -1.0f, 0},    // 1 / 5 = 0.2, whole part 0
        {10000, -1.0f, 0},  // 1 / 100
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BigNumExtension::Pow(c.big, c.pow), c.expected) << c.big << " ^ " << c.pow;
    }
}

TEST_F(BigNumTest, PowKeepsItsMagnitudeWhenTheLeadingDigitsPowerLeavesTheFloatRange) {
    // 900^50 = 5.153775…E+147: 9^50 alone is beyond a float.
    const BigInt whole = BigNumExtension::Pow(90000, 50.0f) / 100;
    const std::string digits = whole.str();
    EXPECT_EQ(digits.size(), 148u);
    EXPECT_EQ(digits.substr(0, 7), "5153775");
    // 9^100 = 2.656139…E+95 for a base with a one-digit whole part (9.99 counts as 9).
    const std::string small = BigInt(BigNumExtension::Pow(999, 100.0f) / 100).str();
    EXPECT_EQ(small.size(), 96u);
    EXPECT_EQ(small.substr(0, 5), "26561");
}

// The three refusals have their own types: invalid_argument for a negative base or a non-finite
// exponent, domain_error for a zero base with a negative exponent, and overflow_error for a result
// too long to build.
TEST_F(BigNumTest, PowRejectsWhatItCannotComputeWithAClearError) {
    ExpectThrowWith<std::invalid_argument>([] { BigNumExtension::Pow(-100, 2.0f); }, "negative");
    ExpectThrowWith<std::invalid_argument>([] { BigNumExtension::Pow(100, std::nanf("")); }, "not finite");
    ExpectThrowWith<std::invalid_argument>(
        [] { BigNumExtension::Pow(100, std::numeric_limits<float>::infinity()); }, "not finite");
    // 50 hundredths are 0.50, whose whole part is 0, so a negative exponent divides by zero
    // although the amount itself is not 0.
    ExpectThrowWith<std::domain_error>([] { BigNumExtension::Pow(50, -1.0f); }, "divides by zero");
    ExpectThrowWith<std::domain_error>([] { BigNumExtension::Pow(0, -0.5f); }, "divides by zero");
    // 10^10 to the power 10^6 would have ten million digits.
    ExpectThrowWith<std::overflow_error>([] { BigNumExtension::Pow(TenTo(12), 1e6f); }, "too many digits");
}

// ---- display ----------------------------------------------------------------------------------

TEST_F(BigNumTest, BigToStringWithKMB) {
    UseKMB();
    struct Case {
        BigInt big;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {0, "0"},
        {1, "0.01"},
        {5, "0.05"},
        {99, "0.99"},
        {120, "1.20"},
        {100, "1"},
        {1000, "10"},
        {1050, "10.5"},
        {1234, "12.3"},
        {12345, "123"},
        {99999, "999"},
        {100000, "1.00K"},
        {100500, "1.00K"},
        {1234500, "12.3K"},
        {12345600, "123K"},
        {123456789, "1.23M"},
        {100000000000, "1.00B"},
        {99999999999999, "999B"},
        // More groups than symbols: the whole count of the largest unit.
        {TenTo(14), "1000B"},
        {Big("123456789012345600"), "1234567B"},
        // Negative amounts carry a sign in front of the same text.
        {-5, "-0.05"},
        {-12345, "-123"},
        {-123456789, "-1.23M"},
    };
    for (const Case& c : cases) EXPECT_EQ(BigNumExtension::BigToString(c.big), c.expected) << c.big;
}

// Group size decides when a symbol appears. With four digits to a group, 123456 is 1234 units and
// still has none, while 12345678 is 123456 units and prints 12.3万. Whole digits are kept even when
// there are more than three.
TEST_F(BigNumTest, BigToStringWithOtherGroupSizes) {
    struct Case {
        BigNumExtension::SymbolDictionary dic;
        BigInt big;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{{4, "万"}, {8, "亿"}}, 123456, "1234"},
        {{{4, "万"}, {8, "亿"}}, 12345678, "12.3万"},
        {{{4, "万"}, {8, "亿"}}, TenTo(10), "1.00亿"},
        // With five digits to a group the whole digits are never cut.
        {{{5, "L"}}, 1234567, "12345"},
        {{{5, "L"}}, 1234567890, "123L"},
        {{{5, "L"}}, Big("123456789000"), "12345L"},
        // One digit to a group: short amounts with a symbol lose zero decimals too.
        {{{1, "A"}, {2, "B"}}, 1000, "1A"},
        {{{1, "A"}, {2, "B"}}, 1500, "1.5A"},
        {{{1, "A"}, {2, "B"}}, 123456, "12B"},  // 1234 = 12 × 100
    };
    for (const Case& c : cases) {
        // Each call replaces the dictionary of the previous row, so the rows do not depend on
        // their order.
        BigNumExtension::SetBigNumSymbol(c.dic);
        EXPECT_EQ(BigNumExtension::BigToString(c.big), c.expected) << c.big << " deg " << c.dic[0].first;
    }
}

// The fixture leaves deg at 0, with no group to divide by. Amounts below 1 in size need no group
// and still print; from 100 hundredths upward the call throws and names the setup call that has to
// come first.
TEST_F(BigNumTest, BigToStringBeforeSetBigNumSymbolShowsOnlyAmountsBelowOne) {
    EXPECT_EQ(BigNumExtension::BigToString(0), "0");
    EXPECT_EQ(BigNumExtension::BigToString(99), "0.99");
    EXPECT_EQ(BigNumExtension::BigToString(-7), "-0.07");
    for (const BigInt& big : {BigInt(100), BigInt(-100), TenTo(40)}) {
        ExpectThrowWith<std::runtime_error>([&] { BigNumExtension::BigToString(big); }, "SetBigNumSymbol");
    }
}

// ---- offline income ---------------------------------------------------------------------------

TEST_F(BigNumTest, OfflineGainAddsTheOverlapOfEachBoost) {
    // Expected for a boost inside the period whose end is not after its start; equal times count
    // too, as the row 80 to 80 shows. Such a boost adds nothing, and the other boosts still count.
    // A reversed boost wholly outside the period is skipped silently.
    const std::string warning = "离线增量收益结束时间不能小于开始时间";
    struct Case {
        const char* name;
        long long start, end;
        BigInt speed;
        std::vector<OfflineAdd> boosts;
        BigInt expected;
        int warnings;
    };
    const std::vector<Case> cases = {
        {"no boost", 0, 100, 10, {}, 1000, 0},
        {"half the period doubled", 0, 100, 10, {{50, 150, 10000}}, 1500, 0},
        {"boost before the period starts", 0, 100, 10, {{-50, 50, 5000}}, 1250, 0},
        {"boost covering the period", 20, 40, 3, {{0, 100, 20000}}, 180, 0},
        {"boost after the period", 0, 100, 10, {{200, 300, 10000}}, 1000, 0},
        {"boost ending as the period starts", 0, 100, 10, {{-10, 0, 10000}}, 1000, 0},
        {"empty boost inside the period", 0, 100, 10, {{80, 80, 10000}}, 1000, 1},
        {"reversed boost inside the period", 0, 100, 10, {{90, 10, 10000}}, 1000, 1},
        {"reversed boost outside the period", 0, 100, 10, {{300, 200, 10000}}, 1000, 0},
        {"one truncating division of the sum", 0, 1, 1, {{0, 1, 6000}, {0, 1, 6000}}, 2, 0},
        {"the good boosts beside a bad one",
         0,
         100,
         10,
         {{0, 10, 10000}, {50, 40, 10000}, {90, 100, 5000}},
         1150,
         1},
        {"empty period", 50, 50, 10, {{0, 100, 10000}}, 0, 0},
        {"beyond 32-bit times", 0, 4000000000LL, 1, {}, 4000000000LL, 0},
        {"huge speed", 0, 100, TenTo(30), {{0, 50, 10000}}, 150 * TenTo(30), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each row keeps the warning count from including those of earlier rows.
        LogCapture log;
        EXPECT_EQ(BigNumExtension::OfflineGain(c.start, c.end, c.speed, c.boosts), c.expected);
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings);
        for (const std::string& text : log.Texts(LogLevel::Warning)) EXPECT_EQ(text, warning);
    }
}

// A reversed period is reported by a log entry and a gain of 0, not by an exception, and the boost
// that would overlap it is ignored. An empty period, with equal times, gives 0 without a warning.
TEST_F(BigNumTest, OfflineGainOfAPeriodEndingBeforeItStartsIsNothingAndSaysSo) {
    LogCapture log;
    EXPECT_EQ(BigNumExtension::OfflineGain(100, 0, 10, {{0, 100, 10000}}), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "offline period ends before it starts"));
}

// ---- decimal arithmetic -----------------------------------------------------------------------

TEST_F(BigNumTest, MultiplyFloatAndReductDoubleGiveTheDoubleOfTheDecimalResult) {
    struct Case {
        double value, less, product, difference;
    };
    const std::vector<Case> cases = {
        {0.1, 3.0, 0.3, -2.9},
        {0.3, 0.1, 0.03, 0.2},
        {1.1, 1.1, 1.21, 0.0},
        {0.7, 0.1, 0.07, 0.6},
        {1.0, 0.9, 0.9, 0.1},
        {-0.1, 3.0, -0.3, -3.1},
        {0.0, 5.0, 0.0, -5.0},
        {1.0 / 3.0, 3.0, 0.999999999999999, -2.666666666666667},  // 15 significant digits
        {1e300, 10.0, 1e301, 1e300},
        {1e-300, 1e-300, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BigNumExtension::MultiplyFloat(c.value, c.less), c.product) << c.value << " × " << c.less;
        EXPECT_EQ(BigNumExtension::ReductDouble(c.value, c.less), c.difference) << c.value << " − " << c.less;
    }
}

// Each bad value is tried in both positions, since either operand alone must be enough to refuse
// the call.
TEST_F(BigNumTest, MultiplyFloatAndReductDoubleRejectValuesThatAreNotFiniteNumbers) {
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {std::nan(""), inf, -inf}) {
        EXPECT_THROW(BigNumExtension::MultiplyFloat(bad, 1.0), std::invalid_argument);
        EXPECT_THROW(BigNumExtension::MultiplyFloat(1.0, bad), std::invalid_argument);
        EXPECT_THROW(BigNumExtension::ReductDouble(bad, 1.0), std::invalid_argument);
        EXPECT_THROW(BigNumExtension::ReductDouble(1.0, bad), std::invalid_argument);
    }
    // Here both operands are finite and only the result, 1e309, leaves the double range. That is
    // overflow_error, and the message names the method that failed.
    ExpectThrowWith<std::overflow_error>([] { BigNumExtension::MultiplyFloat(1e308, 10.0); },
                                         "MultiplyFloat");
    ExpectThrowWith<std::overflow_error>([] { BigNumExtension::ReductDouble(-1.7e308, 1.7e308); },
                                         "ReductDouble");
}

// ---- constants --------------------------------------------------------------------------------

TEST_F(BigNumTest, ConstantsOfTheToolkit) {
    EXPECT_EQ(BigNumExtension::E, "E");
    EXPECT_EQ(BigNumExtension::one, "1");
    EXPECT_EQ(BigNumExtension::slpit, ".");
    EXPECT_EQ(BigNumExtension::zero, "0");
    EXPECT_EQ(SystemNumber::PaperAtkIncream, 0.15f);
    EXPECT_STREQ(SystemNumber::WeaponName, "WeaponName{0}");
    EXPECT_STREQ(SystemNumber::WeaponContent, "WeaponContent{0}");
    EXPECT_STREQ(SystemNumber::AffixesContent, "AffixesContent{0}");
    const std::vector<BigInt> numbers = {
        SystemNumber::TEN,    SystemNumber::Twenty,     SystemNumber::Thirty,    SystemNumber::Forty,
        SystemNumber::Fifty,  SystemNumber::Sixty,      SystemNumber::Seventy,   SystemNumber::Eighty,
        SystemNumber::Ninety, SystemNumber::OneHundred, SystemNumber::TwoHundred};
    const std::vector<BigInt> expected = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 200};
    EXPECT_EQ(numbers, expected);
    // A default-made boost must be all zeros: an empty span with no multiple.
    const OfflineAdd boost;
    EXPECT_EQ(boost.starTime, 0);
    EXPECT_EQ(boost.endTime, 0);
    EXPECT_EQ(boost.multiple, 0);
}

}  // namespace
}  // namespace numerge::util
