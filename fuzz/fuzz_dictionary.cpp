// The dictionary parsers of the localization module. First byte: the current language (one of the
// game's seven, or another) and the parser: the game's JSON parser (JsonLocallizationHelper, even) or
// the module's default line parser ("key<TAB>text", odd). The rest is the dictionary text. The module
// must end up holding exactly what a plain reading of the text gives: every entry of the current
// language in file order up to the first empty or repeated key (a failure then), nothing for a text
// that is not a dictionary. An exception escaping is a finding too. The JSON dictionary reads alike
// with a byte-order mark in front.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "platform/framework/Language.h"
#include "platform/framework/LocalizationComponent.h"
#include "screens/JsonLocallizationHelper.h"

namespace {

using namespace numerge;
using fuzz::Finding;
using platform::Language;

constexpr Language kLanguages[] = {Language::English,
                                   Language::French,
                                   Language::German,
                                   Language::Japanese,
                                   Language::Korean,
                                   Language::ChineseSimplified,
                                   Language::ChineseTraditional,
                                   Language::Spanish};

struct Expected {
    bool ok = true;
    std::map<std::string, std::string> entries;

    // False once the reading has failed.
    bool Add(const std::string& key, const std::string& value) {
        if (key.empty() || !entries.emplace(key, value).second) ok = false;
        return ok;
    }
};

Expected ReadJson(const std::string& text, Language language) {
    Expected e;
    const auto blocks = screens::JsonLocallizationHelper::Deserialize(text);
    if (!blocks) {
        e.ok = false;
        return e;
    }
    const std::string name(platform::LanguageName(language));
    for (const auto& block : *blocks) {
        if (block.language != name) continue;
        for (const auto& [key, value] : block.dic)
            if (!e.Add(key, value)) return e;
    }
    return e;
}

Expected ReadLines(const std::string& text) {
    Expected e;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            e.ok = false;
            return e;
        }
        if (!e.Add(line.substr(0, tab), line.substr(tab + 1))) return e;
    }
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietOnce();
    fuzz::Bytes in(data, size);
    const uint8_t head = in.Next();
    const bool lines = head & 1;
    const Language language = kLanguages[(head >> 1) % std::size(kLanguages)];
    const std::string text = in.Rest();

    platform::LocalizationComponent localization;
    localization.SetLanguage(language);
    if (!lines) localization.SetLocalizationHelper(std::make_unique<screens::JsonLocallizationHelper>());
    const bool ok = localization.ParseData(text);

    const Expected expected = lines ? ReadLines(text) : ReadJson(text, language);
    const std::string bom = "\xEF\xBB\xBF";
    if (!lines && text.rfind(bom, 0) != 0) {
        const auto quick = screens::JsonLocallizationHelper::Deserialize(text);
        const auto parser = screens::JsonLocallizationHelper::Deserialize(bom + text);
        if (quick.has_value() != parser.has_value()) Finding();
        if (quick) {
            if (quick->size() != parser->size()) Finding();
            for (size_t i = 0; i < quick->size(); ++i)
                if ((*quick)[i].language != (*parser)[i].language || (*quick)[i].dic != (*parser)[i].dic)
                    Finding();
        }
    }
    if (ok != expected.ok) Finding();
    // Entries read before a failure stay; a text that is no dictionary adds nothing.
    if (localization.DictionaryCount() != expected.entries.size()) Finding();
    for (const auto& [key, value] : expected.entries)
        if (!localization.HasRawString(key) || localization.GetString(key) != value) Finding();
    return 0;
}
