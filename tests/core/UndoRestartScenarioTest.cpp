// Undo, restart, revive and the back button as the player meets them, and the requests that are
// ignored.
#include "PlayFixture.h"

namespace numerge::scenarios {
namespace {

constexpr double kTol = 1.6 / 60.0;

class UndoRestartScenario : public PlayScenario {
protected:
    // A group of three 4s around (3, 2) once the head (1) lands on its 3.
    static PlayRecord MergeReady() {
        PlayRecord s;
        s.board[3][2] = 3;
        s.board[3][1] = 4;
        s.board[3][3] = 4;
        s.queue = {1, 3, 4, 5, 0};
        return s;
    }
    bool LockShown() const { return form->Find("img_lockLastStep")->ActiveSelf(); }
};

TEST_F(UndoRestartScenario, UndoAfterAMergeTurnsBoardAndQueueBackAndKeepsTheScore) {
    PlayRecord s = MergeReady();
    s.counts[static_cast<size_t>(DaoJuEnum::LastStep)] = 2;
    Open(s);
    const Board before = Shown();
    EXPECT_TRUE(LockShown());  // the layout starts with the lock over the undo button

    TapCell({3, 2});
    EXPECT_FALSE(LockShown());
    ASSERT_TRUE(Settle());
    ASSERT_EQ(mgr->Score(), 12);
    ASSERT_NE(Shown(), before);

    EXPECT_EQ(TapButton("btn_lastStep"), form->Find("btn_lastStep"));
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(QueueValues(), (std::vector<int>{1, 3, 4, 5}));
    EXPECT_EQ(*mgr->BoradData(), before);
    EXPECT_EQ(*mgr->NumberSolider(), (Queue{1, 3, 4, 5, 0}));
    EXPECT_EQ(mgr->Score(), 12);  // points won by the undone tap stay
    EXPECT_EQ(mgr->MaxMergeNum(), 5);
    EXPECT_EQ(Count(DaoJuEnum::LastStep), 1);
    EXPECT_EQ(Text("txt_lastStep"), "1");
    EXPECT_FALSE(mgr->CanLastStep());
    EXPECT_TRUE(LockShown());
    EXPECT_FALSE(form->IsHandleNode());
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(RestInvariants());

    // A second undo is refused: the lock takes the tap, and the undo itself wants a snapshot.
    EXPECT_EQ(TapButton("btn_lastStep"), form->Find("img_lockLastStep"));
    form->UseLastStep();
    EXPECT_EQ(Count(DaoJuEnum::LastStep), 1);
    EXPECT_EQ(Shown(), before);

    // The next accepted tap hides the lock and takes a new snapshot.
    TapCell({0, 0});
    EXPECT_FALSE(LockShown());
    EXPECT_TRUE(mgr->CanLastStep());
    ASSERT_TRUE(Settle());
}

TEST_F(UndoRestartScenario, UndoAfterAPropTurnsThePropBackWithoutReturningIt) {
    PlayRecord s;
    s.queue = {1, 3, 4, 0, 0};
    s.counts[static_cast<size_t>(DaoJuEnum::LastStep)] = 1;
    s.counts[static_cast<size_t>(DaoJuEnum::KillCol)] = 1;
    Open(s);
    TapCell({0, 0});  // an ordinary tap hides the lock
    ASSERT_TRUE(Settle());
    const Board afterTap = Shown();
    ASSERT_EQ(QueueValues(), (std::vector<int>{3, 4}));

    ASSERT_TRUE(harness->Press("UseKillCol"));
    ASSERT_TRUE(Settle());
    ASSERT_NE(Shown(), afterTap);

    TapButton("btn_lastStep");
    EXPECT_EQ(Shown(), afterTap);
    EXPECT_EQ(QueueValues(), (std::vector<int>{3, 4}));
    EXPECT_EQ(Count(DaoJuEnum::KillCol), 0);
    EXPECT_EQ(Count(DaoJuEnum::LastStep), 0);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(RestInvariants());
}

TEST_F(UndoRestartScenario, UndoRestoresAQueueOfThreeAsThreeTiles) {
    PlayRecord s;
    s.queue = {1, 3, 4, 0, 0};
    s.counts[static_cast<size_t>(DaoJuEnum::LastStep)] = 1;
    Open(s);
    TapCell({5, 5});
    ASSERT_TRUE(Settle());
    ASSERT_EQ(QueueValues().size(), 2u);
    TapButton("btn_lastStep");
    EXPECT_EQ(QueueValues(), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(form->NumberPool().size(), 2u);
    EXPECT_EQ(Cell({5, 5}), 155);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(RestInvariants());
}

TEST_F(UndoRestartScenario, RestartStartsTheRunOver) {
    PlayRecord s;
    s.level = 3;
    s.timer = 50;
    s.score = 900;
    s.counts = {2, 0, 3, 1, 0, 4, 1};
    s.queue = {1, 3, 0, 0, 0};
    Open(s);
    TapCell({0, 0});  // hides the lock
    ASSERT_TRUE(Settle());
    ASSERT_FALSE(LockShown());
    const Board old = Shown();

    // The restart dialog covers the play screen: its clock stops until the dialog closes.
    EXPECT_NE(TapButton("btn_restart"), nullptr);
    ASSERT_TRUE(IsOpen("RestartSureUI"));
    platform::UIFormLogic* sure = platform::UIManager::GetUIForm("RestartSureUI");
    EXPECT_EQ(sure->GroupName(), "UIWindow");
    EXPECT_FALSE(sure->PauseCoveredUIForm());
    EXPECT_TRUE(form->IsCovered());
    const float covered = mgr->Timer();
    harness->Advance(1);
    EXPECT_EQ(mgr->Timer(), covered);

    // Its confirm button broadcasts "Restart" and closes it.
    util::Messenger<>::Broadcast("Restart");
    platform::UIManager::CloseUIForm(sure->SerialId());
    const double t0 = Now();
    EXPECT_EQ(mgr->Level(), 1);
    EXPECT_FLOAT_EQ(mgr->Timer(), 180);
    EXPECT_EQ(Text("txt_timer"), "03:00");
    EXPECT_EQ(mgr->Score(), 0);
    EXPECT_EQ(mgr->TopScore(), 900);  // kept
    EXPECT_EQ(Text("txt_currentScore"), "0");
    EXPECT_EQ(Text("txt_level"), "Level 1");
    EXPECT_EQ(Text("txt_golaScore"), "500");
    EXPECT_TRUE(LockShown());
    EXPECT_TRUE(form->IsHandleNode());  // busy until the new run is recorded
    EXPECT_TRUE(form->NumberQueue().empty());
    // The record is the new run's at once, whole: its board, no queue yet (a save now deals a new
    // one when loaded), no undo into the old run.
    EXPECT_NE(*mgr->BoradData(), old);
    EXPECT_FALSE(mgr->NumberSolider());
    EXPECT_FALSE(mgr->CanLastStep());
    EXPECT_FALSE(mgr->LastNumberSolider()) << "the old run's undo snapshot is gone with it";
    int ones = 0;
    for (int k = 0; k < core::kDaoJuCount; ++k) ones += mgr->DaoJuCount(k);
    EXPECT_EQ(ones, 1);

    Probe filled{[&] { return form->NumberQueue().size() == 5; }}, reset{[&] {
        int changed = 0;
        for (const auto& [p, cell] : form->NodeMap()) changed += cell->Value() != old[p.x][p.y];
        return changed == 49;
    }},
        saved{[&] {
            return *mgr->BoradData() == Shown() && mgr->NumberSolider() && (*mgr->NumberSolider())[4] != 0;
        }},
        idle{[&] { return !form->IsHandleNode(); }};
    Watch({&filled, &reset, &saved, &idle}, t0, 2);
    EXPECT_NEAR(filled.at, 0.3, 2 * kTol);
    EXPECT_NEAR(reset.at, 0.3, 2 * kTol);  // shrunk over 0.3 s, then the new number
    EXPECT_NEAR(saved.at, 0.3, 2 * kTol);  // the new queue goes into the record as it is dealt
    EXPECT_NEAR(idle.at, 0.5, 2 * kTol);   // the board takes taps once the new run is recorded
    ASSERT_TRUE(Settle());
    // A fresh level-1 board with no group, five new numbers; the clock runs again.
    for (const auto& [p, cell] : form->NodeMap()) {
        EXPECT_GE(cell->Value(), 1);
        EXPECT_LE(cell->Value(), 7);
    }
    EXPECT_LT(mgr->Timer(), 180);
    EXPECT_TRUE(form->IsStartTimer());
    EXPECT_TRUE(RestInvariants());
}

TEST_F(UndoRestartScenario, RestartWhileBusyIsIgnoredAndRestartClosesTheFailDialog) {
    PlayRecord s = MergeReady();
    s.level = 2;
    s.score = 40;
    s.queue = {1, 0, 0, 0, 0};
    Open(s);
    TapCell({3, 2});
    harness->Advance(0.2);
    ASSERT_TRUE(form->IsHandleNode());
    util::Messenger<>::Broadcast("Restart");
    EXPECT_EQ(mgr->Level(), 2);
    EXPECT_EQ(mgr->Score(), 40);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(mgr->Score(), 40 + 12);

    // Tap the last number onto a lone cell: the queue is empty, the fail dialog opens.
    TapCell({6, 6});
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(IsOpen("FailUI"));
    util::Messenger<>::Broadcast("Restart");
    EXPECT_FALSE(IsOpen("FailUI"));
    EXPECT_EQ(TestDialog::Closes()["FailUI"], 1);
    EXPECT_EQ(mgr->Level(), 1);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(RestInvariants());
}

struct ReviveCase {
    const char* name;
    float timer;       // on the clock when the run is lost
    bool timeOut;      // lost by the clock (else by an empty queue)
    float after;       // on the clock after the revive
    const char* text;  // the clock text after the revive
};

void PrintTo(const ReviveCase& c, std::ostream* os) {
    *os << c.name;
}

class Revive : public UndoRestartScenario, public ::testing::WithParamInterface<ReviveCase> {};

TEST_P(Revive, FloorsTheClockAtThirtyAndTopsTheQueueUp) {
    const ReviveCase& k = GetParam();
    PlayRecord s;
    s.timer = k.timer;
    s.queue = k.timeOut ? Queue{3, 4, 0, 0, 0} : Queue{1, 0, 0, 0, 0};
    Open(s);
    if (k.timeOut) {
        harness->Advance(k.timer + 0.1);
    } else {
        TapCell({6, 6});
        ASSERT_TRUE(Settle());
    }
    ASSERT_TRUE(IsOpen("FailUI")) << k.name;
    const int failId = form->FailUIId();
    EXPECT_EQ(platform::UIManager::GetUIForm("FailUI")->SerialId(), failId);
    const std::vector<int> kept = QueueValues();

    // The reward flow clears the fail mark, then broadcasts "Revive".
    mgr->SetIsFail(false);
    util::Messenger<>::Broadcast("Revive");
    EXPECT_FALSE(platform::UIManager::HasUIForm(failId));
    EXPECT_NEAR(mgr->Timer(), k.after, 0.02) << k.name;
    EXPECT_EQ(Text("txt_timer"), k.text) << k.name;
    EXPECT_TRUE(form->IsStartTimer());
    EXPECT_FALSE(form->IsTimeOver());
    std::vector<int> q = QueueValues();
    ASSERT_EQ(q.size(), 5u);
    EXPECT_EQ(std::vector<int>(q.begin(), q.begin() + static_cast<long>(kept.size())),
              kept);  // only the missing added
    EXPECT_EQ(*mgr->NumberSolider(), (Queue{q[0], q[1], q[2], q[3], q[4]}));
    ASSERT_TRUE(Settle());
    const float resumed = mgr->Timer();
    harness->Advance(1);
    EXPECT_NEAR(mgr->Timer(), resumed - 1, 0.02);  // the clock runs again
}

INSTANTIATE_TEST_SUITE_P(Cases, Revive,
                         ::testing::Values(ReviveCase{"QueueRanOutWith95sLeft", 95, false, 95, "01:35"},
                                           ReviveCase{"QueueRanOutWith12sLeft", 12, false, 30, "00:30"},
                                           ReviveCase{"TimeRanOut", 0.5f, true, 30, "00:30"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UndoRestartScenario, ReviveWithTheFailDialogAlreadyGoneStillTopsTheQueueUp) {
    // The fail dialog's id no longer names an open form (closed by another path): closing it would
    // throw out of the revive before the queue is filled, losing the revive the video paid for.
    PlayRecord s;
    s.timer = 10;
    s.queue = {2, 0, 0, 0, 0};
    Open(s);
    util::Messenger<>::Broadcast("Revive");
    EXPECT_EQ(form->NumberQueue().size(), 5u);
    EXPECT_FLOAT_EQ(mgr->Timer(), 30);
    EXPECT_EQ(log->Count(platform::LogLevel::Error), 0);
    EXPECT_TRUE(log->Contains(platform::LogLevel::Warning, "revive without an open fail dialog"));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(RestInvariants());
}

TEST_F(UndoRestartScenario, BackActsOnlyWhileTheBoardIsIdle) {
    PlayRecord s = MergeReady();
    s.counts[static_cast<size_t>(DaoJuEnum::KillRow)] = 1;
    Open(s);
    // Mid-move the back button is ignored.
    TapCell({3, 2});
    harness->Advance(0.2);
    ASSERT_TRUE(form->IsHandleNode());
    EXPECT_EQ(TapButton("btn_back"), form->Find("btn_back"));
    EXPECT_TRUE(states.empty());
    EXPECT_TRUE(form->IsStartTimer());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(mgr->Score(), 12);

    // Closing the screen during a row removal would stop its refill routine with the form, and the
    // board would stay busy for good.
    ASSERT_TRUE(harness->Press("UseKillRow"));
    harness->Advance(0.05);
    ASSERT_TRUE(form->IsHandleNode());
    TapButton("btn_back");
    EXPECT_TRUE(states.empty());
    EXPECT_TRUE(platform::UIManager::HasUIForm(playId));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(RestInvariants());

    // At rest it leaves: "ChangeGameState" with Ready, and the state machine closes the screen.
    const float timer = mgr->Timer();
    const Board board = Shown();
    TapButton("btn_back");
    EXPECT_EQ(states, std::vector<core::GameStateEnum>{core::GameStateEnum::Ready});
    EXPECT_FALSE(form->IsStartTimer());
    EXPECT_FALSE(platform::UIManager::HasUIForm(playId));
    harness->Advance(2);

    // Starting again reopens the same instance where it stood, and it takes taps.
    PlayUIForm* before = form;
    OpenPlay();
    EXPECT_EQ(form, before);
    EXPECT_EQ(Shown(), board);
    EXPECT_FLOAT_EQ(mgr->Timer(), timer);
    EXPECT_EQ(Text("txt_currentScore"), std::to_string(mgr->Score()));
    TapCell({0, 0});
    EXPECT_TRUE(form->IsHandleNode());
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(RestInvariants());
}

TEST_F(UndoRestartScenario, IgnoredTapsChangeNothingAndTakeNoSnapshot) {
    PlayRecord s = MergeReady();
    s.queue = {1, 0, 0, 0, 0};
    Open(s);
    TapCell({3, 2});
    harness->Advance(0.1);
    const core::GlobalData snapshot = mgr->Data();
    const std::vector<int> queue = QueueValues();
    // Taps while a merge is resolved: ignored.
    for (BoardPos p : {BoardPos{6, 6}, BoardPos{0, 0}, BoardPos{3, 2}}) TapCell(p);
    EXPECT_EQ(mgr->Data().lastBoradData, snapshot.lastBoradData);
    EXPECT_EQ(mgr->Data().lastNumberSolider, snapshot.lastNumberSolider);
    EXPECT_EQ(QueueValues(), queue);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Cell({6, 6}), 166);
    ASSERT_EQ(QueueValues().size(), 1u);  // the merge's new entry

    // Spend the last number on a lone cell; with the fail dialog out of the way, a tap on an empty
    // queue is ignored too, even with clear-a-number armed.
    TapCell({6, 6});
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(IsOpen("FailUI"));
    platform::UIManager::CloseUIForm(form->FailUIId());
    const Board shown = Shown();
    mgr->SetKillSomeNumDaoJu(1);
    ASSERT_TRUE(harness->Press("UseKillSomeNum"));
    const core::GlobalData armed = mgr->Data();
    TapCell({5, 6});
    EXPECT_FALSE(form->IsHandleNode());
    EXPECT_TRUE(form->IsUseKillSomeNum());  // stays armed
    EXPECT_EQ(mgr->Data(), armed);
    EXPECT_EQ(Shown(), shown);
    EXPECT_TRUE(AtRest());
}

TEST_F(UndoRestartScenario, ARunLostUnderTheRestartQuestionTakesTheQuestionAway) {
    // The last number goes into a move, and the player asks for a restart while it runs: when the
    // move settles the run is lost, and the question of restarting it is gone with it.
    PlayRecord s;
    s.board[4][4] = 1;
    s.queue = {-1, 0, 0, 0, 0};
    Open(s);
    TapCell({4, 4});
    EXPECT_NE(TapButton("btn_restart"), nullptr);
    ASSERT_TRUE(IsOpen("RestartSureUI"));
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(IsOpen("FailUI"));
    EXPECT_FALSE(IsOpen("RestartSureUI"));

    // Restarting from the fail dialog leaves nothing over the new run.
    util::Messenger<>::Broadcast("Restart");
    EXPECT_FALSE(IsOpen("FailUI"));
    EXPECT_FALSE(form->IsCovered());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(mgr->Level(), 1);
    EXPECT_TRUE(form->IsStartTimer());
}

}  // namespace
}  // namespace numerge::scenarios
