// No run lost to one key or one click: a dialog that comes up by itself takes no key or tap for a
// moment and shows it; Game over starts on the revive offer and asks before a restart gives up a
// level; the second half of a double tap presses nothing that the first half brought up or laid
// bare.
#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "platform/services/Log.h"

namespace numerge::flow::testing {
namespace {

using core::DaoJuEnum;
using platform::Key;

class DialogGuardTest : public QuietPlayerTest {
protected:
    // A run at level 3 with 900 points and one number left: the next tap loses it.
    void OneNumberLeftAtLevelThree() {
        StartPlaying([](core::GlobalMgr& m) {
            m.SetLevel(3);
            m.SetScore(900);
            m.Data().numberSolider = core::Queue{1, 0, 0, 0, 0};
        });
        ASSERT_EQ(Play()->NumberQueue().size(), 1u);
    }
    // The last number played with the keys, until Game over comes up by itself.
    void LoseWithTheKeys() {
        Later();
        harness->PressKey(Key::Up);
        harness->PressKey(Key::Space);
        ASSERT_TRUE(harness->AdvanceUntil([] { return IsOpen("FailUI"); }, 3.0));
    }
    static platform::UIFormLogic* Top() { return platform::UIManager::OpenForms().front(); }
    static std::string Focused() {
        platform::Node* n = platform::UIManager::FocusedButton();
        return n ? n->Name() : "";
    }
    // A moment later, as a player presses again.
    void Later() { harness->Advance(0.6); }
    platform::Vec2 Centre(const char* node) const { return harness->FindNode(node)->WorldPosition(); }
};

TEST_F(DialogGuardTest, ASpaceMeantForTheBoardNeitherRestartsNorRevivesAndTheFocusStartsOnRevive) {
    OneNumberLeftAtLevelThree();
    LoseWithTheKeys();
    platform::UIFormLogic* fail = platform::UIManager::GetUIForm("FailUI");
    // Not armed yet, and it shows: its buttons are drawn held.
    EXPECT_FALSE(fail->TakesInput());
    EXPECT_TRUE(fail->Find("btn_restart")->Button()->held);
    EXPECT_TRUE(fail->Find("btn_revive")->Button()->held);
    harness->Advance(0.25);
    harness->PressKey(Key::Space);
    harness->PressKey(Key::Return);
    harness->Tap(Play()->CellAnchor({3, 3}));
    harness->Advance(1);
    EXPECT_EQ(Top()->Name(), "FailUI");
    EXPECT_EQ(Mgr()->Level(), 3);
    EXPECT_EQ(Mgr()->Score(), 900);
    EXPECT_TRUE(Mgr()->IsFail());
    EXPECT_FALSE(IsOpen("LoadingUI"));

    // Armed: the ring is on the revive offer, and Return asks for the video, never a restart.
    EXPECT_TRUE(fail->TakesInput());
    EXPECT_FALSE(fail->Find("btn_restart")->Button()->held);
    EXPECT_EQ(Focused(), "btn_revive");
    platform::Config::Set("ads.load_delay", "1000");
    harness->PressKey(Key::Return);
    EXPECT_TRUE(IsOpen("LoadingUI"));
    EXPECT_EQ(Mgr()->Level(), 3);
}

TEST_F(DialogGuardTest, WithNoReviveToBeHadTheFocusStartsOnNothing) {
    OneNumberLeftAtLevelThree();
    LoseWithTheKeys();
    Later();
    platform::UIFormLogic* fail = platform::UIManager::GetUIForm("FailUI");
    fail->Find("btn_revive")->SetInteractable(false);  // as while a video is fetched for it
    harness->Frame();
    EXPECT_EQ(Focused(), "");
    harness->PressKey(Key::Return);
    harness->PressKey(Key::Space);
    EXPECT_EQ(Top()->Name(), "FailUI");
    EXPECT_EQ(Mgr()->Level(), 3);
    harness->PressKey(Key::Tab);  // the player chooses
    EXPECT_EQ(Focused(), "btn_restart");
}

TEST_F(DialogGuardTest, ARestartFromGameOverAsksOnceWhenItGivesUpALevelAboveTheFirst) {
    const struct {
        int level;
        bool asks;
    } cases[] = {{1, false}, {3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        StartPlaying([&](core::GlobalMgr& m) {
            m.SetLevel(c.level);
            m.SetScore(100);
            m.Data().numberSolider = core::Queue{1, 0, 0, 0, 0};
        });
        TapCell({3, 3});
        ASSERT_TRUE(harness->AdvanceUntil([] { return IsOpen("FailUI"); }, 3.0));
        Later();
        ASSERT_TRUE(harness->Press("OnRestartClick"));
        if (c.asks) {
            ASSERT_EQ(Top()->Name(), "RestartSureUI") << "the question is over Game over";
            EXPECT_EQ(Mgr()->Level(), c.level);
            Later();
            ASSERT_TRUE(harness->Press("OnCancelClick"));
            EXPECT_EQ(Top()->Name(), "FailUI");
            EXPECT_EQ(Mgr()->Level(), c.level);
            EXPECT_TRUE(Mgr()->IsFail());
            Later();
            ASSERT_TRUE(harness->Press("OnRestartClick"));
            Later();
            ASSERT_TRUE(harness->Press("OnSureClick"));
        }
        EXPECT_FALSE(IsOpen("FailUI"));
        EXPECT_FALSE(IsOpen("RestartSureUI"));
        EXPECT_EQ(Mgr()->Level(), 1);
        EXPECT_EQ(Mgr()->Score(), 0);
        EXPECT_FALSE(Mgr()->IsFail());
        Stop();
    }
}

// The first tap opens or closes a form; the second, at the same place within the double-click time,
// presses nothing of what lies there now.
TEST_F(DialogGuardTest, TheSecondHalfOfADoubleTapPressesNothingTheFirstHalfBroughtUpOrLaidBare) {
    struct Case {
        const char* what;
        const char* open;   // the handler that brings the dialog up
        const char* first;  // the button the double tap falls on
    };
    const Case cases[] = {
        {"pause, resume", "OpenPause", "btn_resume"},
        {"restart question, cancel", "ClickRestart", "btn_cancel"},
    };
    StartPlaying();
    for (const Case& c : cases) {
        for (double gap : {1.0 / 60, 0.35, 0.45}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(gap));
            ASSERT_TRUE(harness->Press(c.open));
            Later();
            const platform::Vec2 point = Centre(c.first);
            const core::Board board = Shown();
            const size_t queue = Play()->NumberQueue().size();
            harness->Tap(point);
            ASSERT_EQ(Top()->Name(), "PlayUI");
            ASSERT_NE(platform::UIManager::NodeAt(point), nullptr) << "something lies under the finger now";
            harness->Advance(gap);
            harness->Tap(point);
            harness->Advance(1);
            EXPECT_EQ(Play()->NumberQueue().size(), queue);
            EXPECT_EQ(Shown(), board);
            EXPECT_EQ(Top()->Name(), "PlayUI");
        }
    }
}

TEST_F(DialogGuardTest, AClickOnPlayOrContinueLateInTheDoubleClickTimeSpendsNothingAndSkipsNothing) {
    for (double gap : {0.35, 0.45}) {
        SCOPED_TRACE(gap);
        ToStartScreen([](core::GlobalMgr& m) { m.SetDaoJuCount(static_cast<int>(DaoJuEnum::AddFive), 1); });
        const platform::Vec2 play{540, 1720};  // on Play, over the play screen's "+5"
        harness->Tap(play);
        ASSERT_NE(Play(), nullptr);
        harness->Advance(gap);
        harness->Tap(play);
        EXPECT_FALSE(Play()->IsUseAddFive());
        EXPECT_EQ(Props(DaoJuEnum::AddFive), 1);
        Stop();

        StartPlaying([](core::GlobalMgr& m) {
            m.SetLevel(1);
            m.SetScore(1000);
            m.SetTimer(0.2f);
        });
        ASSERT_TRUE(harness->AdvanceUntil([] { return IsOpen("VictoryUI"); }, 2.0));
        Later();
        const platform::Vec2 next = Centre("btn_continue");
        harness->Tap(next);
        ASSERT_TRUE(IsOpen("TaskUI"));
        harness->Advance(gap);
        harness->Tap(next);
        EXPECT_TRUE(IsOpen("TaskUI")) << "the next level's goal is still to be seen";
        EXPECT_LT(Mgr()->Timer(), 1.0f);
        Stop();
    }
}

// A reward video under way takes no key but Escape, and Escape asks before it throws the reward
// away; closed early, the video says so and the log says it at info level.
TEST_F(DialogGuardTest, AVideoUnderWayTakesNoKeyButEscapeWhichAsksBeforeClosingIt) {
    OneNumberLeftAtLevelThree();
    LoseWithTheKeys();
    Later();
    platform::Config::Set("ads.video_seconds", "30");
    ASSERT_TRUE(harness->Press("OnReviveClick"));
    ASSERT_TRUE(harness->AdvanceUntil([] { return Sim().IsShowing(platform::AdKind::RewardVideo); }, 3.0));
    Later();
    for (Key key : {Key::Return, Key::Space, Key::Tab, Key::Left, Key::Num1, Key::P}) harness->PressKey(key);
    EXPECT_TRUE(Sim().IsShowing(platform::AdKind::RewardVideo)) << "no key but Escape reaches it";
    EXPECT_FALSE(harness->IsVisible("txt_closeAsk"));
    harness->PressKey(Key::Escape);
    EXPECT_TRUE(harness->IsVisible("txt_closeAsk"));
    EXPECT_TRUE(Sim().IsShowing(platform::AdKind::RewardVideo));
    harness->PressKey(Key::Escape);  // again: back to the video
    EXPECT_FALSE(harness->IsVisible("txt_closeAsk"));
    harness->PressKey(Key::Escape);
    ASSERT_TRUE(harness->Press("KeepWatching"));
    EXPECT_FALSE(harness->IsVisible("txt_closeAsk"));
    EXPECT_TRUE(Sim().IsShowing(platform::AdKind::RewardVideo));
    harness->PressKey(Key::Escape);
    harness->Advance(0.6);
    ASSERT_TRUE(harness->Press("CloseVideo"));
    harness->Advance(0.2);
    EXPECT_FALSE(Sim().IsShowing());
    EXPECT_EQ(Top()->Name(), "FailUI");
    EXPECT_EQ(harness->Text("txt_toast"), "Video closed early: no reward");
    EXPECT_TRUE(log->Contains(platform::LogLevel::Info, "closed before its end"));
    EXPECT_TRUE(Mgr()->IsFail());
}

}  // namespace
}  // namespace numerge::flow::testing
