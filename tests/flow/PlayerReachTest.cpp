// What the player can reach: taps land only on what is seen (the ad banner and ad overlays take the
// taps that fall on them, no form keeps a button under the banner, the second half of a double tap
// does not press what the first half opened), and the level clock runs only while the board can be
// played.
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "PlayerFixture.h"
#include "core/GlobalCtr.h"
#include "core/PlayUIForm.h"
#include "platform/ads/AdSdk.h"
#include "platform/services/Config.h"
#include "screens/AdBridge.h"

namespace numerge::flow::testing {
namespace {

using core::DaoJuEnum;

class PlayerReachTest : public PlayerTest {};

TEST_F(PlayerReachTest, ATapOnTheBannerReachesNothingBeneathIt) {
    StartPlaying([](core::GlobalMgr& m) {
        for (int kind = 0; kind < core::kDaoJuCount; ++kind) m.SetDaoJuCount(kind, 1);
    });
    ShowBanner();
    const core::Board board = Shown();
    const Rect banner = RectOf(Sim().BannerNode());
    // Along the whole strip, just below its top edge and at its middle.
    for (float y : {banner.top + 20, (banner.top + banner.bottom) / 2})
        for (float x = 40; x < 1080; x += 145)
            EXPECT_EQ(harness->Tap({x, y}), Sim().BannerNode()) << x << ", " << y;
    harness->Advance(1);
    for (int kind = 0; kind < core::kDaoJuCount; ++kind)
        EXPECT_EQ(Props(static_cast<DaoJuEnum>(kind)), 1) << kind;
    EXPECT_FALSE(Play()->IsUseAddFive());
    EXPECT_FALSE(Play()->IsUseKillSomeNum());
    EXPECT_EQ(Shown(), board);

    // Above the strip the props still work.
    ASSERT_EQ(harness->TapNode("btn_killRow"), harness->FindNode("btn_killRow"));
    EXPECT_EQ(Props(DaoJuEnum::KillRow), 0);
}

TEST_F(PlayerReachTest, AnAdOverlayTakesEveryTapThatLandsOnIt) {
    StartPlaying();
    platform::Config::Set("ads.interstitial_seconds", "0");  // it stays until closed
    screens::AdBridge::I().Call("interstitialFull_load");
    ASSERT_TRUE(harness->AdvanceUntil([] { return Sim().IsShowing(platform::AdKind::Interstitial); }, 2.0));
    const core::Board board = Shown();
    const size_t queue = Play()->NumberQueue().size();
    EXPECT_EQ(TapCell({3, 3})->Name(), "mask");
    harness->Advance(0.5);
    EXPECT_EQ(harness->Tap(Play()->Find("btn_back")->WorldPosition())->Name(), "mask");
    EXPECT_EQ(Shown(), board);
    EXPECT_EQ(Play()->NumberQueue().size(), queue);
    EXPECT_TRUE(IsOpen("PlayUI"));
    EXPECT_TRUE(Sim().IsShowing(platform::AdKind::Interstitial));
}

// Every form of the game, at each window shape: no button the player could press lies under the
// banner strip. Forms are opened one at a time over the start screen, whatever their purpose.
TEST_F(PlayerReachTest, NoButtonOfAnyFormLiesUnderTheBannerAtAnyWindowShape) {
    ToStartScreen();
    // One interstitial first, so that the ad overlay is among the forms.
    screens::AdBridge::I().Call("interstitialFull_load");
    ASSERT_TRUE(harness->AdvanceUntil([] { return Sim().IsShowing(platform::AdKind::Interstitial); }, 2.0));
    Sim().CloseShownAd();
    ShowBanner();
    // No answer to the loading screen's request while the forms are looked at: it stays open.
    platform::Config::Set("ads.load_delay", "1000");
    const std::vector<std::string> forms = platform::UIManager::RegisteredForms();
    ASSERT_GE(forms.size(), 10u);
    const std::pair<int, int> shapes[] = {{1080, 1920}, {1440, 1920}, {1920, 1080}, {1200, 1200}};
    for (auto [w, h] : shapes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        platform::Engine::SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
        harness->Advance(0.1);
        for (const std::string& name : forms) {
            SCOPED_TRACE(name);
            platform::UIFormLogic* form = platform::UIManager::GetUIForm(name);
            int opened = 0;
            if (!form) {
                opened = platform::UIManager::OpenUIForm(name, "UIPop", false);
                form = platform::UIManager::GetUIForm(opened);
            }
            ASSERT_NE(form, nullptr);
            harness->Frame();  // whatever the form arranges on its first frame
            ASSERT_TRUE(Sim().IsBannerShown());
            const Rect banner = RectOf(Sim().BannerNode());
            int buttons = 0;
            std::function<void(platform::Node*)> visit = [&](platform::Node* n) {
                // Every button of the layout, shown or not yet: a hidden one may be shown later.
                if (n->Button() && n->Button()->interactable) {
                    ++buttons;
                    EXPECT_FALSE(RectOf(n).Meets(banner)) << n->Name() << " " << Describe(RectOf(n))
                                                          << " meets the banner " << Describe(banner);
                }
                for (const auto& c : n->Children()) visit(c.get());
            };
            visit(form->Root());
            // A dialog's panel keeps clear of the strip as a whole, not only its buttons.
            const bool dialog = name == "FailUI" || name == "VictoryUI" || name == "TaskUI" ||
                                name == "ShopUI" || name == "RestartSureUI" || name == "LoadingUI";
            if (platform::Node* panel = form->Root()->FindChild("panel");
                dialog && panel && panel->ActiveSelf()) {
                EXPECT_FALSE(RectOf(panel).Meets(banner))
                    << "panel " << Describe(RectOf(panel)) << " meets the banner " << Describe(banner);
            }
            if (name != "LoadingUI") {
                EXPECT_GT(buttons, 0);
            }
            if (opened && platform::UIManager::HasUIForm(opened)) platform::UIManager::CloseUIForm(opened);
            harness->Frame();
        }
    }
}

TEST_F(PlayerReachTest, TheSecondHalfOfADoubleTapOnPlayDoesNotPressWhatOpensBeneathIt) {
    ToStartScreen([](core::GlobalMgr& m) { m.SetDaoJuCount(static_cast<int>(DaoJuEnum::AddFive), 1); });
    // A point on the lower part of Play, where the play screen's "+5" comes up.
    const platform::Vec2 play{540, 1720};
    ASSERT_TRUE(harness->FindNode("btn_start")->Contains(play));
    harness->Tap(play);
    ASSERT_NE(Play(), nullptr);
    ASSERT_NE(platform::UIManager::NodeAt(play), nullptr);
    ASSERT_EQ(platform::UIManager::NodeAt(play)->Name(), "btn_AddFive");  // what lies under the finger now
    harness->Tap(play);                                                   // one frame later
    EXPECT_FALSE(Play()->IsUseAddFive());
    EXPECT_EQ(Props(DaoJuEnum::AddFive), 1);
    // A deliberate tap elsewhere works at once, and the same point works once the double tap is over.
    ASSERT_TRUE(harness->AdvanceUntil([] { return !Play()->IsHandleNode(); }, 5.0));
    const size_t queue = Play()->NumberQueue().size();
    TapCell({0, 0});
    EXPECT_TRUE(Play()->IsHandleNode());
    EXPECT_EQ(Play()->NumberQueue().size(), queue - 1);
    ASSERT_TRUE(harness->AdvanceUntil([] { return !Play()->IsHandleNode(); }, 5.0));
    harness->Tap(play);
    EXPECT_TRUE(Play()->IsUseAddFive());
}

TEST_F(PlayerReachTest, TheSecondHalfOfADoubleTapOnContinueDoesNotSkipTheNextLevelDialog) {
    StartPlaying([](core::GlobalMgr& m) {
        m.SetScore(1000);
        m.SetTimer(0.2f);
    });
    ASSERT_TRUE(harness->AdvanceUntil([] { return IsOpen("VictoryUI"); }, 2.0));
    harness->Advance(0.5);
    const int level = Mgr()->Level();
    const platform::Vec2 next = Centre("btn_continue");
    harness->Tap(next);
    ASSERT_TRUE(IsOpen("TaskUI"));
    ASSERT_NE(platform::UIManager::NodeAt(next), nullptr);
    ASSERT_EQ(platform::UIManager::NodeAt(next)->Name(), "btn_ok");
    harness->Tap(next);
    EXPECT_TRUE(IsOpen("TaskUI"));
    EXPECT_LT(Mgr()->Timer(), 1.0f);  // no level started
    harness->Advance(0.5);
    harness->Tap(next);  // now a tap of its own
    EXPECT_FALSE(IsOpen("TaskUI"));
    EXPECT_EQ(Mgr()->Level(), level);  // raised by the victory dialog, kept by the next level
    EXPECT_FLOAT_EQ(Mgr()->Timer(), 180.0f);
}

// The clock stands still whatever covers the board, even when a move settles under the cover, and
// while the window is in the background; it runs again once the player can play.
TEST_F(PlayerReachTest, TheLevelClockStandsStillWhileAnythingKeepsThePlayerFromTheBoard) {
    StartPlaying([](core::GlobalMgr& m) {
        core::Board& b = *m.Data().boradData;
        b[3][2] = 3;  // a tap of 1 makes three 4s
        b[3][1] = 4;
        b[3][3] = 4;
        m.SetTimer(2.5f);  // so little that a running clock would lose the level under each cover
    });
    struct Cover {
        const char* what;
        std::function<void()> on, off;
    };
    const Cover covers[] = {
        {"restart dialog opened during a move",
         [&] {
             TapCell({3, 2});
             ASSERT_TRUE(Play()->IsHandleNode());
             ASSERT_TRUE(harness->Press("ClickRestart"));
             ASSERT_TRUE(harness->AdvanceUntil([] { return !Play()->IsHandleNode(); }, 5.0));
             EXPECT_TRUE(Play()->IsStartTimer());  // the settled move enabled the clock ...
         },
         [&] { ASSERT_TRUE(harness->Press("OnCancelClick")); }},
        {"interstitial",
         [&] {
             platform::Config::Set("ads.interstitial_seconds", "0");
             screens::AdBridge::I().Call("interstitialFull_load");
             ASSERT_TRUE(
                 harness->AdvanceUntil([] { return Sim().IsShowing(platform::AdKind::Interstitial); }, 2.0));
         },
         [&] { Sim().CloseShownAd(); }},
        {"loading screen",
         [&] {
             platform::Config::Set("ads.load_delay", "1000");
             platform::UIManager::OpenUIForm("LoadingUI", "UIPop", false);
         },
         [&] { harness->PressKey(platform::Key::Escape); }},
        // Switching away pauses the game; back at the window the player resumes it.
        {"window in the background", [&] { harness->Focus(false); },
         [&] {
             harness->Focus(true);
             EXPECT_EQ(platform::UIManager::OpenForms().front()->Name(), "PauseUI");
             ASSERT_TRUE(harness->Press("OnResumeClick"));
         }},
    };
    for (const Cover& c : covers) {
        SCOPED_TRACE(c.what);
        c.on();
        const float before = Mgr()->Timer();
        harness->Advance(3);  // ... yet it stands still
        EXPECT_EQ(Mgr()->Timer(), before);
        EXPECT_FALSE(IsOpen("FailUI"));
        c.off();
        harness->Frame();
        EXPECT_TRUE(platform::UIManager::OpenForms().front()->Name() == "PlayUI");
        harness->Advance(0.25);
        EXPECT_NEAR(Mgr()->Timer(), before - 0.25f, 0.05f);
    }
}

// After a restart the board takes no tap until the new run is recorded, so a quick tap cannot take
// its undo snapshot from the old run: an undo never brings the old run's board back.
TEST_F(PlayerReachTest, AQuickTapAfterARestartCannotUndoIntoThePreviousRun) {
    platform::LogCapture log;
    StartPlaying([](core::GlobalMgr& m) { m.SetLevel(6); });  // the old run's cells are all 100 and more
    ASSERT_TRUE(harness->Press("ClickRestart"));
    harness->Advance(0.4);
    ASSERT_TRUE(harness->Press("OnSureClick"));
    ASSERT_EQ(Mgr()->Level(), 1);
    harness->Advance(0.35);  // the queue is refilled, the new run not yet recorded
    ASSERT_EQ(Play()->NumberQueue().size(), 5u);
    TapCell({0, 0});
    EXPECT_EQ(Play()->NumberQueue().size(), 5u);  // refused
    ASSERT_TRUE(harness->AdvanceUntil([] { return !Play()->IsHandleNode(); }, 5.0));
    Mgr()->SetLastStepDaoJu(1);
    harness->Press("UseLastStep");  // the lock over it, or an undo of the last step of this run
    harness->Advance(1);
    for (const auto& row : Shown())
        for (int v : row) EXPECT_LT(v, 100);
    EXPECT_EQ(*Mgr()->BoradData(), Shown());
    // Deliberate play goes on as usual.
    TapCell({3, 3});
    EXPECT_EQ(Play()->NumberQueue().size(), 4u);
    ASSERT_TRUE(harness->AdvanceUntil([] { return !Play()->IsHandleNode(); }, 10.0));
    EXPECT_EQ(log.Texts(platform::LogLevel::Error), std::vector<std::string>{});
}

// A revive paid for with a whole video stays paid for when the game is closed before the video.
TEST_F(PlayerReachTest, AVerifiedReviveSurvivesClosingTheGameBeforeTheVideoCloses) {
    StartPlaying([](core::GlobalMgr& m) {
        m.SetLevel(3);
        m.SetScore(0);
        m.SetTimer(0.2f);
    });
    ASSERT_TRUE(harness->AdvanceUntil([] { return IsOpen("FailUI"); }, 2.0));
    harness->Advance(0.5);
    platform::Config::Set("ads.auto_close", "false");
    platform::Config::Set("ads.video_seconds", "1");
    ASSERT_TRUE(harness->Press("OnReviveClick"));
    ASSERT_TRUE(harness->AdvanceUntil([] { return core::GlobalCtr::I().ReviveRewardSucess(); }, 5.0));
    ASSERT_TRUE(Sim().IsShowing(platform::AdKind::RewardVideo));  // watched, not closed
    Stop();

    ToStartScreen({}, false);
    EXPECT_FALSE(Mgr()->IsFail());
    EXPECT_EQ(Mgr()->Level(), 3);
    EXPECT_GE(Mgr()->Timer(), 30.0f);
    ASSERT_TRUE(harness->Press("StartGame"));
    ASSERT_NE(Play(), nullptr);
    EXPECT_EQ(harness->Text("txt_level"), "Level 3");
    EXPECT_EQ(Play()->NumberQueue().size(), 5u);
    EXPECT_FALSE(IsOpen("FailUI"));
}

}  // namespace
}  // namespace numerge::flow::testing
