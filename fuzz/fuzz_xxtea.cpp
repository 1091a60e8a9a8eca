// XXTEAHelper over bytes and a text key (any UTF-8, well formed or not, turned into UTF-16LE key
// bytes). Input: key length, key, mode, data. Mode even: the data is a cipher text for Decrypt, which
// either refuses with std::runtime_error or returns bytes; when those bytes pack back into the very
// words the block cipher gave, enciphering them gives the cipher text again. Mode odd: the data is a
// plain text, and Decrypt(Encrypt(data)) must be the data.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "persistence/XXTEAHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace numerge;
    using persistence::XXTEAHelper;
    fuzz::QuietOnce();
    fuzz::Bytes in(data, size);
    const std::string key = in.Take(in.Pick(24));
    const bool roundTrip = in.Pick(2) == 1;
    const std::string rest = in.Rest();
    const XXTEAHelper::Bytes bytes(rest.begin(), rest.end());

    if (roundTrip) {
        const XXTEAHelper::Bytes cipher = XXTEAHelper::Encrypt(bytes, key);
        if (!bytes.empty() && cipher.size() != 4 * ((bytes.size() + 3) / 4 + 1)) fuzz::Finding();
        if (XXTEAHelper::Decrypt(cipher, key) != bytes) fuzz::Finding();
        return 0;
    }
    XXTEAHelper::Bytes plain;
    try {
        plain = XXTEAHelper::Decrypt(bytes, key);
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (bytes.size() % 4 != 0 || bytes.size() < 8) return 0;
    const XXTEAHelper::Words words =
        XXTEAHelper::Decrypt(XXTEAHelper::ToUInt32Array(bytes, false),
                             XXTEAHelper::ToUInt32Array(XXTEAHelper::KeyBytes(key), false));
    if (XXTEAHelper::ToUInt32Array(plain, true) == words && XXTEAHelper::Encrypt(plain, key) != bytes)
        fuzz::Finding();
    return 0;
}
