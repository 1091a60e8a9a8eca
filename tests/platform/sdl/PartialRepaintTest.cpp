// Drawing only what changed: a scripted game drawn into a window (dummy video driver) that repaints
// and presents only the changed areas, frame by frame beside a reference picture painted whole from
// scratch, with nothing left out under opaque blocks. Every frame the two pictures must be the same
// pixel for pixel: the tutorial, merges and a chain, props, dialogs opening and closing, a resize of
// the window and the clock ticking.
#include <sstream>

#include "SdlFixture.h"
#include "automation/ScriptRunner.h"
#include "core/GlobalCtr.h"
#include "core/GlobalMgr.h"
#include "flow/GameHost.h"
#include "persistence/DataManagerPool.h"

namespace numerge::platform::sdl::testing {
namespace {

class PartialRepaintTest : public SdlTest {
protected:
    void SetUp() override {
        SdlTest::SetUp();
        UseBuildAssets();
        WindowOptions wo;
        wo.width = 360;
        wo.height = 640;
        std::string error;
        auto display = Display::OpenWindow(wo, error);
        ASSERT_TRUE(display) << error;
        window = std::make_unique<Screen>(std::move(display));
        MakeReference(360, 640);
        flow::GameOptions o;
        o.dataDir = harness->DataDir();
        o.assetsDir = NUMERGE_BUILD_ASSETS_DIR;
        o.seed = 11;
        o.language = "English";
        host = std::make_unique<flow::GameHost>(o);
        host->Boot();
        ASSERT_TRUE(host->RunUntilFirstForm([this] { Frame(); }, 600));
        runner = std::make_unique<automation::ScriptRunner>(out, err, [this] { Frame(); });
        core::GlobalCtr::I().AdTimer = 600;  // no interstitial in the way
    }
    void TearDown() override {
        runner.reset();
        if (host) host->Shutdown();
        host.reset();
        reference.reset();
        window.reset();
        SdlTest::TearDown();
    }

    void MakeReference(int w, int h) {
        std::string error;
        auto display = Display::Offscreen(w, h, error);
        ASSERT_TRUE(display) << error;
        reference = std::make_unique<Screen>(std::move(display));
        reference->GetRenderer().SetHiddenSkipping(false);
    }

    // One frame of the game, drawn both ways and compared.
    void Frame() {
        harness->Frame();
        if (window->DrawIfChanged()) ++partialPictures;
        reference->Draw();
        ++frames;
        SDL_Surface* a = SDL_GetWindowSurface(window->GetDisplay().Window());
        SDL_Surface* b = reference->GetDisplay().Surface();
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->w, b->w);
        ASSERT_EQ(a->h, b->h);
        // Both are 32-bit pixels with red, green and blue in the low three bytes.
        ASSERT_EQ(a->format->BytesPerPixel, 4);
        ASSERT_EQ(a->format->Rmask, b->format->Rmask);
        ASSERT_EQ(a->format->Bmask, b->format->Bmask);
        int differ = 0, fx = -1, fy = -1;
        for (int y = 0; y < a->h; ++y) {
            const auto* pa =
                reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(a->pixels) + y * a->pitch);
            const auto* pb =
                reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(b->pixels) + y * b->pitch);
            for (int x = 0; x < a->w; ++x)
                if (((pa[x] ^ pb[x]) & 0xFFFFFFu) != 0 && differ++ == 0) fx = x, fy = y;
        }
        if (differ > 0 && failures++ < 3)
            ADD_FAILURE() << "frame " << frames << ": " << differ << " pixels differ, first at (" << fx << ","
                          << fy << ")";
    }

    void Run(const std::string& lines) {
        std::istringstream in(lines);
        for (std::string line; std::getline(in, line);)
            ASSERT_EQ(runner->RunLine(line), automation::ScriptRunner::Outcome::Continue)
                << line << ": " << err.str();
    }

    core::GlobalMgr* Mgr() { return persistence::DataManagerPool::Instance().GetModel<core::GlobalMgr>(); }

    std::unique_ptr<Screen> window, reference;
    std::unique_ptr<flow::GameHost> host;
    std::unique_ptr<automation::ScriptRunner> runner;
    std::ostringstream out, err;
    int frames = 0, partialPictures = 0, failures = 0;
};

TEST_F(PartialRepaintTest, EveryFrameOfAScriptedGameEqualsAFullRepaint) {
    // The tutorial into the first game, a dialog opened and closed, back to the start screen.
    Run("press FirstClick\nadvance 1.1\npress SecondClick\nadvance 1.1\npress ThirdClick\nadvance 1.1\n"
        "press StartGame\nadvance 0.5\npress StartGame\nadvance 0.5\n"
        "press NextStep2\npress NextStep3\npress NextStep4\npress NextStep5\npress HideGuideMask\n"
        "advance 0.5\npress ClickRestart\nadvance 0.4\npress OnCancelClick\nadvance 0.4\n"
        "press BackMenuUI\nadvance 0.5");
    // A game on a board set up for a chain of three, with props to use.
    core::Board board{};
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) board[r][c] = 100 + 10 * c + r;
    board[6][0] = 19;
    for (int k = 0; k < 3; ++k) board[6 - k][1] = board[6 - k][2] = 20 + k;
    Mgr()->SetBoradData(board);
    Mgr()->SetNumberSolider(core::Queue{1, 1, 2, 3, 4});
    for (int k = 0; k < core::kDaoJuCount; ++k) Mgr()->SetDaoJuCount(k, 2);
    Run("press StartGame\nadvance 0.5\ntap 6 0\nadvance 3");
    const int beforeResize = frames;
    // Wider than the design: letterboxed at the sides from now on.
    SDL_SetWindowSize(window->GetDisplay().Window(), 480, 640);
    SDL_PumpEvents();
    window->UpdateSize();
    window->RequestRedraw();
    MakeReference(480, 640);
    Run("press UseKillRow\nadvance 0.3\ntap 3 3\nadvance 2\npress UseAddFive\nadvance 2\n"
        "press ClickRestart\nadvance 0.4\npress OnCancelClick\nadvance 2.2");
    EXPECT_GT(frames, beforeResize + 300);
    EXPECT_EQ(failures, 0);
    // Most frames show the same picture and paint nothing.
    EXPECT_GT(partialPictures, 20);
    EXPECT_LT(partialPictures, frames);
    // and what is painted is a small part of the window's pixels.
    EXPECT_LT(static_cast<double>(window->PixelsDrawn()), 0.1 * frames * 480 * 640)
        << frames << " frames, " << partialPictures << " pictures, " << window->PixelsDrawn() << " pixels";
}

}  // namespace
}  // namespace numerge::platform::sdl::testing
