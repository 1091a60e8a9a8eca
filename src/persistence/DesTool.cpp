#include "persistence/DesTool.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "persistence/TextEncoding.h"
#include "platform/Config.h"

namespace numerge::persistence {

namespace {

constexpr size_t kDesKeyBytes = 8;

// Single DES lives in OpenSSL's legacy provider. We load it (with the default provider) into a library
// context of our own, so the rest of the process keeps OpenSSL's default configuration.
class DesProvider {
public:
    DesProvider() {
        m_ctx = OSSL_LIB_CTX_new();
        if (!m_ctx) return;
        m_legacy = OSSL_PROVIDER_load(m_ctx, "legacy");
        m_default = OSSL_PROVIDER_load(m_ctx, "default");
        if (m_legacy && m_default) m_cipher = EVP_CIPHER_fetch(m_ctx, "DES-CBC", nullptr);
    }
    ~DesProvider() {
        EVP_CIPHER_free(m_cipher);
        if (m_default) OSSL_PROVIDER_unload(m_default);
        if (m_legacy) OSSL_PROVIDER_unload(m_legacy);
        OSSL_LIB_CTX_free(m_ctx);
    }
    DesProvider(const DesProvider&) = delete;
    DesProvider& operator=(const DesProvider&) = delete;

    const EVP_CIPHER* Cipher() const {
        if (!m_cipher)
            throw std::runtime_error(
                "DES-CBC is not available: the OpenSSL legacy provider could not be loaded");
        return m_cipher;
    }

private:
    OSSL_LIB_CTX* m_ctx = nullptr;
    OSSL_PROVIDER* m_legacy = nullptr;
    OSSL_PROVIDER* m_default = nullptr;
    EVP_CIPHER* m_cipher = nullptr;
};

const DesProvider& Provider() {
    static const DesProvider provider;
    return provider;
}

std::string Crypt(const std::string& input, bool encrypt) {
    const std::string k = DesTool::key();
    if (k.size() != kDesKeyBytes) throw std::runtime_error("the setting des.key must be exactly 8 bytes");
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(k.data());

    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    if (!ctx) throw std::runtime_error("DES: out of memory");
    if (EVP_CipherInit_ex2(ctx.get(), Provider().Cipher(), keyBytes, keyBytes, encrypt ? 1 : 0, nullptr) != 1)
        throw std::runtime_error("DES: the cipher could not be set up");

    std::string out(input.size() + 2 * kDesKeyBytes, '\0');
    int written = 0;
    int last = 0;
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    const bool ok =
        EVP_CipherUpdate(ctx.get(), outBytes, &written, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) == 1 &&
        EVP_CipherFinal_ex(ctx.get(), outBytes + written, &last) == 1;
    if (!ok) {
        if (encrypt) throw std::runtime_error("DES: encipherment failed");
        throw std::runtime_error(
            "DES: the text is not a valid ciphertext for the configured key (bad length or padding)");
    }
    out.resize(static_cast<size_t>(written + last));
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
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
    const size_t units = IsUtf8(xxtea) ? Utf8ToUtf16(xxtea).size() : 0;
    if (units != 8)
        throw std::invalid_argument(
            "the setting xxtea.key must be exactly 8 characters of UTF-8 text (16 bytes as UTF-16)" +
            (units ? ", not " + std::to_string(units) : std::string()) + "; the game does not start with it");
}

std::string DesTool::key() {
    return platform::Config::GetString("des.key", "plorvext");
}

std::string DesTool::EncryptString(const std::string& pToEncrypt) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const std::string cipher = Crypt(pToEncrypt, true);
    std::string hex;
    hex.reserve(cipher.size() * 2);
    for (unsigned char b : cipher) {
        hex.push_back(kDigits[b >> 4]);
        hex.push_back(kDigits[b & 0x0F]);
    }
    return hex;
}

std::string DesTool::DecryptString(const std::string& pToDecrypt) {
    // Pairs from the start; a single digit left over at the end is ignored.
    std::string bytes(pToDecrypt.size() / 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int hi = HexValue(pToDecrypt[2 * i]);
        const int lo = HexValue(pToDecrypt[2 * i + 1]);
        if (hi < 0 || lo < 0)
            throw std::runtime_error(
                "DES: the ciphertext holds a character that is not a hex digit at position " +
                std::to_string(2 * i + (hi < 0 ? 0 : 1)));
        bytes[i] = static_cast<char>(hi << 4 | lo);
    }
    return Crypt(bytes, false);
}

}  // namespace numerge::persistence
