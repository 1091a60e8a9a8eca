// The whole flow a new player meets, through the harness: the tutorial, the start screen, the play
// screen with its guide, a few taps, a focus loss that saves, a crash, and a new process that
// resumes the same board, queue, score, level and clock; then back to the menu and in again.
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "core/GlobalCtr.h"
#include "core/PlayUIForm.h"

namespace numerge::flow::testing {
namespace {

struct Snapshot {
    std::vector<int> board;  // row by row, -1 where no cell stands
    std::vector<int> queue;
    int score = 0, level = 0;
    float timer = 0;
    std::string timerText, goalText;
    bool operator==(const Snapshot&) const = default;
};

class NewPlayerFlowTest : public GameTest {
protected:
    Snapshot Take() const {
        Snapshot s;
        core::PlayUIForm* play = Play();
        for (int r = 0; r < core::kBoardRows; ++r)
            for (int c = 0; c < core::kBoardCols; ++c) {
                auto it = play->NodeMap().find(core::BoardPos{r, c});
                s.board.push_back(it == play->NodeMap().end() ? -1 : it->second->Value());
            }
        for (const auto& tile : play->NumberQueue()) s.queue.push_back(tile->Value());
        s.score = Mgr()->Score();
        s.level = Mgr()->Level();
        s.timer = Mgr()->Timer();
        // Read on the form itself: a lost focus pauses the game, and the pause hides the play screen.
        s.timerText = play->Find("txt_timer")->GetText();
        s.goalText = play->Find("txt_golaScore")->GetText();
        return s;
    }
    GameOptions Options() const {
        GameOptions o;
        o.seed = 4242;
        o.language = "English";
        return o;
    }
};

TEST_F(NewPlayerFlowTest, FromFirstLaunchToAResumedRun) {
    Boot(Options());
    ASSERT_TRUE(ToFirstForm());
    EXPECT_EQ(OpenForms(), std::vector<std::string>{"GuideUI"});
    for (const char* step : {"FirstClick", "SecondClick", "ThirdClick"}) {
        ASSERT_TRUE(harness->Press(step)) << step;
        harness->Advance(1.2);
    }
    ASSERT_TRUE(harness->Press("StartGame"));
    EXPECT_NE(platform::UIManager::GetUIForm("StartUI"), nullptr);
    EXPECT_EQ(platform::UIManager::GetUIForm("GuideUI"), nullptr);

    ASSERT_TRUE(harness->Press("StartGame"));
    ASSERT_NE(Play(), nullptr);
    EXPECT_EQ(platform::UIManager::GetUIForm("StartUI"), nullptr);
    EXPECT_TRUE(harness->IsVisible("guideMask"));
    harness->Advance(8.0);
    EXPECT_EQ(harness->Text("txt_timer"), "03:00");
    for (const char* step : {"NextStep2", "NextStep3", "NextStep4", "NextStep5", "HideGuideMask"})
        ASSERT_TRUE(harness->Press(step)) << step;
    EXPECT_FALSE(Mgr()->IsFirstGame());
    harness->Advance(1.0);
    EXPECT_EQ(harness->Text("txt_timer"), "02:59");

    for (core::BoardPos cell : {core::BoardPos{3, 3}, core::BoardPos{0, 6}, core::BoardPos{6, 0}}) {
        harness->Tap(Play()->CellAnchor(cell));
        ASSERT_TRUE(harness->AdvanceUntil([] { return !Play()->IsHandleNode(); }, 10.0));
        harness->Advance(0.5);
    }
    harness->Focus(false);  // the player switches away: saved at once, and paused
    EXPECT_EQ(OpenForms().front(), "PauseUI");
    const Snapshot before = Take();
    Crash();

    Restart(Options());
    ASSERT_TRUE(ToFirstForm());
    EXPECT_NE(platform::UIManager::GetUIForm("StartUI"), nullptr);  // no tutorial any more
    ASSERT_TRUE(harness->Press("StartGame"));
    ASSERT_NE(Play(), nullptr);
    Snapshot after = Take();
    EXPECT_EQ(after.board, before.board);
    EXPECT_EQ(after.queue, before.queue);
    EXPECT_EQ(after.score, before.score);
    EXPECT_EQ(after.level, before.level);
    EXPECT_EQ(after.goalText, before.goalText);
    EXPECT_EQ(after.timerText, before.timerText);
    EXPECT_NEAR(after.timer, before.timer, 1.0f / 60 + 1e-4f);

    ASSERT_TRUE(harness->Press("BackMenuUI"));
    EXPECT_NE(platform::UIManager::GetUIForm("StartUI"), nullptr);
    ASSERT_TRUE(harness->Press("StartGame"));
    Snapshot again = Take();
    EXPECT_EQ(again.board, before.board);
    EXPECT_EQ(again.queue, before.queue);
    EXPECT_EQ(again.score, before.score);
}

}  // namespace
}  // namespace numerge::flow::testing
