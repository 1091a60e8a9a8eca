// The game window's size and place: a size larger than the desktop is made to fit its usable area
// (frame included, shape kept),
// and a remembered place comes back as it was, or centred when it lies on no display any more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SdlFixture.h"
#include "platform/sdl/Display.h"

namespace numerge::platform::sdl::testing {
namespace {

class WindowPlaceTest : public SdlTest {
protected:
    std::unique_ptr<Display> Open(int w, int h) {
        WindowOptions wo;
        wo.width = w;
        wo.height = h;
        wo.hidden = true;
        std::string error;
        auto d = Display::OpenWindow(wo, error);
        EXPECT_TRUE(d) << error;
        return d;
    }
    static SDL_Rect Usable() {
        SDL_Rect r{0, 0, 0, 0};
        EXPECT_EQ(SDL_GetDisplayUsableBounds(0, &r), 0) << SDL_GetError();
        return r;
    }
};

TEST_F(WindowPlaceTest, ASizeLargerThanTheDesktopIsMadeToFitItsUsableAreaKeepingItsShape) {
    auto d = Open(400, 500);
    ASSERT_TRUE(d);
    const SDL_Rect usable = Usable();
    ASSERT_GT(usable.w, 0);
    auto scaled = [](int side, int from, int to) {
        return static_cast<int>(std::floor(double(side) * to / from));
    };
    const int square = std::min(usable.w, usable.h);
    struct Case {
        int w, h, wantW, wantH;
    } cases[] = {
        {400, 500, 400, 500},
        {usable.w + 1000, 500, usable.w, scaled(500, usable.w + 1000, usable.w)},
        {300, usable.h * 3, std::max(Display::kMinWidth, scaled(300, usable.h * 3, usable.h)), usable.h},
        {20000, 20000, square, square},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        auto window = Open(c.w, c.h);
        ASSERT_TRUE(window);
        int w = 0, h = 0;
        SDL_GetWindowSize(window->Window(), &w, &h);
        EXPECT_EQ(w, c.wantW);
        EXPECT_EQ(h, c.wantH);
    }
}

TEST_F(WindowPlaceTest, ARememberedPlaceComesBackAndOneOffEveryDisplayIsCentred) {
    auto d = Open(400, 500);
    ASSERT_TRUE(d);
    const SDL_Rect usable = Usable();
    d->Restore({usable.x + 10, usable.y + 20, 300, 420, false});
    WindowPlace p = d->Place();
    EXPECT_EQ(p.width, 300);
    EXPECT_EQ(p.height, 420);
    EXPECT_EQ(p.x, usable.x + 10);
    EXPECT_EQ(p.y, usable.y + 20);
    EXPECT_FALSE(p.fullscreen);

    d->Restore({usable.x + usable.w + 5000, -9000, 320, 400, false});  // a screen that is gone
    p = d->Place();
    EXPECT_EQ(p.width, 320);
    EXPECT_GE(p.x, usable.x);
    EXPECT_LE(p.x + p.width, usable.x + usable.w);
    EXPECT_GE(p.y, usable.y);

    d->Restore({0, 0, usable.w * 2, usable.h * 2, false});  // larger than the desktop
    p = d->Place();
    EXPECT_LE(p.width, usable.w);
    EXPECT_LE(p.height, usable.h);

    d->Restore({0, 0, 0, 0, false});  // a damaged record changes nothing
    EXPECT_EQ(d->Place().width, p.width);
}

TEST(WindowUnitsTest, ASizeTooLargeForTheAreaShrinksOnBothSidesAlike) {
    struct Case {
        int w, h, areaW, areaH, wantW, wantH;
    } cases[] = {
        {720, 1280, 1920, 1080, 607, 1080},   // 9:16 on a 1080-high desktop stays 9:16
        {720, 1280, 1920, 1055, 593, 1055},   // ... and inside a 25-pixel title bar
        {720, 1280, 1920, 1440, 720, 1280},   // it fits: as asked
        {3000, 1000, 1500, 1000, 1500, 500},  // too wide
        {1000, 1000, 0, 0, 1000, 1000},       // no area told: as asked
    };
    for (const Case& c : cases) {
        int w = c.w, h = c.h;
        FitShape(w, h, c.areaW, c.areaH);
        EXPECT_EQ(w, c.wantW) << c.w << "x" << c.h << " in " << c.areaW << "x" << c.areaH;
        EXPECT_EQ(h, c.wantH) << c.w << "x" << c.h << " in " << c.areaW << "x" << c.areaH;
    }
}

TEST(WindowUnitsTest, ADesktopToldInPixelsIsReadInTheUnitsWindowsAreSizedIn) {
    struct Case {
        SDL_Rect usable;
        float ratio;
        bool inPixels;
        SDL_Rect want;
    } cases[] = {
        {{0, 0, 1000, 1000}, 2.0f, true, {0, 0, 500, 500}},         // scale 2, told in pixels
        {{0, 0, 500, 500}, 2.0f, false, {0, 0, 500, 500}},          // already in units
        {{1920, 0, 2560, 1440}, 1.5f, true, {1280, 0, 1706, 960}},  // a second output at 1.5
        {{0, 0, 1280, 720}, 1.0f, true, {0, 0, 1280, 720}},         // X11: one pixel a unit
    };
    for (const Case& c : cases) {
        const SDL_Rect r = UsableInWindowUnits(c.usable, c.ratio, c.inPixels);
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.w, c.want.w);
        EXPECT_EQ(r.h, c.want.h);
    }
}

// A window icon larger than the window system takes (an X server ends the program with BadLength
// for a 2048 x 2048 one) goes to it scaled down to at most 256 on a side, its shape and colour
// kept; a small one goes as it is.
TEST(WindowIconTest, ALargeIconIsScaledDownBeforeTheWindowSystemGetsIt) {
    const struct {
        int w, h, wantW, wantH;
    } cases[] = {{2048, 2048, 256, 256}, {4096, 4096, 256, 256}, {300, 3000, 26, 256},
                 {257, 10, 256, 10},     {256, 256, 256, 256},   {48, 48, 48, 48}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(icon);
        SDL_FillRect(icon, nullptr, SDL_MapRGBA(icon->format, 200, 40, 90, 255));
        SDL_Surface* shown = WindowIcon(icon);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->w, c.wantW);
        EXPECT_EQ(shown->h, c.wantH);
        EXPECT_EQ(shown == icon, c.w <= kMaxWindowIconSide && c.h <= kMaxWindowIconSide);
        Uint8 r = 0, g = 0, b = 0, a = 0;
        SDL_GetRGBA(static_cast<const Uint32*>(shown->pixels)[shown->w / 2], shown->format, &r, &g, &b, &a);
        EXPECT_EQ(std::vector<int>({r, g, b, a}), std::vector<int>({200, 40, 90, 255}));
        if (shown != icon) SDL_FreeSurface(shown);
        SDL_FreeSurface(icon);
    }
}

}  // namespace
}  // namespace numerge::platform::sdl::testing
