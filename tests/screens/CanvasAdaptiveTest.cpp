// Screen fitting: which side controls the other for a screen ratio, re-adaptation when the ratio
// changes, and the design-resolution log line a second after each adaptation.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/Boot.h"
#include "platform/engine/Engine.h"
#include "platform/headless/Harness.h"
#include "platform/services/Log.h"
#include "screens/CanvasAdaptive.h"

namespace numerge::screens::testing {
namespace {

using platform::Engine;
using platform::LogCapture;
using platform::LogLevel;
using Mode = AspectRatioFitter::AspectMode;

// Each test boots its own headless harness, sets the engine's screen size, builds a CanvasAdaptive
// over a CanvasObject and reads the outcome from the object's fitter and scaler. The constructor
// adapts at once, so the size must be set before it; a later size is taken up when the test calls
// Update() itself. The log line depends on harness time, which the tests move with Advance()
// before counting the captured lines.
class CanvasAdaptiveTest : public ::testing::Test {
protected:
    void SetUp() override { harness = numerge::testing::BootHeadless().harness; }
    void TearDown() override { harness.reset(); }
    int InfoLines() const {
        int n = 0;
        // rfind from position 0 matches only at the very start, so an info line that mentions the
        // prefix further on is not counted.
        for (const auto& t : log.Texts(LogLevel::Info))
            if (t.rfind("DesignResolutionInfo:", 0) == 0) ++n;
        return n;
    }
    std::unique_ptr<platform::Harness> harness;
    LogCapture log;
};

TEST_F(CanvasAdaptiveTest, ScreenRatioChoosesTheControllingSide) {
    struct Case {
        float w, h;
        Mode mode;
        float match;
    };
    // The design ratio is 1080/1920 = 0.5625. An equal ratio and 1080/2400 = 0.45 give control to
    // the width, 1200/1920 = 0.625 to the height.
    const Case cases[] = {
        {1080, 1920, Mode::WidthControlsHeight, 0.25f},  // exactly the design ratio
        {1080, 2400, Mode::WidthControlsHeight, 0.25f},  // a tall phone
        {1920, 1080, Mode::HeightControlsWidth, 0.75f},  // a landscape window
        {1200, 1920, Mode::HeightControlsWidth, 0.75f},  // a little wider than the design
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Engine::SetScreenSize({c.w, c.h});
        // A new object for each case starts without a fitter, so every pass also covers adding
        // one.
        CanvasObject object;
        CanvasAdaptive adaptive(object, 0.25f, 0.75f);
        ASSERT_TRUE(object.fitter.has_value());  // added when missing
        EXPECT_EQ(object.fitter->aspectMode, c.mode);
        EXPECT_FLOAT_EQ(object.fitter->aspectRatio, c.w / c.h);
        EXPECT_FLOAT_EQ(object.scaler.matchWidthOrHeight, c.match);
        EXPECT_FLOAT_EQ(adaptive.AspectWhRatio, c.w / c.h);
        EXPECT_FLOAT_EQ(adaptive.whRatioConst, 1080.0f / 1920.0f);
    }
}

TEST_F(CanvasAdaptiveTest, DefaultsUseWidthOnNarrowAndHeightOnWideScreensAndKeepAGivenFitter) {
    Engine::SetScreenSize({1920, 1080});
    CanvasObject object;
    object.fitter.emplace();
    AspectRatioFitter* given = &*object.fitter;
    CanvasAdaptive adaptive(object);
    EXPECT_EQ(adaptive.aspect, given);
    EXPECT_FLOAT_EQ(object.scaler.matchWidthOrHeight, 1.0f);
    Engine::SetScreenSize({1080, 1920});
    adaptive.Update();
    EXPECT_FLOAT_EQ(object.scaler.matchWidthOrHeight, 0.0f);
}

TEST_F(CanvasAdaptiveTest, ARatioChangeAdaptsAgainAndLogsTheLineOneSecondLater) {
    Engine::SetScreenSize({1080, 1920});
    CanvasObject object;
    CanvasAdaptive adaptive(object);
    // 0.95 s and then 0.1 s more make 1.05 s, so the two checks bracket the one-second delay.
    harness->Advance(0.95);
    EXPECT_EQ(InfoLines(), 0);
    harness->Advance(0.1);
    ASSERT_EQ(InfoLines(), 1);
    EXPECT_EQ(log.Texts(LogLevel::Info).back(),
              "DesignResolutionInfo:{designWidth=1080, designHeight=1920 , scaleX=0，scaleY=0，"
              "scaleWidth=1080, scaleHeight=1920}");

    adaptive.Update();  // nothing changed
    EXPECT_EQ(adaptive.AdaptCount(), 1);
    Engine::SetScreenSize({1600, 900});
    adaptive.Update();
    EXPECT_EQ(adaptive.AdaptCount(), 2);
    EXPECT_EQ(object.fitter->aspectMode, Mode::HeightControlsWidth);
    harness->Advance(1.05);
    // Exactly two lines also show that the Update() without a change scheduled no line of its own.
    ASSERT_EQ(InfoLines(), 2);
    EXPECT_NE(log.Texts(LogLevel::Info).back().find("scaleWidth=1600, scaleHeight=900}"), std::string::npos);
}

}  // namespace
}  // namespace numerge::screens::testing
