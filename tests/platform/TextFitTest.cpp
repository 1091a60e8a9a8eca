// Breaking and shrinking a text to its box, measured with a font whose every character is as wide
// as its pixel size and whose lines are as tall (CJK characters as wide as two).
#include <gtest/gtest.h>

#include "platform/engine/TextFit.h"

namespace numerge::platform {
namespace {

int Width(std::string_view s, int size) {
    int units = 0;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
        units += n == 3 ? 2 : 1;
        i += n;
    }
    return units * size;
}
int Height(int size) {
    return size;
}

TEST(TextFitTest, BreaksBetweenWordsAndShrinksWhatCannotBreak) {
    struct Case {
        const char* text;
        int size, width, height;
        int expectSize;
        std::vector<std::string> lines;
    } cases[] = {
        {"Play", 10, 100, 20, 10, {"Play"}},                     // fits as it is
        {"Tap the cell", 10, 80, 40, 10, {"Tap the", "cell"}},   // wraps at the space
        {"Recommencer", 10, 80, 40, 7, {"Recommencer"}},         // one word: smaller, never split
        {"a b c d e f", 10, 30, 20, 6, {"a b c", "d e f"}},      // too many lines: smaller
        {"One\nTwo", 10, 100, 40, 10, {"One", "Two"}},           // newlines stay
        {"中央のマス。", 10, 80, 40, 10, {"中央のマ", "ス。"}},  // CJK breaks anywhere but before 。
        {"Level 12 レベル", 10, 100, 40, 10, {"Level 12", "レベル"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const FittedText fit = FitText(c.text, c.size, c.width, c.height, Width, Height);
        EXPECT_TRUE(fit.fits);
        EXPECT_EQ(fit.pixelSize, c.expectSize);
        EXPECT_EQ(fit.lines, c.lines);
        EXPECT_LE(fit.width, c.width);
        EXPECT_LE(fit.height, c.height);
    }
}

TEST(TextFitTest, AWordTooLongEvenAtTheSmallestSizeIsReportedAndKeptWhole) {
    const FittedText fit = FitText("Unbelievable", 40, 50, 0, Width, Height, 0.5f);
    EXPECT_FALSE(fit.fits);
    EXPECT_EQ(fit.pixelSize, 20);
    EXPECT_EQ(fit.lines, std::vector<std::string>{"Unbelievable"});
    EXPECT_EQ(FitText("", 10, 50, 50, Width, Height).lines, std::vector<std::string>{""});
}

}  // namespace
}  // namespace numerge::platform
