// The play screen's life inside the running game: its creation from a record left by a closed app
// (on the fail dialog, after the clock ran out), a reopened instance, covering by the restart
// confirmation, and its messages heard only while it is open.
#include <string>
#include <vector>

#include "core/GlobalCtr.h"
#include "core/PlayUIForm.h"
#include "flow/FlowFixture.h"
#include "util/Messenger.h"

namespace numerge::flow::testing {
namespace {

class PlayScreenLifecycleTest : public GameTest {
protected:
    // A returning player: the start screen first, then the play screen, settled.
    void StartPlaying() {
        GameOptions o;
        o.seed = 777;
        o.language = "English";
        Boot(o);
        ASSERT_TRUE(harness->AdvanceUntil([] { return Mgr() != nullptr; }, 1.0));
        Mgr()->SetIsFirstGame(false);
        ASSERT_TRUE(ToFirstForm());
        ASSERT_TRUE(harness->Press("StartGame"));
        ASSERT_NE(Play(), nullptr);
        // The level's first scan (and any chain it sets off) settles.
        harness->Advance(0.1);
        ASSERT_TRUE(harness->AdvanceUntil([] { return !Play()->IsHandleNode(); }, 30.0));
    }
    // The app closed with the record as the test leaves it (saved, then the process dies).
    void CloseAppAndStartAgain() {
        persistence::DataManagerPool::Instance().SaveData();
        Crash();
        StartPlaying();
    }
    static core::PlayUIForm* Play() {
        return dynamic_cast<core::PlayUIForm*>(platform::UIManager::GetUIForm("PlayUI"));
    }
    static core::Board Views() {
        core::Board b{};
        for (const auto& [pos, cell] : Play()->NodeMap()) b[pos.x][pos.y] = cell->Value();
        return b;
    }
    std::string Text(const char* name) const { return harness->Text(name); }
    static size_t Listeners(const char* message) { return util::MessengerInternal::ListenerCount(message); }
};

TEST_F(PlayScreenLifecycleTest, ClosedOnTheFailDialogTheNextCreationStartsARunOver) {
    StartPlaying();
    const core::Board lost = *Mgr()->BoradData();
    Mgr()->SetLevel(4);
    Mgr()->SetScore(900);
    Mgr()->SetTopScore(2500);
    for (int kind = 0; kind < core::kDaoJuCount; ++kind) Mgr()->SetDaoJuCount(kind, 2);
    Mgr()->SetIsFail(true);
    CloseAppAndStartAgain();
    harness->Advance(1.0);  // the restart's cell animation and its delayed save

    EXPECT_NE(Views(), lost);
    EXPECT_EQ(Mgr()->Level(), 1);
    EXPECT_EQ(Mgr()->Score(), 0);
    EXPECT_EQ(Mgr()->TopScore(), 2500);
    EXPECT_FALSE(Mgr()->IsFail());
    int props = 0, ones = 0;
    for (int kind = 0; kind < core::kDaoJuCount; ++kind) {
        props += Mgr()->DaoJuCount(kind);
        ones += Mgr()->DaoJuCount(kind) == 1;
    }
    EXPECT_EQ(props, 1);
    EXPECT_EQ(ones, 1);
    EXPECT_EQ(Text("txt_level"), "Level 1");
    EXPECT_EQ(Text("txt_currentScore"), "0");
    EXPECT_EQ(Play()->NumberQueue().size(), 5u);
    EXPECT_EQ(*Mgr()->BoradData(), Views());  // the new board is in the record
}

TEST_F(PlayScreenLifecycleTest, ClosedAfterTheClockRanOutTheRaisedLevelStartsAtOnce) {
    StartPlaying();
    Mgr()->SetLevel(3);
    Mgr()->SetTimer(-0.2f);
    CloseAppAndStartAgain();
    EXPECT_EQ(Mgr()->Level(), 3);
    EXPECT_EQ(Text("txt_level"), "Level 3");
    EXPECT_EQ(Text("txt_golaScore"), std::to_string(700 * 3 - 200));
    EXPECT_LE(Mgr()->Timer(), 180.0f);  // a full level's time again, since running
    EXPECT_GT(Mgr()->Timer(), 178.0f);
    // The cells below the level's range were re-rolled into it.
    for (const auto& row : Views())
        for (int v : row) EXPECT_GE(v, 3 * 3 - 2);
}

TEST_F(PlayScreenLifecycleTest, AReopenedScreenKeepsItsViewsAndAfterAFailOnlyResetsTheScore) {
    StartPlaying();
    core::PlayUIForm* first = Play();
    std::vector<platform::Node*> cells;
    for (const auto& [pos, cell] : first->NodeMap()) cells.push_back(cell->GetNode());
    const core::Board board = Views();
    const int level = Mgr()->Level();

    ASSERT_TRUE(harness->Press("BackMenuUI"));
    ASSERT_EQ(Play(), nullptr);
    Mgr()->SetIsFail(true);
    Mgr()->SetScore(500);
    ASSERT_TRUE(harness->Press("StartGame"));
    ASSERT_EQ(Play(), first);  // the kept instance, its creation skipped
    std::vector<platform::Node*> again;
    for (const auto& [pos, cell] : Play()->NodeMap()) again.push_back(cell->GetNode());
    EXPECT_EQ(again, cells);
    EXPECT_EQ(Views(), board);
    EXPECT_EQ(Mgr()->Level(), level);
    EXPECT_EQ(Mgr()->Score(), 0);
    EXPECT_EQ(Text("txt_currentScore"), "0");
    EXPECT_FALSE(Mgr()->IsFail());
}

TEST_F(PlayScreenLifecycleTest, TheRestartConfirmationCoversTheScreenAndStopsTheClock) {
    StartPlaying();
    ASSERT_TRUE(harness->Press("ClickRestart"));
    ASSERT_NE(platform::UIManager::GetUIForm("RestartSureUI"), nullptr);
    EXPECT_TRUE(Play()->IsCovered());
    const float timer = Mgr()->Timer();
    harness->Advance(3.0);
    EXPECT_EQ(Mgr()->Timer(), timer);
    ASSERT_TRUE(harness->Press("OnCancelClick"));
    EXPECT_FALSE(Play()->IsCovered());
    harness->Advance(1.0);
    EXPECT_NEAR(Mgr()->Timer(), timer - 1.0f, 0.05f);
}

TEST_F(PlayScreenLifecycleTest, ItsMessagesAreHeardOnlyWhileItIsOpen) {
    StartPlaying();
    for (const char* message : {"Revive", "Restart", "NextLevel"})
        EXPECT_EQ(Listeners(message), 1u) << message;
    ASSERT_TRUE(harness->Press("BackMenuUI"));
    for (const char* message : {"Revive", "Restart", "NextLevel"})
        EXPECT_EQ(Listeners(message), 0u) << message;
    ASSERT_TRUE(harness->Press("StartGame"));
    for (const char* message : {"Revive", "Restart", "NextLevel"})
        EXPECT_EQ(Listeners(message), 1u) << message;
}

}  // namespace
}  // namespace numerge::flow::testing
