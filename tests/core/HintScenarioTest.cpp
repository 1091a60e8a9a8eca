// The hint button as the player meets it: the suggested cell lights up for two seconds, nothing of
// the game changes, and there is no hint while a move runs.
#include <functional>
#include <vector>

#include "PlayFixture.h"
#include "platform/engine/Arrangement.h"

namespace numerge::scenarios {
namespace {

class HintScenario : public PlayScenario {
protected:
    void SetUp() override {
        PlayScenario::SetUp();
        PlayRecord record;
        // Tapping (3, 0) with the one queued +1 merges three 4s; nothing else scores.
        record.board[3][0] = 3, record.board[3][1] = 4, record.board[3][2] = 4;
        record.queue = {1, 0, 0, 0, 0};
        Open(record);
        hint = form->Find("img_hint");
    }
    platform::Node* hint = nullptr;
};

TEST_F(HintScenario, TheSuggestedCellLightsUpForTwoSecondsAndTheGameIsUntouched) {
    EXPECT_FALSE(form->IsHintShown());
    const core::GlobalData record = mgr->Data();
    core::RandomHelper::SetSeed(9);
    TapButton("btn_hint");
    EXPECT_TRUE(form->IsHintShown());
    EXPECT_EQ(hint->WorldPosition(), form->CellAnchor(BoardPos{3, 0}));
    core::GlobalData now = mgr->Data();
    now.timer = record.timer;  // the level clock runs on
    EXPECT_EQ(now, record);
    const int drawn = core::RandomHelper::Random(0, 1 << 30);
    core::RandomHelper::SetSeed(9);
    EXPECT_EQ(drawn, core::RandomHelper::Random(0, 1 << 30)) << "the hint drew from the game's random source";

    harness->Advance(1.9);
    EXPECT_TRUE(form->IsHintShown());
    harness->Advance(0.2);
    EXPECT_FALSE(form->IsHintShown());
    EXPECT_EQ(mgr->Data().boradData, record.boradData);
    EXPECT_EQ(mgr->Score(), record.score);
}

TEST_F(HintScenario, NoHintWhileAMoveRunsAndATapPutsOneOut) {
    TapButton("btn_hint");
    ASSERT_TRUE(form->IsHintShown());
    TapCell(BoardPos{3, 0});
    EXPECT_FALSE(form->IsHintShown());
    ASSERT_TRUE(form->IsHandleNode());
    TapButton("btn_hint");
    EXPECT_FALSE(form->IsHintShown());
    EXPECT_FALSE(form->FindHint().tap);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(mgr->Score(), 12);
}

// Whatever changes the board or the queue, or what the next tap does, ends the hint at once: its ring
// would otherwise stand over a cell that is no longer the one it meant.
TEST_F(HintScenario, AHintEndsAsSoonAsTheBoardChanges) {
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"shuffle", [this] { harness->Press("UseDaLuan"); }},
        {"row", [this] { harness->Press("UseKillRow"); }},
        {"column", [this] { harness->Press("UseKillCol"); }},
        {"refill", [this] { harness->Press("UseFillNumberSolider"); }},
        {"Clear armed", [this] { harness->Press("UseKillSomeNum"); }},
        {"+5 armed", [this] { harness->Press("UseAddFive"); }},
        {"restart", [] { util::Messenger<>::Broadcast("Restart"); }},
        {"landscape", [] { platform::Arrangements::Set(platform::Arrangement::Landscape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayRecord record;
        record.board[3][0] = 3, record.board[3][1] = 4, record.board[3][2] = 4;
        record.queue = {1, 0, 0, 0, 0};
        record.counts.fill(1);
        Open(record);
        TapButton("btn_hint");
        ASSERT_TRUE(form->IsHintShown());
        c.change();
        harness->Frame();
        EXPECT_FALSE(form->IsHintShown());
        Reboot();
    }
}

}  // namespace
}  // namespace numerge::scenarios
