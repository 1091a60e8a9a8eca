// The game-state machine and the GamePlay procedure, on stand-in forms: which form each state opens
// and closes, the "ChangeGameState" and "GuideOver" messages, the five-second autosave, the ad
// cool-down and the save at shutdown.
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "core/Enums.h"
#include "core/GlobalCtr.h"
#include "flow/GamePlay.h"
#include "flow/GameReady.h"
#include "flow/GameStart.h"
#include "flow/GameVictory.h"
#include "util/Messenger.h"

namespace numerge::flow::testing {
namespace {

using core::GameStateEnum;

std::vector<std::string> g_steps;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Stands in for a form: notes its openings and closings.
class StandIn : public platform::UIFormLogic {
public:
    void OnOpen(void*) override {
        g_steps.push_back("open " + Name() + (PauseCoveredUIForm() ? "+pause" : ""));
    }
    void OnClose(bool) override { g_steps.push_back("close " + Name()); }
};

class GameStateTest : public GameTest {
protected:
    void SetUp() override {
        g_steps.clear();
        for (const char* form : {"GuideUI", "StartUI", "PlayUI"})
            assets.WriteLayout(form, std::string(R"({"name":")") + form + R"(","children":[]})");
    }
    // Boots with the stand-ins in place of the real forms and runs to the first form.
    void BootWithStandIns(bool firstGame) {
        Boot();
        for (const char* form : {"GuideUI", "StartUI", "PlayUI"})
            platform::UIManager::RegisterForm(form, [] { return std::make_unique<StandIn>(); });
        // Run the chain up to the restored record, then decide whether this is the first game.
        ASSERT_TRUE(harness->AdvanceUntil([] { return Mgr() != nullptr; }, 1.0));
        Mgr()->SetIsFirstGame(firstGame);
        ASSERT_TRUE(ToFirstForm());
    }
    static GamePlay* Play() { return MyGameEntry::Procedure->GetProcedure<GamePlay>(); }
    static std::string State() { return Play()->gameStateFsm->CurrentStateName(); }
    static void Change(GameStateEnum to) { util::Messenger<GameStateEnum>::Broadcast("ChangeGameState", to); }
    static size_t ChangeListeners() { return util::MessengerInternal::ListenerCount("ChangeGameState"); }
    std::string Steps() {
        std::string out;
        for (const auto& s : g_steps) out += (out.empty() ? "" : ", ") + s;
        g_steps.clear();
        return out;
    }
};

TEST_F(GameStateTest, FirstGameGoesFromTutorialToStartScreenToPlayAndBack) {
    BootWithStandIns(true);
    EXPECT_EQ(State(), "GameReady");
    EXPECT_EQ(Play()->gameStateFsm->Name(), "0");
    EXPECT_EQ(Steps(), "open GuideUI");
    EXPECT_EQ(ChangeListeners(), 1u);

    util::Messenger<>::Broadcast("GuideOver");
    EXPECT_EQ(Steps(), "close GuideUI, open StartUI");
    EXPECT_EQ(State(), "GameReady");
    EXPECT_EQ(OpenForms(), std::vector<std::string>{"StartUI"});

    Change(GameStateEnum::Start);
    EXPECT_EQ(Steps(), "close StartUI, open PlayUI+pause");
    EXPECT_EQ(State(), "GameStart");
    EXPECT_EQ(ChangeListeners(), 1u);
    // The start state no longer listens for the tutorial's end.
    EXPECT_EQ(util::MessengerInternal::ListenerCount("GuideOver"), 0u);

    // Still the first game: back on the menu the tutorial shows again.
    Change(GameStateEnum::Ready);
    EXPECT_EQ(Steps(), "close PlayUI, open GuideUI");
    Mgr()->SetIsFirstGame(false);
    Change(GameStateEnum::Start);
    Change(GameStateEnum::Ready);
    EXPECT_EQ(Steps(), "close GuideUI, open PlayUI+pause, close PlayUI, open StartUI");
    EXPECT_EQ(ChangeListeners(), 1u);
}

TEST_F(GameStateTest, StartDuringTheTutorialClosesItAndOpensPlay) {
    BootWithStandIns(true);
    int tutorial = Play()->gameStateFsm->GetState<GameReady>()->opUIId;
    ASSERT_TRUE(platform::UIManager::HasUIForm(tutorial));
    Change(GameStateEnum::Start);
    EXPECT_FALSE(platform::UIManager::HasUIForm(tutorial));
    EXPECT_EQ(OpenForms(), std::vector<std::string>{"PlayUI"});
    EXPECT_TRUE(platform::UIManager::GetUIForm("PlayUI")->PauseCoveredUIForm());
}

TEST_F(GameStateTest, VictoryAndFailLeaveTheStateAndOpenNothingButStillListen) {
    for (GameStateEnum to : {GameStateEnum::Victory, GameStateEnum::Fail}) {
        SCOPED_TRACE(static_cast<int>(to));
        BootWithStandIns(false);
        Change(GameStateEnum::Start);
        Steps();
        Change(to);
        EXPECT_EQ(Steps(), "close PlayUI");
        EXPECT_EQ(State(), to == GameStateEnum::Victory ? "GameVictory" : "GameFail");
        EXPECT_TRUE(OpenForms().empty());
        EXPECT_EQ(ChangeListeners(), 1u);
        Change(GameStateEnum::Ready);
        EXPECT_EQ(Steps(), "open StartUI");
    }
}

TEST_F(GameStateTest, AValueOutsideTheFourStatesIsIgnored) {
    BootWithStandIns(false);
    Steps();
    Change(static_cast<GameStateEnum>(7));
    Change(static_cast<GameStateEnum>(-1));
    EXPECT_EQ(State(), "GameReady");
    EXPECT_EQ(Steps(), "");
    EXPECT_EQ(ChangeListeners(), 1u);
}

TEST_F(GameStateTest, AutosaveComesOnTheFirstFramePastFiveSecondsAndDropsTheExcess) {
    BootWithStandIns(false);
    GamePlay* play = Play();
    // 1/60 s frames on an exact grid: 300 frames are exactly 5 s, not more.
    for (int i = 0; i < 300; ++i) harness->Frame();
    EXPECT_EQ(play->AutosaveCount(), 0);
    EXPECT_FALSE(fs::exists(SaveFile()));
    harness->Frame();
    EXPECT_EQ(play->AutosaveCount(), 1);
    EXPECT_TRUE(fs::exists(SaveFile()));
    EXPECT_FLOAT_EQ(play->timer, 0.0f);

    // Long frames of 0.7 s: 5.6 s are reached on the 8th; the 0.6 s over are dropped, so the next
    // save is 8 frames later again, not on the 15th frame (10.5 s) as saving at multiples would.
    std::vector<int> savesAt;
    for (int frame = 1; frame <= 16; ++frame) {
        int before = play->AutosaveCount();
        platform::Engine::RunFrame(700'000);
        if (play->AutosaveCount() != before) savesAt.push_back(frame);
    }
    EXPECT_EQ(savesAt, (std::vector<int>{8, 16}));

    // Real time, not game time: a suspended game (minimised) still saves.
    platform::Engine::SetSuspended(true);
    int before = play->AutosaveCount();
    for (int i = 0; i < 301; ++i) harness->Frame();
    EXPECT_EQ(play->AutosaveCount(), before + 1);
}

TEST_F(GameStateTest, AutosavesLeaveTheFileAloneWhileItHoldsTheSameBytes) {
    BootWithStandIns(false);
    GamePlay* play = Play();
    auto inode = [this] {
        struct stat st {};
        EXPECT_EQ(::stat(SaveFile().c_str(), &st), 0);
        return st.st_ino;
    };
    harness->Advance(5.1);
    ASSERT_EQ(play->AutosaveCount(), 1);
    const auto first = inode();
    harness->Advance(20.5);  // four more autosaves of the same record
    EXPECT_EQ(play->AutosaveCount(), 5);
    EXPECT_EQ(inode(), first) << "an unchanged record is not written again";
    const std::string held = ReadFile(SaveFile());
    Mgr()->SetScore(Mgr()->Score() + 7);
    harness->Advance(5.1);
    EXPECT_EQ(play->AutosaveCount(), 6);
    EXPECT_NE(inode(), first) << "a changed record replaces the file";
    EXPECT_NE(ReadFile(SaveFile()), held);
}

TEST_F(GameStateTest, AdTimerCountsDownInEveryStateAndSettlesAtMinusTen) {
    BootWithStandIns(false);
    core::GlobalCtr& ctr = core::GlobalCtr::I();
    EXPECT_NEAR(ctr.AdTimer, -1.0f, 0.1f);
    harness->Advance(3.0);
    EXPECT_NEAR(ctr.AdTimer, -4.0f, 0.1f);
    Change(GameStateEnum::Start);
    harness->Advance(5.0);
    EXPECT_NEAR(ctr.AdTimer, -9.0f, 0.1f);
    harness->Advance(30.0);
    EXPECT_EQ(ctr.AdTimer, -10.0f);
    ctr.AdTimer = 60;  // a banner shown: the cool-down starts again
    harness->Advance(1.0);
    EXPECT_NEAR(ctr.AdTimer, 59.0f, 0.01f);
}

TEST_F(GameStateTest, ShutdownSavesThePlaySinceTheLastAutosave) {
    BootWithStandIns(false);
    Mgr()->SetScore(1234);
    Mgr()->SetLevel(3);
    harness->Advance(1.0);  // well before the first autosave
    Stop();
    Restart();
    ASSERT_TRUE(harness->AdvanceUntil([] { return Mgr() != nullptr; }, 1.0));
    EXPECT_EQ(Mgr()->Score(), 1234);
    EXPECT_EQ(Mgr()->Level(), 3);
}

TEST_F(GameStateTest, ShutdownBeforeTheSaveIsRestoredLeavesTheFileAlone) {
    BootWithStandIns(false);
    Mgr()->SetScore(777);
    Stop();
    const std::string saved = ReadFile(SaveFile());
    ASSERT_FALSE(saved.empty());
    Restart();
    harness->Frame();  // still choosing the language: nothing restored yet
    ASSERT_EQ(Mgr(), nullptr);
    Stop();
    EXPECT_EQ(ReadFile(SaveFile()), saved);
}

}  // namespace
}  // namespace numerge::flow::testing
