// Feedback where nothing used to happen: a short toast when the shop has not enough score and when
// no reward video can be had; gone again after a moment.
#include <string>

#include "FlowFixture.h"
#include "screens/Toast.h"

namespace numerge::flow::testing {
namespace {

class ToastTest : public GameTest {
protected:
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

}  // namespace
}  // namespace numerge::flow::testing
