// The back key (Escape on the desktop, the back button on phones) on the real screens: it acts as
// the back or cancel button of the screen on top, never reaches a screen beneath a dialog, and does
// nothing where the player could not press the button (the guide's mask).
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "core/PlayUIForm.h"
#include "util/Messenger.h"

namespace numerge::flow::testing {
namespace {

class BackKeyTest : public GameTest {
protected:
    void BootInto(bool firstGame) {
        Boot();
        ASSERT_TRUE(harness->AdvanceUntil([] { return Mgr() != nullptr; }, 1.0));
        Mgr()->SetIsFirstGame(firstGame);
        ASSERT_TRUE(ToFirstForm());
    }
    void Escape() {
        harness->PressKey(platform::Key::Escape);
        harness->Advance(0.5);
    }
};

TEST_F(BackKeyTest, EscapeIsTheBackButtonOfTheScreenOnTop) {
    BootInto(false);
    ASSERT_TRUE(harness->Press("StartGame"));
    harness->Advance(1);
    ASSERT_EQ(OpenForms(), std::vector<std::string>{"PlayUI"});

    // A dialog on top takes the key: cancel, and the play screen stays.
    ASSERT_TRUE(harness->Press("ClickRestart"));
    harness->Advance(0.5);
    ASSERT_EQ(OpenForms().front(), "RestartSureUI");
    Escape();
    EXPECT_EQ(OpenForms(), std::vector<std::string>{"PlayUI"});

    // On the play screen itself it goes back to the start screen.
    Escape();
    EXPECT_EQ(OpenForms(), std::vector<std::string>{"StartUI"});
}

TEST_F(BackKeyTest, EscapeUnderTheGuideDoesNothing) {
    BootInto(true);
    util::Messenger<>::Broadcast("GuideOver");  // the tutorial's end: the start screen
    ASSERT_TRUE(harness->Press("StartGame"));
    harness->Advance(1);
    ASSERT_EQ(OpenForms(), std::vector<std::string>{"PlayUI"});
    Escape();
    EXPECT_EQ(OpenForms(), std::vector<std::string>{"PlayUI"});
}

}  // namespace
}  // namespace numerge::flow::testing
