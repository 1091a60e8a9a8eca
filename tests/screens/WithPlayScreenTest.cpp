// The dialogs with the game's own play screen beneath them: a lost run revived by a video, and the
// end-of-level loop from the clock running out to the next level being played.
#include "core/PlayUIForm.h"

#include "ScreensFixture.h"

namespace numerge::screens::testing {
namespace {

// Values that never form a group: column c holds 100 + 10 c + r.
core::Board Background() {
    core::Board b{};
    for (int r = 0; r < core::kBoardRows; ++r)
        for (int c = 0; c < core::kBoardCols; ++c) b[r][c] = 100 + 10 * c + r;
    return b;
}

class WithPlayScreenTest : public ScreensTest {
protected:
    void SetUp() override {
        standInPlayScreen = false;
        ScreensTest::SetUp();
        core::RegisterPlayUIForm();
        mgr->SetIsFirstGame(false);
        mgr->SetBoradData(Background());
        Ctr().AdTimer = 60;  // no interstitial in the way
    }
    core::PlayUIForm* Play(int level, int score, float timer, core::Queue queue) {
        mgr->SetLevel(level);
        mgr->SetScore(score);
        mgr->SetTimer(timer);
        mgr->SetNumberSolider(queue);
        Open("PlayUI", "UIWindow", true);
        return Form<core::PlayUIForm>("PlayUI");
    }
};

TEST_F(WithPlayScreenTest, AVerifiedReviveVideoClosesTheFailDialogAndTheRunGoesOn) {
    core::PlayUIForm* play = Play(1, 100, 1, {1, 2, 0, 0, 0});
    ASSERT_NE(play, nullptr);
    ASSERT_EQ(play->NumberQueue().size(), 2u);
    ASSERT_TRUE(WaitFor([this] { return IsOpen("FailUI"); }, 2));
    EXPECT_TRUE(mgr->IsFail());
    ASSERT_TRUE(Tap("btn_revive"));
    ASSERT_TRUE(WatchVideoToTheEnd());
    EXPECT_FALSE(IsOpen("FailUI"));
    EXPECT_FALSE(mgr->IsFail());
    EXPECT_FALSE(Ctr().ReviveRewardSucess());
    EXPECT_EQ(play->NumberQueue().size(), 5u);  // the queue topped up
    EXPECT_NEAR(mgr->Timer(), 30, 0.1);         // the 30 s floor
    harness->Advance(2);
    EXPECT_NEAR(mgr->Timer(), 28, 0.1);  // and the clock runs again
    EXPECT_EQ(mgr->Score(), 100);
}

TEST_F(WithPlayScreenTest, ACancelledReviveVideoLeavesTheRunLost) {
    core::PlayUIForm* play = Play(1, 100, 1, {1, 2, 0, 0, 0});
    ASSERT_TRUE(WaitFor([this] { return IsOpen("FailUI"); }, 2));
    ASSERT_TRUE(Tap("btn_revive"));
    ASSERT_TRUE(WaitFor([this] { return VideoShowing(); }));
    expectNoErrors = false;  // the refusal has no loading screen left to close
    ASSERT_TRUE(Tap("btn_close"));
    harness->Advance(1);
    EXPECT_TRUE(IsOpen("FailUI"));
    EXPECT_TRUE(Interactable("btn_revive") && Interactable("btn_restart"));
    EXPECT_TRUE(mgr->IsFail());
    EXPECT_EQ(play->NumberQueue().size(), 2u);
    EXPECT_LE(mgr->Timer(), 0);
    // Restart from the dialog: the play screen starts over from level 1 and closes it.
    ASSERT_TRUE(Tap("btn_restart"));
    EXPECT_FALSE(IsOpen("FailUI"));
    EXPECT_FALSE(mgr->IsFail());
    EXPECT_EQ(mgr->Level(), 1);
    EXPECT_EQ(mgr->Score(), 0);
}

TEST_F(WithPlayScreenTest, TheEndOfALevelPlayedThroughToTheNextLevel) {
    core::PlayUIForm* play = Play(1, 700, 1, {1, 1, 1, 1, 1});
    ASSERT_TRUE(WaitFor([this] { return IsOpen("VictoryUI"); }, 2));
    EXPECT_EQ(Text("txt_score"), "700");
    EXPECT_EQ(Text("txt_gola"), "500");
    EXPECT_EQ(Text("txt_residue"), "200");
    ASSERT_TRUE(Tap("btn_shop"));
    ASSERT_TRUE(Tap("btn_buy3"));
    EXPECT_EQ(Text("txt_AddFive"), "1");
    ASSERT_TRUE(Tap("btn_close"));
    EXPECT_EQ(Text("txt_residue"), "100");
    ASSERT_TRUE(Tap("btn_continue"));
    EXPECT_EQ(Text("txt_golaScore"), "1200");
    ASSERT_TRUE(Tap("btn_ok"));
    EXPECT_EQ(harness->TopForm(), play);
    // The play screen shows the new level and its goal, and its clock runs again.
    EXPECT_EQ(Text("txt_level"), "Level 2");
    EXPECT_EQ(Text("txt_golaScore"), "1200");
    EXPECT_EQ(Text("txt_currentScore"), "100");
    harness->Advance(3);
    EXPECT_LT(mgr->Timer(), 180);
    EXPECT_GT(mgr->Timer(), 175);
    EXPECT_EQ(mgr->AddFiveDaoJu(), 1);
}

}  // namespace
}  // namespace numerge::screens::testing
