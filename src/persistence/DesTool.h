#pragma once
// The save file's string cipher: single DES, CBC, PKCS#7 padding, key and IV both the 8 bytes of the
// configured key ("des.key", default "plorvext"); ciphertext as upper-case hexadecimal. The key is a
// secret of the save format: it is never logged and never part of an error text.
#include <string>

namespace numerge::persistence {

class DesTool {
public:
    // UTF-8 bytes of the string, enciphered, two upper-case hex digits per byte, no separators.
    static std::string EncryptString(const std::string& pToEncrypt);
    // The reverse. Upper- and lower-case digits are accepted; a single digit left over at the end is
    // ignored. Throws std::runtime_error on a character that is not a hex digit, or a ciphertext whose
    // length or padding does not fit the key (for example one made with another key, or a cut text).
    static std::string DecryptString(const std::string& pToDecrypt);

    // The configured key (8 bytes; anything else fails the cipher operations with an error).
    static std::string key();
    static constexpr const char* kDefaultKey = "plorvext";
    // A key other than the game's own is set.
    static bool CustomKey();
    // The text enciphered under the game's own key, whatever key is set.
    static std::string EncryptWithDefaultKey(const std::string& text);
    // The cipher text deciphers under the configured key into a record (a JSON object or null).
    static bool Deciphers(const std::string& cipherText);
};

// Checks the cipher keys of the settings before anything is read or written with them: "des.key"
// must be 8 bytes and "xxtea.key" 8 characters (16 bytes as UTF-16). Throws std::invalid_argument
// naming the setting, never its value.
void CheckCipherKeySettings();

}  // namespace numerge::persistence
