/*
 * Takes the desktop program from its arguments to its exit code. RunDesktop answers help and
 * version at once, else has PrepareGame check the options and claim the data folder, points the
 * assets and preference paths at the result, and hands over to RunOffscreen or RunWindow. Both
 * make their display first, boot the game on it, play a replay or script, and end with Shutdown,
 * also when the boot failed. Scripts run on virtual time, while the window's own loop follows
 * them. Two globals record how far a run came, so that StartUpFailed can tell afterwards whether
 * the player should see an error box.
 */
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
#include "platform/services/Clipboard.h"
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
        // The sink goes before the file is closed: its lambda writes through m_file and holds
        // `this`, so a line logged after the fclose would use a closed stream. That captured
        // `this` is also why the class cannot be copied.
        if (m_sink >= 0) Log::RemoveSink(m_sink);
        if (m_file) std::fclose(m_file);
    }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    void Open(const std::string& path) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        // symlink_status looks at the name itself, so only a regular file becomes the .old one; a
        // link or folder of that name is left where it is.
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
            // Flushed after each line, so the lines before a crash are in the file.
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
// In microseconds: 10 s of real time. The frame limit above comes to the same span on virtual
// time, 600 frames of 1/60 s.
constexpr int64_t kFirstFormRealLimit = 10'000'000;
constexpr int kMaxPictureSide = 16384;

bool ParseInt(std::string_view text, long long low, long long high, long long& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    // from_chars stops at the first character that is no digit, so "960x2" fails on ptr != end.
    // `value` may already be written when the range check fails; use it only after true.
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value >= low && value <= high;
}

bool ParseSize(const std::string& text, int& w, int& h) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    long long a = 0, b = 0;
    // "540x960" splits at index 3 into 540 and 960; "540x" leaves an empty second part, which
    // ParseInt refuses. w and h are set only once both sides are good, so a bad text changes
    // neither.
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
    // The frame number is worked out from the clock each time, so rounding never adds up. From 0
    // the steps end at 16666, 33333 and 50000 µs. At 16666, n comes out as 0 because of the
    // rounding down and `next` would be 16666 again, a frame of no length; the line after the next
    // moves on to 33333.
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
int Boot(DesktopGame& game, const DesktopOptions& options, PreparedGame& prepared, std::ostream& err) {
    // invalid_argument is itself a std::exception, so its handler has to stand first; the other
    // way round a bad option would end with 1 instead of 2.
    try {
        game.Boot(options, prepared);
        return 0;
    } catch (const std::invalid_argument& e) {
        err << "numerge: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << "numerge: the game could not start: " << e.what() << "\n";
        return 1;
    }
}

int RunScriptFile(DesktopGame& game, std::istream& in, const DesktopGame::Frame& frame, std::ostream& out,
                  std::ostream& err) {
    // An exception becomes an exit code here so that the callers still get to their last steps:
    // the picture or the window's loop, then Shutdown.
    try {
        return game.RunScript(in, frame, out, err);
    } catch (const std::exception& e) {
        err << "numerge: the script stopped: " << e.what() << "\n";
        return 1;
    }
}

int RunOffscreen(const DesktopOptions& options, DesktopGame& game, PreparedGame& prepared, std::ostream& out,
                 std::ostream& err) {
    std::string error;
    auto display =
        Display::Offscreen(options.width > 0 ? options.width : static_cast<int>(kDesignWidth),
                           options.height > 0 ? options.height : static_cast<int>(kDesignHeight), error);
    if (!display) {
        err << "numerge: " << error << "\n";
        return 1;
    }
    Screen screen(std::move(display));
    if (int rc = Boot(game, options, prepared, err)) {
        game.Shutdown();
        return rc;
    }
    int rc = 0;
    if (game.Replaying()) {
        // ReplayStep runs the frame itself, so the loop needs no body.
        while (game.ReplayStep()) {
        }
        rc = game.ReplayStatus();
    } else if (!WaitForFirstForm()) {
        err << "numerge: no form opened within " << kFirstFormFrameLimit << " frames\n";
        rc = 1;
    }
    if (rc == 0 && !options.script.empty()) {
        DescriptorReader reader(prepared.scriptFd);
        std::istream script(&reader);
        rc = RunScriptFile(game, script, RunVirtualFrame, out, err);
    }
    if (!game.Replaying()) RunVirtualFrame();  // whatever the last line changed takes effect
    screen.Draw();
    // The picture is written even when the script or the wait for a form failed, and shows where
    // the game stood. A failed write turns the exit code into 1 whatever it was before.
    if (!screen.GetDisplay().SavePng(options.screenshot, error)) {
        err << "numerge: " << error << "\n";
        rc = 1;
    }
    game.Shutdown();
    return rc;
}

int RunWindow(const DesktopOptions& options, DesktopGame& game, PreparedGame& prepared, std::ostream& out,
              std::ostream& err) {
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
    // What the game puts on the clipboard (the day's summary) goes to the desktop's clipboard.
    Clipboard::SetSink([](const std::string& text) { SDL_SetClipboardText(text.c_str()); });
    // A second launch on this folder asks for the window through a socket beside the lock.
    SecondLaunchListener launches;
    // Failing to listen costs only the raising of the window, so the game plays on with a warning.
    // The listener is declared after the window and thus destroyed before it, as its callback
    // refers to the window.
    if (std::string why; !launches.Start(
            prepared.dataDir, [&window] { window.RequestRaise(); }, why))
        Log::Warning("A second launch of the game cannot bring this window to the front: " + why);
    if (int rc = Boot(game, options, prepared, err)) {
        game.Shutdown();
        return rc;
    }
    if (game.Replaying()) {
        // The title is kept inside the lambda between frames, so SetTitle is called only when the
        // text has changed.
        window.SetReplay([&game, &window, title = std::string()]() mutable {
            const bool more = game.ReplayStep();
            if (std::string now = game.ReplayTitle(); now != title) window.SetTitle(title = now);
            return more;
        });
        window.SetReplayControl([&game, &window](GameWindow::ReplayControl control, double at) {
            // Indexed by the number of the window's control, so the entries must stay in the order
            // of GameWindow::ReplayControl; a control added there needs its entry here at the same
            // place.
            static constexpr ReplayAsk kAsks[] = {ReplayAsk::Pause, ReplayAsk::Back, ReplayAsk::Forward,
                                                  ReplayAsk::Start, ReplayAsk::End,  ReplayAsk::Timeline};
            game.ReplayControl(kAsks[static_cast<int>(control)], at);
            window.ListenToEngine();  // a seek backwards starts the game anew
        });
        game.ShowReplayControls();
    }
    Display& shown = window.GetScreen().GetDisplay();
    // A size or fullscreen asked for on the command line wins over the remembered place. This has
    // to come after Boot, which readies the game that remembers it, and before the window is
    // shown, or the player would see it jump.
    if (options.width <= 0 && !options.fullscreen) {
        if (auto last = game.LoadWindow()) {
            shown.Restore({last->x, last->y, last->width, last->height, last->fullscreen});
            window.GetScreen().UpdateSize();
        }
    }
    window.ShowWithFirstPicture();
    // --mute silences this run without touching the saved setting: the handler that calls
    // SaveMuted is registered only after this call, so just later switches are kept.
    window.SetMuted(options.mute || game.LoadMuted());
    window.OnMuteChanged([&game](bool muted) { game.SaveMuted(muted); });
    int rc = 0;
    if (!options.script.empty()) {
        // The script runs through its frames without drawing them, then the window carries on from
        // where it ended. A script that fails does not close the window; its code waits in `rc`
        // until the player quits.
        window.SetDrawing(false);
        DescriptorReader reader(prepared.scriptFd);
        std::istream script(&reader);
        if (WaitForFirstForm()) rc = RunScriptFile(game, script, RunVirtualFrame, out, err);
        window.SetDrawing(true);
    }
    // Set before StartUp, so a script's failure code returned at the end is not taken for a failed
    // start.
    g_windowShown = true;
    if (!window.StartUp(kFirstFormRealLimit))
        err << "numerge: the game showed nothing within " << kFirstFormRealLimit / 1000000 << " s\n";
    window.Run();
    // The place is read while the display still exists and handed over before Shutdown, which
    // makes the last save and ends the game.
    const WindowPlace place = shown.Place();
    game.SaveWindow({place.x, place.y, place.width, place.height, place.fullscreen});
    game.Shutdown();
    // A script's failure comes first; otherwise a replay refused on the way gives its 2.
    return rc ? rc : game.ReplayStatus();
}

}  // namespace

namespace {

// The windowed game's options, read into `o`.
CommandLine DesktopCommandLine(DesktopOptions& o) {
    // The setters hold references into `o`, so the table must not be used after `o` is gone or has
    // been moved elsewhere. The order of the calls is the order of the lines in the help.
    CommandLine line;
    AddGameOptions(line, o,
                   "play a recorded run back at normal speed (F: eight times faster, and back),\n"
                   "in a fresh temporary data folder unless --data-dir is given");
    line.Value("--windowed", "WxH",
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
               [&o](const std::string& v) { return ReadFile("--screenshot", v, o.screenshot); });
    AddHelpOptions(line, o.help, o.version);
    return line;
}

}  // namespace

std::string UsageText() {
    // The table needs some options to refer to, but Help never calls a setter. Building the text
    // from the parser's own table keeps the two in step.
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
    // Options read before the bad one are already in `o`; returning nothing drops them, so a
    // caller never sees a half-filled set.
    if (!DesktopCommandLine(o).Parse(args, error)) return std::nullopt;
    return o;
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
    // Joins the lines without their program prefix and without empty ones: "numerge: a\n\nnumerge:
    // b\n" becomes "a\nb". The length is checked before each line, so the last one is kept whole
    // and may go past 2000.
    while (start < text.size() && message.size() < 2000) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (line.rfind("numerge: ", 0) == 0) line.erase(0, 9);
        if (!line.empty()) message += (message.empty() ? "" : "\n") + line;
        start = end + 1;
    }
    if (message.empty()) return;
    // Where no box can be made (the display is the trouble), the lines on standard error stand alone.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Numerge cannot start", message.c_str(), nullptr);
}

int RunDesktop(const DesktopOptions& options, DesktopGame& game, std::ostream& out, std::ostream& err) {
    // StartUpFailed reads these after the run, so each run starts them afresh.
    g_quietFailure = g_windowShown = false;
    if (options.help) {
        out << UsageText();
        return 0;
    }
    if (options.version) {
        out << "numerge " << NUMERGE_VERSION << "\n";
        return 0;
    }
    PrepareRules rules;
    rules.scriptWithReplay = false;
    // SDL hands over memory the caller must free. Without a base path programDir keeps its
    // default.
    if (char* base = SDL_GetBasePath()) {
        rules.programDir = StripSlash(base);
        SDL_free(base);
    }
    int status = 0;
    // A desktop launch of a game that is already playing: its window comes to the front.
    if (options.screenshot.empty())
        rules.folderPlayed = [](const std::string& dataDir, std::string& message) {
            // PrepareGame calls this when another process holds the folder's lock. True replaces
            // the lock's message with this one. The run still ends with a failure code, and
            // g_quietFailure keeps the error box away, since the raised window is the answer.
            if (!AskToRaise(dataDir)) return false;
            message = "the game is already playing from the data folder '" + dataDir +
                      "'; its window is brought to the front";
            g_quietFailure = true;
            return true;
        };
    // This object owns the folder's lock, the script's descriptor and any temporary folder, so it
    // has to outlive the whole run; it is passed on by reference only.
    std::unique_ptr<PreparedGame> prepared = PrepareGame("numerge", options, rules, err, status);
    if (!prepared) return status;
    // Both paths are set before a display or the game is made: RunWindow already looks up its icon
    // through Assets.
    Assets::SetRoot(prepared->assetsDir);
    AppPaths::SetPreferencePath(prepared->dataDir);
    if (!options.screenshot.empty()) return RunOffscreen(options, game, *prepared, out, err);
    // The window's log of this run: in the per-user state folder beside the per-user data folder's
    // game, else in the data folder given.
    const bool desktopFolders = options.dataDir.empty() && options.replay.empty();
    const std::string stateDir = desktopFolders ? AppPaths::DefaultStateFolder() : prepared->dataDir;
    LogFile logFile;
    if (!stateDir.empty()) logFile.Open(stateDir + "/numerge.log");
    return RunWindow(options, game, *prepared, out, err);
}

}  // namespace numerge::app
