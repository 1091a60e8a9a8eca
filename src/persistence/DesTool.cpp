/*
 * Enciphers text to hexadecimal DES and back, and checks the key settings the ciphers depend on.
 * At compile time the standard's tables are turned into faster forms, and static assertions stop
 * the build if the exchanges or the substitution boxes disagree with what is expected of them. At
 * run time a key becomes sixteen sub-keys, each 8-byte block goes through sixteen rounds, and
 * Crypt chains the blocks and handles the padding. The public methods add the hex layer around
 * Crypt. Apart from the constant tables nothing is kept between calls: the key is asked for and
 * its schedule rebuilt each time.
 */
#include "persistence/DesTool.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "persistence/TextEncoding.h"
#include "platform/services/Config.h"
#include "platform/services/Hex.h"

namespace numerge::persistence {

namespace {

constexpr size_t kDesKeyBytes = 8;
// The key also serves as the first chaining value, so the two sizes have to stay equal.
constexpr size_t kBlock = 8;

// Single DES as the standard defines it (FIPS 46-3). Bits are numbered from 1, the most significant
// bit of the first byte; each table names, for every output bit in turn, the input bit it takes.
// The cipher is our own so that reading a save costs neither loading a cryptographic library nor
// setting up its providers; the tests hold it to the known answers of the OpenSSL command line and
// compare it with OpenSSL block for block.
constexpr uint8_t kInitialPermutation[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                                             62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                                             57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                                             61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
// Read only while kSp is built, which is why Round has no permutation step of its own.
constexpr uint8_t kRoundPermutation[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                           2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// Takes 56 of the 64 key bits and leaves out 8, 16 and so on to 64, the lowest bit of each key
// byte. Those bits never reach a sub-key, but they still affect the result because Crypt uses the
// whole key as IV. The first 28 entries fill the half c of KeySchedule, the rest fill d.
constexpr uint8_t kKeyChoice1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                     10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                     63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                     14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
// The first 24 entries lie in 1..28 and draw on c, the last 24 lie in 29..56 and draw on d.
constexpr uint8_t kKeyChoice2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                     26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                     51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// The shifts add up to 28, the width of a half, so after the sixteenth round both halves are back
// where they began.
constexpr uint8_t kKeyShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
// The eight substitution boxes: box, row (outer bits), column (inner four bits).
constexpr uint8_t kSBoxes[8][4][16] = {{{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
                                        {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
                                        {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
                                        {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
                                       {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
                                        {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
                                        {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
                                        {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
                                       {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
                                        {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
                                        {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
                                        {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
                                       {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
                                        {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
                                        {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
                                        {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
                                       {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
                                        {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
                                        {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
                                        {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
                                       {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
                                        {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
                                        {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
                                        {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
                                       {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
                                        {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
                                        {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
                                        {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
                                       {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
                                        {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
                                        {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
                                        {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}}};

// Output bit i (from the most significant) is input bit table[i] of an inBits-wide value.
template <class Table>
constexpr uint64_t Permute(uint64_t in, const Table& table, int inBits) {
    // With 64 input bits and 58 as the first entry, the shift is 64 - 58 = 6, so that bit is
    // fetched first and ends up as the most significant of the output. The output is as wide as
    // the table is long, which lets one function serve the 32, 48, 56 and 64 entry tables.
    uint64_t out = 0;
    for (uint8_t from : table) out = out << 1 | ((in >> (inBits - from)) & 1);
    return out;
}

// The final permutation undoes the initial one.
constexpr std::array<uint8_t, 64> kFinalPermutation = [] {
    std::array<uint8_t, 64> inverse{};
    // Entry 0 of the initial table is 58, so input bit 58 moves to output bit 1. The inverse
    // therefore gets inverse[57] = 1, which takes bit 1 back to place 58.
    for (int i = 0; i < 64; ++i) inverse[kInitialPermutation[i] - 1] = static_cast<uint8_t>(i + 1);
    return inverse;
}();

// Both permutations as five exchanges of bit groups between the halves, each its own inverse.
constexpr void Exchange(uint32_t& a, uint32_t& b, int shift, uint32_t mask) {
    // t marks the positions where the two groups differ, and flipping those in both words swaps
    // them without a branch. With shift 4, mask 0x0F, a = 0xA0 and b = 0x05, t is 0x0F, b becomes
    // 0x0A and a becomes 0x50. A second call finds the same t and restores both.
    const uint32_t t = ((a >> shift) ^ b) & mask;
    b ^= t;
    a ^= t << shift;
}
// The order of the exchanges and which half comes first in each call are part of the permutation,
// since later steps move bits that earlier ones have placed.
constexpr uint64_t InitialPermutation(uint64_t block) {
    auto l = static_cast<uint32_t>(block >> 32);
    auto r = static_cast<uint32_t>(block);
    Exchange(l, r, 4, 0x0F0F0F0F);
    Exchange(l, r, 16, 0x0000FFFF);
    Exchange(r, l, 2, 0x33333333);
    Exchange(r, l, 8, 0x00FF00FF);
    Exchange(l, r, 1, 0x55555555);
    return static_cast<uint64_t>(l) << 32 | r;
}
// The same five exchanges in reverse order. As each undoes itself, running them backwards undoes
// InitialPermutation.
constexpr uint64_t FinalPermutation(uint64_t block) {
    auto l = static_cast<uint32_t>(block >> 32);
    auto r = static_cast<uint32_t>(block);
    Exchange(l, r, 1, 0x55555555);
    Exchange(r, l, 8, 0x00FF00FF);
    Exchange(r, l, 2, 0x33333333);
    Exchange(l, r, 16, 0x0000FFFF);
    Exchange(l, r, 4, 0x0F0F0F0F);
    return static_cast<uint64_t>(l) << 32 | r;
}
// Runs during compilation and compares the exchanges with the plain table lookups on 64 scattered
// values, including the round trip through both directions. The multiplication wraps modulo 2^64,
// which is well defined for unsigned values.
constexpr bool ExchangesMatchTheTables() {
    uint64_t x = 0x0123456789ABCDEF;
    for (int i = 0; i < 64; ++i, x = x * 6364136223846793005u + 1442695040888963407u) {
        if (InitialPermutation(x) != Permute(x, kInitialPermutation, 64)) return false;
        if (FinalPermutation(x) != Permute(x, kFinalPermutation, 64)) return false;
        if (FinalPermutation(InitialPermutation(x)) != x) return false;
    }
    // Exchanges and table lookups both distribute over XOR, so agreement on each single bit means
    // agreement on every possible block. This settles the initial permutation completely.
    for (int bit = 0; bit < 64; ++bit) {
        const uint64_t one = uint64_t{1} << bit;
        if (InitialPermutation(one) != Permute(one, kInitialPermutation, 64)) return false;
    }
    return true;
}
static_assert(ExchangesMatchTheTables(), "the fast permutations are the standard's tables");

// Each box with the round's permutation behind it: kSp[box][six input bits] is the box's four output
// bits, placed as the box's nibble of the round function's 32 bits and then permuted.
constexpr std::array<std::array<uint32_t, 64>, 8> kSp = [] {
    std::array<std::array<uint32_t, 64>, 8> sp{};
    for (int box = 0; box < 8; ++box)
        for (int v = 0; v < 64; ++v) {
            // The outer two of the six bits pick the row and the inner four the column. For v = 45
            // (101101) the row is 3 and the column 6, so box 0 gives 1. Shifted by 28 that is bit
            // 4 from the top, which the round permutation sends to bit 31, and kSp[0][45] becomes
            // 2.
            const int row = ((v >> 4) & 2) | (v & 1);
            const int column = (v >> 1) & 0x0F;
            // Box 0 owns the topmost nibble and box 7 the lowest. Because the nibbles do not
            // overlap, each can be permuted alone and the results joined later with OR.
            const uint64_t nibble = static_cast<uint64_t>(kSBoxes[box][row][column]) << (28 - 4 * box);
            sp[static_cast<size_t>(box)][static_cast<size_t>(v)] =
                static_cast<uint32_t>(Permute(nibble, kRoundPermutation, 32));
        }
    return sp;
}();

constexpr bool BoxRowsArePermutations() {
    for (const auto& box : kSBoxes)
        for (const auto& row : box) {
            // One bit is set per value seen. A row has sixteen entries, so all sixteen bits can be
            // set only if no value repeats. The check covers what a row contains, not the order of
            // its values.
            unsigned seen = 0;
            for (uint8_t v : row) seen |= 1u << v;
            if (seen != 0xFFFF) return false;
        }
    return true;
}
static_assert(BoxRowsArePermutations(), "every row of a substitution box holds each of 0..15 once");

using SubKeys = std::array<uint64_t, 16>;  // 48 bits each

// Derives the sub-keys in enciphering order; CryptBlock walks them backwards to decipher.
SubKeys KeySchedule(uint64_t key) {
    const uint64_t both = Permute(key, kKeyChoice1, 64);
    uint32_t c = static_cast<uint32_t>(both >> 28) & 0x0FFFFFFF;
    uint32_t d = static_cast<uint32_t>(both) & 0x0FFFFFFF;
    SubKeys keys{};
    for (int round = 0; round < 16; ++round) {
        const int s = kKeyShifts[round];
        // A rotation within 28 bits held in a 32-bit word, so the mask has to drop what is shifted
        // past bit 27. For c = 0x8000001 and s = 1 the top bit comes round to the bottom and the
        // result is 0x0000003. The rotated halves carry over into the next round.
        c = ((c << s) | (c >> (28 - s))) & 0x0FFFFFFF;
        d = ((d << s) | (d >> (28 - s))) & 0x0FFFFFFF;
        keys[static_cast<size_t>(round)] = Permute(static_cast<uint64_t>(c) << 28 | d, kKeyChoice2, 56);
    }
    return keys;
}

// The round function: the 32 bits expanded to eight overlapping groups of six (each group the four
// bits of its nibble with one neighbour on either side, wrapping round), mixed with the sub-key and
// substituted.
uint32_t Round(uint32_t r, uint64_t subKey) {
    // 34 bits: bit 32 of r, then bits 1..32, then bit 1 again; group g is bits 4g..4g+5 of that.
    const uint64_t wrapped =
        (static_cast<uint64_t>(r & 1) << 33) | (static_cast<uint64_t>(r) << 1) | (r >> 31);
    uint32_t out = 0;
    for (int g = 0; g < 8; ++g) {
        // Group 0 is the top six of the 34 bits and meets the top six bits of the sub-key. The
        // first shift steps by 4 because neighbouring groups share two bits, the second by 6
        // because the key's groups do not overlap. With r = 1 and a zero sub-key, group 0 is 32,
        // group 7 is 2 and the others are 0.
        const unsigned six =
            static_cast<unsigned>(((wrapped >> (28 - 4 * g)) ^ (subKey >> (42 - 6 * g))) & 0x3F);
        // Each box fills output bits no other box touches, so OR joins them without loss.
        out |= kSp[static_cast<size_t>(g)][six];
    }
    return out;
}

// One procedure serves both directions: a round only XORs one half with a function of the other,
// so applying the sub-keys in reverse order takes the rounds back one by one. Round itself never
// has to be inverted.
uint64_t CryptBlock(uint64_t block, const SubKeys& keys, bool encrypt) {
    const uint64_t in = InitialPermutation(block);
    uint32_t l = static_cast<uint32_t>(in >> 32);
    uint32_t r = static_cast<uint32_t>(in);
    for (int round = 0; round < 16; ++round) {
        const uint32_t next = l ^ Round(r, keys[static_cast<size_t>(encrypt ? round : 15 - round)]);
        l = r;
        r = next;
    }
    // The halves are joined with r first, undoing the swap of the last round. Without this, the
    // same loop with reversed sub-keys would not give the block back.
    return FinalPermutation(static_cast<uint64_t>(r) << 32 | l);
}

uint64_t LoadBlock(const char* p) {
    uint64_t v = 0;
    // The first byte becomes the most significant, matching the bit numbering of the tables. The
    // cast matters where char is signed: a byte of 0x80 or more would otherwise extend its sign
    // over the bytes already loaded.
    for (size_t i = 0; i < kBlock; ++i) v = v << 8 | static_cast<unsigned char>(p[i]);
    return v;
}

void StoreBlock(uint64_t v, char* p) {
    // Fills from the last byte to the first, taking the low byte of v each time, so it reverses
    // LoadBlock. The test i-- > 0 ends the loop without the unsigned index wrapping.
    for (size_t i = kBlock; i-- > 0; v >>= 8) p[i] = static_cast<char>(v & 0xFF);
}

// CBC with the key as IV and PKCS#7 padding (1 to 8 bytes, each holding the padding's length).
std::string Crypt(const std::string& input, bool encrypt, const std::string& k = DesTool::key()) {
    // LoadBlock reads eight bytes without looking at the length, so this has to come first.
    if (k.size() != kDesKeyBytes) throw std::runtime_error("the setting des.key must be exactly 8 bytes");
    const uint64_t key = LoadBlock(k.data());
    const SubKeys keys = KeySchedule(key);
    uint64_t chain = key;

    if (encrypt) {
        // Padding is added even when the length already fits, so that deciphering can always tell
        // padding from text: 5 bytes get 3 more, 8 bytes get 8 more, and an empty input becomes
        // one full block.
        const size_t pad = kBlock - input.size() % kBlock;
        std::string out = input;
        out.append(pad, static_cast<char>(pad));
        for (size_t at = 0; at < out.size(); at += kBlock) {
            // Each block is mixed with the ciphertext before it, so the blocks have to be done in
            // order. Working in place is fine because a block is loaded before it is overwritten.
            chain = CryptBlock(LoadBlock(out.data() + at) ^ chain, keys, true);
            StoreBlock(chain, out.data() + at);
        }
        return out;
    }

    const char* kNotACiphertext =
        "DES: the text is not a valid ciphertext for the configured key (bad length or padding)";
    // Enciphering yields at least one whole block, so an empty or uneven input cannot be its
    // result. Past this check out.back() exists.
    if (input.empty() || input.size() % kBlock != 0) throw std::runtime_error(kNotACiphertext);
    std::string out(input.size(), '\0');
    for (size_t at = 0; at < input.size(); at += kBlock) {
        const uint64_t c = LoadBlock(input.data() + at);
        StoreBlock(CryptBlock(c, keys, false) ^ chain, out.data() + at);
        // The next block needs this ciphertext, not the deciphered text, which is why c is kept
        // apart from the output.
        chain = c;
    }
    const size_t pad = static_cast<unsigned char>(out.back());
    // The range check comes before the loop because pad is subtracted from the size: a last byte
    // of 200 in an 8-byte text would make the start index wrap.
    if (pad == 0 || pad > kBlock) throw std::runtime_error(kNotACiphertext);
    for (size_t i = out.size() - pad; i < out.size(); ++i)
        if (static_cast<unsigned char>(out[i]) != pad) throw std::runtime_error(kNotACiphertext);
    out.resize(out.size() - pad);
    return out;
}

}  // namespace

void CheckCipherKeySettings() {
    const std::string des = DesTool::key();
    if (des.size() != kDesKeyBytes)
        throw std::invalid_argument("the setting des.key must be exactly " + std::to_string(kDesKeyBytes) +
                                    " bytes, not " + std::to_string(des.size()) +
                                    "; the game does not start with it (a save made under one key reads "
                                    "back only under the same key)");
    const std::string xxtea = platform::Config::GetString("xxtea.key", "Kqmarfil");
    // Zero stands for both an empty value and bytes that are not UTF-8, and the message then gives
    // no count. Counting is in UTF-16 units, so a character above U+FFFF counts as two.
    const size_t units = IsUtf8(xxtea) ? Utf8ToUtf16(xxtea).size() : 0;
    if (units != 8)
        throw std::invalid_argument(
            "the setting xxtea.key must be exactly 8 characters of UTF-8 text (16 bytes as UTF-16)" +
            (units ? ", not " + std::to_string(units) : std::string()) + "; the game does not start with it");
}

// Asks Config on every call and keeps no copy. Crypt calls it as its default argument, so it runs
// for each operation that names no key.
std::string DesTool::key() {
    return platform::Config::GetString("des.key", DesTool::kDefaultKey);
}

// Compares values, so setting the default key explicitly does not count as custom.
bool DesTool::CustomKey() {
    return key() != kDefaultKey;
}

std::string DesTool::EncryptWithDefaultKey(const std::string& text) {
    return platform::ToHex(Crypt(text, true, kDefaultKey));
}

// Any standard exception means no, including a stray non-hex character or a configured key of the
// wrong length. Only the start of the text is looked at, so true does not promise that the JSON
// parses.
bool DesTool::Deciphers(const std::string& cipherText) {
    try {
        const std::string plain = DecryptString(cipherText);
        // The record is a JSON object ("null" for none); a wrong key that happens to give a valid
        // padding gives other bytes.
        const size_t first = plain.find_first_not_of(" \t\r\n");
        // Leading white space is skipped before the brace, while "null" has to be the entire text.
        // An empty or blank text leaves first at npos and gives false.
        return plain == "null" || (first != std::string::npos && plain[first] == '{');
    } catch (const std::exception&) {
        return false;
    }
}

// An empty text still gives 16 digits, the one block of padding.
std::string DesTool::EncryptString(const std::string& pToEncrypt) {
    return platform::ToHex(Crypt(pToEncrypt, true));
}

std::string DesTool::DecryptString(const std::string& pToDecrypt) {
    // Pairs from the start; a single digit left over at the end is ignored.
    std::string bytes(pToDecrypt.size() / 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int hi = platform::HexDigitValue(pToDecrypt[2 * i]);
        const int lo = platform::HexDigitValue(pToDecrypt[2 * i + 1]);
        // The position counts from 0 and names the first bad digit of the pair: for "4G" the high
        // digit is fine and position 1 is reported.
        if (hi < 0 || lo < 0)
            throw std::runtime_error(
                "DES: the ciphertext holds a character that is not a hex digit at position " +
                std::to_string(2 * i + (hi < 0 ? 0 : 1)));
        bytes[i] = static_cast<char>(hi << 4 | lo);
    }
    // Fewer than two digits leave bytes empty, which Crypt rejects like any other length that is
    // not whole blocks.
    return Crypt(bytes, false);
}

}  // namespace numerge::persistence
