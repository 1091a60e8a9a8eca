#pragma once
// The framework's language numbering, the language names used in dictionary paths and blocks, and the
// desktop's preferred locale mapped onto it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace numerge::platform {

enum class Language : int {
    Unspecified = 0,
    Afrikaans = 1,
    Albanian = 2,
    Arabic = 3,
    Basque = 4,
    Belarusian = 5,
    Bulgarian = 6,
    Catalan = 7,
    ChineseSimplified = 8,
    ChineseTraditional = 9,
    Croatian = 10,
    Czech = 11,
    Danish = 12,
    Dutch = 13,
    English = 14,
    Estonian = 15,
    Faroese = 16,
    Finnish = 17,
    French = 18,
    Georgian = 19,
    German = 20,
    Greek = 21,
    Hebrew = 22,
    Hungarian = 23,
    Icelandic = 24,
    Indonesian = 25,
    Italian = 26,
    Japanese = 27,
    Korean = 28,
    Latvian = 29,
    Lithuanian = 30,
    Macedonian = 31,
    Norwegian = 32,
    Persian = 33,
    Polish = 34,
    PortugueseBrazil = 35,
    PortuguesePortugal = 36,
    Romanian = 37,
    Russian = 38,
    SerbianCyrillic = 39,
    SerbianLatin = 40,
    Slovak = 41,
    Slovenian = 42,
    Spanish = 43,
    Swedish = 44,
    Thai = 45,
    Turkish = 46,
    Ukrainian = 47,
    Vietnamese = 48,
};
constexpr int kLanguageCount = 49;

// "English" for English; "Unspecified" for values outside the enumeration.
std::string_view LanguageName(Language language);
// The language of that name, compared without regard to case ("english", "ChineseTraditional").
std::optional<Language> LanguageFromName(std::string_view name);
// A POSIX locale ("fr_FR.UTF-8", "zh_TW", "pt_BR@euro", "de") mapped to a language; Unspecified for
// "C", "POSIX", empty or unknown tags.
Language LanguageFromLocale(std::string_view locale);
// A language given by name or by locale tag; nothing when it is neither.
std::optional<Language> ParseLanguage(std::string_view nameOrLocale);

// The desktop user's preferred language: the locale is the first set of LC_ALL, LC_MESSAGES and LANG;
// unless it is the C locale, the first known entry of the LANGUAGE list comes before it. Unspecified
// for the C locale or when nothing names a known language.
Language DeviceLanguage();
// The same choice among the languages `usable` accepts, as the desktop's message catalogues make it:
// the whole LANGUAGE list is walked for the first usable entry ("pt:de" gives German when there is
// no Portuguese), then the locale. Unspecified when none is usable.
Language DeviceLanguage(const std::function<bool(Language)>& usable);

}  // namespace numerge::platform
