// The hint button as the player meets it: the suggested cell lights up for two seconds with a word
// saying why, nothing of the game changes, there is no hint while a move runs or where a tap does
// nothing, an armed prop's effect is part of the answer, and three hints come with each level.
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
    now.timer = record.timer;                        // the level clock runs on
    EXPECT_EQ(now.hintsUsed, record.hintsUsed + 1);  // one of the level's hints taken
    now.hintsUsed = record.hintsUsed;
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

// Where a tap does nothing, there is no hint: under the first game's guide, under the pause, the
// restart question and the fail dialog. The button takes nothing from the allowance there.
TEST_F(HintScenario, NoHintWhereTheBoardCannotTakeATap) {
    struct Case {
        const char* name;
        bool firstGame;
        const char* dialog;
    };
    const std::vector<Case> cases = {{"the guide's mask", true, nullptr},
                                     {"pause", false, "PauseUI"},
                                     {"restart question", false, "RestartSureUI"},
                                     {"fail dialog", false, "FailUI"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reboot();
        PlayRecord record;
        record.board[3][0] = 3, record.board[3][1] = 4, record.board[3][2] = 4;
        record.queue = {1, 0, 0, 0, 0};
        record.isFirstGame = c.firstGame;
        Open(record);
        ASSERT_TRUE(form->FindHint().tap || c.firstGame);
        if (c.dialog) harness->OpenForm(c.dialog, "UIPop", true);
        EXPECT_FALSE(form->FindHint().tap);
        form->ShowHint();
        EXPECT_FALSE(form->IsHintShown());
        EXPECT_EQ(mgr->HintsLeft(), core::kHintsPerLevel);
    }
}

// With Clear or +5 armed the hint answers for what the next tap will do, the prop's effect
// included, and with nothing worth it says the prop is waiting.
TEST_F(HintScenario, AHintAnswersForTheArmedProp) {
    Reboot();
    PlayRecord record;
    record.board[3][0] = 3, record.board[3][1] = 4, record.board[3][2] = 4;  // a +1 merges three 4s
    record.board[5][5] = 2, record.board[5][6] = 7, record.board[6][6] = 7;  // +5 on the 2 makes three 7s
    record.queue = {1, 0, 0, 0, 0};
    record.counts.fill(1);
    Open(record);
    core::Hint normal = form->FindHint();
    ASSERT_TRUE(normal.tap);
    EXPECT_EQ(*normal.tap, (BoardPos{3, 0}));
    EXPECT_EQ(normal.armed, core::TapMode::Normal);

    ASSERT_TRUE(harness->Press("UseAddFive"));
    const core::Hint five = form->FindHint();
    ASSERT_TRUE(five.tap);
    EXPECT_EQ(*five.tap, (BoardPos{5, 5}));
    EXPECT_EQ(five.armed, core::TapMode::AddFive);
    EXPECT_EQ(five.score, 21);
    TapCell(*five.tap);
    ASSERT_TRUE(Settle());
    EXPECT_GE(mgr->Score(), five.score);

    // Clear armed on a board where no clearing merges anything: the prop waits.
    Reboot();
    PlayRecord plain;
    plain.queue = {1, 0, 0, 0, 0};
    plain.counts.fill(1);
    Open(plain);
    ASSERT_TRUE(harness->Press("UseKillSomeNum"));
    const core::Hint waiting = form->FindHint();
    EXPECT_FALSE(waiting.tap);
    EXPECT_EQ(waiting.armed, core::TapMode::Clear);
}

// Three hints a level, counted on the button; a bought hint comes after them; the next level and a
// restart give three again; the allowance is part of the saved game.
TEST_F(HintScenario, ThreeHintsALevelShownOnTheButton) {
    platform::Node* count = form->Find("txt_hint");
    EXPECT_EQ(count->GetText(), "3");
    for (int left = 2; left >= 0; --left) {
        TapButton("btn_hint");
        EXPECT_TRUE(form->IsHintShown());
        EXPECT_EQ(count->GetText(), std::to_string(left));
        form->HideHint();
    }
    TapButton("btn_hint");
    EXPECT_FALSE(form->IsHintShown());
    EXPECT_EQ(mgr->HintsLeft(), 0);

    mgr->SetHintDaoJu(1);  // bought in the shop
    form->InitDaojuNumberStr();
    EXPECT_EQ(count->GetText(), "1");
    TapButton("btn_hint");
    EXPECT_TRUE(form->IsHintShown());
    EXPECT_EQ(mgr->HintDaoJu(), 0);
    EXPECT_EQ(mgr->Data().hintsUsed, core::kHintsPerLevel);

    form->NextLevel();
    EXPECT_EQ(mgr->HintsLeft(), core::kHintsPerLevel);
    EXPECT_EQ(count->GetText(), "3");
    ASSERT_TRUE(Settle());
    TapButton("btn_hint");
    EXPECT_EQ(mgr->HintsLeft(), core::kHintsPerLevel - 1);
    util::Messenger<>::Broadcast("Restart");
    EXPECT_EQ(mgr->HintsLeft(), core::kHintsPerLevel);
}

// The ring says why in a word, in the player's language.
TEST_F(HintScenario, TheRingSaysWhy) {
    platform::UIManager::SetLocalizer([](const std::string& key) {
        if (key == "PlayUI.HintMerge") return std::string("merge of {0}");
        return key;
    });
    TapButton("btn_hint");
    ASSERT_TRUE(form->IsHintShown());
    EXPECT_EQ(form->Find("txt_hint_reason")->GetText(), "merge of 3");
}

}  // namespace
}  // namespace numerge::scenarios
