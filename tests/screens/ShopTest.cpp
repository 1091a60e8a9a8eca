// The shop: one price for all seven props by level (held at the largest int from level 75), buying
// with score, buying by video, and a video that completes after the shop has closed.
#include "screens/ShopUIForm.h"

#include <array>
#include <climits>

#include "ScreensFixture.h"

namespace numerge::screens::testing {
namespace {

// The index here is the prop id: entry k belongs to DaoJuCount(k) and to the buttons btn_buy and
// btn_ad followed by k, so the order must not change.
constexpr std::array<const char*, 7> kCountTexts = {"txt_fillNumberSolider", "txt_daluan",  "txt_killSomeNum",
                                                    "txt_AddFive",           "txt_killRow", "txt_killCol",
                                                    "txt_lastStep"};
constexpr std::array<const char*, 7> kPriceTexts = {
    "txt_FillNumberPrice", "txt_DaLuanPrice",  "txt_KillSomePrice", "txt_AddFivePrice",
    "txt_KillRowPrice",    "txt_KillColPrice", "txt_LastStepPrice"};

class ShopTest : public ScreensTest {
protected:
    // Level and score are set before the shop opens, because the price is fixed at that moment.
    // The id is kept so that a test can close this shop and open another at a new price.
    int OpenShop(int level, int score) {
        mgr->SetLevel(level);
        mgr->SetScore(score);
        return shopId = Open("ShopUI");
    }
    // A copy of all seven counts lets one comparison show that the right prop rose and the other
    // six did not.
    std::array<int, 7> Counts() const {
        std::array<int, 7> c{};
        for (int k = 0; k < 7; ++k) c[static_cast<size_t>(k)] = mgr->DaoJuCount(k);
        return c;
    }
    int shopId = 0;
};

TEST_F(ShopTest, ThePriceDoublesEveryThirdLevelAndHoldsAtTheLargestInt) {
    // The expected price is 100 doubled level / 3 times, in whole division. Level 39 gives 100 *
    // 2^13 = 819200, and level 42 gives 1638400, shown as 1.63M because the digits are cut, not
    // rounded. Level 72 gives 1677721600. Level 75 would give 3355443200, above INT_MAX, so the
    // price stays at 2147483647.
    const struct {
        int level;
        const char* price;
    } cases[] = {{2, "100"},     {3, "200"},    {5, "200"},    {6, "400"},    {9, "800"},
                 {39, "819200"}, {42, "1.63M"}, {51, "13.1M"}, {72, "1.67B"}, {75, "2.14B"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        OpenShop(c.level, 5);
        for (const char* t : kPriceTexts) EXPECT_EQ(Text(t), c.price) << t;
        EXPECT_EQ(Text("txt_score"), "5");
        platform::UIManager::CloseUIForm(shopId);
    }
}

TEST_F(ShopTest, BuyingWithScoreTakesExactlyThePrice) {
    // Starting from two tells adding one apart from setting the count to one.
    mgr->SetDaoJuCount(4, 2);
    OpenShop(3, 200);
    for (size_t k = 0; k < 7; ++k) EXPECT_EQ(Text(kCountTexts[k]), k == 4 ? "2" : "0");
    // One below the price: nothing changes.
    mgr->SetScore(199);
    // The tap must land, so the unchanged count and score come from the purchase being turned
    // down.
    ASSERT_TRUE(Tap("btn_buy4"));
    EXPECT_EQ(mgr->KillRowDaoJu(), 2);
    EXPECT_EQ(mgr->Score(), 199);
    // Exactly the price: bought, score 0, texts updated.
    mgr->SetScore(200);
    ASSERT_TRUE(Tap("btn_buy4"));
    EXPECT_EQ(mgr->KillRowDaoJu(), 3);
    EXPECT_EQ(mgr->Score(), 0);
    EXPECT_EQ(Text("txt_score"), "0");
    EXPECT_EQ(Text("txt_killRow"), "3");
    EXPECT_EQ(Counts(), (std::array<int, 7>{0, 0, 0, 0, 3, 0, 0}));
    // No such prop: a clear error, nothing bought.
    expectNoErrors = false;
    // 500 covers the price of 200, so a refusal below can only come from the id.
    mgr->SetScore(500);
    // The handlers are called directly since the ids run from 0 to 6: 7 is one past the end and -1
    // one before the start.
    Form<ShopUIForm>("ShopUI")->Buy(7);
    Form<ShopUIForm>("ShopUI")->BuyByAd(-1);
    EXPECT_EQ(mgr->Score(), 500);
    EXPECT_FALSE(IsOpen("LoadingUI"));
    EXPECT_EQ(Counts(), (std::array<int, 7>{0, 0, 0, 0, 3, 0, 0}));
    EXPECT_TRUE(log->Contains(platform::LogLevel::Error, "no prop with id 7"));
}

TEST_F(ShopTest, EachBuyButtonRaisesItsOwnPropAndThePriceHoldsWhileTheShopIsOpen) {
    // 700 pays for exactly seven props at 100. At level 9 the price would be 800, so even the
    // first purchase would fail if the price were read again.
    OpenShop(2, 700);
    mgr->SetLevel(9);  // the price was fixed as the shop opened
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(Tap("btn_buy" + std::to_string(k)));
        EXPECT_EQ(mgr->DaoJuCount(k), 1);
        EXPECT_EQ(Text(kCountTexts[static_cast<size_t>(k)]), "1");
    }
    EXPECT_EQ(mgr->Score(), 0);
    EXPECT_EQ(Text("txt_FillNumberPrice"), "100");
}

TEST_F(ShopTest, AtTheLargestPriceOnlyTheLargestScoreBuys) {
    // One point short of the held price, the nearest score that must still be refused.
    OpenShop(80, INT_MAX - 1);
    ASSERT_TRUE(Tap("btn_buy0"));
    EXPECT_EQ(mgr->FillNumSoliderDaoJu(), 0);
    platform::UIManager::CloseUIForm(shopId);
    OpenShop(80, INT_MAX);
    ASSERT_TRUE(Tap("btn_buy0"));
    EXPECT_EQ(mgr->FillNumSoliderDaoJu(), 1);
    EXPECT_EQ(mgr->Score(), 0);
}

TEST_F(ShopTest, AWatchedVideoAddsOneOfItsPropAndLeavesTheScore) {
    OpenShop(2, 50);
    // Prop 2 comes twice: its second video must bring the count to 2, which neither setting it to
    // one nor granting twice would do.
    for (int k : {2, 6, 2}) {
        SCOPED_TRACE(k);
        std::array<int, 7> expected = Counts();
        ++expected[static_cast<size_t>(k)];
        ASSERT_TRUE(Tap("btn_ad" + std::to_string(k)));
        // The reward type is the prop id plus 3, so prop 2 asks for 5 and prop 6 for 9.
        EXPECT_EQ(static_cast<int>(Ctr().nowRewardAdType), k + 3);
        EXPECT_TRUE(IsOpen("LoadingUI"));
        ASSERT_TRUE(WatchVideoToTheEnd());
        EXPECT_EQ(Counts(), expected);
        EXPECT_EQ(Text(kCountTexts[static_cast<size_t>(k)]),
                  std::to_string(expected[static_cast<size_t>(k)]));
    }
    EXPECT_EQ(mgr->Score(), 50);
    EXPECT_TRUE(IsOpen("ShopUI"));
}

TEST_F(ShopTest, ASecondVideoPressWhileOneLoadsOpensNoSecondLoadingScreen) {
    OpenShop(2, 0);
    ASSERT_TRUE(Tap("btn_ad1"));
    // The loading screen keeps taps from the shop; the handler itself refuses a second fetch too.
    EXPECT_FALSE(Tap("btn_ad3"));
    Form<ShopUIForm>("ShopUI")->BuyByAd(3);
    // The pending reward still belongs to the first press. Had the second one overwritten it, the
    // video would pay out the wrong prop.
    EXPECT_EQ(Ctr().nowRewardAdType, core::RewardAdEnum::DaLuan);
    int loading = 0;
    for (auto* f : platform::UIManager::OpenForms()) loading += f->Name() == "LoadingUI";
    EXPECT_EQ(loading, 1);
    EXPECT_EQ(Sim().RequestCount(platform::AdKind::RewardVideo), 1);
    ASSERT_TRUE(WatchVideoToTheEnd());
    EXPECT_EQ(Counts(), (std::array<int, 7>{0, 1, 0, 0, 0, 0, 0}));
}

TEST_F(ShopTest, AVideoCompletingAfterTheShopClosedGrantsNothingAndTheGameGoesOn) {
    expectNoErrors = false;
    OpenShop(2, 300);
    ASSERT_TRUE(Tap("btn_ad0"));
    // The shop has to close while the video is already playing and its reward is still due, hence
    // the wait.
    ASSERT_TRUE(WaitFor([this] { return VideoShowing(); }));
    Form<ShopUIForm>("ShopUI")->ClosePanel();
    ASSERT_TRUE(WatchVideoToTheEnd());
    EXPECT_EQ(mgr->FillNumSoliderDaoJu(), 0);
    EXPECT_TRUE(
        log->Contains(platform::LogLevel::Error, "Broadcasting message BuyAdSuccess but no listener found"));
    // The game goes on: the shop opens and sells again.
    OpenShop(2, 300);
    // A count of 1 and not 2 also shows that the lost reward is not paid late to the reopened
    // shop.
    ASSERT_TRUE(Tap("btn_buy0"));
    EXPECT_EQ(mgr->FillNumSoliderDaoJu(), 1);
    EXPECT_EQ(Text("txt_fillNumberSolider"), "1");
}

TEST_F(ShopTest, CloseRevealsTheVictoryDialogWithTheNewScore) {
    Ctr().AdTimer = 60;
    mgr->SetLevel(2);
    // 1600 less the level 2 goal of 1200 leaves 400, and one prop at the level 3 price of 200
    // leaves the 200 expected below.
    mgr->SetScore(1600);
    Open("VictoryUI");
    ASSERT_TRUE(Tap("btn_shop"));
    ASSERT_TRUE(IsOpen("ShopUI"));
    EXPECT_FALSE(harness->IsVisible("btn_continue"));  // the victory dialog is paused beneath
    EXPECT_EQ(Text("txt_FillNumberPrice"), "200");     // level 3 already
    ASSERT_TRUE(Tap("btn_buy5"));
    ASSERT_TRUE(Tap("btn_close"));
    EXPECT_FALSE(IsOpen("ShopUI"));
    EXPECT_EQ(Text("txt_residue"), "200");
    EXPECT_TRUE(Interactable("btn_continue"));
    EXPECT_EQ(mgr->KillColDaoJu(), 1);
}

}  // namespace
}  // namespace numerge::screens::testing
