#pragma once
// The player's settings from the menu, kept in the settings store beside the save (never inside it):
// sound, language, and whether simulated advertising is shown. The palette has its own place
// (PaletteSetting.h).
#include <string>

#include "platform/framework/Language.h"

namespace numerge::flow {

inline constexpr const char* kMutedSetting = "Sound.Muted";
inline constexpr const char* kLanguageSetting = "Display.Language";
inline constexpr const char* kAdsShownSetting = "Ads.Shown";
// The configuration value the ad bridge and the ad overlay read ("true" or "false").
inline constexpr const char* kAdsShownConfig = "ads.shown";

// The seven languages the game speaks, in the menu's order.
inline constexpr platform::Language kMenuLanguages[] = {
    platform::Language::English,           platform::Language::French, platform::Language::German,
    platform::Language::Japanese,          platform::Language::Korean, platform::Language::ChineseSimplified,
    platform::Language::ChineseTraditional};

// At start, before the first dictionary is read: the remembered language (unless one was given on
// the command line), sound and advertising (`adsShownByDefault` until the player chooses). A stored
// value that makes no sense gives a warning and the default.
void ApplyStoredSettings(bool languageGiven, bool adsShownByDefault = true);

void SetSoundMuted(bool muted);
bool SoundMuted();
void SetAdsShown(bool shown);
bool AdsShown();
// Switches the language at once: reads its dictionary, relabels every open form and remembers it.
// False (with a warning, nothing changed) when the dictionary cannot be read.
bool SwitchLanguage(platform::Language language);
platform::Language CurrentLanguage();
// Texts the current language's dictionary lacks (a help page added since it was translated) are
// taken from the English one, with one warning naming them. Returns how many were taken.
int FillMissingFromEnglish();

// The language's own name for itself ("Français", "日本語").
std::string NativeLanguageName(platform::Language language);

}  // namespace numerge::flow
