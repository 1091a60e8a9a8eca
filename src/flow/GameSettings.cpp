/*
 * Keeps the player's sound, advertising and language choices in step between the running game and
 * the stored settings. ApplyStoredSettings carries stored values into the engine, the config and
 * the localization at start; the setters change the running game first and then store the choice.
 * Switching language also reloads the dictionary, fills its gaps from English and refreshes the
 * open forms. Most functions test for a missing framework module, but ApplyStoredSettings needs
 * Localization to exist once a valid language is stored.
 */
#include "flow/GameSettings.h"

#include "core/DailyPuzzle.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "flow/AssetUtility.h"
#include "flow/MyGameEntry.h"
#include "flow/ProcedurePreload.h"
#include "platform/ads/AdSdk.h"
#include "platform/engine/Engine.h"
#include "platform/engine/UIManager.h"
#include "platform/services/Assets.h"
#include "platform/services/Config.h"
#include "platform/services/Log.h"
#include "screens/JsonLocallizationHelper.h"

namespace numerge::flow {

using platform::Language;

namespace {

bool Speaks(Language language) {
    return std::find(std::begin(kMenuLanguages), std::end(kMenuLanguages), language) !=
           std::end(kMenuLanguages);
}

// Saves at once after each change; without the settings module the choice lasts only for this run.
void Store(const char* name, bool value) {
    if (auto* settings = MyGameEntry::Setting) {
        settings->SetBool(name, value);
        settings->Save();
    }
}

// A stored flag: "true" or "false"; anything else warns and gives the default.
bool StoredFlag(const char* name, bool defaultValue) {
    // The flag is read as text rather than as a bool, so that a damaged value can be told from a
    // real "false" and named in the warning.
    auto* settings = MyGameEntry::Setting;
    if (!settings || !settings->HasSetting(name)) return defaultValue;
    const std::string v = settings->GetString(name);
    if (v == "true" || v == "false") return v == "true";
    platform::Log::Warning(std::string("Setting ") + name + " has the value '" + v +
                           "' (true or false); the default is used");
    return defaultValue;
}

}  // namespace

// Call it after the device's language is set, since a stored language replaces that one. If no
// usable language is stored, the language already set stays. Nothing is written back here, so a
// day's puzzle turns ads off for the run without touching the player's stored choice.
void ApplyStoredSettings(bool languageGiven, bool adsShownByDefault) {
    platform::Engine::SetSoundMuted(StoredFlag(kMutedSetting, false));
    // The puzzle of the day shows no ads.
    const bool adsShown = !core::DailyDate() && StoredFlag(kAdsShownSetting, adsShownByDefault);
    platform::Config::Set(kAdsShownConfig, adsShown ? "true" : "false");
    auto* settings = MyGameEntry::Setting;
    // A language given by the caller wins, and the stored one is then not even checked.
    if (languageGiven || !settings || !settings->HasSetting(kLanguageSetting)) return;
    const std::string name = settings->GetString(kLanguageSetting);
    const std::optional<Language> language = platform::LanguageFromName(name);
    // A name can be a known language and still be refused, because it must also be in
    // kMenuLanguages.
    if (!language || !Speaks(*language)) {
        platform::Log::Warning("Setting " + std::string(kLanguageSetting) +
                               " names no language the game speaks ('" + name +
                               "'); the device's language is used");
        return;
    }
    MyGameEntry::Localization->SetSystemLanguage(*language);
    MyGameEntry::Localization->SetLanguage(*language);
}

void SetSoundMuted(bool muted) {
    platform::Engine::SetSoundMuted(muted);
    Store(kMutedSetting, muted);
}

bool SoundMuted() {
    return platform::Engine::SoundMuted();
}

// Turning ads off also hides the banner right away; turning them on only sets the flag.
void SetAdsShown(bool shown) {
    platform::Config::Set(kAdsShownConfig, shown ? "true" : "false");
    if (!shown) platform::AdSdk::Instance().HideBanner();
    Store(kAdsShownSetting, shown);
}

// Anything but "false" counts as shown, including a flag that was never set.
bool AdsShown() {
    return platform::Config::GetString(kAdsShownConfig, "true") != "false";
}

Language CurrentLanguage() {
    return MyGameEntry::Localization ? MyGameEntry::Localization->GetLanguage() : Language::English;
}

// Returns true only when the new dictionary is loaded and parsed; only then is the choice stored.
// An unreadable file is found before the current texts are dropped, so that failure changes
// nothing.
bool SwitchLanguage(Language language) {
    auto* loc = MyGameEntry::Localization;
    if (!loc || !Speaks(language)) return false;
    const std::string asset = AssetUtility::GetDictionaryAsset(std::string(platform::LanguageName(language)),
                                                               ProcedurePreload::kDictionaryName, false);
    const std::optional<std::string> text = platform::Assets::ReadText(asset);
    const Language before = loc->GetLanguage();
    if (!text) {
        platform::Log::Warning("The dictionary '" + asset + "' cannot be read; the language stays as it is");
        return false;
    }
    loc->SetLanguage(language);
    // The old texts must go before the new ones are parsed: a leftover key would count as present
    // in FillMissingFromEnglish and stay in the old language.
    loc->RemoveAllRawStrings();
    if (!loc->ParseData(*text)) {
        platform::Log::Warning("The dictionary '" + asset +
                               "' cannot be parsed; the language stays as it is");
        loc->SetLanguage(before);
        loc->RemoveAllRawStrings();
        const auto old = platform::Assets::ReadText(AssetUtility::GetDictionaryAsset(
            std::string(platform::LanguageName(before)), ProcedurePreload::kDictionaryName, false));
        if (old) loc->ParseData(*old);
        return false;
    }
    // Needs the new dictionary in place to see its gaps, and must run before the forms are
    // relocalized so that they pick up the English texts too.
    FillMissingFromEnglish();
    platform::UIManager::RelocalizeOpenForms();
    if (auto* settings = MyGameEntry::Setting) {
        settings->SetString(kLanguageSetting, std::string(platform::LanguageName(language)));
        settings->Save();
    }
    return true;
}

// Adds the English text for each key the current dictionary lacks and returns how many were added.
// Texts already present are not replaced, so a second call finds nothing new. It returns 0 when
// the language is English or the English dictionary cannot be read or parsed.
int FillMissingFromEnglish() {
    auto* loc = MyGameEntry::Localization;
    if (!loc || loc->GetLanguage() == Language::English) return 0;
    const std::optional<std::string> text = platform::Assets::ReadText(
        AssetUtility::GetDictionaryAsset("English", ProcedurePreload::kDictionaryName, false));
    if (!text) return 0;
    const auto blocks = screens::JsonLocallizationHelper::Deserialize(*text);
    if (!blocks) return 0;
    std::vector<std::string> taken;
    for (const auto& block : *blocks) {
        if (block.language != "English") continue;
        for (const auto& [key, value] : block.dic)
            if (!key.empty() && !loc->HasRawString(key) && loc->AddRawString(key, value))
                taken.push_back(key);
    }
    if (taken.empty()) return 0;
    std::string names;
    // The warning names at most five keys: with seven missing it lists five, then ", ...", while
    // the count still says 7.
    for (size_t i = 0; i < taken.size() && i < 5; ++i) names += (i ? ", " : "") + taken[i];
    if (taken.size() > 5) names += ", ...";
    platform::Log::Warning("The " + std::string(platform::LanguageName(loc->GetLanguage())) +
                           " dictionary lacks " + std::to_string(taken.size()) + " text" +
                           (taken.size() == 1 ? "" : "s") + " (" + names + "); they are shown in English");
    return static_cast<int>(taken.size());
}

// Each name is written in its own language, whatever language is current; one without a case here
// falls back to the platform's name for it.
std::string NativeLanguageName(Language language) {
    switch (language) {
        case Language::English:
            return "English";
        case Language::French:
            return "Français";
        case Language::German:
            return "Deutsch";
        case Language::Japanese:
            return "日本語";
        case Language::Korean:
            return "한국어";
        case Language::ChineseSimplified:
            return "简体中文";
        case Language::ChineseTraditional:
            return "繁體中文";
        default:
            return std::string(platform::LanguageName(language));
    }
}

}  // namespace numerge::flow
