// The windowed game as a program: run once with --screenshot and a script it draws the scripted
// game offscreen and saves; installed into a fresh prefix both programs run from the share folder.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "SdlFixture.h"
#include "platform/engine/LayoutLoader.h"
#include "platform/engine/Node.h"
#include "platform/sdl/Png.h"
#include "platform/services/Assets.h"

namespace numerge::app::testing {
namespace {

using namespace platform;
using namespace platform::sdl::testing;

TEST(GameProgramTest, TheProgramDrawsAScriptedGameOffscreen) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("numerge-program-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The script file is closed at the end of this statement, before the program opens it. "state"
    // comes last so that the board it prints is the one the picture shows.
    std::ofstream(dir / "script.txt")
        << "press FirstClick\nadvance 1.1\npress SecondClick\nadvance 1.1\npress ThirdClick\nadvance 1.1\n"
           "press StartGame\nadvance 0.5\npress StartGame\nadvance 0.5\npress NextStep2\npress NextStep3\n"
           "press NextStep4\npress NextStep5\npress HideGuideMask\nadvance 0.5\nstate\n";
    // Standard error is dropped so that the pipe carries only what is to be parsed. The window is
    // half of the 1080x1920 page, which the division by 2 below relies on.
    const std::string command = std::string(NUMERGE_GAME_PATH) + " --data-dir " + (dir / "data").string() +
                                " --seed 7 --language English --windowed 540x960 --screenshot " +
                                (dir / "shot.png").string() + " --script " + (dir / "script.txt").string() +
                                " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string output;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, pipe)) output.append(buf, n);
    // pclose gives the wait status, so 0 means a normal exit with status 0. A failed run stops
    // here, before its output is parsed.
    ASSERT_EQ(pclose(pipe), 0) << output;
    // Searches from the end for the last state object, skipping anything printed before it.
    // Everything from there on must be valid JSON, with "forms" as its first key.
    const auto state = nlohmann::json::parse(output.substr(output.rfind("{\"forms\"")));
    std::string why;
    SDL_Surface* shot = platform::sdl::LoadPng((dir / "shot.png").string(), why);
    ASSERT_TRUE(shot) << why;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(shot);
    EXPECT_EQ(argb->w, 540);
    EXPECT_EQ(argb->h, 960);
    // The anchors of the play screen's layout, at half size.
    Assets::SetRoot(NUMERGE_BUILD_ASSETS_DIR);
    // The root sits at (540, 960), the middle of the 1080x1920 page, so the world positions of its
    // children are page coordinates counted from the corner.
    Node root("UIRoot");
    root.SetLocalPosition({540, 960});
    Node* layout = root.AddChild(LayoutLoader::Load("PlayUI"));
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) {
            const int v = state["board"][r][c].get<int>();
            // Anchors are numbered row by row, seven to a row: cell (2, 3) is pos_17.
            const Node* anchor = layout->Find("pos_" + std::to_string(r * 7 + c));
            // Samples 45 page units left of the anchor, so the pixel comes from the side of the
            // cell and not its middle. An anchor at x = 540 gives 495, then 247.5, cut to pixel
            // 247.
            const Vec2 p = anchor->WorldPosition() + Vec2{-45, 0};
            const Color got = PixelAt(argb, static_cast<int>(p.x / 2), static_cast<int>(p.y / 2));
            EXPECT_TRUE(Near(got, CellColor(v), 4)) << "cell (" << r << "," << c << ") value " << v;
        }
    SDL_FreeSurface(argb);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "data/LocalFile/dataFile/GlobalMgr.txt"))
        << "the game saves when the script ends";
    // With an error_code a failed clean-up does not throw and so cannot fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// Installed into a fresh prefix, both programs find their assets in the share folder where the
// install put them, and what desktops read (entry, icons, metainfo, man pages, licence) is in place.
TEST(GameProgramTest, TheInstalledGameRunsFromItsShareFolder) {
    namespace fs = std::filesystem;
    // The folder is removed first because process ids are reused: files left by an earlier run
    // would let the checks below pass without being installed.
    const auto prefix = fs::temp_directory_path() / ("numerge-install-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(prefix, ec);
    const std::string install = std::string(NUMERGE_CMAKE_COMMAND) + " --install " + NUMERGE_BUILD_DIR +
                                " --prefix " + prefix.string() + " > /dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0);
    // Joining a path with an absolute one discards the left side, so the install folders have to
    // be relative to stay under the prefix.
    const fs::path bin = prefix / NUMERGE_INSTALL_BINDIR;
    const fs::path assets = prefix / NUMERGE_INSTALL_DATADIR / "numerge/assets/Pellago";
    const fs::path share = prefix / NUMERGE_INSTALL_DATAROOTDIR;
    const fs::path man = prefix / NUMERGE_INSTALL_MANDIR / "man6";
    for (const fs::path& file :
         {share / "applications/numerge.desktop", share / "icons/hicolor/48x48/apps/numerge.png",
          share / "icons/hicolor/64x64/apps/numerge.png", share / "icons/hicolor/128x128/apps/numerge.png",
          share / "icons/hicolor/256x256/apps/numerge.png", share / "icons/hicolor/512x512/apps/numerge.png",
          share / "icons/hicolor/scalable/apps/numerge.svg",
          share / "metainfo/net.pellago.Numerge.metainfo.xml", man / "numerge.6", man / "numerge-cli.6",
          prefix / NUMERGE_INSTALL_DOCDIR / "LICENSE", assets / "Fonts/wqy-microhei.ttc",
          assets / "Fonts/wqy-microhei.copyright", assets / "Sounds/merge.wav"})
        EXPECT_TRUE(fs::is_regular_file(file)) << file;

    // No --assets is given, so the program has to find the installed folder by itself. Its
    // standard error goes to a file for the checks below.
    const std::string run = (bin / "numerge").string() + " --data-dir " + (prefix / "data").string() +
                            " --windowed 270x480 --screenshot " + (prefix / "shot.png").string() + " 2>" +
                            (prefix / "log.txt").string();
    ASSERT_EQ(std::system(run.c_str()), 0);
    std::ifstream log(prefix / "log.txt");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // The run has already exited with 0 by now; the log is searched for problems that do not
    // change the exit status.
    EXPECT_EQ(text.find("font is missing"), std::string::npos) << text;
    EXPECT_EQ(text.find("[error]"), std::string::npos) << text;
    EXPECT_TRUE(fs::is_regular_file(prefix / "shot.png"));

    // numerge-cli, started from elsewhere, opens the start screen from the installed assets.
    const std::string cli = "cd / && echo state | " + (bin / "numerge-cli").string() + " --data-dir " +
                            (prefix / "cli-data").string() + " > " + (prefix / "state.txt").string() +
                            " 2>&1";
    // Starting in "/" means that a path relative to the build folder cannot help. Standard error
    // joins the same file, so a stray message spoils the JSON and shows up below.
    EXPECT_EQ(std::system(cli.c_str()), 0);
    std::ifstream stateFile(prefix / "state.txt");
    const std::string state((std::istreambuf_iterator<char>(stateFile)), std::istreambuf_iterator<char>());
    // Parses without exceptions: bad text gives a discarded value, which is not an object, so the
    // assertion fails and prints what the program wrote.
    const auto json = nlohmann::json::parse(state, nullptr, false);
    ASSERT_TRUE(json.is_object()) << state;
    EXPECT_FALSE(json["forms"].empty()) << state;  // the first game opens its tutorial
    EXPECT_EQ(json["errors"], 0) << state;
    // Both data folders, the log and the picture lie under the prefix, so one removal clears them
    // along with the installation.
    fs::remove_all(prefix, ec);
}

}  // namespace
}  // namespace numerge::app::testing
