// The game never strands the player: a way back to the menu asked for during the move that ends
// the run gives way to what that move brought up; no dialog of a run outlives its screen; a game
// closed just after a confirmed restart keeps a whole run.
#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "core/Enums.h"
#include "flow/GameSettings.h"
#include "platform/services/Log.h"
#include "util/Messenger.h"

namespace numerge::flow::testing {
namespace {

class NoStrandTest : public QuietPlayerTest {
protected:
    // A tap that starts a move, then Pause and Menu while it runs (each on its own button).
    void MenuDuringAMove(core::BoardPos cell) {
        harness->Advance(0.6);
        TapCell(cell);
        ASSERT_TRUE(Play()->IsHandleNode());
        ASSERT_TRUE(harness->Press("OpenPause"));
        ASSERT_TRUE(harness->Press("OnMenuClick"));
        ASSERT_NE(Play(), nullptr) << "the exit waits for the move";
    }
};

TEST_F(NoStrandTest, PauseMenuDuringTheMoveThatEndsTheRunLeavesGameOverOverTheBoard) {
    StartPlaying([](core::GlobalMgr& m) {
        m.SetLevel(2);
        m.Data().numberSolider = core::Queue{1, 0, 0, 0, 0};
    });
    MenuDuringAMove({3, 3});
    harness->Advance(2);
    EXPECT_EQ(OpenForms(), (std::vector<std::string>{"FailUI", "PlayUI"}));
    EXPECT_TRUE(Mgr()->IsFail());
    // Game over works as ever: its restart asks, and the answer starts a new run.
    ASSERT_TRUE(harness->Press("OnRestartClick"));
    harness->Advance(0.6);
    ASSERT_TRUE(harness->Press("OnSureClick"));
    EXPECT_EQ(OpenForms(), (std::vector<std::string>{"PlayUI"}));
    EXPECT_EQ(Mgr()->Level(), 1);
}

TEST_F(NoStrandTest, PauseMenuDuringAMoveGivesWayToTheRestartQuestionAskedMeanwhile) {
    StartPlaying([](core::GlobalMgr& m) {
        core::Board& b = *m.Data().boradData;
        b[3][2] = 3;  // a tap of 1 makes three 4s: a move of more than half a second
        b[3][1] = 4;
        b[3][3] = 4;
    });
    MenuDuringAMove({3, 2});
    ASSERT_TRUE(Play()->IsHandleNode());
    ASSERT_TRUE(harness->Press("ClickRestart"));
    harness->Advance(2);
    EXPECT_EQ(OpenForms(), (std::vector<std::string>{"RestartSureUI", "PlayUI"}));
    const int level = Mgr()->Level();
    ASSERT_TRUE(harness->Press("OnCancelClick"));
    EXPECT_EQ(OpenForms(), std::vector<std::string>{"PlayUI"});
    EXPECT_EQ(Mgr()->Level(), level);
    // The way back works once nothing stands over the board.
    harness->Advance(0.6);
    ASSERT_TRUE(harness->Press("BackMenuUI"));
    EXPECT_EQ(OpenForms(), std::vector<std::string>{"StartUI"});
}

TEST_F(NoStrandTest, NoDialogOfTheRunStaysOpenUnderTheStartScreen) {
    StartPlaying();
    platform::UIManager::OpenUIForm("RestartSureUI", "UIWindow", false);
    platform::UIManager::OpenUIForm("FailUI", "UIPop", true);
    util::Messenger<core::GameStateEnum>::Broadcast("ChangeGameState", core::GameStateEnum::Ready);
    EXPECT_EQ(OpenForms(), std::vector<std::string>{"StartUI"});
    log.reset();  // the closing is logged as a warning, not as an error
}

// Closed (or signalled) at any moment of the half second a confirmed restart takes to show the new
// run, the game keeps the new run whole: never level 1 with the old run's board, queue or undo.
TEST_F(NoStrandTest, AGameClosedJustAfterAConfirmedRestartKeepsAWholeRun) {
    for (double after : {0.0, 0.1, 0.35, 0.45}) {
        SCOPED_TRACE(after);
        StartPlaying([](core::GlobalMgr& m) {
            m.SetLevel(4);  // the old run's cells are all 100 and more
            m.SetScore(1500);
        });
        TapCell({0, 0});  // an undo step of the old run
        ASSERT_TRUE(harness->AdvanceUntil([] { return !Play()->IsHandleNode(); }, 5.0));
        harness->Advance(0.6);
        ASSERT_TRUE(harness->Press("ClickRestart"));
        harness->Advance(0.6);
        ASSERT_TRUE(harness->Press("OnSureClick"));
        if (after > 0) harness->Advance(after);
        Stop();  // the window closed: the shutdown save

        ToStartScreen({}, false);
        EXPECT_EQ(Mgr()->Level(), 1);
        EXPECT_EQ(Mgr()->Score(), 0);
        EXPECT_FALSE(Mgr()->CanLastStep()) << "no undo into the old run";
        ASSERT_TRUE(Mgr()->Data().boradData);
        for (const auto& row : *Mgr()->Data().boradData)
            for (int v : row) EXPECT_LT(v, 100) << "a cell of the old run";
        ASSERT_TRUE(harness->Press("StartGame"));
        ASSERT_NE(Play(), nullptr);
        EXPECT_EQ(Play()->NumberQueue().size(), 5u);
        EXPECT_EQ(harness->Text("txt_level"), core::PlayUIForm::LevelText(1));
        for (const auto& row : Shown())
            for (int v : row) EXPECT_LT(v, 100);
        Stop();
    }
}

// A language switched in the menu during a run reaches every text on screen, those the forms put
// together themselves too: the start screen beneath the menu, the play screen reopened, a dialog.
TEST_F(NoStrandTest, ALanguageSwitchedMidRunReachesEveryTextTheFormsShow) {
    StartPlaying([](core::GlobalMgr& m) {
        m.SetLevel(3);
        m.SetTopScore(900);
    });
    ASSERT_EQ(harness->Text("txt_level"), core::PlayUIForm::LevelText(3));
    const std::string english = core::PlayUIForm::LevelText(3);
    harness->Advance(0.6);
    ASSERT_TRUE(harness->Press("BackMenuUI"));
    ASSERT_EQ(OpenForms(), std::vector<std::string>{"StartUI"});
    ASSERT_EQ(harness->Text("txt_best"), "Best score: 900");
    harness->Advance(0.6);
    ASSERT_TRUE(harness->Press("OpenMenu"));
    harness->Advance(0.6);
    ASSERT_TRUE(harness->Press("NextLanguage"));
    ASSERT_EQ(harness->Text("btn_language_label"), "Langue: Français");
    EXPECT_EQ(platform::UIManager::GetUIForm("StartUI")->Find("txt_best")->GetText(), "Meilleur score: 900");
    harness->Advance(0.6);
    harness->PressKey(platform::Key::Escape);
    ASSERT_EQ(OpenForms(), std::vector<std::string>{"StartUI"});
    harness->Advance(0.6);
    ASSERT_TRUE(harness->Press("StartGame"));
    EXPECT_EQ(harness->Text("txt_level"), "Niveau 3");
    // A dialog open as the language changes writes its own line again.
    harness->OpenForm("FailUI", "UIPop", false);
    ASSERT_TRUE(flow::SwitchLanguage(platform::Language::English));
    EXPECT_NE(harness->Text("txt_finalScore").find("Best score: 900"), std::string::npos);
    EXPECT_EQ(platform::UIManager::GetUIForm("PlayUI")->Find("txt_level")->GetText(), english);
}

}  // namespace
}  // namespace numerge::flow::testing
