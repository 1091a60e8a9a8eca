#pragma once
// The XXTEA block cipher (corrected Block TEA) over byte arrays, with the byte length kept in an extra
// last word so that any byte count round-trips.
#include <cstdint>
#include <string>
#include <vector>

namespace numerge::persistence {

class XXTEAHelper {
public:
    using Bytes = std::vector<uint8_t>;
    using Words = std::vector<uint32_t>;

    // `key` as a string stands for its UTF-16LE bytes.
    static Bytes Encrypt(const Bytes& data, const std::string& key);
    static Bytes Encrypt(const Bytes& Data, const Bytes& Key);
    // Throws std::runtime_error when the length word does not fit the data.
    static Bytes Decrypt(const Bytes& data, const std::string& key);
    static Bytes Decrypt(const Bytes& Data, const Bytes& Key);

    // Little-endian packing; a last partial word is zero-filled; IncludeLength appends the byte count.
    static Words ToUInt32Array(const Bytes& Data, bool IncludeLength);
    // With IncludeLength the last word is the byte count; throws when it exceeds the other words.
    static Bytes ToByteArray(const Words& Data, bool IncludeLength);

    // The block cipher on words (keys shorter than four words are zero-extended). Fewer than two
    // words are returned unchanged.
    static Words Encrypt(Words v, const Words& k);
    static Words Decrypt(Words v, const Words& k);

    // UTF-16LE bytes of a UTF-8 string (how a text key becomes cipher key bytes).
    static Bytes KeyBytes(const std::string& key);
};

}  // namespace numerge::persistence
