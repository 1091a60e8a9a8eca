// Sleeping between frames as the real game asks for it: an idle start screen needs no frame at all
// once its first autosave is done (and the simulated banner's time is over), and the play screen at rest
// needs one only when its clock shows the next second (or for the autosave after a change).
#include <sys/stat.h>

#include <string>

#include "FlowFixture.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/engine/UIManager.h"

namespace numerge::flow::testing {
namespace {

class IdleWakeTest : public GameTest {
protected:
    // A returning player's start screen.
    void ToStartScreen() {
        Boot();
        ASSERT_TRUE(harness->AdvanceUntil([] { return Mgr() != nullptr; }, 1.0));
        Mgr()->SetIsFirstGame(false);
        ASSERT_TRUE(ToFirstForm());
        ASSERT_EQ(OpenForms(), std::vector<std::string>{"StartUI"});
    }
    platform::Node* Find(const std::string& form, const std::string& name) {
        platform::UIFormLogic* f = platform::UIManager::GetUIForm(form);
        return f ? f->TryFind(name) : nullptr;
    }
};

TEST_F(IdleWakeTest, AnIdleStartScreenNeedsNoFrameAfterItsFirstAutosave) {
    ToStartScreen();
    harness->Advance(1.0);
    // The start-up changed the record: the first autosave is still to come.
    const int64_t toSave = platform::Engine::IdleMicros();
    EXPECT_GT(toSave, 3'000'000);
    EXPECT_LE(toSave, 4'100'000);
    // The only thing left then is the simulated banner's end, 30 s after it showed.
    harness->Advance(4.5);
    const int64_t toBannerEnd = platform::Engine::IdleMicros();
    EXPECT_GT(toBannerEnd, 20'000'000);
    EXPECT_LE(toBannerEnd, 30'000'000);
    platform::Engine::RunFrame(toBannerEnd);
    harness->Frame();
    // The banner went: a change, so the next autosave is still wanted.
    const int64_t toNextSave = platform::Engine::IdleMicros();
    EXPECT_GT(toNextSave, 4'000'000);
    EXPECT_LE(toNextSave, 5'000'001);
    platform::Engine::RunFrame(toNextSave);
    EXPECT_EQ(platform::Engine::IdleMicros(), -1) << "nothing left to do until the player acts";
    harness->Advance(60.0);
    EXPECT_EQ(platform::Engine::IdleMicros(), -1);
}

TEST_F(IdleWakeTest, AReturningPlayersStartScreenDoesNotWakeForAnAutosaveWithNothingToWrite) {
    ToStartScreen();
    harness->Advance(6.0);  // the changed record saved
    // The next start reads back exactly what it would save.
    Boot();
    ASSERT_TRUE(harness->AdvanceUntil([] { return Mgr() != nullptr; }, 1.0));
    ASSERT_TRUE(ToFirstForm());
    ASSERT_EQ(OpenForms(), std::vector<std::string>{"StartUI"});
    auto inode = [this] {
        struct stat st {};
        return ::stat(SaveFile().c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const auto saved = inode();
    ASSERT_NE(saved, 0u);
    harness->Advance(1.0);
    const int64_t wait = platform::Engine::IdleMicros();
    EXPECT_GT(wait, 20'000'000) << "the first thing due is the banner's end, not the autosave";
    EXPECT_LE(wait, 30'000'000);
    // The autosave keeps its schedule on the frames that do come, and leaves the file alone.
    platform::Engine::RunFrame(wait);
    harness->Frame();
    EXPECT_EQ(inode(), saved);
}

TEST_F(IdleWakeTest, ThePlayScreenAtRestWakesWhenItsClockShowsTheNextSecond) {
    ToStartScreen();
    platform::Node* start = Find("StartUI", "btn_start");
    ASSERT_NE(start, nullptr);
    harness->Tap(start->WorldPosition());
    harness->Advance(7.3);  // the screen settled, its first autosave done, the clock running
    platform::Node* clock = Find("PlayUI", "txt_timer");
    ASSERT_NE(clock, nullptr);
    for (int second = 0; second < 3; ++second) {
        const std::string shown = clock->GetText();
        const int64_t wait = platform::Engine::IdleMicros();
        ASSERT_GT(wait, 0);
        ASSERT_LE(wait, 1'002'000);
        // A frame just short of the wake changes nothing; the frame at the wake shows the next second.
        platform::Engine::RunFrame(wait - 5000);
        EXPECT_EQ(clock->GetText(), shown);
        platform::Engine::RunFrame(5000);
        EXPECT_NE(clock->GetText(), shown) << "second " << second;
    }
}

}  // namespace
}  // namespace numerge::flow::testing
