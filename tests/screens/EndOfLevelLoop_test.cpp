// The end of a level as a player plays it: the clock runs out with the goal reached, the victory
// dialog, a visit to the shop with a purchase, continue, the next goal, and the next level.
#include "ScreensFixture.h"

namespace numerge::screens::testing {
namespace {

using EndOfLevelLoopTest = ScreensTest;

TEST_F(EndOfLevelLoopTest, TimeUpWithTheGoalReachedLeadsThroughVictoryAndShopToTheNextLevel) {
    mgr->SetLevel(1);
    mgr->SetScore(700);  // goal 500
    mgr->SetTimer(2);
    Open("PlayUI", "UIWindow", true);
    auto* play = Form<StandInPlayScreen>("PlayUI");

    harness->Advance(1.5);
    EXPECT_FALSE(IsOpen("VictoryUI"));
    ASSERT_TRUE(WaitFor([this] { return IsOpen("VictoryUI"); }, 1));
    EXPECT_EQ(Text("txt_score"), "700");
    EXPECT_EQ(Text("txt_gola"), "500");
    EXPECT_EQ(Text("txt_residue"), "200");
    EXPECT_EQ(Text("txt_rewardScore"), "100");
    EXPECT_EQ(mgr->Level(), 2);
    // Reaching level 2 brings no interstitial; the banner was never asked for either.
    EXPECT_EQ(Sim().RequestCount(platform::AdKind::Interstitial), 0);

    ASSERT_TRUE(Tap("btn_shop"));
    ASSERT_TRUE(IsOpen("ShopUI"));
    EXPECT_EQ(Text("txt_score"), "200");
    EXPECT_EQ(Text("txt_DaLuanPrice"), "100");
    ASSERT_TRUE(Tap("btn_buy1"));
    EXPECT_EQ(Text("txt_daluan"), "1");
    EXPECT_EQ(Text("txt_score"), "100");
    ASSERT_TRUE(Tap("btn_close"));

    EXPECT_EQ(Text("txt_residue"), "100");
    ASSERT_TRUE(Tap("btn_continue"));
    ASSERT_TRUE(IsOpen("TaskUI"));
    EXPECT_FALSE(IsOpen("VictoryUI"));
    EXPECT_EQ(Text("txt_golaScore"), "1200");
    ASSERT_TRUE(Tap("btn_ok"));
    EXPECT_FALSE(IsOpen("TaskUI"));
    EXPECT_EQ(play->nextLevels, 1);

    // The record carries the new level, the surplus less the purchase, and the prop.
    EXPECT_EQ(mgr->Level(), 2);
    EXPECT_EQ(mgr->Score(), 100);
    EXPECT_EQ(mgr->DaLuanDaoJu(), 1);
    EXPECT_EQ(Ctr().GolaScore(), 1200);
    harness->Advance(5);
    EXPECT_TRUE(harness->TopForm() == play);  // the next level is being played
}

}  // namespace
}  // namespace numerge::screens::testing
