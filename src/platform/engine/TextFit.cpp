/*
 * Breaks a text into lines and lowers the pixel size until the lines fit the box. FitText lays the
 * whole text out afresh at each size through Break, which splits it at newlines and fills lines
 * greedily with the units that Pieces cuts. Pieces decides where a break is possible, from the
 * code points Decode yields and the two character tests. All measuring goes through the caller's
 * callbacks, and no state is kept between calls.
 */
#include "platform/engine/TextFit.h"

#include <algorithm>

#include "platform/services/Utf8.h"

namespace numerge::platform {

namespace {

// One UTF-8 character: its code point and its bytes.
struct Glyph {
    char32_t code;
    // A view into the decoded text, so a Glyph must not outlive that text.
    std::string_view bytes;
};

std::vector<Glyph> Decode(std::string_view s) {
    std::vector<Glyph> out;
    for (size_t i = 0; i < s.size();) {
        const Utf8Char c = DecodeUtf8(s.data() + i, s.data() + s.size());
        out.push_back({c.code, s.substr(i, c.length)});
        // The only step forward, so the loop ends only if DecodeUtf8 reports a length of at least
        // 1.
        i += c.length;
    }
    return out;
}

// The pieces a line is made of: a word with the spaces before it, or one CJK character.
struct Piece {
    std::string lead;  // the spaces before it (dropped at the start of a line)
    std::string text;
};

std::vector<Piece> Pieces(std::string_view paragraph) {
    std::vector<Piece> out;
    std::string lead;
    bool inWord = false;  // the last piece is a word that may grow
    for (const Glyph& g : Decode(paragraph)) {
        if (g.code == ' ' || g.code == '\t') {
            // A tab counts as one space. Spaces at the end of a paragraph never reach a piece and
            // so vanish.
            lead += ' ';
            inWord = false;
            continue;
        }
        const bool loose = BreaksAnywhere(g.code);
        // A letter goes on its word; closing punctuation stays with what it closes.
        if (!out.empty() && lead.empty() && (NoBreakBefore(g.code) || (inWord && !loose))) {
            out.back().text += g.bytes;
        } else {
            out.push_back({lead, std::string(g.bytes)});
            lead.clear();
        }
        // After a comma a word may still grow, so "1,5" stays one piece; after 0x3002 the next
        // letter starts a new one.
        inWord = !loose;
    }
    return out;
}

struct Layout {
    std::vector<std::string> lines;
    int width = 0;
    bool wordsFit = true;
};

Layout Break(std::string_view text, int size, int boxWidth, const MeasureWidth& width) {
    Layout out;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        const std::string_view paragraph =
            text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        std::string line;
        for (const Piece& p : Pieces(paragraph)) {
            if (line.empty()) {
                line = p.text;
            } else {
                std::string longer = line + p.lead + p.text;
                // The joined line is measured whole, spaces included: in a box of 100, a line of
                // 70 that would grow to 110 is closed, and the piece starts the next line without
                // its spaces.
                if (boxWidth > 0 && width(longer, size) > boxWidth) {
                    out.width = std::max(out.width, width(line, size));
                    out.lines.push_back(std::move(line));
                    line = p.text;
                } else {
                    line = std::move(longer);
                }
            }
            // A piece wider than the box stays whole on its line; the flag makes FitText try a
            // smaller size.
            if (boxWidth > 0 && width(p.text, size) > boxWidth) out.wordsFit = false;
        }
        out.width = std::max(out.width, line.empty() ? 0 : width(line, size));
        // Pushed even when empty, so blank paragraphs keep their height: "a\n" gives two lines,
        // and an empty text gives one.
        out.lines.push_back(std::move(line));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

}  // namespace

std::string FittedText::Joined() const {
    std::string s;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) s += '\n';
        s += lines[i];
    }
    return s;
}

bool BreaksAnywhere(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) ||  // CJK radicals, punctuation, kana, ideographs
           (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
           (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF);  // further ideographs
}

// Some of these, such as 0x3002, also pass BreaksAnywhere; Pieces tests this one first, so they
// still stick to the piece before them.
bool NoBreakBefore(char32_t c) {
    switch (c) {
        case 0x3001:
        case 0x3002:
        case 0xFF0C:
        case 0xFF0E:
        case 0xFF01:
        case 0xFF1F:
        case 0xFF1A:
        case 0xFF1B:
        case 0xFF09:
        case 0x300D:
        case 0x300F:
        case 0x3011:
        case 0x30FC:
        case 0x2026:
        case 0x30FB:
        case ',':
        case '.':
        case '!':
        case '?':
        case ':':
        case ';':
        case ')':
        case 0x3009:
        case 0x300B:
            return true;
        default:
            return false;
    }
}

FittedText FitText(std::string_view text, int pixelSize, int boxWidth, int boxHeight,
                   const MeasureWidth& width, const MeasureLineHeight& lineHeight, float minimumScale) {
    FittedText result;
    const int smallest = std::max(1, static_cast<int>(static_cast<float>(pixelSize) * minimumScale));
    for (int size = std::max(pixelSize, 1);;) {
        Layout layout = Break(text, size, boxWidth, width);
        const int height = lineHeight(size) * static_cast<int>(layout.lines.size());
        const bool fits = layout.wordsFit && (boxWidth <= 0 || layout.width <= boxWidth) &&
                          (boxHeight <= 0 || height <= boxHeight);
        // Stored on every pass, so when even the smallest size overflows the caller gets that last
        // layout with fits false.
        result.pixelSize = size;
        result.lines = std::move(layout.lines);
        result.width = layout.width;
        result.height = height;
        result.fits = fits;
        if (fits || size <= smallest) return result;
        // Drops by a sixteenth, at least 1, and never below the smallest: from 40 with a scale of
        // 0.5 it tries 38, 36 and so on down to 20.
        size = std::max(smallest, size - std::max(1, size / 16));
    }
}

}  // namespace numerge::platform
