#pragma once
// Text encodings of the file store. Strings in memory are UTF-8; on disk a text may carry a
// byte-order mark and be UTF-8, UTF-16 or UTF-32.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace numerge::persistence {

enum class TextEncoding {
    Utf8,       // with the mark EF BB BF (the default encoding of the save files)
    Utf8NoBom,  // plain UTF-8
    Utf16LE,    // mark FF FE
    Utf16BE,    // mark FE FF
    Utf32LE,    // mark FF FE 00 00
    Utf32BE,    // mark 00 00 FE FF
};

// The bytes of `text` in `encoding`, byte-order mark first where the encoding has one.
std::vector<uint8_t> EncodeText(std::string_view text, TextEncoding encoding);
// The bytes of `text` in `encoding` without any mark.
std::vector<uint8_t> EncodeTextBody(std::string_view text, TextEncoding encoding);
// Text of file bytes: a leading UTF-8, UTF-16 or UTF-32 mark is recognised and skipped; without one
// the bytes are taken as UTF-8. Ill-formed UTF-16/32 units become U+FFFD.
std::string DecodeText(const uint8_t* data, size_t size);
inline std::string DecodeText(std::string_view bytes) {
    return DecodeText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no surrogates, nothing
// above U+10FFFF.
bool IsUtf8(std::string_view text);

// UTF-8 to UTF-16 code units (ill-formed sequences become U+FFFD).
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace numerge::persistence
