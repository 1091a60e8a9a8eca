// The menu as the player meets it: reached from the start screen (its button, F10), every setting
// taking effect at once and still set after a restart of the game, statistics and the best score
// shown, and damaged settings or statistics files kept aside with the defaults used.
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "core/NodeColors.h"
#include "core/PlayUIForm.h"
#include "core/Statistics.h"
#include "platform/ads/AdSdk.h"
#include "platform/services/Config.h"
#include "screens/AdBridge.h"

namespace numerge::flow::testing {
namespace {

using platform::Key;

// Each test boots the game on the fixture's data folder, drives it with harness presses and checks
// labels, engine state and files. The restart tests call Stop and then Start on the same folder,
// so whatever is expected afterwards has to survive the first run.
class MenuTest : public GameTest {
protected:
    // The configuration is static and outlives the fixture object, so a value left in it would
    // reach the next test.
    void TearDown() override {
        GameTest::TearDown();
        platform::Config::Clear();
    }
    // Ends with StartUI as the only open form, which the tests rely on before their first press.
    // It returns void because the ASSERT macros need that. With an empty language the options name
    // none, so a restart shows what was remembered.
    void Start(const std::string& language = "") {
        GameOptions o;
        o.seed = 4242;
        o.language = language;
        Boot(o);
        ASSERT_TRUE(ToFirstForm());
        // A new folder opens the tutorial first, while a restart on a used folder goes straight to
        // the start screen; both paths meet here.
        if (platform::UIManager::GetUIForm("GuideUI")) PassTutorial();
        ASSERT_EQ(OpenForms(), std::vector<std::string>{"StartUI"});
    }
    std::string Label(const std::string& button) const { return harness->Text(button + "_label"); }
    // Names in the folder that begin with the prefix: rfind with position 0 can match only at the
    // start. The directory order is unspecified, so comparing with a literal list is reliable only
    // for up to one name.
    static std::vector<std::string> Kept(const fs::path& dir, const std::string& prefix) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind(prefix, 0) == 0)
                names.push_back(e.path().filename().string());
        return names;
    }
};

TEST_F(MenuTest, SettingsTakeEffectAtOnceAndOutliveARestart) {
    Start("English");
    ASSERT_TRUE(harness->Press("OpenMenu"));
    ASSERT_EQ(OpenForms().front(), "MenuUI");
    EXPECT_EQ(Label("btn_sound"), "Sound: On");
    EXPECT_EQ(Label("btn_language"), "Language: English");
    EXPECT_EQ(Label("btn_palette"), "Colours: Default");
    EXPECT_EQ(Label("btn_ads"), "Advertising: Shown");

    ASSERT_TRUE(harness->Press("ToggleSound"));
    EXPECT_TRUE(platform::Engine::SoundMuted());
    EXPECT_EQ(Label("btn_sound"), "Sound: Off");
    ASSERT_TRUE(harness->Press("NextPalette"));
    EXPECT_EQ(core::CurrentPalette(), core::Palette::Colorblind);
    ASSERT_TRUE(harness->Press("ToggleAds"));
    EXPECT_EQ(Label("btn_ads"), "Advertising: Hidden");
    // The language switches at once, on the menu and on the start screen beneath it.
    ASSERT_TRUE(harness->Press("NextLanguage"));
    EXPECT_EQ(Label("btn_language"), "Langue: Français");
    EXPECT_EQ(harness->Text("txt_title"), "Menu");
    EXPECT_EQ(platform::UIManager::GetUIForm("StartUI")->Find("btn_start_label")->GetText(), "Jouer");
    harness->Advance(0.5);  // a key at a player's pace after the last form change
    harness->PressKey(Key::Escape);
    EXPECT_EQ(OpenForms(), std::vector<std::string>{"StartUI"});

    // A new process on the same folder: every choice is back, none of them inside the save file.
    Stop();
    platform::Config::Clear();
    Start();
    EXPECT_TRUE(platform::Engine::SoundMuted());
    EXPECT_EQ(core::CurrentPalette(), core::Palette::Colorblind);
    EXPECT_EQ(harness->Text("btn_start_label"), "Jouer");
    harness->Advance(0.5);  // a key at a player's pace after the last form change
    harness->PressKey(Key::F10);
    ASSERT_EQ(OpenForms().front(), "MenuUI");
    EXPECT_EQ(Label("btn_sound"), "Son: coupé");
    EXPECT_EQ(Label("btn_ads"), "Publicité: masquée");
    EXPECT_EQ(ReadFile(SaveFile()).find("Palette"), std::string::npos);
    const std::string settings = ReadFile(data.Path() / "Settings.json");
    for (const char* key : {"Sound.Muted", "Display.Language", "Display.Palette", "Ads.Shown"})
        EXPECT_NE(settings.find(key), std::string::npos) << key;
    EXPECT_EQ(platform::Log::ErrorCount(), 0);
}

TEST_F(MenuTest, WithAdvertisingOffNoBannerOrInterstitialShows) {
    Start("English");
    auto* ads = platform::SimulatedAdNetwork::Active();
    ASSERT_NE(ads, nullptr);
    // Asks for a banner and gives the request two seconds to be answered. The same steps run with
    // advertising off and on, so the final true shows that the earlier false came from the setting
    // and not from too short a wait.
    auto bannerAfterAsking = [&] {
        screens::AdBridge::I().Call("banner_load_show");
        harness->Advance(2);
        return ads->IsBannerShown();
    };
    ASSERT_TRUE(harness->Press("OpenMenu"));
    ASSERT_TRUE(harness->Press("ToggleAds"));
    EXPECT_FALSE(bannerAfterAsking());
    screens::AdBridge::I().Call("interstitialFull_load");
    screens::AdBridge::I().Call("interstitialFull_show");
    harness->Advance(2);
    EXPECT_TRUE(ads->OverlaysOnScreen().empty());
    ASSERT_TRUE(harness->Press("ToggleAds"));
    EXPECT_TRUE(bannerAfterAsking()) << "shown again once switched back on";
}

TEST_F(MenuTest, StatisticsAndTheBestScoreAreShown) {
    Start("English");
    // Before the first game: dashes where a game's figures will stand, not a best of 0.
    EXPECT_EQ(harness->Text("txt_best"), "Best score: –");
    ASSERT_TRUE(harness->Press("OpenMenu"));
    ASSERT_TRUE(harness->Press("ShowStatistics"));
    for (const char* line : {"Best level: –", "Best score: –", "Longest chain: –", "Time played: 0 h 00 min",
                             "Best scores:\nNo finished level yet."})
        EXPECT_NE(harness->Text("txt_body").find(line), std::string::npos) << line;
    harness->Advance(0.6);
    harness->PressKey(Key::Escape);
    harness->Advance(0.6);
    harness->PressKey(Key::Escape);
    harness->Advance(0.6);
    ASSERT_TRUE(harness->Press("StartGame"));
    for (const char* step : {"NextStep2", "NextStep3", "NextStep4", "NextStep5", "HideGuideMask"})
        ASSERT_TRUE(harness->Press(step));
    ASSERT_TRUE(harness->AdvanceUntil([] { return !Play()->IsHandleNode(); }, 10));
    const std::optional<core::BoardPos> merge = MergeCell(*Play());
    ASSERT_TRUE(merge);
    harness->Tap(Play()->CellAnchor(*merge));
    ASSERT_TRUE(harness->AdvanceUntil([] { return !Play()->IsHandleNode(); }, 20));
    ASSERT_GT(Mgr()->Score(), 0);
    harness->Advance(5);
    const int best = Mgr()->TopScore();
    ASSERT_TRUE(harness->Press("BackMenuUI"));
    EXPECT_EQ(harness->Text("txt_best"), "Best score: " + std::to_string(best));

    ASSERT_TRUE(harness->Press("OpenMenu"));
    ASSERT_TRUE(harness->Press("ShowStatistics"));
    ASSERT_EQ(OpenForms().front(), "InfoUI");
    const std::string text = harness->Text("txt_body");
    const core::StatisticsRecord s =
        core::Statistics::I().Record();  // a copy: the next process reads the file again
    EXPECT_EQ(s.gamesPlayed, 1);
    EXPECT_GE(s.totalMerges, 1);
    EXPECT_GE(s.longestChain, 1);
    EXPECT_GT(s.secondsPlayed, 4);
    for (const std::string& line : std::vector<std::string>{
             "Games played: 1", "Best level: 1", "Best score: " + std::to_string(best),
             "Merges in all: " + std::to_string(s.totalMerges),
             "Longest chain: " + std::to_string(s.longestChain), std::string("Time played: 0 h 00 min")})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    harness->Advance(0.5);  // a key at a player's pace after the last form change
    harness->PressKey(Key::Escape);
    EXPECT_EQ(OpenForms().front(), "MenuUI");

    // Kept beside the save for the next process.
    Stop();
    Start();
    EXPECT_EQ(core::Statistics::I().Record().totalMerges, s.totalMerges);
    EXPECT_EQ(harness->Text("txt_best"), "Best score: " + std::to_string(best));

    // The result dialogs show the final score, its goal and the best score.
    harness->OpenForm("FailUI", "UIPop", false);
    EXPECT_EQ(harness->Text("txt_result"), "Score " + std::to_string(Mgr()->Score()) + " of a goal of 500");
    EXPECT_EQ(harness->Text("txt_finalScore"), "Best score: " + std::to_string(best));
}

TEST_F(MenuTest, DamagedSettingsOrStatisticsAreKeptAsideAndTheDefaultsUsed) {
    // Two kinds of damage, written before the boot that reads them: this text breaks off inside a
    // value and is not valid JSON, while the statistics below parse but hold a negative count.
    WriteFile(data.Path() / "Settings.json", "{\"Sound.Muted\": tru");
    WriteFile(data.Path() / "Statistics.json", "{\"gamesPlayed\": -4}");
    Start("English");
    EXPECT_FALSE(platform::Engine::SoundMuted());
    EXPECT_EQ(core::Statistics::I().Record(), core::StatisticsRecord{});
    EXPECT_EQ(Kept(data.Path(), "Settings.json.damaged"),
              std::vector<std::string>{"Settings.json.damaged-1"});
    EXPECT_EQ(Kept(data.Path(), "Statistics.json.damaged"),
              std::vector<std::string>{"Statistics.json.damaged-1"});
    // The kept copy holds the damaged text unchanged.
    EXPECT_EQ(ReadFile(data.Path() / "Settings.json.damaged-1"), "{\"Sound.Muted\": tru");
    // A choice now writes fresh files beside the kept ones.
    ASSERT_TRUE(harness->Press("OpenMenu"));
    ASSERT_TRUE(harness->Press("ToggleSound"));
    EXPECT_NE(ReadFile(data.Path() / "Settings.json").find("Sound.Muted"), std::string::npos);
    // Still one: saving the new choice set no second file aside.
    EXPECT_EQ(Kept(data.Path(), "Settings.json.damaged").size(), 1u);
    EXPECT_EQ(platform::Log::ErrorCount(), 0);
}

}  // namespace
}  // namespace numerge::flow::testing
