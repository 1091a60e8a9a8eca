// The dictionary parser and the shipped dictionaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/Boot.h"
#include "platform/framework/GameFramework.h"
#include "platform/framework/LocalizationComponent.h"
#include "platform/headless/Harness.h"
#include "screens/JsonLocallizationHelper.h"

namespace numerge::screens::testing {
namespace {

using platform::Language;
using platform::LocalizationComponent;
namespace fs = std::filesystem;

// These tests check the parser on small hand-written texts and then run it over the dictionary
// files in the source assets. Two routes lead through JsonLocallizationHelper: ParseData() on the
// localization component, which uses the helper installed in SetUp() and leaves the current
// language's strings in the manager, and the static Deserialize(), which returns every block
// without touching the manager. Tests that load several texts through the manager share its state,
// so they clear it and set the language before each ParseData().
class DictionaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness = numerge::testing::BootHeadless().harness;
        loc = platform::GameFramework::GetModule<LocalizationComponent>();
        loc->SetLocalizationHelper(std::make_unique<JsonLocallizationHelper>());
    }
    void TearDown() override { harness.reset(); }

    // The manager's strings as "key=text" in key order.
    std::vector<std::string> Strings(const std::vector<std::string>& keys) const {
        std::vector<std::string> out;
        // Keys that are absent are left out rather than reported, so the result shows both which
        // keys were kept and their texts, in the order the caller asked for them.
        for (const auto& k : keys)
            if (loc->HasRawString(k)) out.push_back(k + "=" + loc->GetString(k));
        return out;
    }

    std::unique_ptr<platform::Harness> harness;
    LocalizationComponent* loc = nullptr;
};

TEST_F(DictionaryTest, BlocksOfTheCurrentLanguageLoadInFileOrderAndBadOnesFail) {
    struct Case {
        const char* what;
        const char* text;
        bool loads;
        std::vector<std::string> kept;  // strings in the manager afterwards
    };
    // Two kinds of failure differ in what they leave behind. A repeated or empty key stops the
    // load where it stands and the entries before it stay: with a, b, c, a, d the second a fails,
    // so a=1, b=2 and c=3 remain and d is not reached. Text that is malformed or has the wrong
    // shape leaves nothing.
    const std::vector<Case> cases = {
        {"only other languages",
         R"([{"language":"French","dic":{"a":"fa"}},{"language":"German","dic":{"b":"gb"}}])",
         true,
         {}},
        {"no block at all", "[]", true, {}},
        {"two blocks of the language, disjoint keys",
         R"([{"language":"English","dic":{"a":"1"}},{"language":"French","dic":{"a":"x"}},
             {"language":"English","dic":{"b":"2","c":"3"}}])",
         true,
         {"a=1", "b=2", "c=3"}},
        {"a key in both blocks fails at its second occurrence",
         R"([{"language":"English","dic":{"a":"1","b":"2"}},{"language":"English","dic":{"c":"3","a":"4","d":"5"}}])",
         false,
         {"a=1", "b=2", "c=3"}},
        {"a key repeated inside one block",
         R"([{"language":"English","dic":{"a":"1","b":"2","a":"3"}}])",
         false,
         {"a=1", "b=2"}},
        {"an empty key", R"([{"language":"English","dic":{"a":"1","":"2","b":"3"}}])", false, {"a=1"}},
        {"an empty key of another language is skipped",
         R"([{"language":"German","dic":{"":"x"}},{"language":"English","dic":{"a":"1"}}])",
         true,
         {"a=1"}},
        {"names compare exactly", R"([{"language":"english","dic":{"a":"1"}}])", true, {}},
        {"not JSON", R"([{"language":"English","dic":{"a":"1"})", false, {}},
        {"not a list of blocks", R"({"language":"English","dic":{"a":"1"}})", false, {}},
        {"a text that is not a string", R"([{"language":"English","dic":{"a":1}}])", false, {}},
        {"a dic that is not an object", R"([{"language":"English","dic":["a"]}])", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Strings kept from the previous case would otherwise show up in this one's result.
        loc->RemoveAllRawStrings();
        loc->SetLanguage(Language::English);
        EXPECT_EQ(loc->ParseData(c.text), c.loads);
        // The empty key is asked for too, so one that was wrongly accepted would appear here.
        EXPECT_EQ(Strings({"", "a", "b", "c", "d"}), c.kept);
        // The count catches strings stored under keys outside the five asked for above.
        EXPECT_EQ(loc->DictionaryCount(), c.kept.size());
    }
}

TEST_F(DictionaryTest, BlocksAreReadWithTheirEntriesInFileOrder) {
    // The input puts z before a and "dic" before "language", and adds an unknown "extra" member.
    // Entries must come back unsorted, members may stand in either order, and unknown ones are
    // skipped.
    auto blocks = JsonLocallizationHelper::Deserialize(
        R"([{"dic":{"z":"1","a":"2"},"language":"Korean","extra":[1,{"x":2}]},{"language":"English","dic":{}}])");
    // An ASSERT, because the lines below dereference the optional.
    ASSERT_TRUE(blocks);
    ASSERT_EQ(blocks->size(), 2u);
    EXPECT_EQ((*blocks)[0].language, "Korean");
    EXPECT_EQ((*blocks)[0].dic, (std::vector<std::pair<std::string, std::string>>{{"z", "1"}, {"a", "2"}}));
    EXPECT_EQ((*blocks)[1].language, "English");
    std::string error;
    EXPECT_FALSE(JsonLocallizationHelper::Deserialize("nope", &error));
    EXPECT_NE(error.find("JSON"), std::string::npos);
}

// Every key any layout shows, walked from the layout files.
void CollectKeys(const nlohmann::json& node, std::set<std::string>& keys) {
    // The walk goes depth first and adds to the one set, so a key used by several nodes is held
    // once. A node {"text":{"key":"a"},"children":[{"text":{"key":"b"}}]} gives a and b; a node
    // without a key still has its children walked.
    if (!node.is_object()) return;
    if (auto t = node.find("text"); t != node.end() && t->is_object())
        if (auto k = t->find("key"); k != t->end() && k->is_string() && !k->get<std::string>().empty())
            keys.insert(k->get<std::string>());
    if (auto c = node.find("children"); c != node.end() && c->is_array())
        for (const auto& child : *c) CollectKeys(child, keys);
}

std::string Slurp(const fs::path& p) {
    // Binary mode keeps the bytes as they are, line ends and any byte-order mark included. A file
    // that cannot be opened yields an empty string, not an error, so callers check the parse that
    // follows.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(DictionaryTest, EveryShippedDictionaryHoldsEveryKeyTheLayoutsAndPraiseWordsUse) {
    const fs::path assets = fs::path(NUMERGE_SOURCE_ASSETS_DIR) / "Pellago";
    // The praise words are seeded by hand because the walk below only finds keys written in layout
    // files. A new word has to be added here to be checked.
    std::set<std::string> keys = {"Good", "Nice", "Perfect", "Wonderful", "Unbelievable"};
    size_t layouts = 0;
    for (const auto& entry : fs::directory_iterator(assets / "UI")) {
        if (entry.path().extension() != ".json") continue;
        ++layouts;
        // The last argument turns exceptions off: a syntax error gives a discarded value, which
        // the next line reports with the file's path.
        nlohmann::json layout = nlohmann::json::parse(Slurp(entry.path()), nullptr, false);
        ASSERT_FALSE(layout.is_discarded()) << entry.path();
        CollectKeys(layout, keys);
    }
    // With no layouts the key set would shrink to the five praise words and the test would pass
    // almost unchecked.
    EXPECT_GT(layouts, 0u);

    std::map<std::string, std::set<std::string>> keysByLanguage;
    for (Language language : {Language::English, Language::ChineseSimplified, Language::ChineseTraditional,
                              Language::French, Language::German, Language::Japanese, Language::Korean}) {
        std::string name(platform::LanguageName(language));
        SCOPED_TRACE(name);
        std::string text = Slurp(assets / "Localization" / name / "Dictionaries/Default.json");
        // Without this, a key missing from this language could be found among the strings of the
        // one before.
        loc->RemoveAllRawStrings();
        loc->SetLanguage(language);
        ASSERT_TRUE(loc->ParseData(text));
        for (const std::string& key : keys) {
            EXPECT_TRUE(loc->HasRawString(key)) << "missing key " << key;
            // A missing key has already failed above; asking for its text as well would only
            // report it twice.
            if (loc->HasRawString(key)) {
                EXPECT_FALSE(loc->GetString(key).empty()) << key;
            }
        }
        // Read a second time without the manager, because ParseData() silently skips blocks of
        // other languages. Here a block filed under the wrong language is seen.
        auto blocks = JsonLocallizationHelper::Deserialize(text);
        ASSERT_TRUE(blocks);
        for (const auto& block : *blocks) {
            EXPECT_EQ(block.language, name);
            // All keys are gathered, not just those the layouts use, so the comparison with
            // English below also fails on a key that only one language has.
            for (const auto& [key, value] : block.dic) keysByLanguage[name].insert(key);
        }
    }
    // The same keys everywhere, so no language lags behind the others.
    for (const auto& [name, set] : keysByLanguage) EXPECT_EQ(set, keysByLanguage["English"]) << name;
}

// Texts wrap by their boxes: a hard line break stands only after a sentence or a heading has ended
// (or beside another break), never inside a sentence, where it would leave orphan words on a line
// in other box widths and languages. An ellipsis is the one character, not three dots.
TEST_F(DictionaryTest, NoHardLineBreakInsideASentenceAndOneCharacterEllipses) {
    // Endings after which a line may break: . ! ? : and their full-width forms, and a closing
    // bracket or quote after one of them.
    const std::vector<std::string> ends = {".", "!", "?", ":", "。", "！", "？", "：", ")", "）", "\"", "」"};
    // Compares whole endings rather than one char, since the full-width marks take several bytes
    // in UTF-8. The size test must come first: it keeps the subtraction from wrapping around on a
    // text shorter than the ending.
    auto endsSentence = [&](const std::string& before) {
        for (const std::string& e : ends)
            if (before.size() >= e.size() && before.compare(before.size() - e.size(), e.size(), e) == 0)
                return true;
        return false;
    };
    int breaks = 0;
    const fs::path dictionaries = fs::path(NUMERGE_SOURCE_ASSETS_DIR) / "Pellago/Localization";
    for (const auto& entry : fs::directory_iterator(dictionaries)) {
        auto blocks = JsonLocallizationHelper::Deserialize(Slurp(entry.path() / "Dictionaries/Default.json"));
        ASSERT_TRUE(blocks) << entry.path();
        for (const auto& block : *blocks)
            for (const auto& [key, text] : block.dic) {
                SCOPED_TRACE(block.language + " " + key);
                EXPECT_EQ(text.find("..."), std::string::npos) << text;
                // The search resumes one past each break, so both halves of a double break are
                // examined.
                for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
                    ++breaks;
                    // Spaces before the break are dropped, so "Done. " still counts as ending in a
                    // full stop.
                    std::string before = text.substr(0, at);
                    while (!before.empty() && before.back() == ' ') before.pop_back();
                    // In "A\n\nB" the first break passes because another follows it, the second
                    // because the text before it ends in one. A break at the start of the text
                    // passes too, while a lone one at the very end still needs a sentence end
                    // before it.
                    const bool besideBreak = before.empty() || before.back() == '\n' ||
                                             (at + 1 < text.size() && text[at + 1] == '\n');
                    EXPECT_TRUE(besideBreak || endsSentence(before))
                        << "a line break inside a sentence: '"
                        << before.substr(before.size() > 40 ? before.size() - 40 : 0) << "|'";
                }
            }
    }
    // Shows that the loop really met breaks; without any, the check above would pass untested.
    EXPECT_GT(breaks, 0);  // the About page's paragraphs
    // The check itself: a break inside a sentence is found, one between sentences is not.
    EXPECT_FALSE(endsSentence("Reach it before the"));
    EXPECT_TRUE(endsSentence("It runs only while the board is at rest."));
}

// Editors may put a byte-order mark in front of a dictionary: every dictionary reads alike with one,
// and a bad text is refused with the same words.
TEST_F(DictionaryTest, DictionariesReadTheSameWithAByteOrderMark) {
    const std::string bom = "\xEF\xBB\xBF";
    // Reads the text with and without the mark, compares the two results, and returns the plain
    // result with the error. If the two errors differ they are joined with " / ", so a caller
    // comparing against one expected wording fails and sees both.
    auto same = [&](const std::string& text) {
        std::string plainError, markedError;
        auto plain = JsonLocallizationHelper::Deserialize(text, &plainError);
        auto marked = JsonLocallizationHelper::Deserialize(bom + text, &markedError);
        EXPECT_EQ(plain.has_value(), marked.has_value());
        if (plain && marked) {
            EXPECT_EQ(plain->size(), marked->size());
            // A size mismatch above does not stop the test, so the shorter length bounds the loop.
            for (size_t i = 0; i < std::min(plain->size(), marked->size()); ++i) {
                EXPECT_EQ((*plain)[i].language, (*marked)[i].language);
                EXPECT_EQ((*plain)[i].dic, (*marked)[i].dic);
            }
        }
        return std::pair(plain, plainError == markedError ? plainError : plainError + " / " + markedError);
    };
    const fs::path dictionaries = fs::path(NUMERGE_SOURCE_ASSETS_DIR) / "Pellago/Localization";
    for (const auto& entry : fs::directory_iterator(dictionaries)) {
        SCOPED_TRACE(entry.path().string());
        auto [blocks, error] = same(Slurp(entry.path() / "Dictionaries/Default.json"));
        ASSERT_TRUE(blocks) << error;
        ASSERT_FALSE(blocks->empty());
        EXPECT_GT(blocks->front().dic.size(), 20u);
    }
    // A null block, a null language and a null dic all read without error, but a second JSON value
    // after the array is refused. An error of "*" asks only for a refusal, whatever its words.
    const struct {
        std::string text;
        std::string error;  // "" when it reads
    } cases[] = {
        {R"([{"language":"English","dic":{"a":"tab\there \"q\" \\ \/ \u00e9 \ud83d\ude00","b":"Ã©ä¸­ð"}}])",
         ""},
        {R"([null,{"language":null,"dic":null,"n":[1,-2,3.5e2,true,false,null,{}]}])", ""},
        {R"([{"language":"English","dic":{"a":1}}])", "the text of \"a\" must be a string"},
        {R"([{"language":["x"]}])", "\"language\" must be a string"},
        {R"({"language":"English"})", "a dictionary must be a JSON array of language blocks"},
        {R"([{"language":"English","dic":{"a":"x"}}] [])", "*"},
        {"[{\"language\":\"\xC0\x80\"}]", "*"},      // an overlong sequence is not UTF-8
        {"[{\"language\":\"\xED\xA0\x80\"}]", "*"},  // nor is a surrogate's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto [blocks, error] = same(c.text);
        if (c.error.empty()) {
            EXPECT_TRUE(blocks) << error;
        } else {
            EXPECT_FALSE(blocks);
            // Syntax errors name places, which the mark moves; the others are worded alike.
            if (c.error != "*") {
                EXPECT_EQ(error, c.error);
            }
        }
    }
}

}  // namespace
}  // namespace numerge::screens::testing
