/*
 * Converts text between the UTF-8 used in memory and UTF-8, UTF-16 or UTF-32 bytes in either byte
 * order. Encoding to the wider forms goes through code points to units written byte by byte, so
 * the result does not depend on the machine's own byte order; decoding picks the form from the
 * leading mark and goes the opposite way. Conversions between forms replace malformed input with
 * U+FFFD, while UTF-8 to UTF-8 copies the bytes unchanged, so IsUtf8() is the separate test for
 * those. The functions share no mutable state.
 */
#include "persistence/TextEncoding.h"

#include "platform/services/Utf8.h"

namespace numerge::persistence {

namespace {

constexpr char32_t kReplacement = platform::kReplacementCharacter;

// Decodes UTF-8 into code points; ill-formed sequences yield U+FFFD and resynchronise.
std::u32string Utf8ToCodePoints(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        const platform::Utf8Char c = platform::DecodeUtf8(p, end);
        out.push_back(c.code);
        // The loop ends only when p meets end exactly, so it relies on DecodeUtf8 reporting a
        // length of at least one, also for ill-formed bytes, and never one past the end.
        p += c.length;
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
    // Surrogates and values above U+10FFFF have no UTF-8 form. DecodeUtf32() passes its units in
    // unchecked and depends on this replacement.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // The lead byte takes the high bits and each continuation byte the next six: U+00E9 gives
        // 0xC0 | 0x03 = C3, then 0x80 | 0x29 = A9.
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void PutUnit(std::vector<uint8_t>& out, uint32_t unit, int bytes, bool bigEndian) {
    for (int k = 0; k < bytes; ++k) {
        // For two bytes the shifts run 8, 0 in big-endian order and 0, 8 in little-endian, so
        // 0x20AC is written as 20 AC or AC 20.
        const int shift = bigEndian ? 8 * (bytes - 1 - k) : 8 * k;
        out.push_back(static_cast<uint8_t>(unit >> shift));
    }
}

// Reverses PutUnit(), so the shifts of the two must stay the same. It reads `bytes` bytes without
// a bound; the callers first check that many remain.
uint32_t GetUnit(const uint8_t* p, int bytes, bool bigEndian) {
    uint32_t v = 0;
    for (int k = 0; k < bytes; ++k) {
        const int shift = bigEndian ? 8 * (bytes - 1 - k) : 8 * k;
        v |= static_cast<uint32_t>(p[k]) << shift;
    }
    return v;
}

std::string DecodeUtf16(const uint8_t* p, size_t size, bool bigEndian) {
    std::string out;
    size_t i = 0;
    // Written as i + 1 < size because size - 1 would wrap round for an empty body.
    while (i + 1 < size) {
        const uint32_t u = GetUnit(p + i, 2, bigEndian);
        i += 2;
        // A high surrogate counts only with a low one after it. Otherwise i stays at the next
        // unit, which is decoded in its own right, and only the lone half becomes U+FFFD.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < size) {
            const uint32_t lo = GetUnit(p + i, 2, bigEndian);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                i += 2;
                // For D83D DE00: 0x3D << 10 is 0xF400, plus 0x200 is 0xF600, plus 0x10000 is
                // U+1F600.
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                continue;
            }
        }
        AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u);
    }
    if (i < size) AppendUtf8(out, kReplacement);  // a lone trailing byte
    return out;
}

std::string DecodeUtf32(const uint8_t* p, size_t size, bool bigEndian) {
    std::string out;
    size_t i = 0;
    for (; i + 3 < size; i += 4) AppendUtf8(out, GetUnit(p + i, 4, bigEndian));
    // One to three bytes left over become a single U+FFFD together.
    if (i < size) AppendUtf8(out, kReplacement);
    return out;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    for (char32_t cp : Utf8ToCodePoints(text)) {
        if (cp >= 0x10000) {
            // Leaves a 20-bit number, ten bits for each half: U+1F600 becomes 0xF600, which splits
            // into D83D and DE00, the pair DecodeUtf16() joins again.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::vector<uint8_t> EncodeTextBody(std::string_view text, TextEncoding encoding) {
    std::vector<uint8_t> out;
    switch (encoding) {
        case TextEncoding::Utf8:
        case TextEncoding::Utf8NoBom:
            // Copied as it is: ill-formed bytes stay in the output here, whereas the wider forms
            // turn them into U+FFFD.
            out.assign(text.begin(), text.end());
            break;
        case TextEncoding::Utf16LE:
        case TextEncoding::Utf16BE:
            for (char16_t u : Utf8ToUtf16(text)) PutUnit(out, u, 2, encoding == TextEncoding::Utf16BE);
            break;
        case TextEncoding::Utf32LE:
        case TextEncoding::Utf32BE:
            for (char32_t cp : Utf8ToCodePoints(text)) PutUnit(out, cp, 4, encoding == TextEncoding::Utf32BE);
            break;
    }
    return out;
}

std::vector<uint8_t> EncodeText(std::string_view text, TextEncoding encoding) {
    std::vector<uint8_t> out;
    switch (encoding) {
        case TextEncoding::Utf8:
            out = {0xEF, 0xBB, 0xBF};
            break;
        case TextEncoding::Utf8NoBom:
            break;
        case TextEncoding::Utf16LE:
            out = {0xFF, 0xFE};
            break;
        case TextEncoding::Utf16BE:
            out = {0xFE, 0xFF};
            break;
        case TextEncoding::Utf32LE:
            out = {0xFF, 0xFE, 0x00, 0x00};
            break;
        case TextEncoding::Utf32BE:
            out = {0x00, 0x00, 0xFE, 0xFF};
            break;
    }
    // The mark is already in `out`, so an empty text in a marked encoding still gives the mark
    // alone.
    const std::vector<uint8_t> body = EncodeTextBody(text, encoding);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::string DecodeText(const uint8_t* p, size_t size) {
    auto starts = [&](std::initializer_list<uint8_t> mark) {
        // Tested before the bytes are compared, so data shorter than a mark is never read past its
        // end.
        if (size < mark.size()) return false;
        size_t k = 0;
        for (uint8_t b : mark)
            if (p[k++] != b) return false;
        return true;
    };
    // UTF-32LE's mark begins with UTF-16LE's, so it is tested first.
    if (starts({0xEF, 0xBB, 0xBF})) return std::string(reinterpret_cast<const char*>(p) + 3, size - 3);
    if (starts({0xFF, 0xFE, 0x00, 0x00})) return DecodeUtf32(p + 4, size - 4, false);
    if (starts({0x00, 0x00, 0xFE, 0xFF})) return DecodeUtf32(p + 4, size - 4, true);
    if (starts({0xFF, 0xFE})) return DecodeUtf16(p + 2, size - 2, false);
    if (starts({0xFE, 0xFF})) return DecodeUtf16(p + 2, size - 2, true);
    return std::string(reinterpret_cast<const char*>(p), size);
}

bool IsUtf8(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        const platform::Utf8Char c = platform::DecodeUtf8(p, end);
        // The flag decides, not the code: a correctly encoded U+FFFD in the text has the same code
        // as a replaced sequence. Empty text counts as well-formed.
        if (!c.wellFormed) return false;
        p += c.length;
    }
    return true;
}

}  // namespace numerge::persistence
