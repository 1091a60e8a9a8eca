// XXTEA over byte arrays, checked against the published reference routine (Wheeler and Needham's
// corrected Block TEA, "btea"), written out here on its own rather than borrowed from the game.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "persistence/XXTEAHelper.h"

namespace numerge::persistence {
namespace {

using Bytes = std::vector<uint8_t>;

// The published routine: n > 1 enciphers n words, n < -1 deciphers -n words.
#define REF_DELTA 0x9e3779b9u
// The macro reads y, z, sum, p, e and key from the code around it, so those must be current at
// each use. With e in 0..3, (p & 3) ^ e is also in 0..3 and picks one of the four key words.
#define REF_MX (((z >> 5 ^ y << 2) + (y >> 3 ^ z << 4)) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z)))
// Works in place on v. An n of -1, 0 or 1 matches neither branch and leaves the words as they are.
void btea(uint32_t* v, int n, const uint32_t key[4]) {
    uint32_t y, z, sum;
    unsigned p, rounds, e;
    if (n > 1) {
        // Short blocks get more rounds: 2 words take 6 + 26 = 32, 12 words take 6 + 4 = 10, and
        // above 52 words it stays at 6.
        rounds = 6 + 52 / n;
        sum = 0;
        z = v[n - 1];
        do {
            sum += REF_DELTA;
            e = (sum >> 2) & 3;
            for (p = 0; p < static_cast<unsigned>(n - 1); p++) {
                y = v[p + 1];
                // The new value of the word also becomes z, so each step depends on the one before
                // it.
                z = v[p] += REF_MX;
            }
            y = v[0];
            // After the loop p equals n - 1, which is the index the macro needs for the last word;
            // its right-hand neighbour wraps round to v[0].
            z = v[n - 1] += REF_MX;
        } while (--rounds);
    } else if (n < -1) {
        n = -n;
        rounds = 6 + 52 / n;
        // Deciphering starts from the sum that enciphering ended with and goes down by one delta a
        // round, visiting the words from last to first.
        sum = rounds * REF_DELTA;
        y = v[0];
        do {
            e = (sum >> 2) & 3;
            for (p = n - 1; p > 0; p--) {
                z = v[p - 1];
                y = v[p] -= REF_MX;
            }
            z = v[n - 1];
            // The loop has ended with p at 0, so the macro uses the key index of the first word.
            y = v[0] -= REF_MX;
            sum -= REF_DELTA;
        } while (--rounds);
    }
}
#undef REF_MX
#undef REF_DELTA

// The byte framing of the file store around the routine: little-endian words, the byte count in an
// extra last word; the key is its first 16 bytes, zero-filled.
Bytes ReferenceEncrypt(const Bytes& data, const Bytes& keyBytes) {
    if (data.empty()) return data;
    // Rounds the byte count up to whole words and adds one for the length: 5 bytes give 2 + 1 = 3
    // words, so 12 bytes of output.
    const size_t n = (data.size() + 3) / 4 + 1;
    std::vector<uint32_t> v(n, 0);
    // Bytes are added into words that start at zero, so the unused end of the last data word is
    // zero padding.
    for (size_t i = 0; i < data.size(); ++i) v[i / 4] += uint32_t{data[i]} << (8 * (i % 4));
    v[n - 1] = static_cast<uint32_t>(data.size());
    uint32_t key[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < keyBytes.size() && i < 16; ++i)
        key[i / 4] += uint32_t{keyBytes[i]} << (8 * (i % 4));
    btea(v.data(), static_cast<int>(n), key);
    Bytes out;
    for (uint32_t w : v)
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(w >> (8 * k)));
    return out;
}

// Low byte first for each code unit. Two bytes a unit means that the 16 key bytes cover only the
// first eight units of a text key.
Bytes Utf16LE(const std::u16string& s) {
    Bytes out;
    for (char16_t c : s) {
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

// Repeatable test data: 11, 48, 85 and so on, wrapping at 256.
Bytes Sample(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 37 + 11);
    return b;
}

TEST(XXTEA, MatchesTheReferenceRoutineAndRoundTrips) {
    const struct {
        std::string key;
        std::u16string utf16;
    } keys[] = {
        {"Kqmarfil", u"Kqmarfil"},
        {"k", u"k"},
        {"", u""},
        {"a key far longer than sixteen bytes", u"a key far longer than sixteen bytes"},
        {"钥匙", u"钥匙"},
    };
    for (const auto& k : keys) {
        // Lengths 1 to 41 meet each remainder of a division by four several times and give blocks
        // of 2 to 12 words, so the round count runs from 32 down to 10.
        for (size_t len = 1; len <= 41; ++len) {
            SCOPED_TRACE(k.key + " / " + std::to_string(len));
            const Bytes plain = Sample(len);
            const Bytes cipher = XXTEAHelper::Encrypt(plain, k.key);
            // The text key passed to the helper must act as its UTF-16 little-endian bytes, here
            // built from a separate u"" literal. "Kqmarfil" fills the 16 bytes exactly; of the
            // long key only "a key fa" counts.
            EXPECT_EQ(cipher, ReferenceEncrypt(plain, Utf16LE(k.utf16)));
            EXPECT_EQ(XXTEAHelper::Decrypt(cipher, k.key), plain);
        }
    }
}

TEST(XXTEA, OutputLengthIsOneWordMoreThanTheWordsOfTheInput) {
    const struct {
        size_t in, out;
    } cases[] = {{0, 0}, {1, 8}, {3, 8}, {4, 8}, {5, 12}, {8, 12}, {9, 16}, {100, 104}};
    for (const auto& c : cases) {
        const Bytes cipher = XXTEAHelper::Encrypt(Sample(c.in), "Kqmarfil");
        EXPECT_EQ(cipher.size(), c.out) << c.in;
        EXPECT_EQ(XXTEAHelper::Decrypt(cipher, "Kqmarfil"), Sample(c.in)) << c.in;
    }
    // Empty input stays empty in both directions and gets no length word.
    EXPECT_TRUE(XXTEAHelper::Decrypt(Bytes{}, "Kqmarfil").empty());
}

TEST(XXTEA, ShortKeysArePaddedWithZeroWords) {
    const Bytes plain = Sample(13);
    const Bytes shortKey = {'a', 'b'};
    // Two bytes make one key word and seven make two, but after zero filling both keys are the
    // words 0x6261, 0, 0, 0.
    const Bytes padded = {'a', 'b', 0, 0, 0, 0, 0};
    EXPECT_EQ(XXTEAHelper::Encrypt(plain, shortKey), XXTEAHelper::Encrypt(plain, padded));
    const Bytes sixteen = Sample(16);
    Bytes longer = sixteen;
    longer.push_back(0x55);  // words past the fourth are never used
    EXPECT_EQ(XXTEAHelper::Encrypt(plain, sixteen), XXTEAHelper::Encrypt(plain, longer));
    EXPECT_NE(XXTEAHelper::Encrypt(plain, shortKey), XXTEAHelper::Encrypt(plain, Bytes{'a', 'c'}));
}

TEST(XXTEA, PackingIsLittleEndianWithTheLengthWordLast) {
    const Bytes data = {0x01, 0x02, 0x03, 0x04, 0x05};
    EXPECT_EQ(XXTEAHelper::ToUInt32Array(data, false), (std::vector<uint32_t>{0x04030201u, 0x05u}));
    EXPECT_EQ(XXTEAHelper::ToUInt32Array(data, true), (std::vector<uint32_t>{0x04030201u, 0x05u, 5u}));
    // The trailing 5 tells the unpacking to drop the three padding bytes of the second word.
    EXPECT_EQ(XXTEAHelper::ToByteArray({0x04030201u, 0x05u, 5u}, true), data);
    EXPECT_EQ(XXTEAHelper::ToByteArray({0x04030201u}, false), (Bytes{1, 2, 3, 4}));
    // Fewer than two words pass through the block cipher unchanged.
    EXPECT_EQ(XXTEAHelper::Encrypt(std::vector<uint32_t>{7u}, {1u, 2u}), std::vector<uint32_t>{7u});
    EXPECT_EQ(XXTEAHelper::Decrypt(std::vector<uint32_t>{}, {1u}), std::vector<uint32_t>{});
}

TEST(XXTEA, LengthWordBeyondTheDataFails) {
    // Two words whose deciphered length word claims 9 bytes, though only 4 precede it.
    std::vector<uint32_t> words = {0x11223344u, 9u};
    // The one-byte key 0x72 as little-endian words, so that it matches the Bytes{0x72} given to
    // Decrypt below.
    const uint32_t key[4] = {0x72, 0, 0, 0};
    // Enciphering with the right key means the block deciphers correctly, and the length word
    // alone causes the failure.
    btea(words.data(), 2, key);
    Bytes cipher;
    for (uint32_t w : words)
        for (int k = 0; k < 4; ++k) cipher.push_back(static_cast<uint8_t>(w >> (8 * k)));
    EXPECT_THROW(XXTEAHelper::Decrypt(cipher, Bytes{0x72}), std::runtime_error);
    // The same rule without the cipher: a length of 5 exceeds the 4 bytes in front of it.
    EXPECT_THROW(XXTEAHelper::ToByteArray({1u, 5u}, true), std::runtime_error);
}

}  // namespace
}  // namespace numerge::persistence
