// The typed preference store: three slots per key, one JSON file in the user-data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "persistence/UserDataPrefs.h"
#include "platform/services/Log.h"

namespace numerge::persistence {
namespace {

namespace fs = std::filesystem;
using platform::LogCapture;
using platform::LogLevel;
using testing::Entries;
using testing::ReadRaw;
using testing::WriteRaw;
using Prefs = UserDataPrefs;

// The base SetUp does not call Init, so a test starts without a table. It either calls Prefs::Init
// itself, or first plants a file with WriteRaw and then loads it through Init or Restart.
class UserDataPrefsTest : public testing::TempDataTest {
protected:
    std::string PrefsFile() const { return Root() + "UserData/UserData.txt"; }
    // Plays a process restart over the same folder, so what was saved is what gets loaded. The
    // path is set after the reset, as in the base SetUp, and before Init, which reads the file.
    // Config is left as it is.
    void Restart() {
        platform::ProcessReset::RunAll();
        platform::AppPaths::SetPreferencePath(Pref());
        Prefs::Init();
    }
};

TEST_F(UserDataPrefsTest, WithoutATableNothingHasAnEffect) {
    EXPECT_FALSE(Prefs::IsInit());
    // No Init has run, so the setters are dropped, the getters hand back the caller's default, and
    // even OnSave creates no file.
    Prefs::SetInt("a", 5);
    Prefs::SetString("a", "x");
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_EQ(Prefs::GetInt("a", 3), 3);
    EXPECT_EQ(Prefs::GetFloat("a", 2.5f), 2.5f);
    EXPECT_EQ(Prefs::GetString("a", "d"), "d");
    EXPECT_FALSE(Prefs::GetVariable("a", Prefs::fixationInt).has_value());
    Prefs::DeleteKey("a");
    Prefs::DeleteAll();
    Prefs::OnSave();
    Prefs::ReadData();
    EXPECT_FALSE(fs::exists(PrefsFile()));
}

TEST_F(UserDataPrefsTest, OneEntryHoldsOneValueOfEachKind) {
    Prefs::Init();
    // Both setters fill slots of the one entry "k". The float slot is still untouched and reads as
    // 0.0.
    Prefs::SetInt("k", 5);
    Prefs::SetString("k", "x");
    EXPECT_TRUE(Prefs::HasKey("k"));
    EXPECT_EQ(Prefs::GetInt("k"), 5);
    EXPECT_EQ(Prefs::GetString("k"), "x");
    EXPECT_EQ(Prefs::GetFloat("k", 2), 0.0f);  // the entry exists: its float slot, never the default
    Prefs::SetFloat("k", 1.5f);
    EXPECT_EQ(Prefs::GetFloat("k", 2), 1.5f);
    EXPECT_EQ(Prefs::GetInt("k"), 5);

    // The string slot can be absent, while the number slots read as zero once the entry exists. So
    // GetString on "n" falls back to "dflt", although GetFloat on "k" above ignored its default of
    // 2.
    Prefs::SetInt("n", 7);
    EXPECT_EQ(Prefs::GetString("n", "dflt"), "dflt");  // no string slot yet
    EXPECT_EQ(Prefs::GetString("missing"), "");
    EXPECT_EQ(Prefs::GetInt("missing"), 0);
    EXPECT_FALSE(Prefs::HasKey("K"));  // keys are case-sensitive

    // GetVariable takes no default: a kind outside the three slots, or a string slot that was not
    // set, comes back as an empty value.
    EXPECT_EQ(Prefs::GetVariable("k", Prefs::fixationStr), Prefs::Value(std::string("x")));
    EXPECT_EQ(Prefs::GetVariable("k", Prefs::fixationInt), Prefs::Value(5));
    EXPECT_FALSE(Prefs::GetVariable("k", Prefs::VarType::Other).has_value());
    EXPECT_FALSE(Prefs::GetVariable("n", Prefs::fixationStr).has_value());
}

TEST_F(UserDataPrefsTest, EmptyKeysAndAbsentValuesChangeNothing) {
    Prefs::Init();
    Prefs::SetInt("", 1);
    Prefs::SetString("", "x");
    EXPECT_FALSE(Prefs::HasKey(""));
    // A default-constructed Value holds nothing to store, so not even an entry for "k" appears.
    Prefs::SetVariable("k", Prefs::Value{});
    EXPECT_FALSE(Prefs::HasKey("k"));
}

TEST_F(UserDataPrefsTest, DeletingKeys) {
    Prefs::Init();
    Prefs::SetInt("a", 1);
    Prefs::SetInt("b", 2);
    Prefs::SetInt("c", 3);
    // Removing the middle of three entries must leave "c" reachable under its own key, and
    // deleting the unknown "zz" must disturb nothing.
    Prefs::DeleteKey("b");
    Prefs::DeleteKey("zz");
    EXPECT_FALSE(Prefs::HasKey("b"));
    EXPECT_EQ(Prefs::GetInt("c"), 3);
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_FALSE(Prefs::HasKey("c"));
}

TEST_F(UserDataPrefsTest, SavedFileIsJsonWithoutAMarkAndLoadsBackInOrder) {
    Prefs::Init();
    Prefs::SetInt("volume", 7);
    Prefs::SetString("name", "玩家 \"one\"");
    Prefs::SetFloat("speed", 0.1f);
    // This fills a second slot of an existing entry, so "name" keeps its place ahead of "speed" in
    // the saved list.
    Prefs::SetInt("name", -2);
    Prefs::OnSave();
    // The comparison is byte for byte. The text starts with the brace, with no byte order mark; an
    // unset string is null and an unset float 0.0; Chinese text is written as it is, not as
    // escapes; and 0.1f appears as 0.1, not as the longer digits it would show when widened to
    // double.
    EXPECT_EQ(ReadRaw(PrefsFile()),
              R"({"UserDataList":[{"Key":"volume","StrVar":null,"IntVar":7,"FloatVar":0.0},)"
              R"({"Key":"name","StrVar":"玩家 \"one\"","IntVar":-2,"FloatVar":0.0},)"
              R"({"Key":"speed","StrVar":null,"IntVar":0,"FloatVar":0.1}]})");

    Restart();
    EXPECT_EQ(Prefs::GetInt("volume"), 7);
    EXPECT_EQ(Prefs::GetString("name"), "玩家 \"one\"");
    EXPECT_EQ(Prefs::GetInt("name"), -2);
    EXPECT_EQ(Prefs::GetFloat("speed"), 0.1f);
    // The null written for "volume" loads back as an absent string slot, so the default applies
    // again.
    EXPECT_EQ(Prefs::GetString("volume", "none"), "none");
    Prefs::OnSave();  // the same entries in the same order
    EXPECT_NE(ReadRaw(PrefsFile()).find(R"([{"Key":"volume")"), std::string::npos);
}

TEST_F(UserDataPrefsTest, LoadingSkipsEmptyKeysAndTheLastOfTwoEqualKeysWins) {
    // Of the five entries, the one with an empty key and the one with no key are dropped. The two
    // for "a" leave IntVar 3, not 2. Fields left out are accepted: "b" has only a float, so its
    // int reads 0 and not the default 4.
    WriteRaw(PrefsFile(), R"({"UserDataList":[{"Key":"","IntVar":1},{"Key":"a","IntVar":2},)"
                          R"({"IntVar":9},{"Key":"a","IntVar":3,"StrVar":"s"},{"Key":"b","FloatVar":2.5}]})");
    Prefs::Init();
    EXPECT_FALSE(Prefs::HasKey(""));
    EXPECT_EQ(Prefs::GetInt("a"), 3);
    EXPECT_EQ(Prefs::GetString("a"), "s");
    EXPECT_EQ(Prefs::GetFloat("b"), 2.5f);
    EXPECT_EQ(Prefs::GetInt("b", 4), 0);
}

TEST_F(UserDataPrefsTest, EmptyOrNullFileLoadsNothing) {
    // These texts are valid JSON that simply holds no entries, so they count as an empty store: no
    // error is logged and the file stays under its own name. Compare
    // DamagedFileIsKeptAsideAndNamed.
    for (const char* text : {"null", "{}", R"({"UserDataList":null})", R"({"UserDataList":[]})"}) {
        SCOPED_TRACE(text);
        WriteRaw(PrefsFile(), text);
        // The capture must start before Restart, since loading is where an error would be logged.
        LogCapture log;
        Restart();
        EXPECT_FALSE(Prefs::HasKey("a"));
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        EXPECT_TRUE(fs::exists(PrefsFile()));
    }
}

// A file that cannot be read is kept aside so the next save cannot overwrite what was in it.
// What the store writes it can read back: a text that is not UTF-8 is refused, and the store with
// everything else in it survives a restart.
TEST_F(UserDataPrefsTest, TextThatIsNotUtf8IsRefusedAndTheFileStaysReadable) {
    Prefs::Init();
    Prefs::SetString("name", "Zoë 名前");
    Prefs::SetString("old", "kept");
    const std::string bad[] = {
        "\xFF",              // never a UTF-8 byte
        "caf\xE9",           // Latin-1
        "\xC0\xAF",          // overlong "/"
        "\xED\xA0\x80",      // a surrogate
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\xE2\x82",          // cut short
    };
    for (const std::string& text : bad) {
        // PrintToString escapes the malformed bytes, so the trace stays readable.
        SCOPED_TRACE(::testing::PrintToString(text));
        LogCapture log;
        Prefs::SetString("old", text);
        Prefs::SetString("new", text);
        Prefs::SetInt(text, 3);  // nor as a key
        // A refused text leaves the earlier value in place and creates no entry for a new key.
        EXPECT_EQ(Prefs::GetString("old"), "kept");
        EXPECT_FALSE(Prefs::HasKey("new"));
        EXPECT_FALSE(Prefs::HasKey(text));
        const auto warnings = log.Texts(LogLevel::Warning);
        // One warning for each of the three calls above, in call order: index 0 names the key
        // "old" and index 2 concerns the key itself.
        ASSERT_EQ(warnings.size(), 3u);
        EXPECT_NE(warnings[0].find("'old'"), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("not UTF-8"), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[2].find("key is not UTF-8"), std::string::npos) << warnings[2];
    }
    Prefs::OnSave();
    LogCapture log;
    Restart();
    EXPECT_EQ(Prefs::GetString("name"), "Zoë 名前");
    EXPECT_EQ(Prefs::GetString("old"), "kept");
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    // A file that failed to load would have left a ".damaged-1" copy beside it, so a single entry
    // shows that the load went through.
    EXPECT_EQ(Entries(Root() + "UserData"), std::vector<std::string>{"UserData.txt"});
}

TEST_F(UserDataPrefsTest, DamagedFileIsKeptAsideAndNamed) {
    // In turn: a string where an int belongs, a list that is not an array, a root that is not an
    // object, a text cut short, and an empty file. So zero bytes count as damage, while the text
    // "null" does not.
    for (const char* text : {"{\"UserDataList\":[{\"Key\":\"a\",\"IntVar\":\"x\"}]}", "{\"UserDataList\":5}",
                             "[1]", "{cut", ""}) {
        SCOPED_TRACE(text);
        // Clearing the folder makes each case start its numbering at 1 and keeps the listing below
        // to exactly two entries.
        fs::remove_all(Root() + "UserData");
        WriteRaw(PrefsFile(), text);
        LogCapture log;
        Restart();
        EXPECT_FALSE(Prefs::HasKey("a"));
        const auto errors = log.Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(PrefsFile() + ".damaged-1"), std::string::npos) << errors[0];
        // The store stays usable after a failed load. The save writes a new UserData.txt, while
        // the copy set aside still holds the original bytes.
        Prefs::SetInt("a", 1);
        Prefs::OnSave();
        EXPECT_EQ(ReadRaw(PrefsFile() + ".damaged-1"), text);
        EXPECT_EQ(Entries(Root() + "UserData"),
                  (std::vector<std::string>{"UserData.txt", "UserData.txt.damaged-1"}));
    }
}

}  // namespace
}  // namespace numerge::persistence
