// The window turned wider than tall while a game is on: the same screens with the same nodes, the
// board on one side and the panels on the other, cells and queue at their anchors, play going on;
// and back to portrait exactly as before.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "FlowFixture.h"
#include "core/PlayUIForm.h"
#include "platform/engine/Arrangement.h"

namespace numerge::flow::testing {
namespace {

class LandscapeFlowTest : public GameTest {
protected:
    void ToBoard() {
        GameOptions o;
        o.seed = 31;
        o.language = "English";
        Boot(o);
        ASSERT_TRUE(ToFirstForm());
        PassTutorial();
        ASSERT_TRUE(harness->Press("StartGame"));
        PassGuide();
        harness->Advance(0.5);
    }
    static std::multiset<std::string> Names(const platform::Node* n) {
        std::multiset<std::string> out{n->Name()};
        for (const auto& c : n->Children()) out.merge(Names(c.get()));
        return out;
    }
    // Every cell and queue tile stands where the screen says it should.
    static void ExpectAtAnchors() {
        core::PlayUIForm* play = Play();
        for (const auto& [pos, cell] : play->NodeMap()) {
            const platform::Vec2 at = cell->GetNode()->WorldPosition(), want = play->CellAnchor(pos);
            EXPECT_NEAR(at.x, want.x, 0.01) << pos.ToString();
            EXPECT_NEAR(at.y, want.y, 0.01) << pos.ToString();
        }
        const auto& queue = play->NumberQueue();
        for (size_t i = 0; i < queue.size(); ++i) {
            const platform::Vec2 at = queue[i]->GetNode()->WorldPosition();
            // The head stands in the last slot, the rest behind it.
            const platform::Vec2 want = play->QueueSlot(core::kQueueLength - 1 - static_cast<int>(i));
            EXPECT_NEAR(at.x, want.x, 0.01) << "queue " << i;
            EXPECT_NEAR(at.y, want.y, 0.01) << "queue " << i;
        }
    }
};

TEST_F(LandscapeFlowTest, TurningTheWindowRearrangesThePlayScreenAndPlayGoesOn) {
    ToBoard();
    const auto names = Names(Play()->Root());
    const platform::Vec2 portraitAnchor = Play()->CellAnchor({3, 3});
    const platform::Vec2 portraitSlot = Play()->QueueSlot(0);

    platform::Engine::SetScreenSize({1920, 1080});
    harness->Frame();
    EXPECT_EQ(platform::Arrangements::Current(), platform::Arrangement::Landscape);
    EXPECT_EQ(platform::UIManager::UIRoot()->Size(), (platform::Vec2{1920, 1080}));
    EXPECT_EQ(Names(Play()->Root()), names);  // the same nodes, only moved
    const platform::Vec2 anchor = Play()->CellAnchor({3, 3});
    EXPECT_LT(anchor.x, 960);  // the board on the left half, the panels on the right
    EXPECT_GT(harness->Position("btn_restart").x, 960);
    EXPECT_GT(harness->Position("NumberLine").x, 960);
    EXPECT_GT(harness->Position("propsPanel").x, 960);
    ExpectAtAnchors();

    // A tap on a cell where it now stands plays as before; a turn in the middle of the merge
    // leaves every cell at its anchor once the board is at rest.
    const size_t queue = Play()->NumberQueue().size();
    ASSERT_NE(harness->Tap(anchor), nullptr);
    EXPECT_TRUE(Play()->IsHandleNode());
    EXPECT_EQ(Play()->NumberQueue().size(), queue - 1);
    harness->Advance(0.15);
    platform::Engine::SetScreenSize({1080, 1920});
    ASSERT_TRUE(harness->AdvanceUntil([] { return !Play()->IsHandleNode(); }, 10.0));
    harness->Advance(1.0);
    EXPECT_EQ(platform::Arrangements::Current(), platform::Arrangement::Portrait);
    EXPECT_EQ(Play()->CellAnchor({3, 3}), portraitAnchor);
    EXPECT_EQ(Play()->QueueSlot(0), portraitSlot);
    EXPECT_EQ(Play()->NodeMap().size(), 49u);
    ExpectAtAnchors();
}

TEST_F(LandscapeFlowTest, FormsOpenedInLandscapeAreArrangedAndPressedByName) {
    ToBoard();
    platform::Engine::SetScreenSize({1600, 900});
    harness->Frame();
    ASSERT_TRUE(harness->Press("ClickRestart"));  // the restart dialog, made in landscape
    ASSERT_NE(platform::UIManager::GetUIForm("RestartSureUI"), nullptr);
    EXPECT_EQ(harness->FindNode("mask")->Size(), (platform::Vec2{1920, 1080}));
    ASSERT_TRUE(harness->Press("btn_cancel"));
    ASSERT_TRUE(harness->Press("BackMenuUI"));
    ASSERT_NE(platform::UIManager::GetUIForm("StartUI"), nullptr);
    EXPECT_LT(harness->Position("board").x, 960);
    EXPECT_GT(harness->Position("btn_start").x, 960);
    ASSERT_TRUE(harness->Press("StartGame"));
    ASSERT_NE(Play(), nullptr);
    ExpectAtAnchors();
}

}  // namespace
}  // namespace numerge::flow::testing
