#include "Desktop.h"

#include "CommandLine.h"

#include <SDL.h>
#include <stdlib.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/UIManager.h"
#include "platform/sdl/GameWindow.h"
#include "platform/services/Assets.h"
#include "platform/services/Config.h"
#include "platform/services/DataFolderLock.h"
#include "platform/services/Log.h"

namespace numerge::app {

using namespace platform;
using namespace platform::sdl;

namespace {

constexpr int kFirstFormFrameLimit = 600;
constexpr int64_t kFirstFormRealLimit = 10'000'000;
constexpr int kMaxPictureSide = 16384;

bool ParseInt(std::string_view text, long long low, long long high, long long& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value >= low && value <= high;
}

bool ParseSize(const std::string& text, int& w, int& h) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    long long a = 0, b = 0;
    if (!ParseInt(std::string_view(text).substr(0, x), 1, kMaxPictureSide, a) ||
        !ParseInt(std::string_view(text).substr(x + 1), 1, kMaxPictureSide, b))
        return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

std::string StripSlash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// Scripted play runs frames of 1/60 s on the same whole-microsecond grid as the headless game, so 60
// frames are exactly one second.
void RunVirtualFrame() {
    const int64_t now = Engine::RealTimeMicros();
    const int64_t n = now * 60 / 1'000'000;
    int64_t next = (n + 1) * 1'000'000 / 60;
    if (next <= now) next = (n + 2) * 1'000'000 / 60;
    Engine::RunFrame(next - now);
}

bool WaitForFirstForm() {
    return UIManager::RunUntilFirstForm(
        [] {
            RunVirtualFrame();
            return true;
        },
        kFirstFormFrameLimit);
}

// Boots the game; the exit code on failure, 0 when it runs.
int Boot(DesktopGame& game, const DesktopOptions& options, const std::string& dataDir,
         const std::string& assets, std::ostream& err) {
    try {
        game.Boot(options, dataDir, assets);
        return 0;
    } catch (const std::invalid_argument& e) {
        err << "numerge: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << "numerge: the game could not start: " << e.what() << "\n";
        return 1;
    }
}

int RunScriptFile(DesktopGame& game, const std::string& path, const DesktopGame::Frame& frame,
                  std::ostream& out, std::ostream& err) {
    std::ifstream in(path);
    if (!in) {
        err << "numerge: cannot read the script '" << path << "'\n";
        return 1;
    }
    try {
        return game.RunScript(in, frame, out, err);
    } catch (const std::exception& e) {
        err << "numerge: the script stopped: " << e.what() << "\n";
        return 1;
    }
}

int RunOffscreen(const DesktopOptions& options, DesktopGame& game, const std::string& dataDir,
                 const std::string& assets, std::ostream& out, std::ostream& err) {
    std::string error;
    auto display =
        Display::Offscreen(options.width > 0 ? options.width : static_cast<int>(kDesignWidth),
                           options.height > 0 ? options.height : static_cast<int>(kDesignHeight), error);
    if (!display) {
        err << "numerge: " << error << "\n";
        return 1;
    }
    Screen screen(std::move(display));
    if (int rc = Boot(game, options, dataDir, assets, err)) {
        game.Shutdown();
        return rc;
    }
    int rc = 0;
    if (game.Replaying()) {
        while (game.ReplayStep()) {
        }
    } else if (!WaitForFirstForm()) {
        err << "numerge: no form opened within " << kFirstFormFrameLimit << " frames\n";
        rc = 1;
    }
    if (rc == 0 && !options.script.empty())
        rc = RunScriptFile(game, options.script, RunVirtualFrame, out, err);
    if (!game.Replaying()) RunVirtualFrame();  // whatever the last line changed takes effect
    screen.Draw();
    if (!screen.GetDisplay().SavePng(options.screenshot, error)) {
        err << "numerge: " << error << "\n";
        rc = 1;
    }
    game.Shutdown();
    return rc;
}

int RunWindow(const DesktopOptions& options, DesktopGame& game, const std::string& dataDir,
              const std::string& assets, std::ostream& out, std::ostream& err) {
    WindowOptions wo;
    wo.width = options.width;
    wo.height = options.height;
    wo.fullscreen = options.fullscreen;
    wo.iconPath = Assets::PathOf("Assets/Pellago/Icons/numerge.png");
    wo.hidden = true;  // shown where the player left it, once the game has told where that was
    std::string error;
    auto display = Display::OpenWindow(wo, error);
    if (!display) {
        err << "numerge: cannot open the game window: " << error
            << ".\nWithout a display, --screenshot FILE draws the game offscreen.\n";
        return 1;
    }
    GameWindow window(std::move(display), true);
    if (int rc = Boot(game, options, dataDir, assets, err)) {
        game.Shutdown();
        return rc;
    }
    if (game.Replaying()) window.SetReplay([&game] { return game.ReplayStep(); });
    Display& shown = window.GetScreen().GetDisplay();
    if (options.width <= 0 && !options.fullscreen) {
        if (auto last = game.LoadWindow()) {
            shown.Restore({last->x, last->y, last->width, last->height, last->fullscreen});
            window.GetScreen().UpdateSize();
        }
    }
    window.ShowWithFirstPicture();
    window.SetMuted(options.mute || game.LoadMuted());
    window.OnMuteChanged([&game](bool muted) { game.SaveMuted(muted); });
    int rc = 0;
    if (!options.script.empty()) {
        window.SetDrawing(false);
        if (WaitForFirstForm()) rc = RunScriptFile(game, options.script, RunVirtualFrame, out, err);
        window.SetDrawing(true);
    }
    if (!window.StartUp(kFirstFormRealLimit))
        err << "numerge: the game showed nothing within " << kFirstFormRealLimit / 1000000 << " s\n";
    window.Run();
    const WindowPlace place = shown.Place();
    game.SaveWindow({place.x, place.y, place.width, place.height, place.fullscreen});
    game.Shutdown();
    return rc;
}

}  // namespace

namespace {

std::string Keep(std::string& into, const std::string& value) {
    into = value;
    return {};
}

// The windowed game's options, read into `o`.
CommandLine DesktopCommandLine(DesktopOptions& o) {
    CommandLine line;
    line.Value("--data-dir", "DIR", "keep the saved game in DIR instead of the per-user data folder",
               [&o](const std::string& v) { return ReadFolder("--data-dir", v, o.dataDir); })
        .Value("--assets", "DIR", "take the game's assets from DIR (the folder holding Pellago/)",
               [&o](const std::string& v) { return ReadFolder("--assets", v, o.assetsDir); })
        .Value("--language", "NAME",
               "play in a language (English, French, German, Japanese, Korean,\n"
               "ChineseSimplified, ChineseTraditional) or a locale such as fr_FR",
               [&o](const std::string& v) { return Keep(o.language, v); })
        .Value("--ads", "MODE", "how the simulated ad network answers: fill, nofill or unverified",
               [&o](const std::string& v) { return Keep(o.ads, v); })
        .Value("--seed", "N", "seed the random source (0 to 4294967295), for a repeatable game",
               [&o](const std::string& v) { return ReadSeed("--seed", v, o.seed); })
        .Value("--windowed", "WxH",
               "window size in pixels, at most the desktop's (with --screenshot: the\n"
               "picture's size); without it the last window comes back",
               [&o](const std::string& v) {
                   if (ParseSize(v, o.width, o.height)) return std::string();
                   return "--windowed needs WIDTHxHEIGHT in pixels (1 to 16384 each), e.g. 540x960, not '" +
                          v + "'";
               })
        .Flag("--fullscreen", "start in fullscreen (F11 switches)", [&o] { o.fullscreen = true; })
        .Flag("--mute", "no sound for this run (M switches, and is remembered)", [&o] { o.mute = true; })
        .Value("--screenshot", "FILE",
               "run offscreen (no display needed), play the --script if given,\n"
               "then write the picture as a PNG to FILE",
               [&o](const std::string& v) { return ReadFile("--screenshot", v, o.screenshot); })
        .Value("--script", "FILE", "play a numerge-cli script first (advance, tap, press, focus, ...)",
               [&o](const std::string& v) { return ReadFile("--script", v, o.script); })
        .Value("--record", "FILE",
               "write the run to FILE as it is played (seed, language, ad answer, the save it\n"
               "starts from, every frame with its inputs; each line flushed at once)",
               [&o](const std::string& v) { return ReadFile("--record", v, o.record); })
        .Value("--replay", "FILE",
               "play a recorded run back at normal speed (F: eight times faster, and back),\n"
               "in a fresh temporary data folder unless --data-dir is given",
               [&o](const std::string& v) { return ReadFile("--replay", v, o.replay); })
        .Value("--set", "KEY=VALUE",
               "set a configuration value (a key the game does not read gets a warning),\n"
               "e.g. palette=default|colorblind|contrast for the tiles' colours",
               [&o](const std::string& v) {
                   const size_t eq = v.find('=');
                   if (eq == std::string::npos || eq == 0) return "--set needs KEY=VALUE, not '" + v + "'";
                   o.settings.emplace_back(v.substr(0, eq), v.substr(eq + 1));
                   return std::string();
               })
        .Flag(
            "--help", "show this text", [&o] { o.help = true; }, "-h")
        .Flag("--version", "show the version", [&o] { o.version = true; });
    return line;
}

}  // namespace

std::string UsageText() {
    DesktopOptions unused;
    return "Usage: numerge [options]\n"
           "The number-merge puzzle game in a window.\n"
           "\n" +
           DesktopCommandLine(unused).Help() +
           "\n"
           "Keys: Escape goes back, F11 switches fullscreen, M switches the sound, F1 opens the menu\n"
           "from the start screen; Ctrl+Q quits. On the board the arrows or W A S D move the cursor,\n"
           "Space or Return taps under it, 1 to 7 use the props, R restarts, P pauses, H asks for a hint;\n"
           "elsewhere Tab / Shift+Tab and the arrows move the focus and Return or Space presses. During\n"
           "a replay F plays it eight times faster (and back).\n";
}

std::optional<DesktopOptions> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    DesktopOptions o;
    if (!DesktopCommandLine(o).Parse(args, error)) return std::nullopt;
    return o;
}

std::string FindAssetsRoot() {
    std::string programDir;
    if (char* base = SDL_GetBasePath()) {
        programDir = StripSlash(base);
        SDL_free(base);
    }
    return Assets::Find(programDir, {Assets::InstallDir()});
}

std::string DefaultDataDir() {
    return AppPaths::DefaultDataFolder();
}

int RunDesktop(const DesktopOptions& options, DesktopGame& game, std::ostream& out, std::ostream& err) {
    if (options.help) {
        out << UsageText();
        return 0;
    }
    if (options.version) {
        out << "numerge " << NUMERGE_VERSION << "\n";
        return 0;
    }
    for (const auto& [key, value] : options.settings) {
        if (!Config::IsKnownKey(key))
            err << "numerge: warning: '" << key << "' is not a setting of the game; --set " << key
                << "=... changes nothing\n";
        Config::Set(key, value);
    }
    try {
        game.CheckOptions(options);
    } catch (const std::invalid_argument& e) {
        err << "numerge: " << e.what() << "\n";
        return 2;
    }

    std::string assets;
    if (!options.assetsDir.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(options.assetsDir + "/Pellago", ec)) {
            err << "numerge: '" << options.assetsDir << "' holds no game assets (no Pellago folder in it)\n";
            return 1;
        }
        assets = StripSlash(options.assetsDir);
    } else {
        assets = FindAssetsRoot();
    }
    if (assets.empty()) {
        err << "numerge: the game's assets were not found beside the program (assets/) nor in "
            << Assets::InstallDir() << "; give their folder with --assets DIR\n";
        return 1;
    }
    Assets::SetRoot(assets);
    if (!options.replay.empty() && !options.record.empty()) {
        err << "numerge: --replay and --record cannot be used together\n";
        return 2;
    }
    if (!options.replay.empty() &&
        (!options.script.empty() || options.seed || !options.language.empty() || options.ads != "fill")) {
        err << "numerge: --replay plays what was recorded: no --script, --seed, --language or --ads with "
               "it\n";
        return 2;
    }
    // A replay never touches the player's own save: it plays in a folder of its own.
    ReplayFolder replayFolder;
    if (!options.replay.empty() && options.dataDir.empty() && !replayFolder.Make()) {
        err << "numerge: cannot make a temporary data folder for the replay\n";
        return 1;
    }
    std::string dataDir = !replayFolder.Path().empty() ? replayFolder.Path()
                          : options.dataDir.empty()    ? DefaultDataDir()
                                                       : StripSlash(options.dataDir);
    if (dataDir.empty()) {
        err << "numerge: there is no per-user data folder (XDG_DATA_HOME and HOME are unset, empty or "
               "not absolute); give one with --data-dir DIR\n";
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (!std::filesystem::is_directory(dataDir, ec)) {
        err << "numerge: the data folder '" << dataDir << "' cannot be made\n";
        return 1;
    }
    // One copy of the game per data folder, held until the process ends.
    DataFolderLock lock;
    if (std::string why; !lock.Acquire(dataDir, why)) {
        err << "numerge: " << why << "\n";
        return 1;
    }
    AppPaths::SetPreferencePath(dataDir);
    if (!options.screenshot.empty()) return RunOffscreen(options, game, dataDir, assets, out, err);
    return RunWindow(options, game, dataDir, assets, out, err);
}

}  // namespace numerge::app
