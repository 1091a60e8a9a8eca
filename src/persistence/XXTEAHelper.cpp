// XXTEA as published by Wheeler and Needham (delta 0x9E3779B9, 6 + 52/n cycles).
#include "persistence/XXTEAHelper.h"

#include <array>
#include <stdexcept>

#include "persistence/TextEncoding.h"

namespace numerge::persistence {

namespace {

constexpr uint32_t kDelta = 0x9E3779B9u;

// Only the first four key words take part; longer keys are cut off there and missing words stay
// zero. A text key therefore counts by its first eight UTF-16 units, as 8 units are 16 bytes or
// four words.
std::array<uint32_t, 4> FourWords(const XXTEAHelper::Words& k) {
    std::array<uint32_t, 4> key{};
    for (size_t i = 0; i < 4 && i < k.size(); ++i) key[i] = k[i];
    return key;
}

inline uint32_t Mx(uint32_t sum, uint32_t y, uint32_t z, uint32_t p, uint32_t e,
                   const std::array<uint32_t, 4>& k) {
    // Both p & 3 and e lie in 0..3, so their XOR is a valid index into the four key words.
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

}  // namespace

XXTEAHelper::Bytes XXTEAHelper::KeyBytes(const std::string& key) {
    Bytes out;
    for (char16_t u : Utf8ToUtf16(key)) {
        // Low byte first: "A" becomes 41 00 in hex. A character outside the 16-bit range is two
        // units and so gives four bytes.
        out.push_back(static_cast<uint8_t>(u & 0xFF));
        out.push_back(static_cast<uint8_t>(u >> 8));
    }
    return out;
}

XXTEAHelper::Bytes XXTEAHelper::Encrypt(const Bytes& data, const std::string& key) {
    return Encrypt(data, KeyBytes(key));
}

XXTEAHelper::Bytes XXTEAHelper::Decrypt(const Bytes& data, const std::string& key) {
    return Decrypt(data, KeyBytes(key));
}

XXTEAHelper::Bytes XXTEAHelper::Encrypt(const Bytes& Data, const Bytes& Key) {
    if (Data.empty()) return Data;
    // Five bytes make two data words plus the length word, so the result is 12 bytes long.
    return ToByteArray(Encrypt(ToUInt32Array(Data, true), ToUInt32Array(Key, false)), false);
}

XXTEAHelper::Bytes XXTEAHelper::Decrypt(const Bytes& Data, const Bytes& Key) {
    if (Data.empty()) return Data;
    return ToByteArray(Decrypt(ToUInt32Array(Data, false), ToUInt32Array(Key, false)), true);
}

XXTEAHelper::Words XXTEAHelper::ToUInt32Array(const Bytes& Data, bool IncludeLength) {
    const size_t n = (Data.size() + 3) / 4;
    Words words(IncludeLength ? n + 1 : n, 0);
    // Bytes 1, 2, 3, 4, 5 become the words 0x04030201 and 0x00000005.
    for (size_t i = 0; i < Data.size(); ++i) words[i / 4] |= static_cast<uint32_t>(Data[i]) << (8 * (i % 4));
    if (IncludeLength) words[n] = static_cast<uint32_t>(Data.size());
    return words;
}

XXTEAHelper::Bytes XXTEAHelper::ToByteArray(const Words& Data, bool IncludeLength) {
    size_t count = Data.size() * 4;
    if (IncludeLength) {
        if (Data.empty()) throw std::runtime_error("XXTEA: no length word");
        const uint32_t c = Data.back();
        // The length word does not count itself: three words allow at most 8 bytes. This bound
        // keeps the loop below inside Data.
        if (c > (Data.size() - 1) * 4)
            throw std::runtime_error("XXTEA: the length word exceeds the enciphered data");
        count = c;
    }
    Bytes out(count);
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(Data[i / 4] >> (8 * (i % 4)));
    return out;
}

XXTEAHelper::Words XXTEAHelper::Encrypt(Words v, const Words& k) {
    const size_t n = v.size();
    if (n < 2) return v;
    const auto key = FourWords(k);
    uint32_t z = v[n - 1];
    uint32_t y = 0;
    uint32_t sum = 0;
    // Short inputs get more cycles: 3 words take 6 + 17 = 23, and more than 52 words take 6.
    for (uint32_t q = 6 + 52 / static_cast<uint32_t>(n); q > 0; --q) {
        sum += kDelta;
        const uint32_t e = (sum >> 2) & 3;
        uint32_t p = 0;
        for (; p < n - 1; ++p) {
            y = v[p + 1];
            z = v[p] += Mx(sum, y, z, p, e, key);
        }
        // The last word's right-hand neighbour is the first word, already changed in this cycle.
        // The loop leaves p at n - 1, which Mx needs to pick the key word.
        y = v[0];
        z = v[n - 1] += Mx(sum, y, z, p, e, key);
    }
    return v;
}

XXTEAHelper::Words XXTEAHelper::Decrypt(Words v, const Words& k) {
    const size_t n = v.size();
    if (n < 2) return v;
    const auto key = FourWords(k);
    const uint32_t rounds = 6 + 52 / static_cast<uint32_t>(n);
    // This is the sum Encrypt ended on, modulo 2^32; each cycle then steps it back by one delta.
    uint32_t sum = rounds * kDelta;
    uint32_t y = v[0];
    uint32_t z = 0;
    for (uint32_t q = rounds; q > 0; --q) {
        const uint32_t e = (sum >> 2) & 3;
        uint32_t p = static_cast<uint32_t>(n - 1);
        // Words are undone from last to first, so each one sees the same neighbours as when it was
        // enciphered.
        for (; p > 0; --p) {
            z = v[p - 1];
            y = v[p] -= Mx(sum, y, z, p, e, key);
        }
        z = v[n - 1];
        y = v[0] -= Mx(sum, y, z, p, e, key);
        sum -= kDelta;
    }
    return v;
}

}  // namespace numerge::persistence
