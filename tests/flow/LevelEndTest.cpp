// The end of a level as the player sees it: Game over says why (the clock ran out, or the queue did
// with no merge) with the score and the goal; reaching the goal turns the goal panel green with a
// chime, so the rest of the level is known to be for extra points.
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "core/GlobalCtr.h"
#include "util/Messenger.h"

namespace numerge::flow::testing {
namespace {

class LevelEndTest : public GameTest {
protected:
    void StartOnTheBoard(const std::string& language = "English") {
        GameOptions o;
        o.seed = 4242;
        o.language = language;
        Boot(o);
        ASSERT_TRUE(ToFirstForm());
        PassTutorial();
        ASSERT_TRUE(harness->Press("StartGame"));
        PassGuide();
        ASSERT_TRUE(harness->AdvanceUntil([] { return !Play()->IsHandleNode(); }, 5));
    }
    // A board where no tap can merge: neighbours a hundred apart.
    static void NoMergeBoard() {
        for (int r = 0; r < core::kBoardRows; ++r)
            for (int c = 0; c < core::kBoardCols; ++c)
                Play()->NodeMap().at({r, c})->SetValue(100 * (r * 7 + c) + 50);
    }
};

TEST_F(LevelEndTest, GameOverSaysWhyWithTheScoreAndTheGoal) {
    struct Case {
        const char* cause;
        const char* language;
        const char* reason;
        const char* result;
    } cases[] = {{"time", "English", "Time is up", "Score 40 of a goal of 500"},
                 {"queue", "English", "No numbers left", "Score 40 of a goal of 500"},
                 {"time", "French", "Le temps est écoulé", "Score 40 pour un objectif de 500"},
                 {"queue", "Japanese", "数字がなくなりました", "スコア 40（目標 500）"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cause) + " " + c.language);
        StartOnTheBoard(c.language);
        Mgr()->SetScore(40);
        if (std::string(c.cause) == "time") {
            Mgr()->SetTimer(0.5f);
            ASSERT_TRUE(harness->AdvanceUntil([] { return platform::UIManager::GetUIForm("FailUI"); }, 3));
        } else {
            NoMergeBoard();
            // Five taps that merge nothing use the queue up; the last one ends the level.
            for (int k = 0; k < 5; ++k) {
                ASSERT_FALSE(platform::UIManager::GetUIForm("FailUI"));
                harness->Tap(Play()->CellAnchor({k, k}));
                if (k < 4) {
                    ASSERT_TRUE(harness->AdvanceUntil([] { return !Play()->IsHandleNode(); }, 5));
                }
            }
            ASSERT_TRUE(harness->AdvanceUntil([] { return platform::UIManager::GetUIForm("FailUI"); }, 3));
            EXPECT_GT(Mgr()->Timer(), 100);  // long before the clock would have ended it
        }
        EXPECT_EQ(harness->Text("txt_reason"), c.reason);
        EXPECT_EQ(harness->Text("txt_result"), c.result);
        EXPECT_EQ(platform::Log::ErrorCount(), 0);
        Stop();
        fs::remove_all(data.Path());
        fs::create_directories(data.Path());
    }
}

TEST_F(LevelEndTest, TheGoalPanelTurnsGreenWithAChimeWhenTheScoreReachesTheGoal) {
    StartOnTheBoard();
    const int goal = core::GlobalCtr::I().GolaScore();
    EXPECT_FALSE(harness->IsVisible("img_goalReached"));
    EXPECT_TRUE(harness->IsVisible("lbl_goal"));
    // One merge short of the goal, then the merge that reaches it.
    Mgr()->SetScore(goal - 1);
    Play()->RefreshScorePanel();
    EXPECT_FALSE(harness->IsVisible("img_goalReached"));
    const auto merge = MergeCell(*Play());
    ASSERT_TRUE(merge);
    harness->Tap(Play()->CellAnchor(*merge));
    ASSERT_TRUE(harness->AdvanceUntil([] { return !Play()->IsHandleNode(); }, 20));
    ASSERT_GE(Mgr()->Score(), goal);
    EXPECT_TRUE(harness->IsVisible("img_goalReached"));
    EXPECT_EQ(harness->Text("txt_goalReached"), "Goal reached!");
    EXPECT_FALSE(harness->IsVisible("lbl_goal"));
    EXPECT_EQ(harness->SoundCount("goal"), 1);
    // Further points do not chime again.
    if (const auto more = MergeCell(*Play())) {
        harness->Tap(Play()->CellAnchor(*more));
        ASSERT_TRUE(harness->AdvanceUntil([] { return !Play()->IsHandleNode(); }, 20));
    }
    EXPECT_EQ(harness->SoundCount("goal"), 1);
    // The next level sets a new goal: the panel is plain again.
    Mgr()->SetScore(goal);
    Mgr()->SetLevel(2);
    util::Messenger<>::Broadcast("NextLevel");
    harness->Frame();
    EXPECT_FALSE(harness->IsVisible("img_goalReached"));
    EXPECT_TRUE(harness->IsVisible("lbl_goal"));
    EXPECT_EQ(platform::Log::ErrorCount(), 0);
}

}  // namespace
}  // namespace numerge::flow::testing
