// The victory, task, fail and restart dialogs: the level settled as the victory dialog opens, reward
// videos, the interstitial on the shared ad timer, revive and restart, and taps kept from what lies
// beneath.
#include <climits>

#include "ScreensFixture.h"
#include "screens/VictoryUIForm.h"

namespace numerge::screens::testing {
namespace {

using platform::AdKind;

class ResultDialogsTest : public ScreensTest {
protected:
    void Win(int level, int score) {
        mgr->SetLevel(level);
        mgr->SetScore(score);
        victoryId = Open("VictoryUI");
    }
    bool VictoryButtons(bool interactable) const {
        return Interactable("btn_reward") == interactable && Interactable("btn_shop") == interactable &&
               Interactable("btn_continue") == interactable;
    }
    bool FailButtons(bool interactable) const {
        return Interactable("btn_revive") == interactable && Interactable("btn_restart") == interactable;
    }
    // The play screen stand-in with a clock about to run out on a score short of the goal.
    StandInPlayScreen* LoseARun() {
        mgr->SetLevel(1);
        mgr->SetScore(100);
        mgr->SetTimer(0.5f);
        Open("PlayUI", "UIWindow", true);
        auto* play = Form<StandInPlayScreen>("PlayUI");
        EXPECT_TRUE(WaitFor([this] { return IsOpen("FailUI"); }, 2));
        return play;
    }
    int victoryId = 0;
};

TEST_F(ResultDialogsTest, VictorySettlesTheLevelAsItOpens) {
    Win(2, 1500);
    EXPECT_EQ(Text("txt_score"), "1500");
    EXPECT_EQ(Text("txt_gola"), "1200");
    EXPECT_EQ(Text("txt_residue"), "300");
    EXPECT_EQ(Text("txt_rewardScore"), "200");
    EXPECT_EQ(mgr->Level(), 3);
    EXPECT_EQ(mgr->Score(), 300);
    EXPECT_TRUE(VictoryButtons(true));
}

TEST_F(ResultDialogsTest, TheRewardOnOfferFollowsTheNewLevelAndHoldsAtIntMax) {
    const struct {
        int level;  // the level just finished
        const char* reward;
    } cases[] = {{1, "100"},     {2, "200"},    {4, "200"},    {5, "400"},    {8, "800"},
                 {38, "819200"}, {50, "13.1M"}, {74, "2.14B"}, {200, "2.14B"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        Ctr().AdTimer = 60;  // no interstitial in the way
        Win(c.level, 700 * c.level - 200);
        EXPECT_EQ(Text("txt_rewardScore"), c.reward);
        EXPECT_EQ(mgr->Level(), c.level + 1);
        platform::UIManager::CloseUIForm(victoryId);
    }
}

TEST_F(ResultDialogsTest, TwoWatchedRewardVideosAddTheRewardTwice) {
    Win(2, 1500);
    harness->Advance(2);  // the interstitial of level 3 comes and goes
    ASSERT_FALSE(Sim().IsShowing());
    for (int expected : {500, 700}) {
        ASSERT_TRUE(Tap("btn_reward"));
        EXPECT_EQ(Ctr().nowRewardAdType, core::RewardAdEnum::Reward);
        EXPECT_TRUE(IsOpen("LoadingUI"));
        EXPECT_TRUE(VictoryButtons(false));
        ASSERT_TRUE(WatchVideoToTheEnd());
        EXPECT_EQ(mgr->Score(), expected);
        EXPECT_EQ(Text("txt_residue"), std::to_string(expected));
        EXPECT_TRUE(VictoryButtons(true));
    }
    EXPECT_EQ(Sim().LastSlot(AdKind::RewardVideo).rewardName, "金币");
}

TEST_F(ResultDialogsTest, ARewardVideoThatIsNotWatchedToTheEndAddsNothing) {
    Ctr().AdTimer = 60;
    Win(2, 1500);
    // Closed before its countdown ends: an unverified reward.
    ASSERT_TRUE(Tap("btn_reward"));
    ASSERT_TRUE(WaitFor([this] { return VideoShowing(); }));
    harness->Advance(0.5);
    ASSERT_TRUE(Tap("btn_close"));
    harness->Advance(0.2);
    EXPECT_FALSE(VideoShowing());
    EXPECT_EQ(mgr->Score(), 300);
    EXPECT_TRUE(VictoryButtons(true));
    // Said on screen and logged as what it is, the player's choice: no error.
    EXPECT_EQ(Text("txt_toast"), "Toast.VideoClosedEarly");
    EXPECT_TRUE(log->Contains(platform::LogLevel::Info, "closed before its end"));
    // No fill: the loading screen closes, the dialog is usable again.
    platform::Config::Set("ads.mode", "nofill");
    ASSERT_TRUE(Tap("btn_reward"));
    EXPECT_TRUE(WaitFor([this] { return !IsOpen("LoadingUI"); }, 2));
    EXPECT_EQ(mgr->Score(), 300);
    EXPECT_TRUE(VictoryButtons(true));
    EXPECT_EQ(Text("txt_residue"), "300");
    // A video fetched ahead is shown at once; closed early, it too leaves the dialog usable.
    platform::Config::Set("ads.mode", "fill");
    AdBridge::I().Call("reward_express_h");
    ASSERT_TRUE(WaitFor([] { return AdBridge::I().RewardReady(); }, 2));
    ASSERT_TRUE(Tap("btn_reward"));
    ASSERT_TRUE(VideoShowing());
    ASSERT_TRUE(Tap("btn_close"));
    harness->Advance(0.2);
    EXPECT_EQ(mgr->Score(), 300);
    EXPECT_TRUE(VictoryButtons(true));
}

TEST_F(ResultDialogsTest, TheInterstitialComesFromLevelThreeAndAtMostOncePerMinute) {
    Win(1, 600);  // reaching level 2: none, even with the timer run out
    EXPECT_EQ(Sim().RequestCount(AdKind::Interstitial), 0);
    EXPECT_LT(Ctr().AdTimer, 0);
    platform::UIManager::CloseUIForm(victoryId);

    Win(2, 1300);  // reaching level 3
    EXPECT_EQ(Sim().RequestCount(AdKind::Interstitial), 1);
    EXPECT_FLOAT_EQ(Ctr().AdTimer, 60);
    const auto& slot = Sim().LastSlot(AdKind::Interstitial);
    EXPECT_EQ(slot.imageWidth, 414);
    EXPECT_EQ(slot.imageHeight, 300);
    EXPECT_FALSE(slot.muted);
    // Shown once loaded, above the dialog, and it keeps taps from it.
    ASSERT_TRUE(WaitFor([this] { return Sim().IsShowing(AdKind::Interstitial); }, 2));
    EXPECT_FALSE(Tap("btn_shop"));
    ASSERT_TRUE(Tap("btn_close"));
    EXPECT_FALSE(Sim().IsShowing());
    platform::UIManager::CloseUIForm(victoryId);

    // Within the minute neither another victory, the restart dialog nor the start screen asks again.
    harness->Advance(20);
    Win(3, 2000);
    Open("RestartSureUI", "UIWindow", false);
    Tap("btn_cancel");
    Open("StartUI", "UIWindow", false);
    EXPECT_EQ(Sim().RequestCount(AdKind::Interstitial), 1);
    EXPECT_EQ(Sim().RequestCount(AdKind::Banner), 0);
    platform::UIManager::CloseUIForm(victoryId);

    harness->Advance(41);
    Open("RestartSureUI", "UIWindow", false);  // the minute is over, but no ad over the question ...
    harness->Advance(1);
    EXPECT_EQ(Sim().RequestCount(AdKind::Interstitial), 1);
    EXPECT_FALSE(Sim().IsShowing());
    ASSERT_TRUE(Tap("btn_cancel"));  // ... only once it is answered
    EXPECT_EQ(Sim().RequestCount(AdKind::Interstitial), 2);
    Win(4, 3000);
    EXPECT_EQ(Sim().RequestCount(AdKind::Interstitial), 2);
}

TEST_F(ResultDialogsTest, ContinueOpensTheNextGoalAndOkStartsTheNextLevel) {
    Ctr().AdTimer = 60;
    mgr->SetTimer(180);
    Open("PlayUI", "UIWindow", true);
    auto* play = Form<StandInPlayScreen>("PlayUI");
    Win(2, 1500);
    ASSERT_TRUE(Tap("btn_continue"));
    EXPECT_FALSE(IsOpen("VictoryUI"));
    ASSERT_TRUE(IsOpen("TaskUI"));
    EXPECT_EQ(Text("txt_golaScore"), "1900");  // level 3
    ASSERT_TRUE(Tap("btn_ok"));
    EXPECT_FALSE(IsOpen("TaskUI"));
    EXPECT_EQ(play->nextLevels, 1);
    EXPECT_EQ(mgr->Level(), 3);
    EXPECT_EQ(mgr->Score(), 300);
}

TEST_F(ResultDialogsTest, AReviveVideoWatchedToTheEndRevivesTheRun) {
    platform::Config::Set("ads.auto_close", "false");  // the player closes the watched video
    auto* play = LoseARun();
    EXPECT_TRUE(mgr->IsFail());
    EXPECT_TRUE(FailButtons(true));
    ASSERT_TRUE(Tap("btn_revive"));
    EXPECT_EQ(Ctr().nowRewardAdType, core::RewardAdEnum::Revive);
    EXPECT_TRUE(FailButtons(false));
    ASSERT_TRUE(WaitFor([this] { return VideoShowing(); }));
    EXPECT_FALSE(IsOpen("LoadingUI"));
    EXPECT_EQ(Text("txt_countdown"), "2");
    // Verified while on screen, granted only when it closes.
    ASSERT_TRUE(WaitFor([this] { return Ctr().ReviveRewardSucess(); }, 3));
    EXPECT_TRUE(harness->IsVisible("txt_rewardDone"));
    EXPECT_TRUE(mgr->IsFail());
    EXPECT_EQ(play->revives, 0);
    ASSERT_TRUE(Tap("btn_close"));
    harness->Frame();
    EXPECT_FALSE(VideoShowing());
    EXPECT_EQ(play->revives, 1);
    EXPECT_FALSE(IsOpen("FailUI"));
    EXPECT_FALSE(mgr->IsFail());
    EXPECT_FALSE(Ctr().ReviveRewardSucess());
}

TEST_F(ResultDialogsTest, ACancelledOrFailedReviveVideoLeavesTheFailDialogUsable) {
    auto* play = LoseARun();
    struct Case {
        const char* what;
        const char* mode;
        const char* error;
        bool closeEarly;
        bool cached = false;  // fetched ahead: shown at once, the loading screen never covers the dialog
    };
    const Case cases[] = {
        {"closed before the end", "fill", "none", true},
        {"not verified", "unverified", "none", false},
        {"no fill", "nofill", "none", false},
        {"load error", "fill", "load", false},
        {"show failure", "fill", "show", false},
        {"video error", "fill", "video", false},
        {"cached, closed before the end", "fill", "none", true, true},
        {"cached, not verified", "unverified", "none", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::Config::Set("ads.mode", c.mode);
        platform::Config::Set("ads.error", c.error);
        if (c.cached) {
            AdBridge::I().Call("reward_express_h");
            ASSERT_TRUE(WaitFor([] { return AdBridge::I().RewardReady(); }, 2));
        }
        ASSERT_TRUE(Tap("btn_revive"));
        if (c.closeEarly) {
            ASSERT_TRUE(WaitFor([this] { return VideoShowing(); }));
            ASSERT_TRUE(Tap("btn_close"));
        }
        harness->Advance(3);
        EXPECT_FALSE(VideoShowing());
        EXPECT_FALSE(IsOpen("LoadingUI"));
        EXPECT_TRUE(IsOpen("FailUI"));
        EXPECT_TRUE(FailButtons(true));
        EXPECT_TRUE(mgr->IsFail());
        EXPECT_FALSE(Ctr().ReviveRewardSucess());
        EXPECT_EQ(play->revives, 0);
    }
    // Failures reported once the video was showing have no loading screen to close: told on screen
    // and logged at info level, never as errors (the fixture checks there are none).
    EXPECT_TRUE(log->Contains(platform::LogLevel::Info, "closed before its end"));
    // Then a good video still revives.
    platform::Config::Set("ads.mode", "fill");
    platform::Config::Set("ads.error", "none");
    ASSERT_TRUE(Tap("btn_revive"));
    ASSERT_TRUE(WatchVideoToTheEnd());
    harness->Advance(0.1);
    EXPECT_EQ(play->revives, 1);
    EXPECT_FALSE(mgr->IsFail());
}

TEST_F(ResultDialogsTest, RestartFromTheFailDialogClearsTheLostRun) {
    auto* play = LoseARun();
    ASSERT_TRUE(Tap("btn_restart"));
    EXPECT_EQ(play->restarts, 1);
    EXPECT_FALSE(mgr->IsFail());
    EXPECT_FALSE(IsOpen("FailUI"));  // closed by the play screen, not by itself
}

TEST_F(ResultDialogsTest, TheRestartDialogConfirmsOrCancels) {
    Ctr().AdTimer = 60;
    mgr->SetTimer(180);
    Open("PlayUI", "UIWindow", true);
    auto* play = Form<StandInPlayScreen>("PlayUI");
    mgr->SetLevel(4);
    mgr->SetScore(1234);
    core::GlobalData before = mgr->Data();
    EXPECT_TRUE(Tap("btn_play"));
    Open("RestartSureUI", "UIWindow", false);
    EXPECT_FALSE(Tap("btn_play"));  // the dialog keeps taps from the screen beneath
    ASSERT_TRUE(Tap("btn_cancel"));
    EXPECT_FALSE(IsOpen("RestartSureUI"));
    EXPECT_EQ(play->restarts, 0);
    before.timer = mgr->Timer();  // the level clock runs on beneath the dialog
    EXPECT_TRUE(mgr->Data() == before);
    Open("RestartSureUI", "UIWindow", false);
    ASSERT_TRUE(Tap("btn_sure"));
    EXPECT_FALSE(IsOpen("RestartSureUI"));
    EXPECT_EQ(play->restarts, 1);
    EXPECT_EQ(mgr->Level(), 1);
}

}  // namespace
}  // namespace numerge::screens::testing
