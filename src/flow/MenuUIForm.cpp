/*
 * Runs the menu and its text pages on top of the settings functions. Each settings button changes
 * one value through GameSettings or PaletteSetting and then calls RefreshLabels, which reads every
 * state back instead of keeping a copy in the form. The page buttons open InfoUI with a page name
 * as opening data, and InfoUI builds its title and body from that name when it opens.
 * RegisterMenuForms has to run before either form can be opened by name.
 */
#include "flow/MenuUIForm.h"

#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "core/GlobalCtr.h"
#include "core/GlobalMgr.h"
#include "core/NodeColors.h"
#include "core/Statistics.h"
#include "core/Texts.h"
#include "flow/GameSettings.h"
#include "flow/PaletteSetting.h"
#include "platform/engine/Engine.h"
#include "platform/engine/UIManager.h"
#include "screens/GuideUIForm.h"
#include "screens/HelpUIForm.h"

namespace numerge::flow {

namespace {

std::string L(const std::string& key) {
    return platform::UIManager::Localize(key);
}

// A palette without a case of its own gets the default palette's label.
std::string PaletteKey(core::Palette p) {
    switch (p) {
        case core::Palette::Colorblind:
            return "Menu.Palette.Colorblind";
        case core::Palette::Contrast:
            return "Menu.Palette.Contrast";
        default:
            return "Menu.Palette.Default";
    }
}

// Whole hours and two-digit minutes, with the seconds dropped: 3725.9 becomes 3725, so h is 1 and
// m is 62 % 60 = 2, shown as "02". Hours do not wrap at a day: 90000 seconds give 25 and "00".
std::string Duration(double seconds) {
    const long long s = static_cast<long long>(std::floor(seconds));
    const long long h = s / 3600, m = s / 60 % 60;
    return core::Localized("Stats.Duration", {std::to_string(h), (m < 10 ? "0" : "") + std::to_string(m)});
}

// The ten best results, a line each: place, score, level, day.
std::string BestTable(const std::vector<core::BestResult>& best) {
    if (best.empty()) return L("Stats.NoScores");
    std::string out;
    // Entries keep the order of the list, since nothing is sorted here; the place is simply the
    // index plus one. The break goes before each entry but the first, so the text does not end in
    // an empty line.
    for (size_t i = 0; i < best.size(); ++i) {
        if (i) out += "\n";
        out += core::Localized("Stats.Entry", {std::to_string(i + 1), std::to_string(best[i].score),
                                               std::to_string(best[i].level), best[i].date});
    }
    return out;
}

// A figure that only a finished game gives shows a dash until there is one.
std::string Figure(long long value) {
    // Zero and negative values both count as no figure yet.
    return value > 0 ? std::to_string(value) : "\u2013";
}

}  // namespace

void RegisterMenuForms() {
    platform::UIManager::RegisterForm("MenuUI", [] { return std::make_unique<MenuUIForm>(); });
    platform::UIManager::RegisterForm("InfoUI", [] { return std::make_unique<InfoUIForm>(); });
}

void OpenMenu() {
    // A second request while the menu is open leaves the open one as it is.
    if (platform::UIManager::GetUIForm("MenuUI")) return;
    // Over whatever is on top, in its group: over a dialog the menu must not open beneath it.
    platform::UIFormLogic* top = platform::UIManager::KeyForm();
    // With no form on top the menu goes into "UIWindow". The false leaves the covered form
    // unpaused.
    platform::UIManager::OpenUIForm("MenuUI", top ? top->GroupName() : "UIWindow", false);
}

void MenuUIForm::OnInit(void* userData) {
    (void)userData;
    // Help and shortcuts open the same form on different pages, while statistics and About share
    // InfoUI through ShowPage.
    Bind("btn_help", "ShowHelp", [] { screens::HelpUIForm::Open(screens::HelpUIForm::kRules); });
    Bind("btn_tutorial", "ReplayTutorial", [] { screens::GuideUIForm::OpenReplay(); });
    Bind("btn_sound", "ToggleSound", [this] { ToggleSound(); });
    Bind("btn_language", "NextLanguage", [this] { NextLanguage(); });
    Bind("btn_palette", "NextPalette", [this] { NextPalette(); });
    Bind("btn_ads", "ToggleAds", [this] { ToggleAds(); });
    Bind("btn_stats", "ShowStatistics", [this] { ShowPage("Statistics"); });
    Bind("btn_shortcuts", "ShowShortcuts", [] { screens::HelpUIForm::Open(screens::HelpUIForm::kKeys); });
    Bind("btn_about", "ShowAbout", [this] { ShowPage("About"); });
    Bind("btn_close", "CloseMenu", [this] { Close(); });
}

// Labels are read afresh at each enabling, so a setting changed while the menu was away shows its
// present value.
void MenuUIForm::OnEnable() {
    RefreshLabels();
}

bool MenuUIForm::OnBackKey() {
    Close();
    return true;
}

void MenuUIForm::RefreshLabels() {
    // A missing sound device takes precedence over the mute setting, so the label then reads the
    // same whether sound is muted or not.
    const char* sound = !platform::Engine::HasSoundDevice() ? "Menu.NoSoundDevice"
                        : SoundMuted()                      ? "Menu.Off"
                                                            : "Menu.On";
    Find("btn_sound_label")->SetText(L("Menu.Sound") + ": " + L(sound));
    // The language is shown by its own name for itself, so a player can recognise it whatever
    // dictionary is loaded.
    Find("btn_language_label")->SetText(L("Menu.Language") + ": " + NativeLanguageName(CurrentLanguage()));
    Find("btn_palette_label")->SetText(L("Menu.Palette") + ": " + L(PaletteKey(core::CurrentPalette())));
    Find("btn_ads_label")->SetText(L("Menu.Ads") + ": " + L(AdsShown() ? "Menu.Shown" : "Menu.Hidden"));
}

void MenuUIForm::ToggleSound() {
    SetSoundMuted(!SoundMuted());
    RefreshLabels();
}

void MenuUIForm::NextLanguage() {
    const platform::Language now = CurrentLanguage();
    auto it = std::find(std::begin(kMenuLanguages), std::end(kMenuLanguages), now);
    const size_t count = std::size(kMenuLanguages);
    // Steps through the menu's order as a ring: from index 0 to 1, and from the last, (6 + 1) % 7
    // = 0, back to English. A current language that is not in the list also leads to index 0.
    const size_t next = it == std::end(kMenuLanguages)
                            ? 0
                            : (static_cast<size_t>(it - std::begin(kMenuLanguages)) + 1) % count;
    // When the dictionary cannot be read the language stays as it was, and the refresh below then
    // shows the old name again.
    SwitchLanguage(kMenuLanguages[next]);
    RefreshLabels();
}

void MenuUIForm::NextPalette() {
    const core::Palette now = core::CurrentPalette();
    auto it = std::find(core::kPalettes.begin(), core::kPalettes.end(), now);
    // The same ring as in NextLanguage, with its length taken from kPalettes, so a palette added
    // there joins the cycle without a change here; its label still needs a case in PaletteKey.
    const size_t next =
        it == core::kPalettes.end()
            ? 0
            : (static_cast<size_t>(it - core::kPalettes.begin()) + 1) % core::kPalettes.size();
    ChoosePalette(core::kPalettes[next]);
    RefreshLabels();
}

void MenuUIForm::ToggleAds() {
    SetAdsShown(!AdsShown());
    RefreshLabels();
}

void MenuUIForm::ShowPage(const std::string& page) {
    // Opening data is a pointer to non-const, so the name is copied into a local first. That
    // pointer is good only until this method returns, which is why OnOpen has to copy the string
    // and not keep the address.
    std::string name = page;
    platform::UIManager::OpenUIForm("InfoUI", GroupName(), false, &name);
}

void InfoUIForm::OnInit(void* userData) {
    (void)userData;
    Bind("btn_close", "CloseInfo", [this] { Close(); });
}

void InfoUIForm::OnOpen(void* userData) {
    // The data must point to a std::string, because the cast cannot check it; opening without data
    // shows About.
    m_page = userData ? *static_cast<const std::string*>(userData) : std::string("About");
    Find("txt_title")->SetText(PageTitle(m_page));
    Find("txt_body")->SetText(PageText(m_page));
}

bool InfoUIForm::OnBackKey() {
    Close();
    return true;
}

std::string InfoUIForm::PageTitle(const std::string& page) {
    // A name other than "Statistics" falls to About here and in PageText alike, so title and body
    // stay in step.
    if (page == "Statistics") return L("Menu.Statistics");
    return L("Menu.About");
}

std::string InfoUIForm::PageText(const std::string& page) {
    if (page == "Statistics") {
        const core::StatisticsRecord& r = core::Statistics::I().Record();
        // Shows the larger of the recorded best and the manager's top score: a record of 900 with
        // a top score of 1200 gives 1200. Without a manager the record stands alone.
        long long best = r.bestScore;
        if (auto* mgr = core::GlobalCtr::I().globalMgr) best = std::max<long long>(best, mgr->TopScore());
        // Games and merges are plain counts, shown even at 0; level, score and chain go through
        // Figure and show a dash instead.
        return L("Stats.GamesPlayed") + ": " + std::to_string(r.gamesPlayed) + "\n" + L("Stats.BestLevel") +
               ": " + Figure(r.bestLevel) + "\n" + L("Stats.BestScore") + ": " + Figure(best) + "\n" +
               L("Stats.TotalMerges") + ": " + std::to_string(r.totalMerges) + "\n" +
               L("Stats.LongestChain") + ": " + Figure(r.longestChain) + "\n" + L("Stats.TimePlayed") + ": " +
               Duration(r.secondsPlayed) + "\n\n" + L("Stats.BestScores") + ":\n" + BestTable(r.best);
    }
    return L("About.Text") + "\n" + std::string("Numerge ") + NUMERGE_VERSION;
}

}  // namespace numerge::flow
