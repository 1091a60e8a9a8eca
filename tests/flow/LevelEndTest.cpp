// The end of a level as the player sees it: Game over says why (the clock ran out, or the queue did
// with no merge) with the score and the goal; reaching the goal turns the goal panel green with a
// chime, so the rest of the level is known to be for extra points.
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "core/GlobalCtr.h"
#include "core/Statistics.h"
#include "time/DeviceClock.h"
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

// The ten best results with their level and day, kept in Statistics.json across restarts and shown
// in the menu and on the result dialog that made one.
class BestScoresTest : public LevelEndTest {
protected:
    void SetUp() override {
        time::DeviceClock::Set([] { return time::MakeDateTime(2027, 1, 3, 12); });
    }
    // The level ends with this score when the clock runs out.
    void EndLevelWith(int score) {
        Mgr()->SetScore(score);
        Mgr()->SetTimer(0.3f);
        ASSERT_TRUE(harness->AdvanceUntil(
            [] {
                return platform::UIManager::GetUIForm("FailUI") ||
                       platform::UIManager::GetUIForm("VictoryUI");
            },
            3));
        harness->Advance(0.6);  // the dialog takes taps once it has come up
    }
    static std::vector<long long> Scores() {
        std::vector<long long> out;
        for (const auto& b : core::Statistics::I().Record().best) out.push_back(b.score);
        return out;
    }
};

TEST_F(BestScoresTest, ResultsTakeTheirPlacesOnePerRunAndOutliveARestart) {
    StartOnTheBoard();
    EndLevelWith(40);
    EXPECT_EQ(harness->Text("txt_newBest"), "New best score: number 1 of your ten best!");
    ASSERT_TRUE(harness->Press("OnRestartClick"));
    ASSERT_TRUE(harness->AdvanceUntil([] { return !Play()->IsHandleNode(); }, 5));
    EndLevelWith(90);
    EXPECT_EQ(harness->Text("txt_newBest"), "New best score: number 1 of your ten best!");
    // A third run, below the others: the table has room for it.
    ASSERT_TRUE(harness->Press("OnRestartClick"));
    ASSERT_TRUE(harness->AdvanceUntil([] { return !Play()->IsHandleNode(); }, 5));
    EndLevelWith(20);
    EXPECT_EQ(harness->Text("txt_newBest"), "New best score: number 3 of your ten best!");  // there is room
    EXPECT_EQ(Scores(), (std::vector<long long>{90, 40, 20}));
    ASSERT_TRUE(harness->Press("OnRestartClick"));
    ASSERT_TRUE(harness->AdvanceUntil([] { return !Play()->IsHandleNode(); }, 5));
    EndLevelWith(620);  // the goal of level 1 is 500: a won level
    ASSERT_TRUE(platform::UIManager::GetUIForm("VictoryUI"));
    EXPECT_EQ(harness->Text("txt_newBest"), "New best score: number 1 of your ten best!");
    EXPECT_EQ(Scores(), (std::vector<long long>{620, 90, 40, 20}));

    // A new process reads them back; the menu's statistics show them with their level and day.
    Stop();
    Boot();
    ASSERT_TRUE(ToFirstForm());
    EXPECT_EQ(Scores(), (std::vector<long long>{620, 90, 40, 20}));
    ASSERT_TRUE(harness->Press("OpenMenu"));
    ASSERT_TRUE(harness->Press("ShowStatistics"));
    const std::string text = harness->Text("txt_body");
    for (const char* line : {"Best scores:\n1.  620   Level 1   2027-01-03\n2.  90   Level 1   2027-01-03",
                             "4.  20   Level 1   2027-01-03"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    EXPECT_EQ(platform::Log::ErrorCount(), 0);
}

TEST_F(BestScoresTest, ARunHoldsOnePlaceWhichItsBetterResultsImprove) {
    StartOnTheBoard();
    core::Statistics& stats = core::Statistics::I();
    EXPECT_EQ(stats.LevelEnded(1, 300), 1);
    EXPECT_EQ(stats.LevelEnded(2, 250), 0);  // the same run, lower: its place stays as it was
    EXPECT_EQ(stats.LevelEnded(3, 900), 1);  // ... higher (a revive, a later level): its place moves
    ASSERT_EQ(stats.Record().best.size(), 1u);
    EXPECT_EQ(stats.Record().best[0], (core::BestResult{900, 3, "2027-01-03", stats.Record().gamesPlayed}));
    stats.GameStarted();  // the next run takes a place of its own
    EXPECT_EQ(stats.LevelEnded(1, 400), 2);
    EXPECT_EQ(Scores(), (std::vector<long long>{900, 400}));
    EXPECT_EQ(stats.LevelEnded(1, 0), 0);  // nothing scored, no place
}

TEST_F(BestScoresTest, TheTableKeepsTenAndADamagedListIsKeptAsideAndStartedAfresh) {
    // Ten results of other runs: a lower one stays out, a higher one takes its place.
    std::string list;
    for (int i = 0; i < 10; ++i)
        list += std::string(i ? "," : "") + "{\"score\":" + std::to_string(1000 - 100 * i) +
                ",\"level\":2,\"date\":\"2026-12-31\",\"game\":" + std::to_string(100 + i) + "}";
    WriteFile(data.Path() / "Statistics.json", "{\"gamesPlayed\": 120, \"bestScores\": [" + list + "]}");
    StartOnTheBoard();
    EXPECT_EQ(core::Statistics::I().Record().best.size(), 10u);
    EndLevelWith(50);
    EXPECT_FALSE(harness->IsVisible("txt_newBest"));
    EXPECT_EQ(Scores().back(), 100);
    ASSERT_TRUE(harness->Press("OnRestartClick"));
    ASSERT_TRUE(harness->AdvanceUntil([] { return !Play()->IsHandleNode(); }, 5));
    EndLevelWith(450);
    EXPECT_EQ(harness->Text("txt_newBest"), "New best score: number 7 of your ten best!");
    EXPECT_EQ(Scores(), (std::vector<long long>{1000, 900, 800, 700, 600, 500, 450, 400, 300, 200}));

    // A damaged list: the file kept aside with one warning, the counts kept, the list empty.
    Stop();
    WriteFile(data.Path() / "Statistics.json",
              "{\"gamesPlayed\": 7, \"bestScores\": [{\"score\": \"lots\"}]}");
    platform::LogCapture log;
    Boot();
    ASSERT_TRUE(ToFirstForm());
    EXPECT_EQ(core::Statistics::I().Record().gamesPlayed, 7);
    EXPECT_TRUE(core::Statistics::I().Record().best.empty());
    EXPECT_EQ(log.Count(platform::LogLevel::Warning), 1);
    EXPECT_TRUE(fs::exists(data.Path() / "Statistics.json.damaged-1"));
    core::Statistics::I().SaveIfChanged();
    EXPECT_NE(ReadFile(data.Path() / "Statistics.json").find("\"gamesPlayed\": 7"), std::string::npos);
}

}  // namespace
}  // namespace numerge::flow::testing
