// Taps and merges as the player meets them: groups, the merge timeline, refills and chains.
#include "PlayFixture.h"

namespace numerge::scenarios {
namespace {

constexpr double kTol = 1.6 / 60.0;  // events land on 1/60 s frames

class MergeScenario : public PlayScenario {};

TEST_F(MergeScenario, GroupOfThreeFollowsTheTimeline) {
    PlayRecord s;
    s.board[3][2] = 3;
    s.board[3][1] = 4;
    s.board[3][3] = 4;
    s.queue = {1, 3, 4, 5, 0};
    Open(s);
    platform::Node* above1 = CellNode({2, 1});
    platform::Node* above3 = CellNode({0, 3});
    platform::Node* survivor = CellNode({3, 2});

    const double t0 = Now();
    ASSERT_EQ(TapCell({3, 2}), survivor);
    EXPECT_TRUE(form->IsHandleNode());
    EXPECT_EQ(QueueValues(), (std::vector<int>{3, 4, 5}));  // the head left at once

    Probe a{[&] { return mgr->Score() == 12; }}, b{[&] { return form->NumberQueue().size() == 4; }},
        c{[&] { return !form->IsHandleNode(); }}, s2{[&] { return Sounds() >= 2; }},
        squashed{[&] { return survivor->Scale() <= 0.7001f; }},
        grown{[&] { return squashed.at >= 0 && survivor->Scale() >= 0.9999f; }}, added{[&] {
            return Cell({3, 2}) == 4;
        }};
    Watch({&a, &b, &c, &s2, &squashed, &grown, &added}, t0, 3);
    // The squash to 0.7 takes 0.05 s and the number lands then; the cell is back to 1 after 0.1 s more.
    EXPECT_NEAR(squashed.at, 0.05, 2 * kTol);
    EXPECT_NEAR(added.at, squashed.at, kTol);
    EXPECT_NEAR(grown.at - squashed.at, 0.1, kTol);
    // Then the sequence: 0.1 s pause, one 0.3 s stage, A, +0.2 s B, +0.1 s C.
    EXPECT_NEAR(a.at - squashed.at, 0.1 + 0.3, kTol);
    EXPECT_NEAR(b.at - a.at, 0.2, kTol);
    EXPECT_NEAR(c.at - a.at, 0.3, kTol);
    EXPECT_NEAR(s2.at, a.at, kTol);  // both moves end with the points
    ASSERT_TRUE(Settle());

    EXPECT_EQ(Sounds(), 2);
    EXPECT_EQ(Cell({3, 2}), 5);
    EXPECT_EQ(CellNode({3, 2}), survivor);
    EXPECT_EQ(mgr->Score(), 12);
    EXPECT_EQ(mgr->MaxMergeNum(), 5);
    EXPECT_EQ(Text("txt_currentScore"), "12");
    EXPECT_EQ(Text("txt_increamScore"), "");
    EXPECT_FLOAT_EQ(form->Find("txt_good")->Scale(), 0.0f);  // no praise for a first merge
    // Columns 1 and 3 fell by one and took one new cell each at the top.
    EXPECT_EQ(CellNode({3, 1}), above1);
    EXPECT_EQ(CellNode({1, 3}), above3);
    EXPECT_EQ(Cell({3, 1}), 112);
    EXPECT_LE(Cell({0, 1}), 7);
    EXPECT_LE(Cell({0, 3}), 7);
    EXPECT_EQ(Cell({0, 2}), 120);  // column 2 untouched
    // One new queue entry; the record holds the settled board and queue.
    std::vector<int> q = QueueValues();
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(std::vector<int>(q.begin(), q.begin() + 3), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(*mgr->BoradData(), Shown());
    EXPECT_EQ(*mgr->NumberSolider(), (Queue{3, 4, 5, q[3], 0}));
}

struct StageCase {
    const char* name;
    BoardPos tap;
    std::vector<BoardPos> members;
    int stages;
    std::vector<std::vector<BoardPos>> removedPerStage;  // cells that slide in and go, stage by stage
    BoardPos survivorAt;  // where the survivor stands once its column has refilled
    std::vector<int> refilledColumns;
};

void PrintTo(const StageCase& c, std::ostream* os) {
    *os << c.name;
}

class MergeStages : public MergeScenario, public ::testing::WithParamInterface<StageCase> {};

TEST_P(MergeStages, StagesPlayInReverseDiscoveryOrder) {
    const StageCase& k = GetParam();
    PlayRecord s;
    s.board[k.tap.x][k.tap.y] = 3;
    for (BoardPos p : k.members) s.board[p.x][p.y] = 4;
    s.queue = {1, 1, 1, 0, 0};
    Open(s);
    const Board before = Shown();
    platform::Node* survivor = CellNode(k.tap);
    std::map<BoardPos, platform::NodeRef> beforeRefs;
    for (BoardPos p : k.members) beforeRefs[p] = CellNode(p);

    const double t0 = Now();
    TapCell(k.tap);
    // Stage i is over when its cells are gone and the sounds of all cells so far were heard.
    std::vector<Probe> stages(k.removedPerStage.size());
    std::vector<std::vector<platform::NodeRef>> goneRefs;
    size_t heard = 0;
    for (size_t i = 0; i < stages.size(); ++i) {
        goneRefs.emplace_back();
        for (BoardPos p : k.removedPerStage[i]) goneRefs.back().push_back(beforeRefs.at(p));
        heard += k.removedPerStage[i].size();
        stages[i].holds = [this, &goneRefs, i, heard] {
            for (const platform::NodeRef& r : goneRefs[i])
                if (r) return false;
            return Sounds() >= static_cast<int>(heard);
        };
    }
    Probe a{[&] { return mgr->Score() > 0; }}, text{[&] { return Text("txt_increamScore") == "+16"; }},
        b{[&] { return form->NumberQueue().size() == 3; }},
        c{[&] { return Text("txt_increamScore").empty() && mgr->Score() > 0; }};
    std::vector<Probe*> all{&a, &text, &b, &c};
    for (Probe& p : stages) all.push_back(&p);
    Watch(all, t0, 4);

    const double start = 0.05;  // the squash before the sequence
    EXPECT_NEAR(a.at, start + 0.1 + 0.3 * k.stages, 3 * kTol) << k.name;
    EXPECT_NEAR(text.at, a.at, kTol);
    EXPECT_NEAR(b.at - a.at, 0.2, kTol) << k.name;
    EXPECT_NEAR(c.at - a.at, 0.3, kTol) << k.name;
    // Stage i ends 0.3 (k - 1 - i) s before A, with the sounds of the cells it slid in.
    ASSERT_EQ(static_cast<int>(stages.size()), k.stages);
    for (size_t i = 0; i < stages.size(); ++i)
        EXPECT_NEAR(a.at - stages[i].at, 0.3 * static_cast<double>(k.stages - 1 - static_cast<int>(i)), kTol)
            << k.name << " stage " << i;
    ASSERT_TRUE(Settle());

    EXPECT_EQ(Sounds(), static_cast<int>(k.members.size()));
    EXPECT_EQ(mgr->Score(), 16);
    EXPECT_EQ(mgr->MaxMergeNum(), 5);
    EXPECT_EQ(CellNode(k.survivorAt), survivor);
    EXPECT_EQ(Cell(k.survivorAt), 5);
    // Each refilled column got exactly as many new cells as it lost; the others kept their cells.
    for (int c2 = 0; c2 < core::kBoardCols; ++c2) {
        int lost = 0;
        for (BoardPos p : k.members) lost += p.y == c2;
        const bool refilled =
            std::find(k.refilledColumns.begin(), k.refilledColumns.end(), c2) != k.refilledColumns.end();
        EXPECT_EQ(refilled, lost > 0) << k.name << " column " << c2;
        for (int r = 0; r < lost; ++r) EXPECT_LE(Cell({r, c2}), 7) << k.name << " new cell in column " << c2;
        if (lost == 0) {
            for (int r = 0; r < core::kBoardRows; ++r) {
                if (BoardPos{r, c2} != k.tap) {
                    EXPECT_EQ(Cell({r, c2}), before[r][c2]) << k.name;
                }
            }
        }
    }
    EXPECT_EQ(*mgr->BoradData(), Shown());
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, MergeStages,
    ::testing::Values(
        // The example of four in a row: (3,3) into (3,2), then (3,2) into (3,1), then (3,1) into (3,0).
        StageCase{"FourInARow",
                  {3, 0},
                  {{3, 1}, {3, 2}, {3, 3}},
                  3,
                  {{{3, 3}}, {{3, 2}}, {{3, 1}}},
                  {3, 0},
                  {1, 2, 3}},
        // An L: (3,5) into (3,4) first, then (4,3) and (3,4) into (3,3) together; the survivor then
        // falls into the place of (4,3).
        StageCase{
            "LShape", {3, 3}, {{4, 3}, {3, 4}, {3, 5}}, 2, {{{3, 5}}, {{4, 3}, {3, 4}}}, {4, 3}, {3, 4, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MergeScenario, ChainOfTwoPraisesAndKeepsTheRowMajorSurvivor) {
    PlayRecord s;
    s.board[6][2] = 3;
    s.board[6][1] = 4;
    s.board[6][3] = 4;
    s.board[5][2] = 5;
    s.board[4][2] = 5;
    s.queue = {1, 1, 0, 0, 0};
    Open(s);
    platform::NodeRef tapped = CellNode({6, 2});
    platform::Node* upper = CellNode({4, 2});
    TapCell({6, 2});
    std::vector<Praise> praise = WatchPraise(10);
    ASSERT_TRUE(Settle());
    ASSERT_GE(praise.size(), 1u);
    EXPECT_EQ(praise[0].text, "Good!");  // the localized text of the key "Good"
    // It pops up at the second merge's refill, after its points, and grows for 0.5 s.
    EXPECT_EQ(praise[0].scoreAtStart, 12 + 15);
    EXPECT_NEAR(praise[0].shownFor, 0.5, 1.6 / 60.0);
    // The second group is (4,2), (5,2), (6,2): it merges into (4,2), the first in row-major order,
    // which then falls to the bottom of its column.
    EXPECT_FALSE(tapped);  // merged away
    EXPECT_EQ(CellNode({6, 2}), upper);
    EXPECT_EQ(Cell({6, 2}), 6);
    EXPECT_EQ(mgr->MaxMergeNum(), 6);
    EXPECT_GE(mgr->Score(), 12 + 15);
    EXPECT_EQ(form->ContinueNumber(), 0);
}

TEST_F(MergeScenario, ChainOfSixEndsInUnbelievable) {
    // A tower in columns 1 and 2 of pairs 20, 21, ... 25 from the bottom: every merge of (6, 0)
    // brings the next pair down beside it.
    PlayRecord s;
    s.board[6][0] = 19;
    for (int k = 0; k < 6; ++k) s.board[6 - k][1] = s.board[6 - k][2] = 20 + k;
    s.queue = {1, 1, 0, 0, 0};
    Open(s);
    platform::Node* survivor = CellNode({6, 0});
    TapCell({6, 0});
    std::vector<Praise> praise = WatchPraise(30);
    ASSERT_TRUE(Settle());
    const std::vector<std::string> words{"Good!", "Nice!", "Perfect!", "Wonderful!", "Unbelievable!"};
    ASSERT_GE(praise.size(), 5u);
    for (size_t i = 0; i < praise.size(); ++i)
        EXPECT_EQ(praise[i].text, words[std::min(i, words.size() - 1)]) << i;
    EXPECT_EQ(CellNode({6, 0}), survivor);
    EXPECT_EQ(Cell({6, 0}), 26);
    EXPECT_GE(mgr->Score(), 3 * (20 + 21 + 22 + 23 + 24 + 25));
    EXPECT_EQ(mgr->MaxMergeNum(), 26);
}

TEST_F(MergeScenario, NonPositiveCellsAreRemovedAndRefilled) {
    struct Case {
        int value, added;
        bool removed;
    } cases[] = {{1, -1, true}, {3, -7, true}, {9, -7, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.value);
        Reboot();
        PlayRecord s;
        s.board[2][4] = k.value;
        s.queue = {k.added, 1, 0, 0, 0};
        Open(s);
        platform::NodeRef tapped = CellNode({2, 4});
        platform::Node* above = CellNode({1, 4});
        platform::Node* below = CellNode({3, 4});
        TapCell({2, 4});
        ASSERT_TRUE(Settle());
        EXPECT_EQ(mgr->Score(), 0);
        EXPECT_EQ(CellNode({3, 4}), below);
        if (k.removed) {
            EXPECT_FALSE(tapped);
            EXPECT_EQ(CellNode({2, 4}), above);  // the cells above fell one row
            EXPECT_EQ(Cell({2, 4}), 141);
            EXPECT_LE(Cell({0, 4}), 7);  // and one new cell entered at the top
        } else {
            EXPECT_EQ(CellNode({2, 4}), tapped.Get());
            EXPECT_EQ(Cell({2, 4}), k.value + k.added);
        }
        EXPECT_EQ(*mgr->BoradData(), Shown());
        EXPECT_EQ(*mgr->NumberSolider(), (Queue{1, 0, 0, 0, 0}));
    }
}

// Values a long run (or a save) can hold at the top of int: every sum a move forms stays there
// instead of turning negative.
TEST_F(MergeScenario, SumsAtTheTopOfIntStayThere) {
    constexpr int kMax = 2147483647;
    struct Case {
        const char* what;
        int centre, sides, head, score;
        int centreAfter, scoreAfter;
    } cases[] = {
        {"a merge of the highest cells", kMax - 2, kMax - 1, 1, 5, kMax, kMax},
        {"a merge on the highest score", 3, 4, 1, kMax - 5, 5, kMax},
        {"a number added to the highest cell", kMax, 0, 5, 0, kMax, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Reboot();
        PlayRecord s;
        s.board[3][2] = k.centre;
        if (k.sides) s.board[3][1] = s.board[3][3] = k.sides;
        s.queue = {k.head, 1, 1, 0, 0};
        s.score = k.score;
        Open(s);
        TapCell({3, 2});
        ASSERT_TRUE(Settle());
        EXPECT_EQ(Cell({3, 2}), k.centreAfter);
        EXPECT_EQ(mgr->Score(), k.scoreAfter);
        EXPECT_EQ(mgr->TopScore(), k.scoreAfter);
        EXPECT_EQ(Text("txt_currentScore"), std::to_string(k.scoreAfter));
    }
}

TEST_F(MergeScenario, PairEndsTheStepAndAnEmptyQueueFails) {
    PlayRecord s;
    s.board[3][2] = 3;
    s.board[3][1] = 4;
    s.queue = {1, 0, 0, 0, 0};
    Open(s);
    TapCell({3, 2});
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Cell({3, 2}), 4);
    EXPECT_EQ(Cell({3, 1}), 4);
    EXPECT_EQ(mgr->Score(), 0);
    EXPECT_EQ((*mgr->BoradData())[3][2], 4);
    EXPECT_EQ(*mgr->NumberSolider(), Queue{});
    EXPECT_EQ(TestDialog::Opens()["FailUI"], 1);
    platform::UIFormLogic* fail = platform::UIManager::GetUIForm("FailUI");
    ASSERT_NE(fail, nullptr);
    EXPECT_EQ(form->FailUIId(), fail->SerialId());
    EXPECT_EQ(fail->GroupName(), "UIPop");
    EXPECT_FALSE(fail->PauseCoveredUIForm());  // a move that empties the queue does not pause the board
    EXPECT_FALSE(form->IsStartTimer());
    const float timer = mgr->Timer();
    harness->Advance(2);
    EXPECT_EQ(mgr->Timer(), timer);
}

TEST_F(MergeScenario, MergeTopsAFourEntryQueueUpToFive) {
    PlayRecord s;
    s.board[3][2] = 3;
    s.board[3][1] = 4;
    s.board[3][3] = 4;
    s.queue = {1, 3, 3, 3, 3};
    Open(s);
    TapCell({3, 2});
    ASSERT_TRUE(Settle());
    EXPECT_EQ(form->NumberQueue().size(), 5u);
    EXPECT_TRUE(form->NumberPool().empty());
    EXPECT_EQ(TestDialog::Opens()["FailUI"], 0);
}

}  // namespace
}  // namespace numerge::scenarios
