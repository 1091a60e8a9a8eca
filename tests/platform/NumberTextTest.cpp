/*
 * Checks how numbers are read from text and written to it, for doubles, floats and integers.
 * Tables pin single spellings and the three outcomes of ReadFloating, while ParseFloating and
 * ParseNumber only say yes or no. Ten thousand random bit patterns then go out through
 * ShortestText and back through ParseFloating and must return as the same value. The last test
 * changes the locale of the whole process and has to put it back.
 */
#include "platform/services/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace numerge::platform {
namespace {

// <charconv>'s shortest text where the library has it for floating types; ours elsewhere.
template <class T>
std::string Charconv(T v) {
#if defined(__cpp_lib_to_chars)
    // The shortest text of a double takes at most 24 characters, so the buffer cannot run out and
    // the error code needs no look. to_chars writes no terminating zero; r.ptr marks the end.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
#else
    // Here the comparison is of our text with itself and proves nothing; the reading back is then
    // the real check.
    return ShortestText(v);
#endif
}

TEST(NumberTextTest, ReadsWhatTheGameWritesAndRefusesTheRest) {
    struct Case {
        const char* text;
        NumberRead read;
        double value;
    };
    // The whole text has to be a number: "1e" and "1.5.2" are refused although they begin with
    // one. Out of range is kept for well-formed numbers that are too large or that would shrink to
    // zero, such as 1e-400.
    const Case cases[] = {
        {"0", NumberRead::Ok, 0},
        {"-0.5", NumberRead::Ok, -0.5},
        {"1.", NumberRead::Ok, 1},
        {".25", NumberRead::Ok, 0.25},
        {"1e3", NumberRead::Ok, 1000},
        {"2.5E-2", NumberRead::Ok, 0.025},
        {"1e+2", NumberRead::Ok, 100},
        {"0.1", NumberRead::Ok, 0.1},
        {"4.9e-324", NumberRead::Ok, 4.9e-324},  // the smallest double, not yet out of range
        {"1e400", NumberRead::OutOfRange, 0},
        {"-1e400", NumberRead::OutOfRange, 0},
        {"1e-400", NumberRead::OutOfRange, 0},
        {"", NumberRead::NotANumber, 0},
        {"-", NumberRead::NotANumber, 0},
        {".", NumberRead::NotANumber, 0},
        {"+1", NumberRead::NotANumber, 0},
        {" 1", NumberRead::NotANumber, 0},
        {"1 ", NumberRead::NotANumber, 0},
        {"0x10", NumberRead::NotANumber, 0},
        {"1e", NumberRead::NotANumber, 0},
        {"1e+", NumberRead::NotANumber, 0},
        {"1,5", NumberRead::NotANumber, 0},
        {"1.5.2", NumberRead::NotANumber, 0},
        {"e5", NumberRead::NotANumber, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No case has 42 as its value, so a write on a refused text would show.
        double v = 42;
        EXPECT_EQ(ReadFloating(c.text, v), c.read);
        EXPECT_EQ(v, c.read == NumberRead::Ok ? c.value : 42);  // untouched unless read
    }
    double v = 0;
    // isinf and isnan are used because a NaN equals nothing, itself included, so comparing values
    // would not work.
    EXPECT_TRUE(ParseFloating("-inf", v) && std::isinf(v) && v < 0);
    EXPECT_TRUE(ParseFloating("Infinity", v) && std::isinf(v) && v > 0);
    EXPECT_TRUE(ParseFloating("nan", v) && std::isnan(v));
    float f = 0;
    EXPECT_EQ(ReadFloating("1e39", f), NumberRead::OutOfRange);  // a double, but no float
    // 16777217 is 2^24 + 1, halfway between the floats 16777216 and 16777218; the tie goes to the
    // even one, 16777216.
    EXPECT_TRUE(ParseFloating("16777217", f));
    EXPECT_EQ(f, 16777216.0f);  // rounded once, to the nearest float
    // A text longer than any number needs is read whole too.
    const std::string longText = "0." + std::string(100, '0') + "1";
    // The text is 103 characters long with its 1 in the 101st decimal place. Cut short, it would
    // read as 0.
    EXPECT_TRUE(ParseFloating(longText, v));
    EXPECT_EQ(v, 1e-101);

    int i = 7;
    EXPECT_TRUE(ParseNumber("-12", i) && i == -12);
    EXPECT_FALSE(ParseNumber("1.5", i));
    EXPECT_FALSE(ParseNumber("", i));
    uint8_t small = 0;
    // 300 does not fit into eight bits; wrapped round it would be 44. It has to be refused with
    // the target left alone.
    EXPECT_FALSE(ParseNumber("300", small));
    EXPECT_EQ(small, 0);
}

TEST(NumberTextTest, WritesTheShortestTextThatReadsBackAsCharconvDoes) {
    struct Case {
        double value;
        const char* shortest;
    };
    // The shorter of the plain and the exponent form wins, and a tie goes to the plain one: 0.001
    // is as long as 1e-03 and stays, while 0.0001 is one longer than 1e-04 and gives way.
    const Case cases[] = {
        {0, "0"},
        {-0.0, "-0"},
        {1, "1"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {1500, "1500"},
        {1e20, "1e+20"},
        {1e21, "1e+21"},
        {123456, "123456"},
        {0.001, "0.001"},
        {0.0001, "1e-04"},
        {1e-5, "1e-05"},
        {2.5e-7, "2.5e-07"},
        {1e100, "1e+100"},
        {0.3, "0.3"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (const Case& c : cases) EXPECT_EQ(ShortestText(c.value), c.shortest) << c.value;
    EXPECT_EQ(ShortestText(0.1f), "0.1");
    EXPECT_EQ(ShortestText(1080.0f), "1080");
    EXPECT_EQ(ShortestText(-3365617920.0f), "-3365617920");  // whole numbers keep their exact digits
    EXPECT_EQ(ShortestText(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(ShortestText(-std::numeric_limits<float>::infinity()), "-inf");
    EXPECT_EQ(ShortestText(std::nan("")), "nan");

    EXPECT_EQ(ScientificText(1500, 2), "1.50e+03");
    // The second argument is the number of digits after the point: 1.23456 rounded to three
    // becomes 1.235.
    EXPECT_EQ(ScientificText(-0.000123456, 3), "-1.235e-04");
    EXPECT_EQ(ScientificText(1e300, 0), "1e+300");

    // Where the C++ library has them, the same text as <charconv>'s shortest form, and every text
    // reads back as the very same value: random bit patterns of both types.
    std::mt19937_64 bits(20270103);
    // The generator starts from a fixed seed, so a failing value turns up again on each run.
    for (int n = 0; n < 10000; ++n) {
        const uint64_t b = bits();
        double d;
        std::memcpy(&d, &b, sizeof d);
        float f;
        const uint32_t b32 = static_cast<uint32_t>(b >> 32);
        std::memcpy(&f, &b32, sizeof f);
        // Random bits also make infinities and NaNs, which are left out: a NaN would never equal
        // its own reading.
        if (std::isfinite(d)) {
            const std::string text = ShortestText(d);
            ASSERT_EQ(text, Charconv(d));
            double back = 0;
            ASSERT_TRUE(ParseFloating(text, back));
            ASSERT_EQ(back, d) << text;
        }
        if (std::isfinite(f)) {
            const std::string text = ShortestText(f);
            ASSERT_EQ(text, Charconv(f));
            float back = 0;
            ASSERT_TRUE(ParseFloating(text, back));
            ASSERT_EQ(back, f) << text;
        }
    }
}

TEST(NumberTextTest, ThePointIsAPointInEveryLocale) {
    // A locale that writes a comma; where the machine has none, the C locale shows the same.
    const char* const commas[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "C.UTF-8"};
    // Copied into a string at once, since the text setlocale returns may be overwritten by the
    // next call.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // setlocale returns null and changes nothing for a locale the machine lacks, so the loop stops
    // at the first one present.
    for (const char* name : commas)
        if (std::setlocale(LC_ALL, name)) break;
    double v = 0;
    EXPECT_TRUE(ParseFloating("2.5", v));
    EXPECT_EQ(v, 2.5);
    // Even where the locale writes a comma, a comma is no decimal point here.
    EXPECT_FALSE(ParseFloating("2,5", v));
    EXPECT_EQ(ShortestText(2.5), "2.5");
    EXPECT_EQ(ScientificText(2.5, 1), "2.5e+00");
    // The locale belongs to the whole process, so leaving it changed would reach tests that run
    // later. The checks above are EXPECTs, which do not return early and so cannot skip this line.
    std::setlocale(LC_ALL, before.c_str());
}

}  // namespace
}  // namespace numerge::platform
