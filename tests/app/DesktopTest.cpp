// The desktop program's two ways of running, with a stand-in game: offscreen it boots the game,
// plays the script on virtual time and writes the picture; every failure on the way (bad options, a
// missing script or asset folder, no display) ends with a clear message and the shutdown save.

#include <cstdlib>
#include <istream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "Desktop.h"
#include "SdlFixture.h"
#include "platform/engine/UIManager.h"
#include "platform/sdl/Png.h"

namespace numerge::app::testing {
namespace {

using namespace platform;
using namespace platform::sdl::testing;

// Opens one full-page form at boot; its script lines paint the page ("paint #RRGGBB"), wait
// ("frames N") or fail ("fail").
class FakeGame : public DesktopGame {
public:
    // The boot is counted before the throw, so a refused boot still raises boots but leaves form
    // as it was, with no page opened.
    void Boot(const DesktopOptions&, PreparedGame& prepared) override {
        ++boots;
        bootDataDir = prepared.dataDir;
        bootAssetsDir = prepared.assetsDir;
        if (throwOnBoot) throw std::invalid_argument("unknown ad answer 'sometimes'");
        UIManager::RegisterForm("Page", [] { return std::make_unique<UIFormLogic>(); });
        form = UIManager::OpenUIForm("Page", "UIWindow", false);
    }
    // Reads words rather than lines, so line breaks only separate. Any word other than "paint" or
    // "frames" takes the error branch: it returns 1 at once and leaves the rest of the script
    // unread.
    int RunScript(std::istream& in, const Frame& frame, std::ostream&, std::ostream& err) override {
        for (std::string word; in >> word;) {
            if (word == "paint") {
                std::string hex;
                in >> hex;
                // Needs a page opened by Boot and a colour that Color::Parse accepts, since the
                // result is dereferenced directly. The frame after it lets the new colour be
                // drawn.
                UIManager::GetUIForm(form)->Root()->SetImageColor(*Color::Parse(hex));
                frame();
            } else if (word == "frames") {
                int n = 0;
                in >> n;
                for (int i = 0; i < n; ++i) frame();
            } else {
                err << "line: unknown command '" << word << "'\n";
                return 1;
            }
        }
        return 0;
    }
    // A count rather than a flag, so a test can tell a second shutdown from the first.
    void Shutdown() override { ++shutdowns; }

    int boots = 0, shutdowns = 0, form = 0;
    bool throwOnBoot = false;
    std::string bootDataDir, bootAssetsDir;
};

// One game object serves all runs of a test, so its counters add up from run to run, while out and
// err are emptied by each Run.
class DesktopTest : public SdlTest {
protected:
    void SetUp() override {
        SdlTest::SetUp();
        // The page starts white, so a test that finds another colour in the picture knows that the
        // script's paint got there.
        WriteLayout("Page", R"({"size": [1080, 1920], "image": {"color": "#FFFFFF"}})");
        // Process id and test name together keep tests running at the same time out of each
        // other's folders.
        m_dir = std::filesystem::path(Assets::Root()).parent_path() /
                ("numerge-desktop-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        m_assets = Assets::Root();
    }
    // Undoes SetUp in reverse: the test's own folder first, then the base fixture. The error_code
    // form keeps a failed removal from throwing.
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
        SdlTest::TearDown();
    }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // path is returned. A second call replaces the first script.
    std::string WriteScript(const std::string& text) const {
        std::ofstream(Path("script.txt")) << text;
        return Path("script.txt");
    }
    // Parses and runs as the program would. Arguments that do not parse fail the test here and
    // give -1, so this helper suits only failures that RunDesktop itself reports.
    int Run(const std::vector<std::string>& args) {
        std::string error;
        auto o = ParseCommandLine(args, error);
        EXPECT_TRUE(o) << error;
        if (!o) return -1;
        out.str("");
        err.str("");
        return RunDesktop(*o, game, out, err);
    }
    // The order of the first eight entries matters: the picture's path is entry 5, which a test
    // replaces by index. Extra options go to the end so that they do not shift it.
    std::vector<std::string> Offscreen(std::vector<std::string> more = {}) {
        std::vector<std::string> a{"--assets",     m_assets,         "--data-dir", Path("data"),
                                   "--screenshot", Path("shot.png"), "--windowed", "270x480"};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }

    FakeGame game;
    std::ostringstream out, err;
    std::string m_assets;

private:
    std::filesystem::path m_dir;
};

TEST_F(DesktopTest, OffscreenRunsTheScriptThenWritesThePictureAndSaves) {
    EXPECT_EQ(Run(Offscreen({"--script", WriteScript("frames 3\npaint #3366CC\n")})), 0) << err.str();
    EXPECT_EQ(game.boots, 1);
    EXPECT_EQ(game.shutdowns, 1);
    EXPECT_EQ(game.bootDataDir, Path("data"));
    // SetUp makes only the parent folder and the fake game makes none, so this one comes from the
    // run itself.
    EXPECT_TRUE(std::filesystem::is_directory(Path("data")));
    EXPECT_EQ(game.bootAssetsDir, m_assets);
    std::string why;
    SDL_Surface* shot = platform::sdl::LoadPng(Path("shot.png"), why);
    ASSERT_TRUE(shot) << why;
    // Brings the picture to one fixed pixel layout, so the colour check does not depend on the
    // format the PNG loads in.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ARGB8888, 0);
    EXPECT_EQ(argb->w, 270);
    EXPECT_EQ(argb->h, 480);
    // (135, 240) is the middle of the 270x480 picture, which the painted page covers.
    EXPECT_TRUE(Near(PixelAt(argb, 135, 240), Hex("#3366CC")));  // the script's last paint
    SDL_FreeSurface(argb);
    SDL_FreeSurface(shot);
}

// The shutdown count is carried through the steps: 1 after the failing script, still 1 after the
// missing one, 2 after the boot that throws.
TEST_F(DesktopTest, FailuresEndWithAMessageAndTheShutdownSave) {
    // A script line that fails: the picture is still written, the run fails.
    EXPECT_EQ(Run(Offscreen({"--script", WriteScript("frames 1\nfrobnicate\n")})), 1);
    EXPECT_NE(err.str().find("unknown command 'frobnicate'"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(Path("shot.png")));
    EXPECT_EQ(game.shutdowns, 1);

    // A script that cannot be opened is a bad option: refused before the game starts.
    int boots = game.boots;
    EXPECT_EQ(Run(Offscreen({"--script", Path("no-such-script.txt")})), 2);
    EXPECT_NE(err.str().find("cannot read the script"), std::string::npos);
    EXPECT_EQ(game.boots, boots);
    EXPECT_EQ(game.shutdowns, 1);

    game.throwOnBoot = true;
    // The exception from Boot becomes status 2 with its text in the error output, and Shutdown is
    // still called.
    EXPECT_EQ(Run(Offscreen()), 2);
    EXPECT_NE(err.str().find("unknown ad answer 'sometimes'"), std::string::npos);
    EXPECT_EQ(game.shutdowns, 2);
    game.throwOnBoot = false;

    // A picture that cannot be written.
    std::vector<std::string> a = Offscreen();
    // Entry 5 is the value after --screenshot. The option itself is well formed and only the
    // writing fails, hence status 1 and not 2.
    a[5] = Path("no-such-folder/shot.png");
    EXPECT_EQ(Run(a), 1);
    EXPECT_NE(err.str().find("could not be written"), std::string::npos);

    // Read again because the game has booted since the last reading; the boot that threw counts
    // too.
    boots = game.boots;
    EXPECT_EQ(Run({"--assets", Path(""), "--screenshot", Path("x.png")}), 2);
    EXPECT_NE(err.str().find("holds no game assets"), std::string::npos);
    EXPECT_EQ(game.boots, boots);  // nothing started
}

TEST_F(DesktopTest, WithoutADisplayTheWindowModeSaysHowToRunOffscreen) {
    const char* before = std::getenv("SDL_VIDEODRIVER");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = before ? before : "";
    setenv("SDL_VIDEODRIVER", "no-such-display", 1);
    const int rc = Run({"--assets", m_assets, "--data-dir", Path("data")});
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    EXPECT_EQ(rc, 1);
    EXPECT_NE(err.str().find("cannot open the game window"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("--screenshot FILE"), std::string::npos);
    EXPECT_EQ(game.boots, 0);

    // No display at all and no driver asked for: SDL's invisible fallback is refused too.
    std::map<std::string, std::string> kept;
    // Only variables that were set go into the map, so the restoring loop leaves the others unset,
    // as they were.
    for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char* v = std::getenv(name)) kept[name] = v;
        unsetenv(name);
    }
    const int rc2 = Run({"--assets", m_assets, "--data-dir", Path("data")});
    for (const auto& [name, value] : kept) setenv(name.c_str(), value.c_str(), 1);
    EXPECT_EQ(rc2, 1);
    EXPECT_NE(err.str().find("no display"), std::string::npos) << err.str();
    EXPECT_EQ(game.boots, 0);
}

TEST_F(DesktopTest, HelpAndVersionPrintAndStartNothing) {
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(out.str().find("--screenshot FILE"), std::string::npos);
    EXPECT_EQ(Run({"--version"}), 0);
    // Compares the whole output, so the help text of the run before must have been cleared and
    // nothing else may be printed.
    EXPECT_EQ(out.str(), std::string("numerge ") + NUMERGE_VERSION + "\n");
    EXPECT_EQ(game.boots, 0);
}

}  // namespace
}  // namespace numerge::app::testing
