// Building the board and the number queue from the game record when the play screen is created.
#include "PlayFixture.h"

namespace numerge::scenarios {
namespace {

class BoardQueue : public PlayScenario {};

// Node pos_i stands for row i / 7 and column i % 7, and BoardPos keeps the row in x and the column
// in y, so pos_37 is {5, 2}. Anchor, cell position and value are compared separately, so a swapped
// row and column shows up in whichever of them has it.
TEST_F(BoardQueue, BoardIsBuiltRowByRowFromTheRecord) {
    PlayRecord s;
    s.board[0][0] = 1;
    s.board[6][6] = 7;
    Open(s);
    ASSERT_EQ(form->NodeMap().size(), 49u);
    for (int i = 0; i < 49; ++i) {
        const BoardPos p{i / 7, i % 7};
        EXPECT_EQ(form->CellAnchor(p), form->Find("nodePosList/pos_" + std::to_string(i))->WorldPosition());
        EXPECT_EQ(form->NodeMap().at(p)->Pos(), p);
        EXPECT_EQ(Cell(p), s.board[p.x][p.y]);
        EXPECT_EQ(CellNode(p)->WorldPosition(), form->CellAnchor(p));
    }
    EXPECT_EQ(CellNode({6, 6})->Find("txt_num")->GetText(), "7");
    EXPECT_EQ(CellNode({6, 6})->Image()->color.ToHex(), "#4D908E");
    // Tapping a cell's place reaches that cell.
    EXPECT_EQ(TapCell({5, 2}), CellNode({5, 2}));
    // RestInvariants describes a board at rest, so after the tap above Settle has to succeed
    // first.
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(RestInvariants());
}

TEST_F(BoardQueue, FirstStartMakesFiveRandomEntriesHeadAtTheLastSlot) {
    PlayRecord s;
    // With no stored queue the screen has to make one itself and write it back to the record.
    s.storeQueue = false;
    Open(s);
    const std::vector<int> q = QueueValues();
    ASSERT_EQ(q.size(), 5u);
    EXPECT_TRUE(form->NumberPool().empty());
    ASSERT_TRUE(mgr->NumberSolider().has_value());
    // The record runs head first while the tile numbers run the other way, so q[0] belongs to tile
    // 4 and q[4] to tile 0.
    EXPECT_EQ(*mgr->NumberSolider(), (Queue{q[0], q[1], q[2], q[3], q[4]}));
    // The head is the layout's tile 4, at slot 4 with scale 1.2; the fifth entry is tile 0.
    EXPECT_EQ(form->NumberQueue()[0]->GetNode(), form->Find("NumberLine/numberNode_4"));
    EXPECT_EQ(form->NumberQueue()[4]->GetNode(), form->Find("NumberLine/numberNode_0"));
    EXPECT_TRUE(RestInvariants());
}

TEST_F(BoardQueue, StoredQueueOfAnOngoingRunIsShownAsItStands) {
    PlayRecord s;
    // Zeros are empty places, not entries: two values are shown and the other 5 - 2 = 3 tiles wait
    // in the pool.
    s.queue = {3, -1, 0, 0, 0};
    Open(s);
    EXPECT_EQ(QueueValues(), (std::vector<int>{3, -1}));
    EXPECT_EQ(form->NumberPool().size(), 3u);
    EXPECT_EQ(form->NumberQueue()[0]->GetNode()->WorldPosition(), form->QueueSlot(4));
    EXPECT_FLOAT_EQ(form->NumberQueue()[0]->GetNode()->Scale(), 1.2f);
    EXPECT_EQ(form->NumberQueue()[1]->GetNode()->WorldPosition(), form->QueueSlot(3));
    EXPECT_FLOAT_EQ(form->NumberQueue()[1]->GetNode()->Scale(), 1.1f);
    EXPECT_EQ(form->NumberQueue()[1]->GetNode()->Find("txt_value")->GetText(), "-1");
    EXPECT_EQ(*mgr->NumberSolider(), (Queue{3, -1, 0, 0, 0}));  // not rewritten
    EXPECT_TRUE(RestInvariants());
}

// The counts are read right after the tap, before Settle, so the last tile has to be back in the
// pool and hidden without waiting for any animation.
TEST_F(BoardQueue, TakingTheLastHeadLeavesFiveTilesInThePool) {
    PlayRecord s;
    s.queue = {2, 0, 0, 0, 0};
    Open(s);
    TapCell({1, 1});
    EXPECT_TRUE(form->NumberQueue().empty());
    EXPECT_EQ(form->NumberPool().size(), 5u);
    for (const auto& tile : form->NumberPool()) EXPECT_FALSE(tile->GetNode()->ActiveSelf());
    ASSERT_TRUE(Settle());
}

TEST_F(BoardQueue, QueueSlidesForwardWhenTheHeadIsTaken) {
    PlayRecord s;
    s.queue = {1, 3, 4, 5, 5};
    Open(s);
    // The node is noted before the tap, so the check below proves that the same tile moves up to
    // be the head, rather than the old head tile being given a new value. It goes from slot 3 to
    // slot 4 and has to arrive within 0.1 s.
    platform::Node* second = form->NumberQueue()[1]->GetNode();
    TapCell({1, 1});
    EXPECT_EQ(form->NumberQueue()[0]->GetNode(), second);
    harness->Advance(0.1);
    EXPECT_EQ(second->WorldPosition(), form->QueueSlot(4));
    EXPECT_FLOAT_EQ(second->Scale(), 1.2f);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(RestInvariants());
}

// A failed run starts over: level 4 and score 300 go back to 1 and 0, and five fresh entries
// replace the two stored ones.
TEST_F(BoardQueue, FailedRunDiscardsTheStoredQueueAndBoard) {
    PlayRecord s;
    s.queue = {3, -1, 0, 0, 0};
    s.isFail = true;
    s.level = 4;
    s.score = 300;
    Open(s);
    EXPECT_FALSE(mgr->IsFail());
    EXPECT_EQ(mgr->Level(), 1);
    EXPECT_EQ(mgr->Score(), 0);
    EXPECT_EQ(form->NumberQueue().size(), 5u);
    ASSERT_TRUE(Settle());
    // Level 1 boards hold 1 to 7, while level 4 would give 10 to 16, so this limit tells the new
    // board from one made for the old level.
    for (const auto& [p, cell] : form->NodeMap()) EXPECT_LE(cell->Value(), 7) << p.ToString();
    EXPECT_TRUE(RestInvariants());
}

TEST_F(BoardQueue, LosingFocusSavesTheSettledStepAtOnce) {
    PlayRecord s;
    s.queue = {2, 3, 0, 0, 0};
    Open(s);
    TapCell({2, 2});
    ASSERT_TRUE(Settle());
    const std::filesystem::path save = harness->DataDir() + "/LocalFile/dataFile/GlobalMgr.txt";
    std::error_code ec;
    // The file is removed first so that its presence later can only come from the focus change.
    // The error code form keeps a file that is already absent from throwing.
    std::filesystem::remove(save, ec);
    harness->Focus(true);  // gaining focus does nothing
    EXPECT_FALSE(std::filesystem::exists(save));
    harness->Focus(false);
    EXPECT_TRUE(std::filesystem::exists(save));
    EXPECT_GT(std::filesystem::file_size(save, ec), 0u);
}

TEST_F(BoardQueue, RandomQueueValuesComeFromTheLevelsTable) {
    std::map<int, int> seen;
    for (int run = 0; run < 16; ++run) {
        // A different seed for each boot, 500 to 515, varies the queues yet keeps the result
        // repeatable. Sixteen boots of five entries give 80 values, and all six distinct table
        // values have to turn up among them.
        seed = 500 + static_cast<uint32_t>(run);
        Reboot();
        PlayRecord s;
        s.level = 2;
        s.storeQueue = false;
        Open(s);
        for (int v : QueueValues()) ++seen[v];
    }
    std::set<int> values;
    for (const auto& [v, n] : seen) values.insert(v);
    EXPECT_EQ(values, (std::set<int>{-10, -1, 1, 3, 4, 5}));
    EXPECT_GT(seen[1], seen[-10]);  // +1 is three entries of the table, -10 one
}

}  // namespace
}  // namespace numerge::scenarios
