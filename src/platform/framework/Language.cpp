/*
 * Turns language names, locale tags and the environment's locale settings into Language values,
 * and values back into names. Names go through one table indexed by the enumeration; locale tags
 * are split into a language part and the rest, then settled by rule for Chinese, Portuguese and
 * Serbian and by a second table otherwise. ParseLanguage tries the name first and the tag second.
 * DeviceLanguage reads the environment afresh on each call and sends what it finds through the
 * same tag mapping.
 */
#include "platform/framework/Language.h"

#include <array>
#include <cctype>
#include <cstdlib>

namespace numerge::platform {

namespace {

// The position is the enumeration's value: LanguageName indexes with it and LanguageFromName casts
// it back, so the order must match the enum (English is 14 in both). A missing entry would still
// compile and leave an empty name at the end, which empty input would then match.
constexpr std::array<std::string_view, kLanguageCount> kNames = {
    "Unspecified",
    "Afrikaans",
    "Albanian",
    "Arabic",
    "Basque",
    "Belarusian",
    "Bulgarian",
    "Catalan",
    "ChineseSimplified",
    "ChineseTraditional",
    "Croatian",
    "Czech",
    "Danish",
    "Dutch",
    "English",
    "Estonian",
    "Faroese",
    "Finnish",
    "French",
    "Georgian",
    "German",
    "Greek",
    "Hebrew",
    "Hungarian",
    "Icelandic",
    "Indonesian",
    "Italian",
    "Japanese",
    "Korean",
    "Latvian",
    "Lithuanian",
    "Macedonian",
    "Norwegian",
    "Persian",
    "Polish",
    "PortugueseBrazil",
    "PortuguesePortugal",
    "Romanian",
    "Russian",
    "SerbianCyrillic",
    "SerbianLatin",
    "Slovak",
    "Slovenian",
    "Spanish",
    "Swedish",
    "Thai",
    "Turkish",
    "Ukrainian",
    "Vietnamese",
};

// Codes must be lower case, because they are compared exactly with a lowered tag. Several codes
// may share a language, as "he" and "iw" do.
struct LocaleEntry {
    std::string_view code;  // ISO 639 language code
    Language language;
};

// Languages that need only the language part of the tag.
constexpr LocaleEntry kLocaleTable[] = {
    {"af", Language::Afrikaans},  {"sq", Language::Albanian},   {"ar", Language::Arabic},
    {"eu", Language::Basque},     {"be", Language::Belarusian}, {"bg", Language::Bulgarian},
    {"ca", Language::Catalan},    {"hr", Language::Croatian},   {"cs", Language::Czech},
    {"da", Language::Danish},     {"nl", Language::Dutch},      {"en", Language::English},
    {"et", Language::Estonian},   {"fo", Language::Faroese},    {"fi", Language::Finnish},
    {"fr", Language::French},     {"ka", Language::Georgian},   {"de", Language::German},
    {"el", Language::Greek},      {"he", Language::Hebrew},     {"iw", Language::Hebrew},
    {"hu", Language::Hungarian},  {"is", Language::Icelandic},  {"id", Language::Indonesian},
    {"in", Language::Indonesian}, {"it", Language::Italian},    {"ja", Language::Japanese},
    {"ko", Language::Korean},     {"lv", Language::Latvian},    {"lt", Language::Lithuanian},
    {"mk", Language::Macedonian}, {"nb", Language::Norwegian},  {"nn", Language::Norwegian},
    {"no", Language::Norwegian},  {"fa", Language::Persian},    {"pl", Language::Polish},
    {"ro", Language::Romanian},   {"ru", Language::Russian},    {"sk", Language::Slovak},
    {"sl", Language::Slovenian},  {"es", Language::Spanish},    {"sv", Language::Swedish},
    {"th", Language::Thai},       {"tr", Language::Turkish},    {"uk", Language::Ukrainian},
    {"vi", Language::Vietnamese},
};

std::string Lower(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
    // bytes, hence the cast to unsigned char.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Unset and set-to-nothing both come back empty. The view points into the environment's own
// storage, so it must not outlive a change to that variable.
std::string_view EnvValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string_view(v) : std::string_view();
}

}  // namespace

std::string_view LanguageName(Language language) {
    int v = static_cast<int>(language);
    if (v < 0 || v >= kLanguageCount) return kNames[0];
    return kNames[static_cast<size_t>(v)];
}

std::optional<Language> LanguageFromName(std::string_view name) {
    std::string wanted = Lower(name);
    // Index 0 takes part, so "unspecified" gives an optional that holds Unspecified, not nullopt.
    for (size_t i = 0; i < kNames.size(); ++i)
        if (Lower(kNames[i]) == wanted) return static_cast<Language>(i);
    return std::nullopt;
}

Language LanguageFromLocale(std::string_view locale) {
    // The "@latin" modifier names the script; then strip the codeset and modifier: "zh_TW.UTF-8@x" ->
    // "zh_TW".
    const bool latinModifier = Lower(locale).find("@latin") != std::string::npos;
    // With neither mark present, end is npos and substr keeps the whole tag.
    size_t end = locale.find_first_of(".@");
    std::string tag = Lower(locale.substr(0, end));
    if (tag.empty() || tag == "c" || tag == "posix") return Language::Unspecified;
    // Hyphenated tags are accepted too: "zh-Hant-TW" becomes "zh_hant_tw", giving lang "zh" and
    // rest "hant_tw".
    for (char& c : tag)
        if (c == '-') c = '_';
    size_t sep = tag.find('_');
    std::string lang = tag.substr(0, sep);
    std::string rest = sep == std::string::npos ? std::string() : tag.substr(sep + 1);

    if (lang == "zh") {
        // Traditional script for Taiwan, Hong Kong and Macau, or when the script is named.
        if (rest.find("hant") != std::string::npos) return Language::ChineseTraditional;
        // A named script outranks the region, so "zh_Hans_HK" is Simplified although "zh_HK" is
        // Traditional.
        if (rest.find("hans") != std::string::npos) return Language::ChineseSimplified;
        if (rest == "tw" || rest == "hk" || rest == "mo") return Language::ChineseTraditional;
        return Language::ChineseSimplified;
    }
    // A bare "pt" leaves rest empty and so means Portugal.
    if (lang == "pt") return rest == "br" ? Language::PortugueseBrazil : Language::PortuguesePortugal;
    // The script may come from the modifier, as in "sr_RS@latin", which the cut above removed from
    // tag, or from a subtag, as in "sr_Latn_RS".
    if (lang == "sr")
        return latinModifier || rest.find("latn") != std::string::npos ? Language::SerbianLatin
                                                                       : Language::SerbianCyrillic;
    // The region plays no part here: "de_AT" and "de" both give German.
    for (const LocaleEntry& e : kLocaleTable)
        if (e.code == lang) return e.language;
    return Language::Unspecified;
}

std::optional<Language> ParseLanguage(std::string_view nameOrLocale) {
    if (auto byName = LanguageFromName(nameOrLocale)) return byName;
    Language byLocale = LanguageFromLocale(nameOrLocale);
    // From a tag, Unspecified means no match, so "C" ends as nullopt.
    if (byLocale != Language::Unspecified) return byLocale;
    return std::nullopt;
}

Language DeviceLanguage() {
    return DeviceLanguage([](Language) { return true; });
}

Language DeviceLanguage(const std::function<bool(Language)>& usable) {
    // As the desktop's message catalogues choose: the first of LC_ALL, LC_MESSAGES and LANG that is
    // set is the locale; unless that is the C locale, the LANGUAGE list of preferences comes first.
    std::string_view locale;
    // An empty variable falls through to the next one, but a non-empty value ends the search even
    // if its language is unknown.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = EnvValue(var);
        if (!locale.empty()) break;
    }
    std::string lowered = Lower(locale);
    // This has to return before LANGUAGE is read, so that the list has no effect under the C
    // locale. The rfind at position 0 is a prefix test that catches "C.UTF-8".
    if (locale.empty() || lowered == "c" || lowered.rfind("c.", 0) == 0 || lowered == "posix")
        return Language::Unspecified;
    std::string_view list = EnvValue("LANGUAGE");
    while (!list.empty()) {
        size_t colon = list.find(':');
        Language l = LanguageFromLocale(list.substr(0, colon));
        // Unspecified is tested first, so usable is never asked about it. Empty entries between
        // two colons map to Unspecified and are passed over.
        if (l != Language::Unspecified && usable(l)) return l;
        // The last entry has no colon. Without this break, npos + 1 would wrap to 0, nothing would
        // be removed and the loop would not end.
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    const Language l = LanguageFromLocale(locale);
    return l != Language::Unspecified && usable(l) ? l : Language::Unspecified;
}

}  // namespace numerge::platform
