#include "Desktop.h"

#include "CommandLine.h"
#include "SecondLaunch.h"

#include <SDL.h>
#include <stdlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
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

// The log of the window's run, written as it goes (the last run's is kept as numerge.log.old).
class LogFile {
public:
    LogFile() = default;
    ~LogFile() {
        if (m_sink >= 0) Log::RemoveSink(m_sink);
        if (m_file) std::fclose(m_file);
    }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    void Open(const std::string& path) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::regular)
            std::filesystem::rename(path, path + ".old", ec);
        // Never through a link or into anything but a new file of the player's own.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 || !(m_file = ::fdopen(fd, "w"))) {
            if (fd >= 0) ::close(fd);
            Log::Warning("The log cannot be written to " + path + " (" + std::strerror(errno) + ")");
            return;
        }
        m_sink = Log::AddSink([this](LogLevel level, const std::string& text) {
            std::lock_guard<std::mutex> hold(m_mutex);
            const char* tag = level == LogLevel::Error     ? "error"
                              : level == LogLevel::Warning ? "warning"
                                                           : "info";
            std::fprintf(m_file, "[%s] %s\n", tag, text.c_str());
            std::fflush(m_file);
        });
    }

private:
    std::FILE* m_file = nullptr;
    std::mutex m_mutex;
    int m_sink = -1;
};

bool g_quietFailure = false;  // the failure was answered on the desktop (another copy's window raised)
bool g_windowShown = false;   // the game came as far as its window: what fails later is no start-up error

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
        rc = game.ReplayStatus();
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
    // A second launch on this folder asks for the window through a socket beside the lock.
    SecondLaunchListener launches;
    if (std::string why; !launches.Start(
            dataDir, [&window] { window.RequestRaise(); }, why))
        Log::Warning("A second launch of the game cannot bring this window to the front: " + why);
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
    g_windowShown = true;
    if (!window.StartUp(kFirstFormRealLimit))
        err << "numerge: the game showed nothing within " << kFirstFormRealLimit / 1000000 << " s\n";
    window.Run();
    const WindowPlace place = shown.Place();
    game.SaveWindow({place.x, place.y, place.width, place.height, place.fullscreen});
    game.Shutdown();
    return rc ? rc : game.ReplayStatus();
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
        .Value("--ads", "MODE",
               "show the simulated advertising this run (the window leaves it out unless\n"
               "the menu turns it on), the network answering fill, nofill or unverified",
               [&o](const std::string& v) {
                   o.adsGiven = true;
                   return Keep(o.ads, v);
               })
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
           "a replay F plays it eight times faster (and back). A game controller plays as the keys: the\n"
           "D-pad or stick moves, A presses, B goes back, Start pauses, the shoulders pick a prop.\n";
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

bool StartUpFailed(int status) {
    return status != 0 && !g_quietFailure && !g_windowShown;
}

void ShowStartUpError(const std::string& text) {
    // Only where a box can be seen: a display, and not one of SDL's invisible drivers (the tests').
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    if (!((x11 && *x11) || (wayland && *wayland))) return;
    if (driver && (SDL_strcasecmp(driver, "dummy") == 0 || SDL_strcasecmp(driver, "offscreen") == 0)) return;
    std::string message;
    size_t start = 0;
    while (start < text.size() && message.size() < 2000) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (line.rfind("numerge: ", 0) == 0) line.erase(0, 9);
        if (!line.empty()) message += (message.empty() ? "" : "\n") + line;
        start = end + 1;
    }
    if (message.empty()) return;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Numerge cannot start", message.c_str(), nullptr) != 0)
        Log::Warning(std::string("The start-up error could not be shown in a message box (") +
                     SDL_GetError() + ")");
}

int RunDesktop(const DesktopOptions& options, DesktopGame& game, std::ostream& out, std::ostream& err) {
    g_quietFailure = g_windowShown = false;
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
    if (!options.replay.empty() && (!options.script.empty() || options.seed || !options.language.empty() ||
                                    options.adsGiven || !options.settings.empty())) {
        err << "numerge: --replay plays what was recorded: no --script, --seed, --language, --ads or --set "
               "with it\n";
        return 2;
    }
    // A replay never touches the player's own save: it plays in a folder of its own.
    ReplayFolder::RemoveStale();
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
    try {
        game.CheckDataFolder(dataDir);
    } catch (const std::invalid_argument& e) {
        err << "numerge: " << e.what() << "\n";
        return 2;
    }
    // One copy of the game per data folder, held until the process ends.
    DataFolderLock lock;
    if (std::string why; !lock.Acquire(dataDir, why)) {
        // A desktop launch of a game that is already playing: its window comes to the front.
        if (options.screenshot.empty() && AskToRaise(dataDir)) {
            err << "numerge: the game is already playing from the data folder '" << dataDir
                << "'; its window is brought to the front\n";
            g_quietFailure = true;
        } else {
            err << "numerge: " << why << "\n";
        }
        return 1;
    }
    AppPaths::SetPreferencePath(dataDir);
    if (!options.screenshot.empty()) return RunOffscreen(options, game, dataDir, assets, out, err);
    // The window's log of this run: in the per-user state folder beside the per-user data folder's
    // game, else in the data folder given.
    const bool desktopFolders = options.dataDir.empty() && options.replay.empty();
    const std::string stateDir = desktopFolders ? AppPaths::DefaultStateFolder() : dataDir;
    LogFile logFile;
    if (!stateDir.empty()) logFile.Open(stateDir + "/numerge.log");
    return RunWindow(options, game, dataDir, assets, out, err);
}

}  // namespace numerge::app
