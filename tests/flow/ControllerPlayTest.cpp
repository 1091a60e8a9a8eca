// The game with a controller alone, as a couch player meets it, pressing what numerge-cli's `key`
// names a controller's buttons: the first game from the tutorial to a scoring merge, the shoulders
// picking a prop of the bar and A using it, Start pausing and resuming, B going back.
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "core/PlayUIForm.h"

namespace numerge::flow::testing {
namespace {

using platform::Key;

class ControllerPlayTest : public GameTest {
protected:
    // A button by the name numerge-cli gives it ("pad-a").
    void Pad(const std::string& button) {
        const auto chord = platform::ParseKeyName("pad-" + button);
        ASSERT_TRUE(chord) << "pad-" << button;
        harness->PressKey(chord->key, chord->mods);
    }
    static std::string Focused() {
        platform::Node* n = platform::UIManager::FocusedButton();
        return n ? n->Name() : "";
    }
};

TEST_F(ControllerPlayTest, AFirstGameFromTheTutorialToAScoringMergeWithTheControllerAlone) {
    GameOptions o;
    o.seed = 4242;
    o.language = "English";
    Boot(o);
    ASSERT_TRUE(ToFirstForm());
    ASSERT_EQ(OpenForms(), std::vector<std::string>{"GuideUI"});
    for (int step = 0; step < 3; ++step) {
        Pad("a");
        harness->Advance(1.2);
    }
    Pad("a");  // the tutorial's start, then, a moment later, the start screen's
    ASSERT_EQ(OpenForms(), std::vector<std::string>{"StartUI"});
    harness->Advance(0.5);
    Pad("a");
    ASSERT_EQ(OpenForms(), std::vector<std::string>{"PlayUI"});
    harness->Advance(0.5);
    for (int panel = 0; panel < 5; ++panel) Pad("a");
    ASSERT_FALSE(Mgr()->IsFirstGame());
    ASSERT_TRUE(harness->AdvanceUntil([] { return !Play()->IsHandleNode(); }, 10));

    core::PlayUIForm* play = Play();
    const std::optional<core::BoardPos> target = MergeCell(*play);
    ASSERT_TRUE(target) << "the seeded board offers a merge";
    Pad("up");  // shows the cursor where it stands, at the centre
    ASSERT_EQ(play->Cursor(), (core::BoardPos{3, 3}));
    for (int r = 3; r < target->x; ++r) Pad("down");
    for (int r = 3; r > target->x; --r) Pad("up");
    for (int c = 3; c < target->y; ++c) Pad("right");
    for (int c = 3; c > target->y; --c) Pad("left");
    ASSERT_EQ(play->Cursor(), target);
    Pad("a");
    ASSERT_TRUE(harness->AdvanceUntil([&] { return !play->IsHandleNode(); }, 20));
    EXPECT_GT(Mgr()->Score(), 0) << "the merge scored";

    // The shoulders walk the bar both ways, round its ends; a ring shows the pick and the cursor
    // gives way to it; the D-pad goes back to the board where the cursor stood.
    Pad("rb");
    EXPECT_EQ(play->FocusedBarButton(), "btn_fillNumberSolider");
    EXPECT_FALSE(play->Cursor());
    ASSERT_TRUE(harness->IsVisible("barRing"));
    EXPECT_EQ(harness->Position("barRing"), harness->Position("btn_fillNumberSolider"));
    Pad("rb");
    EXPECT_EQ(play->FocusedBarButton(), "btn_daluan");
    EXPECT_EQ(harness->Position("barRing"), harness->Position("btn_daluan"));
    Pad("lb");
    Pad("lb");
    EXPECT_EQ(play->FocusedBarButton(), "btn_lastStep");
    EXPECT_EQ(harness->Position("barRing"), harness->Position("btn_lastStep"));
    Pad("down");
    EXPECT_EQ(play->FocusedBarButton(), "");
    EXPECT_FALSE(harness->IsVisible("barRing"));
    EXPECT_EQ(play->Cursor(), target);

    // A on a picked prop uses it: one Refill is spent; the D-pad is back on the board.
    Mgr()->SetFillNumSoliderDaoJu(1);
    Pad("rb");
    ASSERT_EQ(play->FocusedBarButton(), "btn_fillNumberSolider");
    Pad("a");
    ASSERT_TRUE(harness->AdvanceUntil([&] { return !play->IsHandleNode(); }, 10));
    EXPECT_EQ(Mgr()->FillNumSoliderDaoJu(), 0) << "the picked prop was used";
    Pad("up");
    EXPECT_EQ(play->FocusedBarButton(), "");
    EXPECT_EQ(play->Cursor(), target);

    // Start pauses and resumes; B goes back to the start screen.
    Pad("start");
    EXPECT_TRUE(play->IsPauseOpen());
    harness->Advance(0.5);
    Pad("start");
    EXPECT_FALSE(play->IsPauseOpen());
    harness->Advance(0.5);
    Pad("b");
    EXPECT_EQ(OpenForms(), std::vector<std::string>{"StartUI"});
    EXPECT_EQ(platform::Log::ErrorCount(), 0);
}

}  // namespace
}  // namespace numerge::flow::testing
