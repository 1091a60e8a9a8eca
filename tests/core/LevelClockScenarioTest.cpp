// Goals, the level clock and the level change as the player meets them.
#include "PlayFixture.h"

namespace numerge::scenarios {
namespace {

constexpr double kTol = 1.6 / 60.0;

class LevelClock : public PlayScenario {};

TEST(TimeText, CeilingMinutesAndSeconds) {
    struct Case {
        float seconds;
        const char* text;
    } cases[] = {{180, "03:00"}, {61, "01:01"},    {59.01f, "01:00"}, {0.4f, "00:01"},
                 {0, "00:00"},   {-0.3f, "00:00"}, {95, "01:35"},     {600, "10:00"}};
    for (const Case& c : cases) EXPECT_EQ(PlayUIForm::timeToStr(c.seconds), c.text) << c.seconds;
}

TEST_F(LevelClock, RunsOnlyWhileIdleAndUncovered) {
    PlayRecord s;
    s.timer = 100;
    s.board[3][2] = 3;
    s.board[3][1] = 4;
    s.board[3][3] = 4;
    Open(s);
    EXPECT_EQ(Text("txt_timer"), "01:40");
    harness->Advance(1);
    EXPECT_NEAR(mgr->Timer(), 99, 0.001);
    EXPECT_EQ(Text("txt_timer"), "01:39");

    // Still while a move is resolved.
    TapCell({3, 2});
    const float atTap = mgr->Timer();
    while (form->IsHandleNode()) {
        EXPECT_EQ(mgr->Timer(), atTap);
        harness->Frame();
    }
    EXPECT_EQ(mgr->Score(), 12);

    // Still while the restart dialog covers the screen.
    ASSERT_TRUE(Settle());
    TapButton("btn_restart");
    ASSERT_TRUE(IsOpen("RestartSureUI"));
    const float covered = mgr->Timer();
    harness->Advance(2);
    EXPECT_EQ(mgr->Timer(), covered);
    platform::UIManager::CloseUIForm(platform::UIManager::GetUIForm("RestartSureUI")->SerialId());
    EXPECT_TRUE(form->IsStartTimer());
    harness->Advance(1);
    EXPECT_NEAR(mgr->Timer(), covered - 1, 0.001);

    // Reaching the goal with time left decides nothing.
    mgr->SetScore(5000);
    harness->Advance(1);
    EXPECT_FALSE(IsOpen("VictoryUI"));
    EXPECT_TRUE(form->IsStartTimer());
}

TEST_F(LevelClock, FirstGameClockWaitsForTheGuide) {
    PlayRecord s;
    s.isFirstGame = true;
    s.timer = 0;  // a new game record: the creation starts level 1 at once
    s.storeQueue = false;
    Open(s);
    EXPECT_EQ(Text("txt_timer"), "03:00");
    EXPECT_TRUE(form->Find("guideMask")->ActiveSelf());
    ASSERT_TRUE(Settle());
    harness->Advance(2);
    EXPECT_FLOAT_EQ(mgr->Timer(), 180);
    for (const char* step : {"NextStep2", "NextStep3", "NextStep4", "NextStep5", "HideGuideMask"})
        ASSERT_TRUE(harness->Press(step)) << step;
    EXPECT_FALSE(mgr->IsFirstGame());
    harness->Advance(1);
    EXPECT_NEAR(mgr->Timer(), 179, 0.02);  // the press's own frame counts too
    EXPECT_EQ(Text("txt_timer"), "02:59");
    EXPECT_TRUE(RestInvariants());
}

struct TimeUpCase {
    const char* name;
    int score;
    const char* dialog;
};

void PrintTo(const TimeUpCase& c, std::ostream* os) {
    *os << c.name;
}

class TimeUp : public LevelClock, public ::testing::WithParamInterface<TimeUpCase> {};

TEST_P(TimeUp, DecidesTheLevelOnTheGoal) {
    const TimeUpCase& k = GetParam();
    PlayRecord s;
    s.timer = 1;
    s.score = k.score;
    Open(s);
    harness->Advance(1.2);
    ASSERT_TRUE(IsOpen(k.dialog)) << k.name;
    EXPECT_EQ(TestDialog::Opens()["VictoryUI"] + TestDialog::Opens()["FailUI"], 1);
    platform::UIFormLogic* dialog = platform::UIManager::GetUIForm(k.dialog);
    EXPECT_EQ(dialog->GroupName(), "UIPop");
    EXPECT_TRUE(dialog->PauseCoveredUIForm());
    if (std::string(k.dialog) == "FailUI") {
        EXPECT_EQ(form->FailUIId(), dialog->SerialId());
    } else {
        EXPECT_EQ(form->FailUIId(), 0);  // the victory dialog's id is not kept
    }
    EXPECT_TRUE(form->IsTimeOver());
    EXPECT_FALSE(form->IsStartTimer());
    EXPECT_EQ(Text("txt_timer"), "00:00");
    const float stopped = mgr->Timer();
    EXPECT_EQ(stopped, 0.0f);  // stopped at zero, never below: the saved clock stays in range
    harness->Advance(2);
    EXPECT_EQ(mgr->Timer(), stopped);
    EXPECT_EQ(Text("txt_timer"), "00:00");
}

INSTANTIATE_TEST_SUITE_P(Goal, TimeUp,
                         ::testing::Values(TimeUpCase{"ScoreEqualsGoal", 500, "VictoryUI"},
                                           TimeUpCase{"OneBelowGoal", 499, "FailUI"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelClock, EmptyQueueAfterARemovalFailsEvenWithTheGoalReached) {
    PlayRecord s;
    s.score = 800;
    s.board[4][4] = 1;
    s.queue = {-1, 0, 0, 0, 0};
    Open(s);
    TapCell({4, 4});
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(IsOpen("FailUI"));
    // Reached through the board check, which pauses what the dialog covers.
    EXPECT_TRUE(platform::UIManager::GetUIForm("FailUI")->PauseCoveredUIForm());
    EXPECT_FALSE(form->IsStartTimer());
    EXPECT_FALSE(form->IsTimeOver());
    EXPECT_EQ(Cell({4, 4}), 143);  // the cell went and the column fell
    EXPECT_EQ(TestDialog::Opens()["VictoryUI"], 0);
}

TEST_F(LevelClock, NextLevelReRollsOnlyTheCellsBelowTheNewRange) {
    PlayRecord s;
    s.level = 2;  // the victory dialog has raised the level and taken the goal off the score
    s.score = 35;
    s.timer = -0.01f;
    s.queue = {4, 0, 0, 0, 0};
    const std::vector<BoardPos> low{{0, 0}, {2, 3}, {5, 5}, {6, 1}};
    s.board[0][0] = 1;
    s.board[2][3] = 2;
    s.board[5][5] = 3;
    s.board[6][1] = 3;
    s.board[4][2] = 4;  // at the new threshold: kept
    Open(s);
    ASSERT_TRUE(Settle());  // the creation ran the level start at once (no time left)
    // Play the same again, as the task dialog's OK button asks for it.
    mgr->SetLevel(3);
    mgr->SetScore(20);
    for (BoardPos p : low) ASSERT_TRUE(Cell(p) >= 4 && Cell(p) <= 10) << p.ToString();
    Board before = Shown();
    before[0][0] = 5;  // below 7 at level 3
    form->NodeMap().at({0, 0})->SetValue(5);
    before[4][2] = 7;
    form->NodeMap().at({4, 2})->SetValue(7);

    const double t0 = Now();
    util::Messenger<>::Broadcast("NextLevel");
    EXPECT_FLOAT_EQ(mgr->Timer(), 180);
    EXPECT_EQ(Text("txt_timer"), "03:00");
    EXPECT_EQ(Text("txt_level"), "Level 3");
    EXPECT_EQ(Text("txt_golaScore"), "1900");
    EXPECT_EQ(Text("txt_currentScore"), "20");
    EXPECT_TRUE(form->IsHandleNode());
    EXPECT_FALSE(form->IsStartTimer());
    EXPECT_EQ(form->NumberQueue().size(), 5u);
    EXPECT_EQ(QueueValues().front(), 4);

    Probe rolled{[&] {
        for (const auto& [p, cell] : form->NodeMap())
            if (cell->Value() < 7) return false;
        return true;
    }},
        idle{[&] { return !form->IsHandleNode(); }};
    Watch({&rolled, &idle}, t0, 3);
    EXPECT_NEAR(rolled.at, 0.3, 2 * kTol);
    EXPECT_GE(idle.at, 0.6 - kTol);
    EXPECT_FLOAT_EQ(mgr->Timer(), 180);  // the clock starts only once the board is at rest
    ASSERT_TRUE(Settle());
    for (const auto& [p, cell] : form->NodeMap()) {
        if (before[p.x][p.y] >= 7) {
            EXPECT_EQ(cell->Value(), before[p.x][p.y]) << p.ToString();
        } else {
            EXPECT_GE(cell->Value(), 7) << p.ToString();
            EXPECT_LE(cell->Value(), 13) << p.ToString();
        }
    }
    EXPECT_TRUE(RestInvariants());
    harness->Advance(1);
    EXPECT_NEAR(mgr->Timer(), 179, 0.02);
}

TEST_F(LevelClock, NextLevelWithNothingBelowStillChecksTheBoardAfterSixTenths) {
    PlayRecord s;
    Open(s);
    const Board before = Shown();
    const double t0 = Now();
    util::Messenger<>::Broadcast("NextLevel");
    Probe idle{[&] { return !form->IsHandleNode(); }};
    Watch({&idle}, t0, 2);
    EXPECT_NEAR(idle.at, 0.6, 2 * kTol);
    EXPECT_EQ(Shown(), before);
    EXPECT_TRUE(form->IsStartTimer());
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(RestInvariants());
}

}  // namespace
}  // namespace numerge::scenarios
