// Help as a first-time player finds it: "How to play" from the menu and with F1 on every screen (the
// play screen standing still beneath it), paged with keys and buttons; the shortcuts as key caps
// with Ctrl+?; Ctrl+N and Ctrl+Z as on other desktop games; the tutorial replayed from the menu and
// skipped, the saved run untouched either way.
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "core/NodeColors.h"
#include "screens/GuideUIForm.h"
#include "screens/HelpUIForm.h"

namespace numerge::flow::testing {
namespace {

using platform::Key;
using platform::KeyMods;

constexpr KeyMods kCtrl{true, false};

class HelpTest : public GameTest {
protected:
    // A key at a player's pace: after whatever the last one opened has come up.
    void PressKey(platform::Key key, platform::KeyMods mods = {}) {
        harness->Advance(0.6);
        harness->PressKey(key, mods);
    }
    void Start(bool passTutorial = true) {
        GameOptions o;
        o.seed = 4242;
        o.language = "English";
        Boot(o);
        ASSERT_TRUE(ToFirstForm());
        if (passTutorial) {
            PassTutorial();
            ASSERT_EQ(OpenForms(), std::vector<std::string>{"StartUI"});
        }
    }
    void ToBoard() {
        ASSERT_TRUE(harness->Press("StartGame"));
        PassGuide();
        ASSERT_TRUE(harness->AdvanceUntil([] { return Play() && !Play()->IsHandleNode(); }, 5));
    }
    static screens::HelpUIForm* Help() {
        return dynamic_cast<screens::HelpUIForm*>(platform::UIManager::GetUIForm("HelpUI"));
    }
    std::string Top() const { return OpenForms().front(); }
    std::string SaveBytes() {
        persistence::DataManagerPool::Instance().SaveData();
        return ReadFile(SaveFile());
    }
};

TEST_F(HelpTest, HowToPlayOpensFromTheMenuAndPagesWithKeysAndButtons) {
    Start();
    ASSERT_TRUE(harness->Press("OpenMenu"));
    ASSERT_TRUE(harness->Press("ShowHelp"));
    ASSERT_EQ(Top(), "HelpUI");
    EXPECT_EQ(harness->Text("txt_page"), "1 / 8");
    EXPECT_EQ(harness->Text("txt_title"), "The board and the queue");
    // Every page in turn, with the keys and with the buttons; the ends go no further.
    const std::vector<std::string> titles = {"The board and the queue",
                                             "Merges and chains",
                                             "Scoring",
                                             "The goal and the clock",
                                             "How a level is lost",
                                             "Props",
                                             "Props",
                                             "Revive and the shop"};
    for (size_t i = 1; i < titles.size(); ++i) {
        if (i % 2)
            PressKey(Key::Right);
        else
            ASSERT_TRUE(harness->Press("NextPage"));
        EXPECT_EQ(harness->Text("txt_page"), std::to_string(i + 1) + " / 8");
        EXPECT_EQ(harness->Text("txt_title"), titles[i]);
    }
    PressKey(Key::PageDown);
    EXPECT_EQ(Help()->Page(), 7);
    EXPECT_NE(harness->Text("txt_body").find("Revive"), std::string::npos);
    PressKey(Key::Left);
    ASSERT_TRUE(harness->Press("PreviousPage"));
    EXPECT_EQ(harness->Text("txt_page"), "6 / 8");
    // The props page shows each prop's own button beside what it does.
    EXPECT_EQ(harness->Text("txt_3"), "Adds five to every cell of the number you tap next.");
    // The pictures' tiles carry the palette's colours.
    ASSERT_TRUE(harness->Press("PreviousPage"));
    ASSERT_TRUE(harness->Press("PreviousPage"));
    ASSERT_TRUE(harness->Press("PreviousPage"));
    ASSERT_TRUE(harness->Press("PreviousPage"));
    EXPECT_EQ(harness->ImageColor("tile_b0"), core::NodeColor(2));
    PressKey(Key::Escape);
    EXPECT_EQ(Top(), "MenuUI");
    // The shortcuts page of the menu is the same form, on its key caps.
    ASSERT_TRUE(harness->Press("ShowShortcuts"));
    EXPECT_EQ(Help()->Book(), screens::HelpUIForm::kKeys);
    EXPECT_EQ(harness->Text("txt_page"), "1 / 2");
    EXPECT_EQ(harness->Text("txt_section"), "On the board");
    EXPECT_EQ(harness->Text("cap_0"), "←");
    EXPECT_EQ(harness->Text("txt_0"), "Move the cursor");
    PressKey(Key::Right);
    EXPECT_EQ(harness->Text("txt_section"), "Everywhere");
    EXPECT_EQ(harness->Text("cap_0"), "Ctrl");
    EXPECT_EQ(harness->Text("cap_2"), "N");
    EXPECT_EQ(harness->Text("txt_0"), "New game");
    EXPECT_EQ(platform::Log::ErrorCount(), 0);
}

TEST_F(HelpTest, F1OpensHowToPlayOnEveryScreenAndThePlayScreenStandsStill) {
    Start(false);
    // The first game's tutorial.
    ASSERT_EQ(Top(), "GuideUI");
    PressKey(Key::F1);
    ASSERT_EQ(Top(), "HelpUI");
    PressKey(Key::Escape);
    ASSERT_EQ(Top(), "GuideUI");
    PassTutorial();
    ToBoard();
    // The play screen: the clock stands still under the help, and runs again after.
    harness->Advance(0.6);
    harness->PressKey(Key::F1);
    ASSERT_EQ(Top(), "HelpUI");
    const float before = Mgr()->Timer();
    harness->Advance(3);
    EXPECT_FLOAT_EQ(Mgr()->Timer(), before);
    PressKey(Key::Escape);
    ASSERT_EQ(Top(), "PlayUI");
    harness->Advance(2);
    EXPECT_LT(Mgr()->Timer(), before - 1.5f);
    // Every other screen, dialogs included: the help opens over it and goes back to it.
    struct Case {
        const char* form;
        const char* group;
    } cases[] = {{"PauseUI", "UIWindow"}, {"RestartSureUI", "UIWindow"}, {"MenuUI", "UIWindow"},
                 {"FailUI", "UIPop"},     {"VictoryUI", "UIPop"},        {"ShopUI", "UIPop"},
                 {"TaskUI", "UIPop"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const int id = harness->OpenForm(c.form, c.group, false);
        ASSERT_EQ(Top(), c.form);
        PressKey(Key::F1);
        ASSERT_EQ(Top(), "HelpUI");
        EXPECT_EQ(Help()->GroupName(), c.group);
        PressKey(Key::Escape);
        EXPECT_EQ(Top(), c.form);
        platform::UIManager::CloseUIForm(id);
    }
    // Ctrl+? (Ctrl+Shift+/) opens the shortcuts; F1 on it turns to the rules.
    PressKey(Key::Slash, KeyMods{true, true});
    ASSERT_EQ(Top(), "HelpUI");
    EXPECT_EQ(Help()->Book(), screens::HelpUIForm::kKeys);
    PressKey(Key::F1);
    EXPECT_EQ(Help()->Book(), screens::HelpUIForm::kRules);
    PressKey(Key::Escape);
    // F10 opens the menu over the play screen, and again closes it.
    PressKey(Key::F10);
    EXPECT_EQ(Top(), "MenuUI");
    PressKey(Key::F10);
    EXPECT_EQ(Top(), "PlayUI");
    EXPECT_EQ(platform::Log::ErrorCount(), 0);
}

TEST_F(HelpTest, CtrlNStartsANewGameAskingFirstWhenARunIsUnderWayAndCtrlZIsTheUndoProp) {
    Start();
    // A run not yet begun: straight onto the board.
    Mgr()->SetScore(0);
    PressKey(Key::N, kCtrl);
    ASSERT_EQ(Top(), "PlayUI");
    PassGuide();
    ASSERT_TRUE(harness->AdvanceUntil([] { return !Play()->IsHandleNode(); }, 5));
    // On the board: the restart question, as R asks it.
    PressKey(Key::N, kCtrl);
    ASSERT_EQ(Top(), "RestartSureUI");
    PressKey(Key::Escape);
    ASSERT_EQ(Top(), "PlayUI");

    // Ctrl+Z: the Undo prop with its own rules. After a move with none left, the toast says where
    // to get one.
    Mgr()->SetDaoJuCount(static_cast<int>(core::DaoJuEnum::LastStep), 0);
    Play()->InitDaojuNumberStr();
    const auto merge = MergeCell(*Play());
    ASSERT_TRUE(merge);
    const int scoreBefore = Mgr()->Score();
    auto board = [] {
        std::vector<int> values;
        for (int r = 0; r < core::kBoardRows; ++r)
            for (int c = 0; c < core::kBoardCols; ++c)
                values.push_back(Play()->NodeMap().at({r, c})->Value());
        return values;
    };
    const std::vector<int> boardBefore = board();
    harness->Tap(Play()->CellAnchor(*merge));
    ASSERT_TRUE(harness->AdvanceUntil([] { return !Play()->IsHandleNode(); }, 20));
    ASSERT_GT(Mgr()->Score(), scoreBefore);
    PressKey(Key::Z, kCtrl);
    EXPECT_EQ(harness->Text("txt_toast"), "None left: the shop sells “Undo” between levels.");
    // One left: the move is taken back and the lock comes down.
    Mgr()->SetDaoJuCount(static_cast<int>(core::DaoJuEnum::LastStep), 1);
    Play()->InitDaojuNumberStr();
    PressKey(Key::Z, kCtrl);
    ASSERT_TRUE(harness->AdvanceUntil([] { return !Play()->IsHandleNode(); }, 5));
    EXPECT_EQ(Mgr()->LastStepDaoJu(), 0);
    EXPECT_EQ(board(), boardBefore);
    EXPECT_TRUE(harness->IsVisible("img_lockLastStep"));
    // Locked, Ctrl+Z does nothing more.
    const int score = Mgr()->Score();
    PressKey(Key::Z, kCtrl);
    EXPECT_EQ(Mgr()->Score(), score);

    // From the start screen with a run under way: onto the board, with the question asked.
    ASSERT_TRUE(harness->Press("BackMenuUI"));
    ASSERT_EQ(Top(), "StartUI");
    Mgr()->SetScore(120);
    PressKey(Key::N, kCtrl);
    EXPECT_EQ(OpenForms(), (std::vector<std::string>{"RestartSureUI", "PlayUI"}));
    ASSERT_TRUE(harness->Press("OnSureClick"));
    ASSERT_EQ(Top(), "PlayUI");
    EXPECT_EQ(Mgr()->Score(), 0);
    EXPECT_EQ(Mgr()->Level(), 1);
    EXPECT_EQ(platform::Log::ErrorCount(), 0);
}

TEST_F(HelpTest, TabMovesFromTheBoardIntoThePropsAndButtonsAndBack) {
    Start();
    ToBoard();
    PressKey(Key::Right);
    ASSERT_TRUE(Play()->Cursor());
    std::vector<std::string> walked;
    for (int i = 0; i < 12; ++i) {
        PressKey(Key::Tab);
        walked.push_back(Play()->FocusedBarButton());
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"btn_fillNumberSolider", "btn_daluan", "btn_killSomeNum",
                                                "btn_AddFive", "btn_killRow", "btn_killCol", "btn_lastStep",
                                                "btn_hint", "btn_pause", "btn_restart", "btn_back", ""}));
    EXPECT_TRUE(Play()->Cursor());  // round again: back on the board
    PressKey(Key::Tab, KeyMods{false, true});
    EXPECT_EQ(Play()->FocusedBarButton(), "btn_back");
    EXPECT_FALSE(Play()->Cursor());
    EXPECT_TRUE(harness->IsVisible("barRing"));
    PressKey(Key::Tab, KeyMods{false, true});
    PressKey(Key::Tab, KeyMods{false, true});
    ASSERT_EQ(Play()->FocusedBarButton(), "btn_pause");
    PressKey(Key::Return);
    ASSERT_EQ(Top(), "PauseUI");
    PressKey(Key::Escape);
    ASSERT_EQ(Top(), "PlayUI");
    // An arrow is back on the board.
    PressKey(Key::Down);
    EXPECT_EQ(Play()->FocusedBarButton(), "");
    EXPECT_TRUE(Play()->Cursor());
    EXPECT_FALSE(harness->IsVisible("barRing"));
    EXPECT_EQ(platform::Log::ErrorCount(), 0);
}

TEST_F(HelpTest, TheTutorialIsReplayedAndSkippedWithTheSavedRunByteForByte) {
    Start(false);
    // The first game's tutorial skipped with Escape (or its Skip button): on to the start screen,
    // the play screen's own guide still to come.
    PressKey(Key::Escape);
    ASSERT_EQ(Top(), "StartUI");
    EXPECT_TRUE(Mgr()->IsFirstGame());

    ToBoard();
    const auto merge = MergeCell(*Play());
    ASSERT_TRUE(merge);
    harness->Tap(Play()->CellAnchor(*merge));
    ASSERT_TRUE(harness->AdvanceUntil([] { return !Play()->IsHandleNode(); }, 20));
    ASSERT_TRUE(harness->Press("BackMenuUI"));
    const std::string saved = SaveBytes();

    // Replayed from the menu to its end, then again and skipped halfway with the visible button.
    for (const char* how : {"to the end", "skipped"}) {
        SCOPED_TRACE(how);
        ASSERT_TRUE(harness->Press("OpenMenu"));
        ASSERT_TRUE(harness->Press("ReplayTutorial"));
        ASSERT_EQ(Top(), "GuideUI");
        EXPECT_EQ(harness->Text("txt_score"), "0");
        EXPECT_TRUE(harness->IsVisible("btn_skip"));
        if (std::string(how) == "to the end") {
            PassTutorial();
        } else {
            ASSERT_TRUE(harness->Press("FirstClick"));
            harness->Advance(0.2);
            ASSERT_TRUE(harness->Press("SkipTutorial"));
        }
        EXPECT_EQ(Top(), "MenuUI");
        PressKey(Key::Escape);
        ASSERT_EQ(Top(), "StartUI");
        harness->Advance(6);  // an autosave falls due meanwhile
        EXPECT_EQ(SaveBytes(), saved);
    }
    EXPECT_EQ(platform::Log::ErrorCount(), 0);
}

TEST_F(HelpTest, HelpTextMissingFromADictionaryIsShownInEnglishWithOneWarning) {
    // A French dictionary from before a help page was written.
    std::string french = ReadFile(assets.Dictionary("French"));
    for (const char* key : {"Help.Board.Text", "Help.Board.Title"}) {
        const size_t at = french.find(std::string("\"") + key + "\"");
        ASSERT_NE(at, std::string::npos) << key;
        french.erase(at, french.find('\n', at) + 1 - at);
    }
    assets.WriteDictionary("French", french);
    platform::LogCapture log;
    GameOptions o;
    o.language = "French";
    Boot(o);
    ASSERT_TRUE(ToFirstForm());
    PassTutorial();
    PressKey(Key::F1);
    ASSERT_EQ(Top(), "HelpUI");
    EXPECT_EQ(harness->Text("txt_title"), "The board and the queue");
    EXPECT_EQ(harness->Text("btn_close_label"), "Fermer");  // the rest in French
    const std::vector<std::string> warnings = log.Texts(platform::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Help.Board.Text"), std::string::npos) << warnings[0];
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 0);
}

}  // namespace
}  // namespace numerge::flow::testing
