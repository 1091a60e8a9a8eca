// The game on a Wayland desktop, under Debian's weston: a compositor on an X server (weston's X11
// backend, which brings a keyboard and a pointer) at output scales 1 and 2, where the game opens its
// window in the compositor's units, draws its first form at the output's pixel density without a GPU
// (as sharp as its own offscreen picture of that many pixels) and quits cleanly; and weston's
// headless backend, which offers no seat at all, where the game says so once and opens through X11
// when there is an X display, touching nothing saved.
//
// The compositor's pictures are kept in the build tree (session-pictures/) for a look.
#include <gtest/gtest.h>

#include <regex>

#include "SessionProcess.h"
#include "platform/sdl/Png.h"

namespace numerge::app::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class WaylandSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Short: the compositor's socket lies below it, and a socket's path has at most 107 bytes.
        static int tests = 0;
        m_dir = fs::temp_directory_path() /
                ("numerge-wl-" + std::to_string(::getpid()) + "-" + std::to_string(++tests));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "run");
        fs::permissions(m_dir / "run", fs::perms::owner_all, fs::perm_options::replace);
    }
    void TearDown() override {
        m_game.reset();
        m_weston.reset();
        m_x.reset();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    // An X server of its own (for weston's X11 backend, or for the game itself).
    std::string StartX(int width, int height) {
        const std::string display =
            StartXvfb(m_x, std::to_string(width) + "x" + std::to_string(height) + "x24", m_dir);
        if (display.empty()) ADD_FAILURE() << "Xvfb did not start: " << SlurpFile(m_dir / "x.err");
        return display;
    }

    // weston with `backend` ("x11" or "headless"), its output of `size` × `size` units at `scale`.
    bool StartWeston(const std::string& backend, int size, int scale, const std::string& display = {}) {
        std::vector<std::string> argv{"weston",
                                      "--backend=" + backend + "-backend.so",
                                      "--use-pixman",
                                      "--width=" + std::to_string(size),
                                      "--height=" + std::to_string(size),
                                      "--scale=" + std::to_string(scale),
                                      "--socket=numerge-wl",
                                      "--no-config",
                                      "--idle-time=0",
                                      "--debug"};
        m_weston = std::make_unique<SessionProcess>(argv, Env({{"DISPLAY", display}}), m_dir / "weston.out",
                                                    m_dir / "weston.err");
        if (WaitFor([&] { return fs::exists(m_dir / "run" / "numerge-wl"); }, 10s)) return true;
        ADD_FAILURE() << "weston did not start: " << SlurpFile(m_dir / "weston.err");
        return false;
    }

    std::map<std::string, std::string> Env(std::map<std::string, std::string> more) const {
        std::map<std::string, std::string> env{{"XDG_RUNTIME_DIR", (m_dir / "run").string()},
                                               {"WAYLAND_DISPLAY", "numerge-wl"},
                                               {"SDL_AUDIODRIVER", "dummy"},
                                               {"SDL_RENDER_DRIVER", ""},
                                               {"SDL_VIDEODRIVER", ""},
                                               {"DISPLAY", ""}};
        for (auto& [k, v] : more) env[k] = v;
        return env;
    }

    std::vector<std::string> GameArgs(const std::string& data) const {
        return {NUMERGE_GAME_PATH, "--assets", NUMERGE_BUILD_ASSETS_DIR, "--data-dir", data, "--mute"};
    }

    // The compositor's picture of its whole output.
    SDL_Surface* CompositorPicture() {
        const fs::path shots = m_dir / "shots";
        fs::remove_all(shots);
        fs::create_directories(shots);
        SessionProcess shooter({"weston-screenshooter"}, Env({}), m_dir / "shot.out", m_dir / "shot.err",
                               shots);
        if (shooter.Wait(10s) != 0) return nullptr;
        for (const auto& e : fs::directory_iterator(shots)) {
            std::string why;
            if (SDL_Surface* s = platform::sdl::LoadPng(e.path().string(), why)) {
                m_lastShot = e.path();
                return s;
            }
        }
        return nullptr;
    }

    fs::path m_dir;
    fs::path m_lastShot;
    std::unique_ptr<SessionProcess> m_x, m_weston, m_game;
};

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

Rgb At(SDL_Surface* s, int x, int y) {
    const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2]};  // RGBA32 as LoadPng gives it
}

// Where the window's picture lies on the output: the box of the pixels of the colour in its
// top-left corner (the first form's background reaches every edge of the window).
SDL_Rect FindPicture(SDL_Surface* output, Rgb background) {
    int x0 = output->w, y0 = output->h, x1 = -1, y1 = -1;
    for (int y = 0; y < output->h; ++y)
        for (int x = 0; x < output->w; ++x)
            if (At(output, x, y) == background) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    return x1 < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The share of the picture's pixels that differ from the reference by more than a faint shade.
double Differing(SDL_Surface* output, SDL_Rect at, SDL_Surface* reference) {
    long differ = 0;
    for (int y = 0; y < reference->h; ++y)
        for (int x = 0; x < reference->w; ++x) {
            const Rgb a = At(output, at.x + x, at.y + y), b = At(reference, x, y);
            if (std::abs(a.r - b.r) > 24 || std::abs(a.g - b.g) > 24 || std::abs(a.b - b.b) > 24) ++differ;
        }
    return static_cast<double>(differ) / (static_cast<double>(reference->w) * reference->h);
}

TEST_F(WaylandSessionTest, TheGameDrawsItsFirstFormAtTheOutputsPixelDensityAndQuitsCleanlyAtScalesOneAndTwo) {
    NUMERGE_NEEDS_SESSION_TOOLS("Xvfb", "weston", "weston-screenshooter");
    const fs::path kept = fs::path(NUMERGE_BUILD_DIR) / "session-pictures";
    fs::create_directories(kept);
    constexpr int kOutput = 560;  // units: smaller than the game's usual 960-high window
    // The software path at both scales, and GL (as on a desktop with a GPU; here on the CPU, asked
    // for by name) at scale 2.
    const struct {
        int scale;
        const char* renderer;
    } runs[] = {{1, "software"}, {2, "software"}, {2, "opengl"}};
    for (const auto& [scale, renderer] : runs) {
        SCOPED_TRACE("scale " + std::to_string(scale) + ", " + renderer);
        const bool gl = std::string(renderer) == "opengl";
        const std::string display = StartX(kOutput * scale + 40, kOutput * scale + 40);
        ASSERT_FALSE(display.empty());
        ASSERT_TRUE(StartWeston("x11", kOutput, scale, display));
        const std::string data = (m_dir / ("data" + std::to_string(scale))).string();
        // The GL driver that shows the picture is loaded and unloaded by EGL, and what it keeps
        // until exit can be told by no library name: the leak check stays off for this process.
        m_game = std::make_unique<SessionProcess>(GameArgs(data),
                                                  Env({{"SDL_VIDEODRIVER", "wayland"},
                                                       {"SDL_RENDER_DRIVER", gl ? "opengl" : ""},
                                                       {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"}}),
                                                  m_dir / "game.out", m_dir / "game.err");
        std::smatch size;
        const std::regex opened("Window (\\d+)x(\\d+) on wayland, renderer " + std::string(renderer));
        std::string log;
        ASSERT_TRUE(WaitFor(
            [&] {
                log = SlurpFile(m_dir / "game.err");
                return std::regex_search(log, size, opened) || !m_game->Running();
            },
            15s))
            << log;
        ASSERT_TRUE(m_game->Running()) << log;
        ASSERT_FALSE(size.empty()) << log;
        // Sized in the compositor's units: within the output, 9:16, whatever the scale.
        const int w = std::stoi(size[1]), h = std::stoi(size[2]);
        EXPECT_LE(h, kOutput);
        EXPECT_NEAR(w * 16, h * 9, 16);

        // The game's own picture of the window's pixels, from a folder in the same state.
        const std::string refData = (m_dir / ("ref" + std::to_string(scale))).string();
        const fs::path refPng = m_dir / "ref.png";
        {
            std::vector<std::string> argv = GameArgs(refData);
            argv.insert(argv.end(),
                        {"--windowed", std::to_string(w * scale) + "x" + std::to_string(h * scale),
                         "--screenshot", refPng.string()});
            SessionProcess offscreen(argv, Env({}), m_dir / "ref.out", m_dir / "ref.err");
            ASSERT_EQ(offscreen.Wait(30s), 0) << SlurpFile(m_dir / "ref.err");
        }
        std::string why;
        SDL_Surface* reference = platform::sdl::LoadPng(refPng.string(), why);
        ASSERT_TRUE(reference) << why;
        const Rgb background = At(reference, 0, 0);

        SDL_Surface* output = nullptr;
        SDL_Rect at{0, 0, 0, 0};
        double differing = 1;
        WaitFor(
            [&] {
                if (output) SDL_FreeSurface(output);
                output = CompositorPicture();
                if (!output) return false;
                at = FindPicture(output, background);
                if (at.w != reference->w || at.h != reference->h) return false;
                differing = Differing(output, at, reference);
                return differing < 0.01;
            },
            15s, 300ms);
        ASSERT_TRUE(output) << SlurpFile(m_dir / "shot.err");
        fs::copy_file(m_lastShot,
                      kept / ("wayland-scale" + std::to_string(scale) + (gl ? "-gl" : "") + ".png"),
                      fs::copy_options::overwrite_existing);
        EXPECT_EQ(at.w, w * scale) << "the window's picture is not drawn at the output's pixel density";
        EXPECT_EQ(at.h, h * scale);
        EXPECT_LT(differing, 0.01) << "of the pixels differ from the game's own picture";
        SDL_FreeSurface(output);
        SDL_FreeSurface(reference);

        m_game->Signal(SIGTERM);
        EXPECT_EQ(m_game->Wait(10s), 0);
        const std::string err = SlurpFile(m_dir / "game.err");
        EXPECT_EQ(err.find("ERROR"), std::string::npos) << err;
        EXPECT_EQ(err.find("[error]"), std::string::npos) << err;
        const std::string settings = SlurpFile(fs::path(data) / "Settings.json");
        EXPECT_NE(settings.find("\"Window.Height\":\"" + std::to_string(h) + "\""), std::string::npos)
            << settings;
        m_game.reset();
        m_weston.reset();
        m_x.reset();
    }
}

TEST_F(WaylandSessionTest, ACompositorWithoutASeatIsNamedOnceAndTheGameGoesOnThroughX11) {
    NUMERGE_NEEDS_SESSION_TOOLS("Xvfb", "weston");
    ASSERT_TRUE(StartWeston("headless", 600, 1));
    const std::string data = (m_dir / "data").string();
    fs::create_directories(fs::path(data) / "LocalFile");
    { std::ofstream(fs::path(data) / "LocalFile" / "GlobalMgr.txt") << "A saved game, left as it is"; }
    // No X display either: one message, exit status 1, nothing saved touched.
    SessionProcess alone(GameArgs(data), Env({{"SDL_VIDEODRIVER", "wayland"}}), m_dir / "alone.out",
                         m_dir / "alone.err");
    EXPECT_EQ(alone.Wait(20s), 1);
    const std::string err = SlurpFile(m_dir / "alone.err");
    EXPECT_NE(err.find("offers no wl_seat"), std::string::npos) << err;
    EXPECT_EQ(err.find("numerge:"), err.rfind("numerge:")) << "one message: " << err;
    EXPECT_EQ(SlurpFile(fs::path(data) / "LocalFile" / "GlobalMgr.txt"), "A saved game, left as it is");
    EXPECT_FALSE(fs::exists(fs::path(data) / "Settings.json"));

    // With an X display beside it, the window opens there.
    const std::string display = StartX(800, 1000);
    ASSERT_FALSE(display.empty());
    const std::string data2 = (m_dir / "data2").string();
    m_game = std::make_unique<SessionProcess>(GameArgs(data2),
                                              Env({{"SDL_VIDEODRIVER", "wayland"}, {"DISPLAY", display}}),
                                              m_dir / "game.out", m_dir / "game.err");
    std::string log;
    EXPECT_TRUE(WaitFor(
        [&] {
            log = SlurpFile(m_dir / "game.err");
            return log.find(" on x11, renderer") != std::string::npos || !m_game->Running();
        },
        15s))
        << log;
    EXPECT_NE(log.find("opens through X11: the Wayland compositor offers no wl_seat"), std::string::npos)
        << log;
    m_game->Signal(SIGTERM);
    EXPECT_EQ(m_game->Wait(10s), 0) << log;
}

}  // namespace
}  // namespace numerge::app::testing
