/*
 * Turns a JSON array of language blocks into texts for the current language. The parser calls
 * DictionarySax for each value it meets, and m_level and m_field tell the handler where that value
 * stands, so wrong shapes are refused on the spot with a reason. Deserialize returns the collected
 * blocks or that reason. ParseData then adds the texts of the blocks whose language matches and
 * logs a warning when it refuses a dictionary.
 */
#include "screens/JsonLocallizationHelper.h"

#include <nlohmann/json.hpp>

#include "platform/services/Log.h"

namespace numerge::screens {

namespace {

using Json = nlohmann::json;

// Reads the blocks straight from the parser's events, so that a key repeated inside one block is seen
// (a parsed JSON object would keep only one of them).
class DictionarySax : public nlohmann::json_sax<Json> {
public:
    // In file order. After a failure the last block may be incomplete, so Deserialize returns none
    // of them.
    std::vector<LocalizationSerializableObject> blocks;
    std::string error;

    bool null() override { return Scalar(Kind::Null, nullptr); }
    bool boolean(bool) override { return Scalar(Kind::Other, nullptr); }
    bool number_integer(number_integer_t) override { return Scalar(Kind::Other, nullptr); }
    bool number_unsigned(number_unsigned_t) override { return Scalar(Kind::Other, nullptr); }
    bool number_float(number_float_t, const string_t&) override { return Scalar(Kind::Other, nullptr); }
    // The text belongs to the parser and is passed by pointer; Scalar copies it where it is
    // needed.
    bool string(string_t& val) override { return Scalar(Kind::String, &val); }
    bool binary(binary_t&) override { return Scalar(Kind::Other, nullptr); }

    bool start_object(std::size_t) override {
        // Inside an ignored value only the nesting depth is tracked. For {"note": {"a": [1]}} the
        // count goes 1, 2, 1, 0, and normal handling resumes after the last bracket.
        if (m_skip > 0) return ++m_skip, true;
        switch (m_level) {
            case Level::Array:
                // The block is added as soon as it opens, so its fields can be filled through
                // blocks.back() in whichever order they come.
                blocks.emplace_back();
                m_level = Level::Block;
                return true;
            case Level::Block:
                if (m_field == Field::Dic) {
                    m_level = Level::Dic;
                    return true;
                }
                // An unknown field may hold an object or array of any shape; the count starts at 1
                // for the bracket just opened.
                if (m_field == Field::Other) return m_skip = 1, true;
                return Fail("\"language\" must be a string");
            case Level::Dic:
                return Fail("the text of \"" + m_key + "\" must be a string");
            default:
                return Fail("a dictionary must be a JSON array of language blocks");
        }
    }
    bool end_object() override {
        if (m_skip > 0) return --m_skip, true;
        if (m_level == Level::Dic) {
            // Back in the block, where further fields may follow the texts.
            m_level = Level::Block;
            m_field = Field::None;
        } else if (m_level == Level::Block) {
            m_level = Level::Array;
        }
        return true;
    }
    bool start_array(std::size_t) override {
        if (m_skip > 0) return ++m_skip, true;
        switch (m_level) {
            case Level::Top:
                m_level = Level::Array;
                return true;
            case Level::Block:
                if (m_field == Field::Other) return m_skip = 1, true;
                return Fail(m_field == Field::Dic ? "\"dic\" must be an object"
                                                  : "\"language\" must be a string");
            case Level::Dic:
                return Fail("the text of \"" + m_key + "\" must be a string");
            default:
                return Fail("each language block must be an object");
        }
    }
    bool end_array() override {
        if (m_skip > 0) return --m_skip, true;
        // Reached when the outer array closes.
        if (m_level == Level::Array) m_level = Level::Done;
        return true;
    }
    // Remembers which field or text the next value belongs to. Keys inside an ignored value are
    // passed over, so a nested "dic" there is not mistaken for the block's own.
    bool key(string_t& val) override {
        if (m_skip > 0) return true;
        if (m_level == Level::Block)
            m_field = val == "language" ? Field::Language : val == "dic" ? Field::Dic : Field::Other;
        else if (m_level == Level::Dic)
            m_key = val;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        return Fail(std::string("not valid JSON: ") + ex.what());
    }

private:
    enum class Level { Top, Array, Block, Dic, Done };
    enum class Field { None, Language, Dic, Other };
    enum class Kind { Null, String, Other };

    // Keeps the first reason given. The false it returns, handed back by each handler, is what
    // stops the parser.
    bool Fail(std::string why) {
        if (error.empty()) error = std::move(why);
        return false;
    }

    bool Scalar(Kind kind, std::string* text) {
        if (m_skip > 0) return true;
        switch (m_level) {
            case Level::Array:
                // A null entry stands for no block.
                if (kind == Kind::Null) return true;
                return Fail("each language block must be an object");
            case Level::Block:
                if (m_field == Field::Language) {
                    // A null language is accepted and leaves the block's language unset.
                    if (kind == Kind::String)
                        blocks.back().language = *text;
                    else if (kind != Kind::Null)
                        return Fail("\"language\" must be a string");
                } else if (m_field == Field::Dic) {
                    // A null here means a block without texts. A real object does not come this
                    // way but through start_object.
                    if (kind != Kind::Null) return Fail("\"dic\" must be an object");
                }
                m_field = Field::None;
                return true;
            case Level::Dic:
                // Unlike the block's own fields, a text may not be null.
                if (kind != Kind::String) return Fail("the text of \"" + m_key + "\" must be a string");
                // Pairs go into a list and are not looked up first, so a repeated key is stored
                // twice and ParseData meets it twice.
                blocks.back().dic.emplace_back(m_key, *text);
                return true;
            // A single value in place of the outer array, a bare null included, ends up here.
            default:
                return Fail("a dictionary must be a JSON array of language blocks");
        }
    }

    Level m_level = Level::Top;
    Field m_field = Field::None;
    // The latest key inside "dic", used for the stored pair and for the error messages.
    std::string m_key;
    // How many brackets of an ignored value are open; zero means events are being interpreted.
    int m_skip = 0;
};

}  // namespace

// An empty array is valid and gives an empty list, which differs from the nullopt of a refused
// text. The error pointer may be null.
std::optional<std::vector<LocalizationSerializableObject>> JsonLocallizationHelper::Deserialize(
    const std::string& text, std::string* error) {
    DictionarySax sax;
    if (!Json::sax_parse(text, &sax)) {
        if (error) *error = sax.error.empty() ? "not valid JSON" : sax.error;
        return std::nullopt;
    }
    // The member of a local object would be copied without the explicit move.
    return std::move(sax.blocks);
}

bool JsonLocallizationHelper::ParseData(platform::LocalizationComponent& localizationManager,
                                        const std::string& dictionaryString, void* userData) {
    (void)userData;
    // An exception from parsing or from adding texts becomes a logged refusal and does not reach
    // the caller.
    try {
        std::string currentLanguage(platform::LanguageName(localizationManager.GetLanguage()));
        std::string error;
        auto blocks = Deserialize(dictionaryString, &error);
        if (!blocks) {
            platform::Log::Warning("Dictionary rejected: " + error + ".");
            return false;
        }
        for (const LocalizationSerializableObject& block : *blocks) {
            // Several blocks may carry the current language and all of them are added. If none
            // does, nothing is added and the result is still true.
            if (block.language != currentLanguage) continue;
            for (const auto& [key, value] : block.dic) {
                // One refused key ends the loading at once with false.
                if (!localizationManager.AddRawString(key, value)) {
                    platform::Log::Warning("Dictionary rejected: the key \"" + key +
                                           "\" is already present.");
                    return false;
                }
            }
        }
        return true;
    } catch (const std::exception& e) {
        platform::Log::Warning(std::string("Dictionary rejected: ") + e.what());
        return false;
    }
}

}  // namespace numerge::screens
