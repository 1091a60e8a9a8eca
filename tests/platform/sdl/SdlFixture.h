#pragma once
// Offscreen pictures for the backend's tests: the platform on the headless harness (fresh per test,
// with its own asset folder for layouts), the build's assets for the bundled font, and a software
// renderer drawing into a memory surface whose pixels the tests read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/TempAssets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/engine/UIManager.h"
#include "platform/headless/Harness.h"
#include "platform/sdl/Display.h"
#include "platform/sdl/Screen.h"
#include "platform/services/Assets.h"

namespace numerge::platform::sdl::testing {

inline Color PixelAt(SDL_Surface* s, int x, int y) {
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    Uint32 p = reinterpret_cast<const Uint32*>(row)[x];
    Uint8 r, g, b, a;
    SDL_GetRGBA(p, s->format, &r, &g, &b, &a);
    return {r, g, b, a};
}

inline bool Near(Color a, Color b, int tolerance = 3) {
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(a.r, b.r) <= tolerance && d(a.g, b.g) <= tolerance && d(a.b, b.b) <= tolerance;
}

inline Color Hex(const char* hex) {
    return *Color::Parse(hex);
}

// The cells' colour table: the value's remainder by 8, keeping its sign.
inline Color CellColor(int value) {
    static const char* table[] = {"#F94144", "#E97015", "#F8961E", "#FA835D",
                                  "#F9C74F", "#90BE6D", "#43AA8B", "#4D908E"};
    const int key = value % 8;
    return Hex(key < 0 ? "#8E7DBE" : table[key]);
}

class SdlTest : public ::testing::Test {
protected:
    void SetUp() override { harness = m_assets.MakeHarness(); }
    void TearDown() override {
        screen.reset();
        harness.reset();
    }

    // A picture of that many pixels; its text cache uses the build's bundled font.
    Screen& MakeScreen(int width, int height) {
        std::string error;
        auto display = Display::Offscreen(width, height, error);
        EXPECT_TRUE(display) << error;
        UseBuildAssets();
        screen = std::make_unique<Screen>(std::move(display));
        Assets::SetRoot(m_assets.Path().string());
        return *screen;
    }
    static void UseBuildAssets() { Assets::SetRoot(NUMERGE_BUILD_ASSETS_DIR); }

    void WriteLayout(const std::string& form, const std::string& json) { m_assets.WriteLayout(form, json); }

    // The test's own asset folder (the one holding "Pellago/").
    const std::filesystem::path& AssetsFolder() const { return m_assets.Path(); }
    SDL_Surface* Picture() { return screen->GetDisplay().Surface(); }
    Color At(Vec2 design) {
        Vec2 p = screen->CurrentViewport().ToPixels(design);
        return PixelAt(Picture(), static_cast<int>(p.x), static_cast<int>(p.y));
    }

    std::unique_ptr<Harness> harness;
    std::unique_ptr<Screen> screen;

private:
    numerge::testing::TempAssets m_assets{"sdl"};
};

}  // namespace numerge::platform::sdl::testing
