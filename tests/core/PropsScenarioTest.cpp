// The seven props as the player meets them: the buttons, what each one spends and does, the two
// armed tap modes, and what is ignored.
#include "PlayFixture.h"

namespace numerge::scenarios {
namespace {

constexpr double kTol = 1.6 / 60.0;

class PropsScenario : public PlayScenario {
protected:
    PlayRecord WithProps(int each) {
        PlayRecord s;
        s.counts.fill(each);
        return s;
    }
};

TEST_F(PropsScenario, ClearANumberRemovesEveryCellOfTheTappedValue) {
    PlayRecord s = WithProps(1);
    const std::vector<BoardPos> fives{{1, 1}, {3, 4}, {5, 1}, {6, 6}};
    for (BoardPos p : fives) s.board[p.x][p.y] = 5;
    s.queue = {3, 4, 0, 0, 0};
    Open(s);
    platform::Node* above = CellNode({4, 1});  // between the two fives of column 1
    std::vector<platform::NodeRef> gone;
    for (BoardPos p : fives) gone.push_back(CellNode(p));

    ASSERT_TRUE(harness->Press("UseKillSomeNum"));
    EXPECT_TRUE(form->IsUseKillSomeNum());
    EXPECT_FALSE(form->IsHandleNode());
    EXPECT_EQ(Count(DaoJuEnum::KillSomeNum), 0);
    EXPECT_EQ(Text("txt_killSomeNum"), "0");

    const double t0 = Now();
    TapCell({3, 4});
    EXPECT_FALSE(form->IsUseKillSomeNum());
    Probe removed{[&] { return std::none_of(gone.begin(), gone.end(), [](auto& r) { return bool(r); }); }},
        refilled{[&] {
            auto it = form->NodeMap().find({5, 1});
            return it != form->NodeMap().end() && it->second->GetNode() == above;
        }};
    Watch({&removed, &refilled}, t0, 2);
    EXPECT_NEAR(removed.at, 0.3, 2 * kTol);    // each shrinks to 0 over 0.3 s, then goes
    EXPECT_NEAR(refilled.at, 0.32, 2 * kTol);  // the columns refill at 0.32 s
    ASSERT_TRUE(Settle());

    EXPECT_EQ(QueueValues(), (std::vector<int>{3, 4}));  // no queue entry used
    EXPECT_EQ(mgr->Score(), 0);
    EXPECT_EQ(Sounds(), 0);
    // Column 1 lost two cells, columns 4 and 6 one each: that many new cells at their tops.
    EXPECT_LE(Cell({0, 1}), 7);
    EXPECT_LE(Cell({1, 1}), 7);
    EXPECT_EQ(Cell({2, 1}), 110);
    EXPECT_EQ(Cell({6, 1}), 116);
    EXPECT_LE(Cell({0, 4}), 7);
    EXPECT_EQ(Cell({3, 4}), 142);
    EXPECT_LE(Cell({0, 6}), 7);
    EXPECT_EQ(Cell({6, 6}), 165);
    EXPECT_EQ(Cell({0, 2}), 120);  // untouched column
    EXPECT_TRUE(RestInvariants());
}

TEST_F(PropsScenario, ClearANumberThatOccursOnceRemovesJustTheTappedCell) {
    PlayRecord s = WithProps(1);
    s.board[2][2] = 6;
    Open(s);
    const Board before = Shown();
    ASSERT_TRUE(harness->Press("UseKillSomeNum"));
    TapCell({2, 2});
    ASSERT_TRUE(Settle());
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) {
            if (c != 2) {
                EXPECT_EQ(Cell({r, c}), before[r][c]);
            }
        }
    EXPECT_EQ(Cell({2, 2}), 121);  // the cells above fell one row
    EXPECT_EQ(Cell({3, 2}), 123);
    EXPECT_TRUE(RestInvariants());
}

TEST_F(PropsScenario, AddFiveRaisesEveryCellOfTheValueAndMergesWhatItForms) {
    PlayRecord s = WithProps(1);
    s.board[2][2] = 5;
    s.board[2][3] = 10;
    s.board[2][4] = 10;
    s.board[5][5] = 5;
    s.queue = {3, 0, 0, 0, 0};
    Open(s);
    platform::Node* left = CellNode({2, 2});
    ASSERT_TRUE(harness->Press("UseAddFive"));
    EXPECT_TRUE(form->IsUseAddFive());
    EXPECT_EQ(Text("txt_AddFive"), "0");

    const double t0 = Now();
    TapCell({5, 5});
    Probe raised{[&] { return Cell({5, 5}) == 10; }}, scored{[&] { return mgr->Score() > 0; }};
    Watch({&raised, &scored}, t0, 3);
    EXPECT_NEAR(raised.at, 0.3, 2 * kTol);
    // The board check runs at 0.62 s; its merge scores after the 0.1 s pause and two stages
    // ((2,4) into (2,3), then (2,3) into (2,2)).
    EXPECT_NEAR(scored.at, 0.62 + 0.1 + 0.6, 2 * kTol);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Cell({5, 5}), 10);
    // The three tens in row 2 merged into the first in row-major order.
    EXPECT_EQ(CellNode({2, 2}), left);
    EXPECT_EQ(Cell({2, 2}), 11);
    EXPECT_EQ(mgr->Score(), 30);
    EXPECT_EQ(QueueValues().front(), 3);  // the head was not used
    EXPECT_EQ(QueueValues().size(), 2u);  // and the merge added one entry
    EXPECT_TRUE(RestInvariants());
}

TEST_F(PropsScenario, BothModesArmedFirstTapClearsSecondAddsFive) {
    PlayRecord s = WithProps(1);
    s.board[1][1] = 5;
    s.board[4][4] = 5;
    s.board[3][0] = 6;
    s.board[6][3] = 6;
    s.queue = {3, 0, 0, 0, 0};
    Open(s);
    ASSERT_TRUE(harness->Press("UseKillSomeNum"));
    ASSERT_TRUE(harness->Press("UseAddFive"));
    // Pressing an armed mode's button again spends nothing.
    ASSERT_TRUE(harness->Press("UseKillSomeNum"));
    ASSERT_TRUE(harness->Press("UseAddFive"));
    EXPECT_EQ(Count(DaoJuEnum::KillSomeNum), 0);
    EXPECT_EQ(Count(DaoJuEnum::AddFive), 0);

    TapCell({1, 1});
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(form->IsUseKillSomeNum());
    EXPECT_TRUE(form->IsUseAddFive());
    EXPECT_EQ(Cell({1, 1}), 110);  // the five was cleared and the column fell
    EXPECT_EQ(Cell({4, 4}), 143);

    TapCell({3, 0});
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(form->IsUseAddFive());
    EXPECT_EQ(Cell({3, 0}), 11);
    EXPECT_EQ(Cell({6, 3}), 11);
    EXPECT_EQ(QueueValues(), (std::vector<int>{3}));
    EXPECT_TRUE(RestInvariants());
}

TEST_F(PropsScenario, RowRemovalRefillsEveryColumnByOne) {
    PlayRecord s = WithProps(1);
    Open(s);
    std::map<BoardPos, platform::NodeRef> before;
    for (const auto& [p, cell] : form->NodeMap()) before[p] = cell->GetNode();
    const double t0 = Now();
    ASSERT_TRUE(harness->Press("UseKillRow"));
    EXPECT_TRUE(form->IsHandleNode());
    EXPECT_EQ(Count(DaoJuEnum::KillRow), 0);
    EXPECT_EQ(Text("txt_killRow"), "0");
    EXPECT_TRUE(mgr->CanLastStep());

    int row = -1;
    Probe gone{[&] {
        for (int r = 0; r < 7; ++r) {
            bool all = true;
            for (int c = 0; c < 7; ++c) all = all && !before[BoardPos{r, c}];
            if (all) row = r;
        }
        return row >= 0;
    }};
    Probe refilled{[&] {
        auto it = form->NodeMap().find({0, 0});
        return form->NodeMap().size() == 49 && it != form->NodeMap().end() &&
               !(it->second->GetNode() == before[BoardPos{0, 0}].Get());
    }};
    Watch({&gone, &refilled}, t0, 1);
    EXPECT_NEAR(gone.at, 0.1, 2 * kTol);       // each cell shrinks over 0.1 s, then goes
    EXPECT_NEAR(refilled.at, 0.15, 2 * kTol);  // the refill runs at 0.15 s
    ASSERT_TRUE(Settle());
    ASSERT_GE(row, 0);
    for (int c = 0; c < 7; ++c) {
        for (int r = 0; r < 7; ++r) {
            if (r < row) {
                EXPECT_EQ(CellNode({r + 1, c}), (before[BoardPos{r, c}].Get())) << "fell " << r << "," << c;
            } else if (r > row) {
                EXPECT_EQ(CellNode({r, c}), (before[BoardPos{r, c}].Get())) << "kept " << r << "," << c;
            }
        }
        EXPECT_LE(Cell({0, c}), 9);  // one new cell on top of every column (merged ones rise a little)
    }
    EXPECT_TRUE(RestInvariants());
}

TEST_F(PropsScenario, ColumnRemovalRefillsThatColumnWithSeven) {
    PlayRecord s = WithProps(1);
    Open(s);
    std::map<BoardPos, platform::NodeRef> before;
    for (const auto& [p, cell] : form->NodeMap()) before[p] = cell->GetNode();
    ASSERT_TRUE(harness->Press("UseKillCol"));
    EXPECT_EQ(Text("txt_killCol"), "0");
    ASSERT_TRUE(Settle());
    int removedCols = 0;
    for (int c = 0; c < 7; ++c) {
        int kept = 0;
        for (int r = 0; r < 7; ++r) kept += CellNode({r, c}) == before[BoardPos{r, c}].Get();
        if (kept == 0) {
            ++removedCols;
            for (int r = 0; r < 7; ++r) EXPECT_FALSE((before[BoardPos{r, c}]));
            for (int r = 0; r < 7; ++r) EXPECT_LE(Cell({r, c}), 9);  // all new, of the level's range
        } else {
            EXPECT_EQ(kept, 7) << "column " << c;
        }
    }
    EXPECT_EQ(removedCols, 1);
    EXPECT_TRUE(RestInvariants());
}

TEST_F(PropsScenario, ShuffleKeepsTheNumbersAndMovesLinearly) {
    PlayRecord s = WithProps(1);
    Open(s);
    std::multiset<int> before;
    for (const auto& [p, cell] : form->NodeMap()) before.insert(cell->Value());
    ASSERT_TRUE(harness->Press("UseDaLuan"));
    EXPECT_EQ(Count(DaoJuEnum::DaLuan), 0);
    // Places are dealt at once; the views slide there over 0.3 s, linearly.
    std::map<BoardPos, platform::Vec2> from;
    for (const auto& [p, cell] : form->NodeMap()) from[p] = cell->GetNode()->WorldPosition();
    int moved = 0;
    for (const auto& [p, cell] : form->NodeMap()) moved += !(from[p] == form->CellAnchor(p));
    EXPECT_GT(moved, 40);
    harness->Advance(0.15);
    for (const auto& [p, cell] : form->NodeMap()) {
        const platform::Vec2 mid = (from[p] + form->CellAnchor(p)) * 0.5f;
        const platform::Vec2 at = cell->GetNode()->WorldPosition();
        ASSERT_NEAR(at.x, mid.x, 0.1f * std::fabs(from[p].x - form->CellAnchor(p).x) + 1.0f) << p.ToString();
        ASSERT_NEAR(at.y, mid.y, 0.1f * std::fabs(from[p].y - form->CellAnchor(p).y) + 1.0f) << p.ToString();
    }
    ASSERT_TRUE(Settle());
    std::multiset<int> after;
    for (const auto& [p, cell] : form->NodeMap()) after.insert(cell->Value());
    EXPECT_EQ(after, before);
    EXPECT_EQ(mgr->Score(), 0);
    EXPECT_TRUE(RestInvariants());
}

TEST_F(PropsScenario, ShuffleMergesTheGroupsItBringsTogether) {
    // A checkerboard of 1 and 2 holds no group; dealt anew it almost surely holds several.
    PlayRecord s = WithProps(1);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) s.board[r][c] = 1 + (r + c) % 2;
    Open(s);
    const double t0 = Now();
    ASSERT_TRUE(harness->Press("UseDaLuan"));
    Probe scored{[&] { return mgr->Score() > 0; }};
    Watch({&scored}, t0, 20);  // large groups take one 0.3 s stage per ring
    // The board check runs 0.4 s after the shuffle; a merge scores 0.1 s + its stages later.
    EXPECT_GE(scored.at, 0.4 + 0.1 + 0.3 - kTol);
    ASSERT_TRUE(Settle());
    EXPECT_GT(mgr->Score(), 0);
    EXPECT_TRUE(RestInvariants());
}

TEST_F(PropsScenario, RefillTopsTheQueueUpAndAFullQueueOnlySpendsTheProp) {
    PlayRecord s = WithProps(2);
    s.queue = {4, -1, 0, 0, 0};
    Open(s);
    ASSERT_TRUE(harness->Press("UseFillNumberSolider"));
    EXPECT_FALSE(form->IsHandleNode());
    EXPECT_EQ(Text("txt_fillNumberSolider"), "1");
    std::vector<int> q = QueueValues();
    ASSERT_EQ(q.size(), 5u);
    EXPECT_EQ(q[0], 4);
    EXPECT_EQ(q[1], -1);
    EXPECT_EQ(*mgr->NumberSolider(), (Queue{q[0], q[1], q[2], q[3], q[4]}));
    // New entries appear at slot 0 and the first two slide to slots 2 and 1.
    EXPECT_EQ(form->NumberQueue()[4]->GetNode()->WorldPosition(), form->QueueSlot(0));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(RestInvariants());

    ASSERT_TRUE(harness->Press("UseFillNumberSolider"));
    EXPECT_EQ(Count(DaoJuEnum::FillNumberSolider), 0);
    EXPECT_EQ(QueueValues(), q);
    EXPECT_TRUE(mgr->CanLastStep());
}

TEST_F(PropsScenario, ButtonsWithoutStockOrWhileBusyDoNothing) {
    PlayRecord s;  // no props at all
    s.board[3][2] = 3;
    s.board[3][1] = 4;
    s.board[3][3] = 4;
    Open(s);
    const std::vector<std::string> buttons{"UseFillNumberSolider", "UseDaLuan",  "UseKillSomeNum",
                                           "UseAddFive",           "UseKillRow", "UseKillCol",
                                           "UseLastStep"};
    const Board board = Shown();
    const std::vector<int> queue = QueueValues();
    for (const std::string& b : buttons) ASSERT_TRUE(harness->Press(b)) << b;
    EXPECT_FALSE(form->IsHandleNode());
    EXPECT_FALSE(form->IsUseKillSomeNum());
    EXPECT_FALSE(form->IsUseAddFive());
    EXPECT_FALSE(mgr->CanLastStep());  // no snapshot was taken
    EXPECT_EQ(Shown(), board);
    EXPECT_EQ(QueueValues(), queue);
    EXPECT_TRUE(AtRest());
    EXPECT_EQ(platform::UIManager::OpenForms().size(), 1u);  // no shop, no ad

    // With stock, but while a merge is being resolved: nothing is spent.
    for (int k = 0; k < core::kDaoJuCount; ++k) mgr->SetDaoJuCount(k, 1);
    TapCell({3, 2});
    ASSERT_TRUE(form->IsHandleNode());
    harness->Advance(0.2);
    for (const std::string& b : buttons) ASSERT_TRUE(harness->Press(b)) << b;
    for (int k = 0; k < core::kDaoJuCount; ++k) EXPECT_EQ(mgr->DaoJuCount(k), 1) << k;
    EXPECT_FALSE(form->IsUseKillSomeNum());
    EXPECT_FALSE(form->IsUseAddFive());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(mgr->Score(), 12);
}

TEST_F(PropsScenario, RestartHandsOutExactlyOneProp) {
    std::set<int> kinds;
    for (uint32_t k = 0; k < 20; ++k) {
        core::RandomHelper::SetSeed(1000 + k);
        PlayRecord s = WithProps(3);
        Open(s);
        util::Messenger<>::Broadcast("Restart");
        int ones = 0, zeros = 0;
        for (int kind = 0; kind < core::kDaoJuCount; ++kind) {
            ones += mgr->DaoJuCount(kind) == 1;
            if (mgr->DaoJuCount(kind) == 1) kinds.insert(kind);
            zeros += mgr->DaoJuCount(kind) == 0;
            EXPECT_EQ(Text(kind == 0   ? "txt_fillNumberSolider"
                           : kind == 1 ? "txt_daluan"
                           : kind == 2 ? "txt_killSomeNum"
                           : kind == 3 ? "txt_AddFive"
                           : kind == 4 ? "txt_killRow"
                           : kind == 5 ? "txt_killCol"
                                       : "txt_lastStep"),
                      std::to_string(mgr->DaoJuCount(kind)));
        }
        EXPECT_EQ(ones, 1);
        EXPECT_EQ(zeros, 6);
        Reboot();
    }
    EXPECT_GE(kinds.size(), 4u);  // the kind is drawn, not fixed
}

}  // namespace
}  // namespace numerge::scenarios
