// Feedback where nothing used to happen: a short toast when the shop has not enough score and when
// no reward video can be had, when a hint finds nothing that scores, when M switches the sound and
// when a used-up prop is pressed; gone again after a moment.
#include <string>

#include "FlowFixture.h"
#include "flow/GameSettings.h"
#include "platform/engine/Arrangement.h"
#include "screens/Toast.h"

namespace numerge::flow::testing {
namespace {

class ToastTest : public GameTest {
protected:
    // A key at a player's pace: after whatever the last one opened has come up.
    void PressKey(platform::Key key, platform::KeyMods mods = {}) {
        harness->Advance(0.6);
        harness->PressKey(key, mods);
    }
    void StartOnTheBoard(const std::string& ads) {
        GameOptions o;
        o.seed = 4242;
        o.language = "English";
        o.ads = ads;
        Boot(o);
        ASSERT_TRUE(ToFirstForm());
        PassTutorial();
        ASSERT_TRUE(harness->Press("StartGame"));
        PassGuide();
    }
};

TEST_F(ToastTest, TheShopSaysWhenTheScoreIsShortAndVideosSayWhenThereIsNone) {
    platform::LogCapture log;
    StartOnTheBoard("nofill");
    Mgr()->SetScore(0);
    harness->OpenForm("ShopUI", "UIPop", false);
    harness->Advance(0.5);  // the dialog came up by itself: its buttons wait a moment
    const int before = Mgr()->DaoJuCount(0);
    ASSERT_TRUE(harness->Press("Buy(0)"));
    EXPECT_EQ(Mgr()->DaoJuCount(0), before);
    EXPECT_EQ(harness->Text("txt_toast"), "Not enough score");
    harness->Advance(screens::kToastSeconds + 0.1);
    EXPECT_FALSE(harness->IsVisible("txt_toast")) << "the toast goes by itself";

    ASSERT_TRUE(harness->Press("BuyByAd(0)"));
    ASSERT_TRUE(harness->AdvanceUntil([] { return !platform::UIManager::GetUIForm("LoadingUI"); }, 10));
    EXPECT_EQ(OpenForms().front(), "ShopUI");
    EXPECT_EQ(harness->Text("txt_toast"), "No video available right now");
    EXPECT_EQ(Mgr()->DaoJuCount(0), before);
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 0);
}

// Each toast lies wholly on the screen, whatever its shape, and clear of the ad banner's strip.
TEST_F(ToastTest, AToastLiesInsideTheScreenInEveryArrangement) {
    StartOnTheBoard("nofill");
    Mgr()->SetScore(0);
    const std::pair<float, float> shapes[] = {{1080, 1920}, {1920, 1080}, {1440, 1920}, {2560, 1080}};
    for (auto [w, h] : shapes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        platform::Engine::SetScreenSize({w, h});
        harness->Advance(0.1);
        const int shop = harness->OpenForm("ShopUI", "UIPop", false);
        harness->Advance(0.5);
        ASSERT_TRUE(harness->Press("Buy(0)"));
        platform::Node* toast = harness->FindNode("toast");
        ASSERT_NE(toast, nullptr);
        const platform::Vec2 c = toast->WorldPosition(), size = toast->Size();
        const platform::Vec2 screen = platform::Arrangements::DesignSize();
        EXPECT_GE(c.x - size.x / 2, 0);
        EXPECT_LE(c.x + size.x / 2, screen.x);
        EXPECT_GE(c.y - size.y / 2, 0);
        EXPECT_LE(c.y + size.y / 2, screen.y - 150) << "clear of the banner's strip at the bottom";
        platform::UIManager::CloseUIForm(shop);
        harness->Advance(screens::kToastSeconds);
    }
}

TEST_F(ToastTest, HintSoundAndUsedUpPropsAnswerWithAToast) {
    StartOnTheBoard("fill");
    ASSERT_TRUE(harness->AdvanceUntil([] { return !Play()->IsHandleNode(); }, 5));
    // H on a board where nothing can score.
    for (int r = 0; r < core::kBoardRows; ++r)
        for (int c = 0; c < core::kBoardCols; ++c)
            Play()->NodeMap().at({r, c})->SetValue(100 * (r * 7 + c) + 50);
    PressKey(platform::Key::H);
    EXPECT_EQ(harness->Text("txt_toast"), "No scoring move");
    EXPECT_FALSE(Play()->IsHintShown());

    // M: the sound goes off and on, each time said, and kept for the next start.
    PressKey(platform::Key::M);
    EXPECT_TRUE(platform::Engine::SoundMuted());
    EXPECT_EQ(harness->Text("txt_toast"), "Sound off");
    PressKey(platform::Key::M);
    EXPECT_FALSE(platform::Engine::SoundMuted());
    EXPECT_EQ(harness->Text("txt_toast"), "Sound on");

    // A prop with none left looks disabled and says how to get one.
    const auto shuffle = static_cast<int>(core::DaoJuEnum::DaLuan);
    Mgr()->SetDaoJuCount(shuffle, 0);
    Play()->InitDaojuNumberStr();
    const auto grey = harness->ImageColor("btn_daluan");
    EXPECT_NE(grey, harness->ImageColor("btn_pause"));
    ASSERT_TRUE(harness->Press("UseDaLuan"));
    EXPECT_EQ(harness->Text("txt_toast"), "None left: the shop sells “Shuffle” between levels.");
    Mgr()->SetDaoJuCount(shuffle, 2);
    Play()->InitDaojuNumberStr();
    EXPECT_EQ(harness->ImageColor("btn_daluan"), harness->ImageColor("btn_pause"));  // the bar's own blue

    // Without a sound device the menu says so, and so does M.
    platform::Engine::SetSoundDevice(false);
    PressKey(platform::Key::M);
    EXPECT_EQ(harness->Text("txt_toast"), "No sound device");
    PressKey(platform::Key::F10);
    EXPECT_EQ(harness->Text("btn_sound_label"), "Sound: No sound device");
    platform::Engine::SetSoundDevice(true);
    PressKey(platform::Key::Escape);
    PressKey(platform::Key::M);
    EXPECT_EQ(harness->Text("txt_toast"), "Sound on");
    PressKey(platform::Key::M);
    EXPECT_EQ(platform::Log::ErrorCount(), 0);
    Stop();
    Boot();
    EXPECT_TRUE(platform::Engine::SoundMuted()) << "M is remembered as the menu's switch is";
}

}  // namespace
}  // namespace numerge::flow::testing
