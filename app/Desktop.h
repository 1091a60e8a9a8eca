#pragma once
// The desktop game's command line and its two ways of running: in a window, or offscreen with
// --screenshot (a script played on virtual time, then one picture written as a PNG). The game itself
// comes in through DesktopGame, so this layer knows nothing of the game's start-up.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "GameOptions.h"

namespace numerge::app {

// A window's remembered place and size on the desktop.
struct RememberedWindow {
    int x = 0, y = 0;
    int width = 0, height = 0;
    bool fullscreen = false;
};

struct DesktopOptions : GameProgramOptions {
    int width = 0;  // --windowed WxH (the window, or the offscreen picture)
    int height = 0;
    bool fullscreen = false;  // --fullscreen
    bool mute = false;        // --mute (for this run)
    std::string screenshot;   // --screenshot FILE
};

// Parses the arguments after the program name. Nothing, with a message naming the option, when they
// are wrong.
std::optional<DesktopOptions> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
std::string UsageText();

// What the viewer of a replay asks for (the keys and the timeline of the window).
enum class ReplayAsk { Pause, Back, Forward, Start, End, Timeline };

// The game as the desktop runs it.
class DesktopGame {
public:
    using Frame = std::function<void()>;
    virtual ~DesktopGame() = default;
    // Starts the game (its first form opens within the next frames). Throws with a message for bad
    // options.
    virtual void Boot(const DesktopOptions& options, PreparedGame& prepared) = 0;
    // Plays a script; each input or wait runs frames through `frame`. 0 when every line ran.
    virtual int RunScript(std::istream& in, const Frame& frame, std::ostream& out, std::ostream& err) = 0;
    // The shutdown save and the end of the game. Called once, also after a failed run.
    virtual void Shutdown() = 0;
    // A replay being played (--replay): runs its next frame; false when it has none left.
    virtual bool ReplayStep() { return false; }
    virtual bool Replaying() const { return false; }
    // Pause, a step to the input before or after, the start or the end, or a share of the run
    // (`at`, 0 to 1, for Timeline).
    virtual void ReplayControl(ReplayAsk ask, double at) { (void)ask, (void)at; }
    // The replay plays in a window whose viewer can steer it: its timeline is shown.
    virtual void ShowReplayControls() {}
    // Where the replay stands, for the window's title.
    virtual std::string ReplayTitle() const { return {}; }
    // 2 once the replay was refused while it played (it went another way than the recorded run).
    virtual int ReplayStatus() const { return 0; }
    // The player's sound setting, kept between runs.
    virtual bool LoadMuted() { return false; }
    virtual void SaveMuted(bool muted) { (void)muted; }
    // The window's size, place and fullscreen state, kept between runs.
    virtual std::optional<RememberedWindow> LoadWindow() { return std::nullopt; }
    virtual void SaveWindow(const RememberedWindow& window) { (void)window; }
};

// Runs the whole program for parsed options: the exit code (0 fine, 1 failure, 2 bad arguments).
int RunDesktop(const DesktopOptions& options, DesktopGame& game, std::ostream& out, std::ostream& err);
// True when a run that ended with `status` failed before its window showed, and no other copy's
// window was brought to the front instead: a start-up error the player should see.
bool StartUpFailed(int status);
// Shows the error lines of a failed start in a message box, where there is a display to show it on.
void ShowStartUpError(const std::string& text);

}  // namespace numerge::app
