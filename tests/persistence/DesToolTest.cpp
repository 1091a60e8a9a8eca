// The save file's DES cipher. Known answers were produced with the OpenSSL command line:
//   printf '%s' TEXT | openssl enc -des-cbc -provider legacy -provider default
//       -K 706c6f7276657874 -iv 706c6f7276657874 | xxd -p -u
// (706c6f7276657874 is "plorvext", the default key, used as key and IV alike).
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include "persistence/DesTool.h"
#include "platform/services/Config.h"

namespace numerge::persistence {
namespace {

class DesToolTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Config::Clear(); }
    void TearDown() override { platform::Config::Clear(); }
};

TEST_F(DesToolTest, KnownAnswersOfTheCommandLineTool) {
    const struct {
        std::string plain;
        std::string cipher;
    } cases[] = {
        {"", "A3A0456C96F8D05B"},
        {R"({"a":1})", "6896352DF8DBDC06"},
        {"null", "B2A40A994EA2EC02"},
        {"hello world, 16b", "37C6E34B16CB0BBE675B2AC2654F2E2C0A8F6D495FEC6BB1"},
        {"进度", "4492D9114D8496DB"},                      // UTF-8 bytes
        {"12345678", "078B6193C0EEED5B96DE7699CB80639D"},  // a whole block of padding follows
        {R"({"score":1234,"maxMergeNum":7,"topScore":98765,"boradData":[[1,2,3,4,5,6,7],[7,6,5,4,3,2,1]],)"
         R"("queue":[1,2,3,4,5],"level":3})",
         "84490B49D769C99114DFBD2CE3D6D76F1E7B46A1BC2A6B516D7DA6669E6F64597007FB9070E35F694744D8305FCADD5C"
         "BC4237A253D99A32C99B62DDBC224DF640210FFCC881746D81D5E5CC562768D27CC6450C521C997127E74D95C2125C9A"
         "6C8C403E717A27BABF221AD390BA981D7CE580FC3FB6143C0084636A79B13962"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(DesTool::EncryptString(c.plain), c.cipher);
        EXPECT_EQ(DesTool::DecryptString(c.cipher), c.plain);
    }
}

TEST_F(DesToolTest, LengthIsSixteenDigitsPerStartedBlockPlusPadding) {
    for (size_t len = 0; len <= 33; ++len) {
        const std::string hex = DesTool::EncryptString(std::string(len, 'x'));
        EXPECT_EQ(hex.size(), 16 * (len / 8 + 1)) << len;
        for (char ch : hex) EXPECT_TRUE(std::isdigit(ch) || (ch >= 'A' && ch <= 'F')) << hex;
        EXPECT_EQ(DesTool::DecryptString(hex), std::string(len, 'x'));
    }
}

TEST_F(DesToolTest, LowerCaseDigitsAndOneStrayTrailingDigitAreAccepted) {
    EXPECT_EQ(DesTool::DecryptString("6896352df8dbdc06"), R"({"a":1})");
    EXPECT_EQ(DesTool::DecryptString("6896352dF8DBdc06"), R"({"a":1})");
    EXPECT_EQ(DesTool::DecryptString("6896352DF8DBDC06F"), R"({"a":1})");
}

TEST_F(DesToolTest, MalformedTextsFailWithAnError) {
    const std::string kBadCipher = "bad length or padding";
    const struct {
        const char* text;
        std::string message;  // part of the error's text
    } cases[] = {
        {"", kBadCipher},                    // no block at all
        {"A", kBadCipher},                   // one stray digit only
        {"A3A0456C96F8D0", kBadCipher},      // cut: 7 bytes
        {"A3A0456C96F8D05BA3", kBadCipher},  // 9 bytes
        {"G3A0456C96F8D05B", "not a hex digit at position 0"},
        {"A3A0456C96F8D0 5B", "not a hex digit at position 14"},  // a space inside
        {"A3A0456C96F8D05B\r\n", "not a hex digit at position 16"},
        {"6896352DF8DBDC07", kBadCipher},  // last byte altered: the padding no longer fits
        // Blocks enciphered without padding (openssl enc -nopad) whose last bytes are no padding:
        {"60B31EB9CDF7498C", kBadCipher},  // "ABCDEF" 03 02: a length of 2, but the byte before is 03
        {"C6AA11E048BA83D6", kBadCipher},  // "ABCDEFG" 08: a length of 8 over bytes that are not 08
        {"014FABE48EC5232D", kBadCipher},  // "ABCDEFG" 09: longer than a block
        {"2148CAC859E548AF", kBadCipher},  // "ABCDEFG" 00: a length of nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            DesTool::DecryptString(c.text);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // The same block with padding that fits ("ABCDEF" 02 02) reads back.
    EXPECT_EQ(DesTool::DecryptString("EBA95CA022D4F8D3"), "ABCDEF");
}

TEST_F(DesToolTest, KeyIsASettingAndAWrongKeyFails) {
    platform::Config::Set("des.key", "abcdefgh");
    // openssl ... -K 6162636465666768 -iv 6162636465666768
    EXPECT_EQ(DesTool::EncryptString(R"({"a":1})"), "B6C86748EABD7DDA");
    // A key of bytes above 0x7F and zeros (-K FF00807F01FEC3A5 -iv FF00807F01FEC3A5).
    platform::Config::Set("des.key", std::string("\xFF\x00\x80\x7F\x01\xFE\xC3\xA5", 8));
    EXPECT_EQ(DesTool::EncryptString("Numerge"), "7DB560B4ABC132C7");
    EXPECT_EQ(DesTool::DecryptString("7DB560B4ABC132C7"), "Numerge");
    platform::Config::Set("des.key", "abcdefgh");
    // Texts made under the default key do not decipher under this one (the tool says "bad decrypt").
    EXPECT_THROW(DesTool::DecryptString("A3A0456C96F8D05B"), std::runtime_error);
    EXPECT_THROW(DesTool::DecryptString("6896352DF8DBDC06"), std::runtime_error);
}

TEST_F(DesToolTest, KeyOfAnotherLengthFailsWithoutShowingTheKey) {
    for (const char* key : {"short", "muchtoolongkey", ""}) {
        SCOPED_TRACE(key);
        platform::Config::Set("des.key", key);
        try {
            DesTool::EncryptString("x");
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("des.key"), std::string::npos) << e.what();
            if (*key) {
                EXPECT_EQ(std::string(e.what()).find(key), std::string::npos) << e.what();
            }
        }
    }
}

// OpenSSL's DES-CBC with PKCS#7 padding, key and IV alike: what the game's cipher must agree with.
// Empty when OpenSSL refuses the text (deciphering with padding that does not fit).
class OpenSslDes {
public:
    OpenSslDes() : m_ctx(OSSL_LIB_CTX_new()) {
        m_legacy = OSSL_PROVIDER_load(m_ctx, "legacy");
        m_default = OSSL_PROVIDER_load(m_ctx, "default");
        m_cipher = EVP_CIPHER_fetch(m_ctx, "DES-CBC", nullptr);
    }
    ~OpenSslDes() {
        EVP_CIPHER_free(m_cipher);
        if (m_default) OSSL_PROVIDER_unload(m_default);
        if (m_legacy) OSSL_PROVIDER_unload(m_legacy);
        OSSL_LIB_CTX_free(m_ctx);
    }
    bool Ready() const { return m_cipher != nullptr; }
    std::optional<std::string> Crypt(const std::string& key, const std::string& in, bool encrypt) const {
        std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                            &EVP_CIPHER_CTX_free);
        const auto* k = reinterpret_cast<const unsigned char*>(key.data());
        std::string out(in.size() + 16, '\0');
        auto* o = reinterpret_cast<unsigned char*>(out.data());
        int n = 0, last = 0;
        if (EVP_CipherInit_ex2(ctx.get(), m_cipher, k, k, encrypt ? 1 : 0, nullptr) != 1 ||
            EVP_CipherUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char*>(in.data()),
                             static_cast<int>(in.size())) != 1 ||
            EVP_CipherFinal_ex(ctx.get(), o + n, &last) != 1)
            return std::nullopt;
        out.resize(static_cast<size_t>(n + last));
        return out;
    }

private:
    OSSL_LIB_CTX* m_ctx;
    OSSL_PROVIDER* m_legacy = nullptr;
    OSSL_PROVIDER* m_default = nullptr;
    EVP_CIPHER* m_cipher = nullptr;
};

std::string Hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char b : bytes) {
        hex.push_back(kDigits[b >> 4]);
        hex.push_back(kDigits[b & 0x0F]);
    }
    return hex;
}

TEST_F(DesToolTest, AgreesWithOpenSslOnRandomKeysTextsAndDamagedCiphertexts) {
    const OpenSslDes reference;
    ASSERT_TRUE(reference.Ready()) << "OpenSSL's legacy provider (DES) could not be loaded";
    std::mt19937 rng(20261224);
    auto bytes = [&](size_t n) {
        std::string b(n, '\0');
        for (char& c : b) c = static_cast<char>(rng() & 0xFF);
        return b;
    };
    int refusals = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string key = bytes(8);
        const std::string plain = bytes(rng() % 70);
        platform::Config::Set("des.key", key);
        SCOPED_TRACE("key " + Hex(key) + ", text " + Hex(plain));
        const std::string cipher = *reference.Crypt(key, plain, true);
        ASSERT_EQ(DesTool::EncryptString(plain), Hex(cipher));
        ASSERT_EQ(DesTool::DecryptString(Hex(cipher)), plain);

        // One byte of the last two blocks changed: both refuse it, or both read the same text.
        std::string damaged = cipher;
        const size_t at = damaged.size() - 1 - rng() % std::min<size_t>(damaged.size(), 16);
        damaged[at] = static_cast<char>(damaged[at] ^ (1 + rng() % 255));
        const std::optional<std::string> expected = reference.Crypt(key, damaged, false);
        if (expected) {
            ASSERT_EQ(DesTool::DecryptString(Hex(damaged)), *expected) << Hex(damaged);
        } else {
            ++refusals;
            ASSERT_THROW(DesTool::DecryptString(Hex(damaged)), std::runtime_error) << Hex(damaged);
        }
    }
    // Both outcomes were met many times: damage that breaks the padding, and damage that only changes
    // the text.
    EXPECT_GT(refusals, 150);
    EXPECT_GT(300 - refusals, 30);
}

}  // namespace
}  // namespace numerge::persistence
