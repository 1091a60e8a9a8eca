// The first-game tutorial: three scripted taps at their timings, each working once, the closing
// panel and its start button.
#include "screens/GuideUIForm.h"

#include "ScreensFixture.h"

namespace numerge::screens::testing {
namespace {

// Plays the tutorial by tapping its named cells and reads back texts, visibility and positions.
// SetUp opens a fresh GuideUI for each test, so each starts at the first step with all five queue
// tiles. Timing is checked either by probes that note when a condition comes true or by advancing
// the clock to points between the expected changes. The steps must be taken in order, since each
// one shows the panel that holds the next cell to tap.
class GuideTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        Open("GuideUI", "UIWindow", false);
        guide = Form<GuideUIForm>("GuideUI");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use guide
        // without a check.
        ASSERT_NE(guide, nullptr);
    }
    std::string Cell(const std::string& name) const { return ChildText(name, "txt_num"); }
    std::string Tile(int k) const { return ChildText("solider_" + std::to_string(k), "txt_value"); }
    bool Shown(const std::string& name) const { return harness->IsVisible(name); }

    GuideUIForm* guide = nullptr;
};

TEST_F(GuideTest, TheFirstTapAddsMergesAndMovesOnAfterOneSecond) {
    EXPECT_EQ(Cell("firstNode1"), "2");
    EXPECT_EQ(Cell("firstNode2"), "1");
    EXPECT_EQ(Cell("firstNode3"), "2");
    const char* tiles[5] = {"1", "1", "-1", "5", "1"};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(Tile(k), tiles[k]) << k;
    EXPECT_FALSE(Shown("seconde"));
    EXPECT_FALSE(Shown("btn_start"));  // only on the closing panel
    // The places are noted before the tap, because the slide is judged by tile k standing where
    // tile k+1 stood.
    std::vector<platform::Vec2> slots;
    for (int k = 0; k < 5; ++k) slots.push_back(harness->Position("solider_" + std::to_string(k)));

    ASSERT_TRUE(Tap("firstNode2"));
    const double tapped = Now();
    EXPECT_FALSE(Shown("solider_4"));  // the head is used at once
    Probe added{[&] { return Text("txt_score") == "6" && Cell("firstNode2") == "2"; }};
    Probe merged{[&] { return Cell("firstNode2") == "3"; }};
    Probe sidesGone{[&] { return !Shown("firstNode1") && !Shown("firstNode3"); }};
    Probe slid{[&] {
        for (int k = 0; k < 4; ++k)
            if (harness->Position("solider_" + std::to_string(k)) != slots[static_cast<size_t>(k + 1)])
                return false;
        return true;
    }};
    Probe next{[&] { return Shown("seconde") && !Shown("first"); }};
    Watch({&added, &merged, &sidesGone, &slid, &next}, tapped, 1.5);
    // Shrink 0.05 s, regrow 0.1 s, side cells 0.3 s; the queue slides in 0.2 s; the next step at 1 s.
    EXPECT_NEAR(added.at, 0.05, 0.02);
    // The merge ends after all three phases: 0.05 + 0.1 + 0.3 = 0.45 s. The side cells vanish at
    // the same moment.
    EXPECT_NEAR(merged.at, 0.45, 0.03);
    EXPECT_NEAR(sidesGone.at, 0.45, 0.03);
    EXPECT_NEAR(slid.at, 0.2, 0.02);
    EXPECT_NEAR(next.at, 1.0, 0.02);
    EXPECT_EQ(Text("txt_score"), "6");
}

TEST_F(GuideTest, ASecondTapOnTheSameCellDoesNothing) {
    ASSERT_TRUE(Tap("firstNode2"));
    ASSERT_TRUE(Tap("firstNode2"));  // during the animation
    harness->Advance(0.9);
    EXPECT_EQ(Text("txt_score"), "6");
    EXPECT_EQ(Cell("firstNode2"), "3");
    EXPECT_TRUE(Shown("solider_3"));  // only one tile was used
    // This call goes past the tap handling, so the handler itself has to ignore a repeated use.
    guide->FirstClick();              // after the merge, straight to the handler
    harness->Advance(0.5);
    EXPECT_TRUE(Shown("solider_3"));
    EXPECT_TRUE(Shown("seconde"));
    EXPECT_FALSE(Shown("first"));
    // The clock stands at about 1.4 s. Had the direct call at 0.9 s scheduled the next step again,
    // that would be due at about 1.9 s and still be pending here.
    EXPECT_FALSE(platform::Scheduler::IsInvoking(*guide, "ShowSecond"));
}

TEST_F(GuideTest, AllThreeStepsLeadToTheStartButtonWhichEndsTheTutorial) {
    auto& counted = Count({"GuideOver"});
    struct Step {
        const char* middle;
        const char* score;
        const char* added;
        const char* merged;
        int tileUsed;
        const char* nextPanel;
    };
    // The queue is used from its head, tile 4, downwards. Each step raises the score by three
    // times the added value: 3 x 2 = 6, then 6 + 3 x 6 = 24, then 24 + 3 x 1 = 27.
    const Step steps[] = {
        {"firstNode2", "6", "2", "3", 4, "seconde"},
        {"secondeNode2", "24", "6", "7", 3, "third"},
        {"thirdNode2", "27", "1", "2", 2, "four"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.middle);
        ASSERT_TRUE(Tap(s.middle));
        EXPECT_FALSE(Shown("solider_" + std::to_string(s.tileUsed)));
        // The samples fall at 0.1, 0.5 and 1.05 s: after the addition but before the merge, after
        // the merge but before the next panel, and just after the panel changes.
        harness->Advance(0.1);
        EXPECT_EQ(Text("txt_score"), s.score);
        EXPECT_EQ(Cell(s.middle), s.added);
        harness->Advance(0.4);
        EXPECT_EQ(Cell(s.middle), s.merged);
        EXPECT_FALSE(Shown(s.nextPanel));
        harness->Advance(0.55);
        EXPECT_TRUE(Shown(s.nextPanel));
    }
    EXPECT_FALSE(Shown("third"));
    EXPECT_FALSE(Shown("solider"));
    // Reaching the closing panel must not end the tutorial by itself; only the button raises the
    // event.
    EXPECT_EQ(counted["GuideOver"], 0);
    ASSERT_TRUE(Tap("btn_start"));
    EXPECT_EQ(counted["GuideOver"], 1);
    // Nothing of the real game was touched.
    EXPECT_FALSE(mgr->BoradData().has_value());
    EXPECT_EQ(mgr->Score(), 0);
}

}  // namespace
}  // namespace numerge::screens::testing
