// The start screen: best merge, score (0 after a lost run), the saved board in the miniature, the
// start button, and a banner at most once a minute on the shared ad timer.
#include "screens/StartUIForm.h"

#include "ScreensFixture.h"

namespace numerge::screens::testing {
namespace {

// Every cell different, so a swapped row and column shows.
core::Board NumberedBoard() {
    core::Board b{};
    for (int r = 0; r < core::kBoardRows; ++r)
        for (int c = 0; c < core::kBoardCols; ++c) b[r][c] = 10 * r + c + 1;
    return b;
}

class StartScreenTest : public ScreensTest {
protected:
    std::string Tile(int r, int c) const {
        return ChildText("number_" + std::to_string(r * 7 + c), "txt_value");
    }
};

TEST_F(StartScreenTest, AfterALostRunTheScoreReadsZeroAndTheMiniatureShowsTheSavedBoard) {
    mgr->SetBoradData(NumberedBoard());
    mgr->SetScore(4321);
    mgr->SetMaxMergeNum(12);
    mgr->SetIsFail(true);
    Open("StartUI", "UIWindow", false);
    EXPECT_EQ(Text("txt_score"), "0");
    EXPECT_EQ(Text("txt_maxMergeNum"), "12");
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) EXPECT_EQ(Tile(r, c), std::to_string(10 * r + c + 1)) << r << "," << c;
    EXPECT_EQ(mgr->Score(), 4321);  // only the text says 0
    EXPECT_TRUE(mgr->IsFail());

    // A run that goes on shows its score; the texts are read again each time the screen shows.
    platform::UIManager::CloseUIForm(platform::UIManager::GetUIForm("StartUI")->SerialId());
    mgr->SetIsFail(false);
    mgr->BoradData()->at(6)[0] = 99;
    Open("StartUI", "UIWindow", false);
    EXPECT_EQ(Text("txt_score"), "4321");
    EXPECT_EQ(Tile(6, 0), "99");
}

TEST_F(StartScreenTest, WithNoSavedBoardOneIsMadeStoredAndShown) {
    ASSERT_FALSE(mgr->BoradData().has_value());
    Open("StartUI", "UIWindow", false);
    ASSERT_TRUE(mgr->BoradData().has_value());
    const core::Board& b = *mgr->BoradData();
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) EXPECT_EQ(Tile(r, c), std::to_string(b[r][c])) << r << "," << c;
    EXPECT_EQ(Form<StartUIForm>("StartUI")->NumberList().size(), 49u);
}

TEST_F(StartScreenTest, TheStartButtonAsksForThePlayState) {
    std::vector<core::GameStateEnum> asked;
    util::Messenger<core::GameStateEnum>::AddListener(
        "ChangeGameState", util::Action<core::GameStateEnum>::Of(
                               this, "asked", [&](core::GameStateEnum s) { asked.push_back(s); }));
    Open("StartUI", "UIWindow", false);
    ASSERT_TRUE(Tap("btn_start"));
    EXPECT_EQ(asked, std::vector<core::GameStateEnum>{core::GameStateEnum::Start});
}

TEST_F(StartScreenTest, TheBannerIsRequestedOnTheFirstOpeningAndNotAgainWithinAMinute) {
    using platform::AdKind;
    auto reopen = [this] {
        if (auto* f = platform::UIManager::GetUIForm("StartUI"))
            platform::UIManager::CloseUIForm(f->SerialId());
        Open("StartUI", "UIWindow", false);
    };
    ASSERT_LT(Ctr().AdTimer, 0);
    Open("StartUI", "UIWindow", false);
    EXPECT_EQ(Sim().RequestCount(AdKind::Banner), 1);
    EXPECT_FLOAT_EQ(Ctr().AdTimer, 60);
    const auto& slot = Sim().LastSlot(AdKind::Banner);
    EXPECT_EQ(slot.imageWidth, 320);
    EXPECT_EQ(slot.imageHeight, 150);
    // The network shows the strip once it has loaded.
    EXPECT_TRUE(WaitFor([this] { return Sim().IsBannerShown(); }, 2));

    harness->Advance(30);
    reopen();
    harness->Advance(29);
    reopen();
    EXPECT_EQ(Sim().RequestCount(AdKind::Banner), 1);
    // The restart dialog shares the timer: no interstitial either.
    Open("RestartSureUI", "UIWindow", false);
    EXPECT_EQ(Sim().RequestCount(AdKind::Interstitial), 0);
    Tap("btn_cancel");

    harness->Advance(1.5);  // past 60 s since the banner
    reopen();
    EXPECT_EQ(Sim().RequestCount(AdKind::Banner), 2);
    EXPECT_FLOAT_EQ(Ctr().AdTimer, 60);
}

}  // namespace
}  // namespace numerge::screens::testing
