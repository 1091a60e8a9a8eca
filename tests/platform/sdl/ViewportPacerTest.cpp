// Fitting the design into windows of every shape, and the pace of the window's frames.
#include <gtest/gtest.h>

#include "platform/sdl/Display.h"
#include "platform/sdl/FramePacer.h"
#include "platform/sdl/Viewport.h"

namespace numerge::platform::sdl::testing {
namespace {

TEST(ViewportTest, FitsTheDesignByWidthOnNarrowScreensAndByHeightOnWiderOnes) {
    struct Case {
        int w, h;
        float scale, offsetX, offsetY;
    };
    const Case cases[] = {
        {1080, 1920, 1.0f, 0, 0},           // the design itself (its ratio takes the width branch)
        {540, 960, 0.5f, 0, 0},             // same ratio, smaller
        {1080, 2400, 1.0f, 0, 240},         // a tall phone: bars above and below
        {1920, 1080, 0.5625f, 656.25f, 0},  // a landscape screen: bars left and right
        {1000, 900, 0.46875f, 246.875f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Viewport v = Viewport::Fit(c.w, c.h);
        EXPECT_FLOAT_EQ(v.scale, c.scale);
        EXPECT_FLOAT_EQ(v.offsetX, c.offsetX);
        EXPECT_FLOAT_EQ(v.offsetY, c.offsetY);
        // Pixels and design points map onto each other.
        Vec2 p = v.ToPixels({540, 960});
        auto back = v.ToDesign(p.x, p.y);
        ASSERT_TRUE(back);
        EXPECT_NEAR(back->x, 540, 1e-3);
        EXPECT_NEAR(back->y, 960, 1e-3);
    }
}

TEST(ViewportTest, PointsInTheLetterboxOrOutsideAndEmptyWindowsMapToNothing) {
    Viewport v = Viewport::Fit(1920, 1080);
    EXPECT_FALSE(v.ToDesign(100, 500));   // left bar
    EXPECT_FALSE(v.ToDesign(1900, 500));  // right bar
    EXPECT_FALSE(v.ToDesign(960, -1));
    EXPECT_FALSE(v.ToDesign(655, 1));
    EXPECT_TRUE(v.ToDesign(657, 1));
    for (auto [w, h] : {std::pair{0, 100}, std::pair{100, 0}, std::pair{-5, -5}}) {
        Viewport e = Viewport::Fit(w, h);
        EXPECT_TRUE(e.Empty());
        EXPECT_FALSE(e.ToDesign(0, 0));
    }
}

TEST(FramePacerTest, BusyFramesComeAt60HzAndIdleOnesWhenTheGameNeedsThem) {
    FramePacer p;
    EXPECT_EQ(p.WaitMicros(1'000'000), 0);  // the first frame is due at once
    EXPECT_EQ(p.BeginFrame(1'000'000), 0);  // and covers no time
    struct Case {
        FramePacer::Mode mode;
        int64_t idle;      // what the game needs next
        int64_t interval;  // the frame after
    };
    int64_t now = 1'000'000;
    for (const Case& c : {Case{FramePacer::Mode::Busy, -1, FramePacer::kBusyInterval},
                          Case{FramePacer::Mode::Idle, 700'000, 700'000},
                          Case{FramePacer::Mode::Idle, 0, FramePacer::kBusyInterval},
                          Case{FramePacer::Mode::Suspended, 20'000, FramePacer::kSuspendedInterval},
                          Case{FramePacer::Mode::Suspended, 2'000'000, 2'000'000}}) {
        p.EndFrame(c.mode, c.idle);
        EXPECT_EQ(p.WaitMicros(now), c.interval);
        EXPECT_EQ(p.WaitMicros(now + c.interval / 2), c.interval - c.interval / 2);
        EXPECT_EQ(p.WaitMicros(now + c.interval + 5), 0);
        EXPECT_EQ(p.BeginFrame(now + c.interval), c.interval) << "a frame after a sleep covers all of it";
        now += c.interval;
    }
    p.EndFrame(FramePacer::Mode::Idle, -1);
    EXPECT_EQ(p.WaitMicros(now + 3'600'000'000LL), -1) << "nothing due: no frame until input";
}

TEST(FramePacerTest, InputBringsTheNextFrameForwardAndLongBusyFramesAreClamped) {
    FramePacer p;
    p.BeginFrame(0);
    p.EndFrame(FramePacer::Mode::Idle, -1);
    p.InputArrived();
    EXPECT_EQ(p.WaitMicros(1000), FramePacer::kBusyInterval - 1000);
    EXPECT_EQ(p.BeginFrame(20'000), 20'000);
    EXPECT_EQ(p.WaitMicros(20'000), -1);  // the input was served
    p.EndFrame(FramePacer::Mode::Busy);
    EXPECT_EQ(p.BeginFrame(5'020'000), FramePacer::kMaxFrame);  // a five-second stall
    EXPECT_EQ(p.BeginFrame(4'000'000), 0);                      // a clock that went back
}

// Busy frames come as often as the motion on screen needs: no picture lets anything travel farther
// than kStepPixels, and none comes less often than 30 times a second.
TEST(FramePacerTest, BusyFramesFollowTheMotionBetween60And30Hz) {
    struct Case {
        float pixelsPerSecond;
        int64_t interval;
    };
    for (const Case& c :
         {Case{-1, FramePacer::kBusyInterval},  // not known: 60 Hz
          Case{0, FramePacer::kSlowInterval},   // a text changed, nothing moves
          Case{100, FramePacer::kSlowInterval}, Case{240, 25'000}, Case{2000, FramePacer::kBusyInterval}}) {
        SCOPED_TRACE(c.pixelsPerSecond);
        FramePacer p;
        p.BeginFrame(0);
        p.EndFrame(FramePacer::Mode::Busy, -1, c.pixelsPerSecond);
        EXPECT_EQ(p.WaitMicros(0), c.interval);
        if (c.interval > FramePacer::kBusyInterval) {  // slower than 60 Hz only while steps stay small
            EXPECT_LE(c.pixelsPerSecond * static_cast<float>(c.interval) / 1e6f,
                      FramePacer::kStepPixels + 0.01f);
        }
        p.InputArrived();
        EXPECT_EQ(p.WaitMicros(0), FramePacer::kBusyInterval) << "input is answered at once";
    }
}

// The GPU is taken only when its GL driver draws in hardware.
TEST(RendererChoiceTest, GlDriversThatDrawOnTheCpuAreRecognised) {
    for (const char* cpu :
         {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa X11 swrast", "Software Rasterizer"})
        EXPECT_TRUE(IsSoftwareGl(cpu)) << cpu;
    for (const char* gpu : {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)",
                            "Mesa Intel(R) UHD Graphics 620", "NVIDIA GeForce GTX 1060/PCIe/SSE2"})
        EXPECT_FALSE(IsSoftwareGl(gpu)) << gpu;
    EXPECT_FALSE(IsSoftwareGl(nullptr));
}

}  // namespace
}  // namespace numerge::platform::sdl::testing
