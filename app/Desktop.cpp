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
int Boot(DesktopGame& game, const DesktopOptions& options, PreparedGame& prepared, std::ostream& err) {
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
        while (game.ReplayStep()) {
        }
        rc = game.ReplayStatus();
    } else if (!WaitForFirstForm()) {
        err << "numerge: no form opened within " << kFirstFormFrameLimit << " frames\n";
        rc = 1;
    }
    if (rc == 0 && !options.script.empty())
        rc = RunScriptFile(game, prepared.script, RunVirtualFrame, out, err);
    if (!game.Replaying()) RunVirtualFrame();  // whatever the last line changed takes effect
    screen.Draw();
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
    if (int rc = Boot(game, options, prepared, err)) {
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
        if (WaitForFirstForm()) rc = RunScriptFile(game, prepared.script, RunVirtualFrame, out, err);
        window.SetDrawing(true);
    }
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

// The windowed game's options, read into `o`.
CommandLine DesktopCommandLine(DesktopOptions& o) {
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

int RunDesktop(const DesktopOptions& options, DesktopGame& game, std::ostream& out, std::ostream& err) {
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
    if (char* base = SDL_GetBasePath()) {
        rules.programDir = StripSlash(base);
        SDL_free(base);
    }
    int status = 0;
    std::unique_ptr<PreparedGame> prepared = PrepareGame("numerge", options, rules, err, status);
    if (!prepared) return status;
    Assets::SetRoot(prepared->assetsDir);
    AppPaths::SetPreferencePath(prepared->dataDir);
    if (!options.screenshot.empty()) return RunOffscreen(options, game, *prepared, out, err);
    return RunWindow(options, game, *prepared, out, err);
}

}  // namespace numerge::app
