// The one UTF-8 decoder: each character's code point and length, ill-formed sequences as U+FFFD
// with the length decoding goes on after.
#include <gtest/gtest.h>

#include <string>

#include "platform/services/Utf8.h"

namespace numerge::platform {
namespace {

// Each row is decoded on its own under a trace naming it, so a failure tells which sequence broke.
// Malformed rows pin the length as well as the replacement: "\xC0\x80" counts as one character of
// 2 bytes, not two of 1.
TEST(Utf8Test, EachSequenceDecodesToItsCharacterOrToOneReplacement) {
    const struct {
        const char* what;
        // Built from a C string, so a row cannot hold a zero byte: the text would end there.
        std::string bytes;
        char32_t code;
        // For "\xE4" followed by "A" it is 1, so the "A" is still decoded as the next character.
        size_t length;
        bool wellFormed;
    } cases[] = {
        {"ASCII", "A", U'A', 1, true},
        {"two bytes", "\xC3\xA9", U'\u00E9', 2, true},
        {"three bytes", "\xE4\xB8\xAD", U'\u4E2D', 3, true},
        {"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4, true},
        {"the last code point", "\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4, true},
        {"a stray continuation byte", "\x80", 0xFFFD, 1, false},
        {"a lead byte no character has", "\xFF", 0xFFFD, 1, false},
        {"an overlong form", "\xC0\x80", 0xFFFD, 2, false},
        {"an overlong three-byte form", "\xE0\x80\xAF", 0xFFFD, 3, false},
        {"a surrogate", "\xED\xA0\x80", 0xFFFD, 3, false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0xFFFD, 4, false},
        {"cut off at the end", "\xE4\xB8", 0xFFFD, 2, false},
        {"cut off by the next character",
         "\xE4"
         "A",
         0xFFFD, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The end pointer bounds the read: "\xE4\xB8" has no third byte, and the result must be
        // length 2.
        const Utf8Char got = DecodeUtf8(c.bytes.data(), c.bytes.data() + c.bytes.size());
        EXPECT_EQ(static_cast<uint32_t>(got.code), static_cast<uint32_t>(c.code));
        EXPECT_EQ(got.length, c.length);
        EXPECT_EQ(got.wellFormed, c.wellFormed);
    }
}

}  // namespace
}  // namespace numerge::platform
