// DesTool::DecryptString on any text, under the default key or a key taken from the input (any
// length). It either refuses with std::runtime_error, or returns a plain text that enciphers back to
// exactly the digit pairs it was given (upper-cased; a single digit left over at the end is ignored).
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "persistence/DesTool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace numerge;
    fuzz::QuietOnce();
    platform::Config::Clear();
    fuzz::Bytes in(data, size);
    const uint8_t head = in.Next();
    bool keyFits = true;
    if (head & 0x80) {
        // A key of 0..15 bytes from the input: only 8 bytes make a DES key.
        const std::string key = in.Take(head & 0x0F);
        keyFits = key.size() == 8;
        platform::Config::Set("des.key", key);
    }
    const std::string text = in.Rest();

    std::string plain;
    try {
        plain = persistence::DesTool::DecryptString(text);
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (!keyFits) fuzz::Finding();
    std::string pairs = text.substr(0, text.size() / 2 * 2);
    for (char& c : pairs) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (persistence::DesTool::EncryptString(plain) != pairs) fuzz::Finding();
    return 0;
}
