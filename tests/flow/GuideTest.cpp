// The play screen's first-game guide, as a new player meets it: the five panels, the highlights
// raised above and sent beneath the overlay, the queue row's trip to the top and back to its place,
// the clock standing at 03:00 until the guide is closed, and the board out of reach meanwhile.
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "core/Enums.h"
#include "core/PlayUIForm.h"
#include "util/Messenger.h"

namespace numerge::flow::testing {
namespace {

using core::GameStateEnum;

class StandInMenu : public platform::UIFormLogic {};

class GuideTest : public GameTest {
protected:
    // A new player on the play screen: the menu forms are stand-ins, the play screen is the real one.
    void OpenPlayScreenOfANewGame() {
        for (const char* form : {"GuideUI", "StartUI"})
            assets.WriteLayout(form, std::string(R"({"name":")") + form + R"(","children":[]})");
        Boot();
        for (const char* form : {"GuideUI", "StartUI"})
            platform::UIManager::RegisterForm(form, [] { return std::make_unique<StandInMenu>(); });
        ASSERT_TRUE(ToFirstForm());
        firstForms = OpenForms();
        util::Messenger<GameStateEnum>::Broadcast("ChangeGameState", GameStateEnum::Start);
        play = dynamic_cast<core::PlayUIForm*>(platform::UIManager::GetUIForm("PlayUI"));
        ASSERT_NE(play, nullptr);
        harness->Advance(1.0);  // the new level's first scan settles
        ASSERT_FALSE(play->IsHandleNode());
    }
    std::vector<std::string> MaskChildren() const {
        std::vector<std::string> names;
        for (const auto& c : play->Find("guideMask")->Children()) names.push_back(c->Name());
        return names;
    }
    int NumberLineIndex() const { return play->Find("NumberLine")->SiblingIndex(); }
    size_t RootChildren() const { return play->Root()->ChildCount(); }
    bool Shown(const char* name) const { return play->Find(name)->ActiveInHierarchy(); }
    std::string Clock() const { return play->Find("txt_timer")->GetText(); }

    core::PlayUIForm* play = nullptr;
    std::vector<std::string> firstForms;
};

TEST_F(GuideTest, FivePanelsRaiseEachHighlightInTurnWhileTheClockStandsStill) {
    OpenPlayScreenOfANewGame();
    const std::vector<std::string> steps = {"step1", "step2", "step3", "step4", "step5"};
    auto shownSteps = [&] {
        std::string out;
        for (const auto& s : steps)
            if (Shown(s.c_str())) out += s;
        return out;
    };
    EXPECT_TRUE(Shown("guideMask"));
    EXPECT_EQ(shownSteps(), "step1");
    EXPECT_TRUE(Shown("guide_clock"));
    EXPECT_FALSE(Shown("guide_score"));
    EXPECT_FALSE(Shown("guide_gola"));
    // The clock highlight stands above the dimmed overlay; the queue row is at its own place.
    EXPECT_EQ(MaskChildren(),
              (std::vector<std::string>{"img_guideDim", "step1", "step2", "step3", "step4", "step5",
                                        "guide_score", "guide_gola", "guide_clock"}));
    EXPECT_EQ(NumberLineIndex(), 7);
    EXPECT_EQ(Clock(), "03:00");
    // Each highlight is the panel's own section above the dimming, opaque and with the panel's own
    // figures and colours (not a tint over the dimmed panel, which read at 1.9:1).
    for (auto [highlight, figure] : {std::pair{"guide_clock", "txt_timer"},
                                     {"guide_score", "txt_currentScore"},
                                     {"guide_gola", "txt_golaScore"}}) {
        SCOPED_TRACE(highlight);
        const platform::Node* h = play->Find(highlight);
        EXPECT_EQ(h->Find("face")->Image()->color.a, 255);
        EXPECT_EQ(h->Find("txt")->GetText(), play->Find(figure)->GetText());
        EXPECT_EQ(h->Find("txt")->Text()->color, play->Find(figure)->Text()->color);
        EXPECT_GT(h->SiblingIndex(), play->Find("img_guideDim")->SiblingIndex());
    }

    // The board lies beneath the overlay: a tap on it reaches no cell.
    core::Board before = *Mgr()->BoradData();
    harness->Tap(play->CellAnchor(core::BoardPos{3, 3}));
    EXPECT_FALSE(play->IsHandleNode());
    EXPECT_EQ(*Mgr()->BoradData(), before);

    harness->Advance(10.0);
    EXPECT_EQ(Clock(), "03:00");
    ASSERT_TRUE(harness->Press("NextStep2"));
    EXPECT_EQ(shownSteps(), "step2");
    EXPECT_TRUE(Shown("guide_score"));
    EXPECT_EQ(MaskChildren(),
              (std::vector<std::string>{"guide_clock", "img_guideDim", "step1", "step2", "step3", "step4",
                                        "step5", "guide_score", "guide_gola"}));

    ASSERT_TRUE(harness->Press("NextStep3"));
    EXPECT_EQ(shownSteps(), "step3");
    EXPECT_TRUE(Shown("guide_gola"));
    EXPECT_EQ(MaskChildren(), (std::vector<std::string>{"guide_score", "guide_clock", "img_guideDim", "step1",
                                                        "step2", "step3", "step4", "step5", "guide_gola"}));

    ASSERT_TRUE(harness->Press("NextStep4"));
    EXPECT_EQ(shownSteps(), "step4");
    EXPECT_EQ(MaskChildren(),
              (std::vector<std::string>{"guide_gola", "guide_score", "guide_clock", "img_guideDim", "step1",
                                        "step2", "step3", "step4", "step5"}));
    EXPECT_EQ(NumberLineIndex(), static_cast<int>(RootChildren()) - 1);  // above the overlay

    ASSERT_TRUE(harness->Press("NextStep5"));
    EXPECT_EQ(shownSteps(), "step5");
    EXPECT_EQ(NumberLineIndex(), 7);
    // The last step, about the props, points at their bar: above the overlay, out of reach.
    EXPECT_EQ(play->Find("propsPanel")->SiblingIndex(), static_cast<int>(RootChildren()) - 1);
    const int shuffles = Mgr()->DaoJuCount(static_cast<int>(core::DaoJuEnum::DaLuan));
    Mgr()->SetDaoJuCount(static_cast<int>(core::DaoJuEnum::DaLuan), 1);
    EXPECT_EQ(harness->Tap(play->Find("btn_daluan")->WorldPosition()), play->Find("guide_propsBlocker"));
    Mgr()->SetDaoJuCount(static_cast<int>(core::DaoJuEnum::DaLuan), shuffles);
    EXPECT_EQ(Clock(), "03:00");
    EXPECT_TRUE(Mgr()->IsFirstGame());

    ASSERT_TRUE(harness->Press("HideGuideMask"));
    EXPECT_FALSE(Shown("guideMask"));
    EXPECT_LT(play->Find("propsPanel")->SiblingIndex(), play->Find("guideMask")->SiblingIndex());
    EXPECT_FALSE(Mgr()->IsFirstGame());
    harness->Advance(1.0);
    EXPECT_EQ(Clock(), "02:59");
}

TEST_F(GuideTest, TheGuideHoldsTheScreenUntilClosedAndComesBackAfterARestart) {
    OpenPlayScreenOfANewGame();
    // The back button lies beneath the overlay too.
    ASSERT_TRUE(harness->Press("BackMenuUI"));
    EXPECT_EQ(OpenForms(), std::vector<std::string>{"PlayUI"});

    // Closing the game in the middle of the guide: the next launch shows the tutorial, and the play
    // screen's guide once more.
    ASSERT_TRUE(harness->Press("NextStep2"));
    Stop();
    OpenPlayScreenOfANewGame();
    EXPECT_EQ(firstForms, std::vector<std::string>{"GuideUI"});
    EXPECT_TRUE(Mgr()->IsFirstGame());
    EXPECT_TRUE(Shown("guideMask"));
    EXPECT_TRUE(Shown("step1"));
    EXPECT_FALSE(Shown("step2"));
}

}  // namespace
}  // namespace numerge::flow::testing
