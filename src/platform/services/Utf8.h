#pragma once
// The one UTF-8 decoder of the game. Well-formed UTF-8 has no stray or missing continuation bytes, no
// overlong forms, no surrogates and nothing above U+10FFFF.
#include <cstddef>

namespace numerge::platform {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// One character of UTF-8 text.
struct Utf8Char {
    char32_t code;  // U+FFFD for an ill-formed sequence
    size_t length;  // the bytes it takes, at least one (an ill-formed sequence: up to the first
                    // byte that does not belong to it, where decoding goes on)
    bool wellFormed;
};

// The character at p (p < end).
inline Utf8Char DecodeUtf8(const char* p, const char* end) {
    const auto lead = static_cast<unsigned char>(*p);
    if (lead < 0x80) return {lead, 1, true};
    int extra = 0;
    char32_t code = 0, minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, code = lead & 0x07, minimum = 0x10000;
    } else {
        return {kReplacementCharacter, 1, false};
    }
    const char* q = p + 1;
    for (int k = 0; k < extra; ++k, ++q) {
        if (q == end || (static_cast<unsigned char>(*q) & 0xC0) != 0x80)
            return {kReplacementCharacter, static_cast<size_t>(q - p), false};
        code = (code << 6) | (static_cast<unsigned char>(*q) & 0x3F);
    }
    const auto length = static_cast<size_t>(q - p);
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {kReplacementCharacter, length, false};
    return {code, length, true};
}

}  // namespace numerge::platform
