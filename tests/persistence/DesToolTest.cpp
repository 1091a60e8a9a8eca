// The save file's DES cipher. Known answers were produced with the OpenSSL command line:
//   printf '%s' TEXT | openssl enc -des-cbc -provider legacy -provider default
//       -K 706c6f7276657874 -iv 706c6f7276657874 | xxd -p -u
// (706c6f7276657874 is "plorvext", the default key, used as key and IV alike).
#include <gtest/gtest.h>

#include <cctype>
#include <stdexcept>
#include <string>

#include "persistence/DesTool.h"
#include "platform/Config.h"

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
        {"进度", "4492D9114D8496DB"},  // UTF-8 bytes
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
    const char* cases[] = {
        "",                    // no block at all
        "A",                   // one stray digit only
        "A3A0456C96F8D0",      // cut: 7 bytes
        "A3A0456C96F8D05BA3",  // 9 bytes
        "G3A0456C96F8D05B",    // not hex
        "A3A0456C96F8D0 5B",   // a space inside
        "A3A0456C96F8D05B\r\n",
        "6896352DF8DBDC07",  // last byte altered: the padding no longer fits
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        EXPECT_THROW(DesTool::DecryptString(c), std::runtime_error);
    }
}

TEST_F(DesToolTest, KeyIsASettingAndAWrongKeyFails) {
    platform::Config::Set("des.key", "abcdefgh");
    // openssl ... -K 6162636465666768 -iv 6162636465666768
    EXPECT_EQ(DesTool::EncryptString(R"({"a":1})"), "B6C86748EABD7DDA");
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

}  // namespace
}  // namespace numerge::persistence
