// The game at the keyboard, as a desk player meets it: the whole first game from the tutorial to a
// merge with keys only; the focus ring on every form (its order, Return on the main button); the
// play screen's cursor and keys; pause.
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "core/GlobalCtr.h"
#include "core/PlayUIForm.h"

namespace numerge::flow::testing {
namespace {

using platform::Key;
using platform::KeyMods;

class KeyboardPlayTest : public GameTest {
protected:
    // A key at a player's pace: once the form on top takes keys (a key right after one that opened or
    // closed a form goes nowhere).
    void Press(Key key, KeyMods mods = {}) {
        harness->AdvanceUntil([] { return platform::UIManager::TakesKeys(); }, 1.0);
        harness->PressKey(key, mods);
    }
    static std::string Focused() {
        platform::Node* n = platform::UIManager::FocusedButton();
        return n ? n->Name() : "";
    }
    void BootFresh(int seed = 4242) {
        GameOptions o;
        o.seed = seed;
        o.language = "English";
        Boot(o);
        ASSERT_TRUE(ToFirstForm());
    }
    // Tutorial and guide with Return alone, up to the idle play screen.
    void KeysToTheBoard() {
        ASSERT_EQ(OpenForms(), std::vector<std::string>{"GuideUI"});
        for (int step = 0; step < 3; ++step) {
            Press(Key::Return);
            harness->Advance(1.2);
        }
        EXPECT_EQ(Focused(), "btn_start");
        Press(Key::Return);  // the tutorial's start: the start screen
        ASSERT_EQ(OpenForms(), std::vector<std::string>{"StartUI"});
        EXPECT_EQ(Focused(), "btn_start");
        Press(Key::Space);
        ASSERT_EQ(OpenForms(), std::vector<std::string>{"PlayUI"});
        for (const char* step :
             {"btn_nextStep2", "btn_nextStep3", "btn_nextStep4", "btn_nextStep5", "btn_hideGuideMask"}) {
            EXPECT_EQ(Focused(), step);
            Press(Key::Return);
        }
        ASSERT_FALSE(Mgr()->IsFirstGame());
        ASSERT_TRUE(harness->AdvanceUntil([] { return !Play()->IsHandleNode(); }, 10));
    }
};

TEST_F(KeyboardPlayTest, AFirstGameFromTheTutorialToAMergeWithKeysOnly) {
    BootFresh();
    KeysToTheBoard();
    core::PlayUIForm* play = Play();
    EXPECT_FALSE(play->Cursor()) << "the cursor is hidden until a key moves it";
    std::optional<core::BoardPos> target = MergeCell(*play);
    ASSERT_TRUE(target) << "the seeded board offers a merge";

    // The first arrow shows the cursor at the centre; the next ones walk it to the merge.
    Press(Key::Up);
    ASSERT_EQ(play->Cursor(), (core::BoardPos{3, 3}));
    for (int r = 3; r < target->x; ++r) Press(Key::S);
    for (int r = 3; r > target->x; --r) Press(Key::Up);
    for (int c = 3; c < target->y; ++c) Press(Key::Right);
    for (int c = 3; c > target->y; --c) Press(Key::A);
    ASSERT_EQ(play->Cursor(), target);
    ASSERT_TRUE(harness->IsVisible("cursor"));

    Press(Key::Return);
    ASSERT_TRUE(harness->AdvanceUntil([&] { return !play->IsHandleNode(); }, 20));
    EXPECT_GT(Mgr()->Score(), 0) << "the merge scored";
    EXPECT_EQ(platform::Log::ErrorCount(), 0);

    // H asks for a hint, as the hint button does.
    Press(Key::H);
    EXPECT_TRUE(play->IsHintShown());

    // The edge holds the cursor; a click hides it.
    for (int i = 0; i < 8; ++i) Press(Key::Left);
    EXPECT_EQ(play->Cursor()->y, 0);
    harness->Tap({5, 5});
    EXPECT_FALSE(play->Cursor());
    EXPECT_FALSE(harness->IsVisible("cursor"));
}

TEST_F(KeyboardPlayTest, TheFocusRingWalksEachFormAndReturnPressesTheFocusedButton) {
    BootFresh();
    KeysToTheBoard();
    // The restart dialog: R asks, the ring starts on Cancel, Tab and the arrows walk both ways.
    Press(Key::R);
    ASSERT_EQ(OpenForms().front(), "RestartSureUI");
    EXPECT_EQ(Focused(), "btn_cancel");
    EXPECT_FALSE(harness->IsVisible("focus_ring")) << "no ring while the dialog takes no key yet";
    harness->AdvanceUntil([] { return platform::UIManager::TakesKeys(); }, 1.0);
    EXPECT_EQ(harness->Position("focus_ring"), harness->Position("btn_cancel"));
    Press(Key::Tab);
    EXPECT_EQ(Focused(), "btn_sure");
    EXPECT_TRUE(harness->IsVisible("focus_ring"));
    EXPECT_EQ(harness->Position("focus_ring"), harness->Position("btn_sure"));
    Press(Key::Tab);
    EXPECT_EQ(Focused(), "btn_cancel") << "Tab wraps";
    Press(Key::Tab, KeyMods{false, true});
    EXPECT_EQ(Focused(), "btn_sure");
    Press(Key::Left);
    EXPECT_EQ(Focused(), "btn_cancel");
    Press(Key::Return);
    EXPECT_EQ(OpenForms().front(), "PlayUI") << "Cancel closed the dialog";

    // The pause form: P opens it on Resume; Down walks Resume, Restart, Menu; Escape and P resume.
    Press(Key::P);
    ASSERT_EQ(OpenForms().front(), "PauseUI");
    EXPECT_EQ(Focused(), "btn_resume");
    std::vector<std::string> order;
    for (int i = 0; i < 3; ++i) {
        order.push_back(Focused());
        Press(Key::Down);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"btn_resume", "btn_restart", "btn_menu"}));
    Press(Key::P);
    EXPECT_EQ(OpenForms().front(), "PlayUI");

    // Pause, then Menu with the keys: back on the start screen, focused on Play.
    Press(Key::P);
    Press(Key::Up);
    ASSERT_EQ(Focused(), "btn_menu");
    Press(Key::Return);
    ASSERT_EQ(OpenForms(), std::vector<std::string>{"StartUI"});
    EXPECT_EQ(Focused(), "btn_start");
    harness->Tap({5, 5});
    EXPECT_FALSE(harness->IsVisible("focus_ring")) << "a click hides the ring";
    EXPECT_EQ(Focused(), "btn_start") << "the focus stays where it was";

    // Keys 1 to 7 press the props in the bar's order; Clear shows it is armed while it waits.
    Press(Key::Return);
    ASSERT_EQ(OpenForms().front(), "PlayUI");
    ASSERT_TRUE(harness->AdvanceUntil([] { return !Play()->IsHandleNode(); }, 10));
    for (int kind = 0; kind < core::kDaoJuCount; ++kind) Mgr()->SetDaoJuCount(kind, 0);
    Mgr()->SetDaoJuCount(static_cast<int>(core::DaoJuEnum::KillSomeNum), 1);
    const auto idle = harness->ImageColor("btn_killSomeNum");
    Press(Key::Num3);
    EXPECT_TRUE(Play()->IsArmed(core::DaoJuEnum::KillSomeNum));
    EXPECT_NE(harness->ImageColor("btn_killSomeNum"), idle);
    Press(Key::Return);  // the cell under the cursor takes it
    ASSERT_TRUE(harness->AdvanceUntil([&] { return !Play()->IsHandleNode(); }, 20));
    EXPECT_FALSE(Play()->IsArmed(core::DaoJuEnum::KillSomeNum));
    EXPECT_EQ(harness->ImageColor("btn_killSomeNum"), idle);
    EXPECT_EQ(platform::Log::ErrorCount(), 0);
}

TEST_F(KeyboardPlayTest, PauseStopsTheClockAndHidesTheBoard) {
    BootFresh();
    KeysToTheBoard();
    harness->Advance(2);
    const float before = Mgr()->Timer();
    ASSERT_LT(before, core::PlayUIForm::kLevelSeconds);
    ASSERT_TRUE(harness->Press("OpenPause"));  // the top bar's button
    ASSERT_EQ(OpenForms().front(), "PauseUI");
    EXPECT_FALSE(harness->IsVisible("boardBack"));
    EXPECT_FALSE(harness->IsVisible("txt_timer"));
    harness->Advance(10);
    EXPECT_EQ(Mgr()->Timer(), before) << "the clock stands still while paused";
    Press(Key::Escape);
    ASSERT_EQ(OpenForms().front(), "PlayUI");
    EXPECT_TRUE(harness->IsVisible("boardBack"));
    harness->Advance(1);
    EXPECT_LT(Mgr()->Timer(), before) << "and runs again after Resume";

    // A lost window focus pauses too; Restart from the pause asks first.
    harness->Focus(false);
    ASSERT_EQ(OpenForms().front(), "PauseUI");
    harness->Focus(true);
    harness->Advance(0.5);  // the pause came up by itself: its buttons wait a moment
    ASSERT_TRUE(harness->Press("OnRestartClick"));
    EXPECT_EQ(OpenForms().front(), "RestartSureUI");
    EXPECT_EQ(platform::Log::ErrorCount(), 0);
}

TEST_F(KeyboardPlayTest, EveryDialogStartsOnItsMainButtonAndTabWalksItsButtonsInOrder) {
    BootFresh();
    KeysToTheBoard();
    struct Case {
        const char* form;
        const char* group;
        std::vector<std::string> order;  // from the main button on, as Tab walks them
    };
    const std::vector<Case> cases = {
        {"VictoryUI", "UIPop", {"btn_continue", "btn_reward", "btn_shop"}},
        {"FailUI", "UIPop", {"btn_revive", "btn_restart"}},
        {"TaskUI", "UIPop", {"btn_ok"}},
        {"RestartSureUI", "UIWindow", {"btn_cancel", "btn_sure"}},
        {"PauseUI", "UIWindow", {"btn_resume", "btn_restart", "btn_menu"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const int id = harness->OpenForm(c.form, c.group, false);
        std::vector<std::string> walked;
        for (size_t i = 0; i < c.order.size(); ++i) {
            walked.push_back(Focused());
            Press(Key::Tab);
        }
        EXPECT_EQ(walked, c.order);
        EXPECT_EQ(Focused(), c.order.front()) << "Tab comes round again";
        platform::UIManager::CloseUIForm(id);
        harness->Frame();
    }
    // The shop: its close button first, then every buy and video button row by row.
    const int shop = harness->OpenForm("ShopUI", "UIPop", false);
    EXPECT_EQ(Focused(), "btn_close");
    Press(Key::Tab);
    EXPECT_EQ(Focused(), "btn_buy0");
    Press(Key::Tab, KeyMods{false, true});
    Press(Key::Return);
    EXPECT_FALSE(platform::UIManager::HasUIForm(shop)) << "Return pressed the shop's close button";

    // The menu from the start screen with F10, a page of it, and back with the keys alone.
    Press(Key::Escape);
    ASSERT_EQ(OpenForms(), std::vector<std::string>{"StartUI"});
    Press(Key::F10);
    ASSERT_EQ(OpenForms().front(), "MenuUI");
    EXPECT_EQ(Focused(), "btn_close");
    std::vector<std::string> menu;
    for (int i = 0; i < 10; ++i) {
        Press(Key::Down);
        menu.push_back(Focused());
    }
    EXPECT_EQ(menu, (std::vector<std::string>{"btn_help", "btn_tutorial", "btn_sound", "btn_language",
                                              "btn_palette", "btn_ads", "btn_stats", "btn_shortcuts",
                                              "btn_about", "btn_close"}));
    Press(Key::Up);
    ASSERT_EQ(Focused(), "btn_about");
    Press(Key::Return);
    ASSERT_EQ(OpenForms().front(), "InfoUI");
    EXPECT_NE(harness->Text("txt_body").find("Licence"), std::string::npos);
    EXPECT_EQ(Focused(), "btn_close");
    Press(Key::Space);
    EXPECT_EQ(OpenForms().front(), "MenuUI");
    Press(Key::Escape);
    EXPECT_EQ(OpenForms(), std::vector<std::string>{"StartUI"});
    EXPECT_EQ(platform::Log::ErrorCount(), 0);
}

}  // namespace
}  // namespace numerge::flow::testing
