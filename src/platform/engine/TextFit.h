#pragma once
// Fitting a text into its box: lines break only between words (between any two characters of
// Chinese, Japanese and Korean scripts without spaces, never before closing punctuation), a word is
// never split, and when the text does not fit at its size it is drawn smaller until it does.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace numerge::platform {

struct FittedText {
    int pixelSize = 0;               // the size the text is drawn at
    std::vector<std::string> lines;  // in order; explicit newlines of the text are kept
    int width = 0;                   // of the widest line
    int height = 0;                  // of all lines
    bool fits = true;                // false only when even the smallest size overflows
    std::string Joined() const;      // the lines with newlines between them
};

// Width in pixels of a single line at a pixel size, and the height of one line at a size.
using MeasureWidth = std::function<int(std::string_view line, int pixelSize)>;
using MeasureLineHeight = std::function<int(int pixelSize)>;

// The text at `pixelSize` or smaller (down to `minimumScale` of it) broken into lines no wider
// than boxWidth and together no taller than boxHeight (0: no limit on that side).
FittedText FitText(std::string_view text, int pixelSize, int boxWidth, int boxHeight,
                   const MeasureWidth& width, const MeasureLineHeight& lineHeight,
                   float minimumScale = 0.35f);

// True for characters between which a line may break without a space (CJK ideographs, kana,
// Hangul syllables when written without spaces, full-width forms).
bool BreaksAnywhere(char32_t c);
// Closing punctuation that must not begin a line (。、，！？）」』 and their kind).
bool NoBreakBefore(char32_t c);

}  // namespace numerge::platform
