// numerge-cli: the game on the headless backend, driven by a script of commands (one a line) from a
// file or standard input, for scripted play, bots and checking. It runs the start-up chain until the
// first form is open, then reads commands; `state` prints one line of JSON. See --help.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "automation/GameReplay.h"
#include "automation/ScriptRunner.h"
#include "core/GlobalMgr.h"
#include "flow/GameHost.h"
#include "platform/engine/Replay.h"
#include "platform/headless/Harness.h"
#include "platform/services/Assets.h"
#include "platform/services/DataFolderLock.h"
#include "platform/services/Log.h"
#include "platform/services/SafeFile.h"

namespace {

using numerge::app::CommandLine;
using numerge::app::ReadFolder;
using numerge::app::ReadSeed;
using numerge::app::ReplayFolder;
using numerge::automation::ScriptRunner;
using numerge::flow::GameHost;
using numerge::flow::GameOptions;

constexpr const char* kUsageHead = R"(usage: numerge-cli [options]

Plays the game headless, on a virtual clock of 1/60 s frames, reading one command a line from the
script (standard input by default). The start-up chain runs until the first form is open before the
first command is read.

options:
)";

constexpr const char* kUsageTail = R"(
commands:
  advance SECONDS    run frames of 1/60 s for that long
  tap ROW COL        tap a board cell of the open play screen (0 to 6 each)
  click X Y          tap the point (X, Y) of the 1080 x 1920 screen (0 <= X < 1080, 0 <= Y < 1920),
                     whatever lies there: a button, a dialog's backdrop, an ad
  press NAME         tap the button whose node is named NAME, or whose handler is the method NAME
                     (StartGame, UseDaLuan, HideGuideMask, Buy(2)), on the topmost open form that has it
  key NAME           press a key: Left Right Up Down Return Space Tab Escape 1..7 P R H Q W A S D F1
                     F11 M, with Ctrl+ or Shift+ before it (Ctrl+Q quits as closing the window does);
                     a game controller's pad-up pad-down pad-left pad-right pad-a pad-b pad-start,
                     and its shoulders pad-lb pad-rb (PropPrev PropNext: pick a prop of the bar)
  focus lost|gained  the application loses or gains focus
  save               save the game now (a save that cannot be written is an error: the script goes
                     on, the reason goes to standard error, and the exit status is 1)
  state              print the game's state as one line of JSON: the open forms (with their shown
                     buttons, each with its "rect" [x, y, width, height] on the 1080 x 1920 screen,
                     and their shown "texts" by node name), the record, board, queue, the play
                     screen's texts, the busy flag, the error count and the ad "overlays" on screen
  hint               print the suggested tap as {"hint":[ROW,COL],"score":N} (N: what that tap's
                     own merge scores before any refill); {"hint":null,"score":0} when no tap scores
                     now or later, while a move runs or with an empty queue
  quit               stop (the game saves as when it is closed)
Blank lines and lines starting with # are skipped, and so is a byte-order mark before the first
line. A line may hold at most 64 KiB. The end of the script quits too.

exit status: 0 after quit or the end of the script, 1 when a command fails, a save fails, the
script cannot be read or the game does not start, 2 for bad options.
)";

// The start-up chain opens its first form within a few frames; ten seconds means it never will.
constexpr int kFirstFormFrameLimit = 600;

struct CliOptions {
    GameOptions game;
    std::optional<std::string> script;
    std::optional<std::string> record;
    std::optional<std::string> replay;
    bool help = false;
    bool version = false;
};

CommandLine Options(CliOptions& o) {
    CommandLine line;
    line.Value("--data-dir", "DIR",
               "folder standing in for the per-user preference path; the save file is\n"
               "DIR/LocalFile/dataFile/GlobalMgr.txt. Without it, the window game's folder:\n"
               "$XDG_DATA_HOME/Pellago/Numerge, else ~/.local/share/Pellago/Numerge. One copy\n"
               "of the game (numerge or numerge-cli) plays a folder at a time; a second one is\n"
               "refused with exit status 1",
               [&o](const std::string& v) { return ReadFolder("--data-dir", v, o.game.dataDir); })
        .Value("--seed", "N", "seed of the random source (0 to 4294967295)",
               [&o](const std::string& v) { return ReadSeed("--seed", v, o.game.seed); })
        .Value("--language", "NAME",
               "display language instead of the device's (English, French, German, Japanese,\n"
               "Korean, ChineseSimplified, ChineseTraditional, or a locale such as fr_FR)",
               [&o](const std::string& v) {
                   o.game.language = v;
                   return std::string();
               })
        .Value("--ads", "MODE", "how the simulated ad network answers: fill (default), nofill or unverified",
               [&o](const std::string& v) {
                   o.game.ads = v;
                   return std::string();
               })
        .Value("--script", "FILE", "read the commands from FILE",
               [&o](const std::string& v) {
                   o.script = v;
                   return std::string();
               })
        .Value("--record", "FILE",
               "write the run to FILE as it is played: the seed, the language, the ad answer,\n"
               "the save it starts from and every frame with its inputs (each line flushed)",
               [&o](const std::string& v) {
                   if (v.empty()) return std::string("--record needs a file name");
                   o.record = v;
                   return std::string();
               })
        .Value("--replay", "FILE",
               "play a recorded run back as fast as it goes (in a fresh temporary data folder\n"
               "unless --data-dir is given), then read commands as usual",
               [&o](const std::string& v) {
                   if (v.empty()) return std::string("--replay needs a file name");
                   o.replay = v;
                   return std::string();
               })
        .Value("--assets", "DIR",
               "take the game's assets from DIR (the folder holding Pellago/) instead of\n"
               "the installed ones",
               [&o](const std::string& v) {
                   std::error_code ec;
                   if (v.empty() || !std::filesystem::is_directory(std::filesystem::path(v) / "Pellago", ec))
                       return "'" + v + "' holds no game assets (no Pellago folder in it)";
                   o.game.assetsDir = v;
                   return std::string();
               })
        .Flag(
            "--help", "show this text", [&o] { o.help = true; }, "-h")
        .Flag("--version", "show the version", [&o] { o.version = true; });
    return line;
}

// SIGTERM, SIGINT and SIGHUP end numerge-cli as closing the window ends the game: the recording is
// closed and the game saved. They are blocked and read from a signal descriptor, between frames and
// while the script waits for its next line.
class StopSignals {
public:
    StopSignals() {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, sig);
        if (::sigprocmask(SIG_BLOCK, &set, nullptr) == 0)
            m_fd = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    }
    ~StopSignals() {
        if (m_fd >= 0) ::close(m_fd);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    int Fd() const { return m_fd; }
    // True once one of them came (it is taken from the descriptor).
    bool Came() {
        if (m_came || m_fd < 0) return m_came;
        signalfd_siginfo info{};
        if (::read(m_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) m_came = true;
        return m_came;
    }

private:
    int m_fd = -1;
    bool m_came = false;
};

// Thrown between two frames once a stop signal came; not a std::exception, so that it passes the
// script runner's error handling and ends the run.
struct Stopped {};

// The script's bytes from a descriptor; its end comes early when a stop signal comes while it waits.
// A read error shows as one (the stream goes bad), not as the end of the script.
class ScriptInput : public std::streambuf {
public:
    ScriptInput(int fd, StopSignals& stop) : m_fd(fd), m_stop(stop) {}

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        for (;;) {
            pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_stop.Fd(), POLLIN, 0}};
            const int n = ::poll(fds, m_stop.Fd() >= 0 ? 2 : 1, -1);
            if (n < 0 && errno == EINTR) continue;
            if (m_stop.Came()) return traits_type::eof();
            if (n < 0) throw std::system_error(errno, std::generic_category(), "poll");
            if (fds[0].revents == 0) continue;
            const ssize_t got = ::read(m_fd, m_buffer, sizeof m_buffer);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got < 0) throw std::system_error(errno, std::generic_category(), "read");
            if (got == 0) return traits_type::eof();
            setg(m_buffer, m_buffer, m_buffer + got);
            return traits_type::to_int_type(*gptr());
        }
    }

private:
    int m_fd;
    StopSignals& m_stop;
    char m_buffer[1 << 16];
};

int BadOption(const std::string& message) {
    std::cerr << "numerge-cli: " << message << "\nTry 'numerge-cli --help'." << std::endl;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    CliOptions options;
    const CommandLine commandLine = Options(options);
    std::string error;
    if (!commandLine.Parse(std::vector<std::string>(argv + 1, argv + argc), error)) return BadOption(error);
    if (options.help) {
        std::cout << kUsageHead << commandLine.Help(19) << kUsageTail;
        return 0;
    }
    if (options.version) {
        std::cout << "numerge-cli " << NUMERGE_VERSION << std::endl;
        return 0;
    }
    try {
        GameHost::Validate(options.game);
    } catch (const std::invalid_argument& e) {
        return BadOption(e.what());
    }
    ReplayFolder::RemoveStale();
    // A replay brings its own start: its seed, language and ad answer, and its save file.
    std::unique_ptr<numerge::platform::ReplayPlayer> replay;
    ReplayFolder replayFolder;  // a temporary data folder of a replay, removed at the end
    if (options.replay) {
        if (options.record) return BadOption("--replay and --record cannot be used together");
        if (options.game.seed || !options.game.language.empty() || options.game.ads != "fill")
            return BadOption("--replay takes the seed, the language and the ad answer from the replay");
        try {
            replay = numerge::automation::LoadReplay(*options.replay);
        } catch (const numerge::platform::ReplayError& e) {
            return BadOption(e.what());
        }
        if (options.game.dataDir.empty()) {
            if (!replayFolder.Make()) return BadOption("cannot make a temporary data folder for the replay");
            options.game.dataDir = replayFolder.Path();
        }
    }

    // A state line to a standard output that was closed is an error of the run, not the end of the
    // process; a stop signal ends the run with its final save.
    ::signal(SIGPIPE, SIG_IGN);
    StopSignals stop;
    // In a build folder the assets are copied beside the program; installed, they are in the share
    // folder the install put them in.
    if (options.game.assetsDir.empty()) {
        options.game.assetsDir = numerge::platform::Assets::Find(numerge::platform::Assets::ProgramDir(),
                                                                 {numerge::platform::Assets::InstallDir()});
        if (options.game.assetsDir.empty()) {
            std::cerr << "numerge-cli: the game's assets were not found beside the program nor in "
                      << numerge::platform::Assets::InstallDir() << "; give their folder with --assets DIR"
                      << std::endl;
            return 1;
        }
    }

    int scriptFd = 0;
    if (options.script) {
        std::error_code ec;
        if (std::filesystem::is_directory(*options.script, ec))
            return BadOption("cannot read the script '" + *options.script + "': it is a folder");
        scriptFd = ::open(options.script->c_str(), O_RDONLY | O_CLOEXEC);
        if (scriptFd < 0) return BadOption("cannot read the script '" + *options.script + "'");
    }
    ScriptInput scriptInput(scriptFd, stop);
    std::istream in(&scriptInput);

    // The data folder must be usable before anything is read from it or written to it. Without
    // --data-dir: the window game's folder.
    options.game.desktopFolders = options.game.dataDir.empty();
    const std::string dataDir = options.game.dataDir.empty()
                                    ? numerge::platform::AppPaths::DefaultDataFolder()
                                    : options.game.dataDir;
    if (dataDir.empty()) {
        std::cerr << "numerge-cli: there is no per-user data folder (XDG_DATA_HOME and HOME are unset, empty "
                     "or not absolute); give one with --data-dir DIR"
                  << std::endl;
        return 1;
    }
    {
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        if (ec || !std::filesystem::is_directory(dataDir) || ::access(dataDir.c_str(), W_OK) != 0)
            return BadOption("cannot use the data folder '" + dataDir + "'" +
                             (ec ? ": " + ec.message() : ""));
    }
    try {
        numerge::core::CheckSaveKey(dataDir);
    } catch (const std::invalid_argument& e) {
        return BadOption(e.what());
    }
    // One copy of the game per data folder, held until the process ends.
    numerge::platform::DataFolderLock lock;
    if (std::string why; !lock.Acquire(dataDir, why)) {
        std::cerr << "numerge-cli: " << why << std::endl;
        return 1;
    }

    std::unique_ptr<numerge::platform::ReplayRecorder> recorder;
    try {
        if (replay) numerge::automation::PrepareReplay(replay->Header(), options.game, dataDir);
        if (options.record) numerge::automation::ChooseRecordingSeed(options.game);
    } catch (const numerge::platform::ReplayError& e) {
        return BadOption(e.what());
    }

    try {
        // Standard output carries only the state lines; error lines of the game go to standard error.
        numerge::platform::Log::SetConsoleEnabled(false);
        numerge::platform::Log::AddSink([](numerge::platform::LogLevel level, const std::string& text) {
            if (level == numerge::platform::LogLevel::Error) std::cerr << "error: " << text << std::endl;
        });
        // Every write of the game's files that fails (a save, an autosave, the settings, the
        // statistics) is an error line, and the run's status is 1.
        numerge::platform::SetWriteFailureListener(
            [](const std::string& message) { std::cerr << "error: " << message << std::endl; });

        numerge::platform::HarnessOptions harnessOptions;
        // Without --data-dir the game uses the per-user folder, as the desktop game does.
        harnessOptions.dataDir = dataDir;
        harnessOptions.keepDataDir = true;
        harnessOptions.assetsDir = options.game.assetsDir;
        numerge::platform::Harness harness(harnessOptions);
        auto frame = [&harness, &stop] {
            if (stop.Came()) throw Stopped{};
            harness.Frame();
        };

        GameHost host(options.game);
        try {
            host.Boot();
        } catch (const std::invalid_argument& e) {
            std::cerr << "numerge-cli: " << e.what() << std::endl;
            return 2;
        }
        if (options.record)
            recorder = std::make_unique<numerge::platform::ReplayRecorder>(
                *options.record, numerge::automation::RecordingHeader(options.game, dataDir),
                numerge::automation::ReplayStateText);
        int status = 0;
        try {
            if (replay) {
                try {
                    while (!stop.Came() && replay->Step()) {
                    }
                } catch (const numerge::platform::ReplayError& e) {
                    std::cerr << "numerge-cli: " << e.what() << std::endl;
                    host.Shutdown();
                    return 2;
                }
                if (!replay->Complete())
                    std::cerr << "numerge-cli: the replay stops after frame " << replay->FramesPlayed()
                              << " without its end (the run was cut short there)" << std::endl;
            } else if (!host.RunUntilFirstForm(frame, kFirstFormFrameLimit)) {
                std::cerr << "numerge-cli: the game opened no form within "
                          << kFirstFormFrameLimit * ScriptRunner::kFrameSeconds << " s of starting"
                          << std::endl;
                host.Shutdown();
                return 1;
            }
            ScriptRunner runner(std::cout, std::cerr, frame);
            if (!stop.Came()) status = runner.Run(in);
        } catch (const Stopped&) {
            // Ended by a signal between two frames: closed and saved below, as at the end of a script.
        }
        if (recorder) {
            recorder->Finish();
            if (!recorder->Failure().empty()) {
                std::cerr << "numerge-cli: " << recorder->Failure() << std::endl;
                status = 1;
            }
        }
        host.Shutdown();
        if (numerge::platform::WriteFailureCount() > 0) status = 1;
        if (!(std::cout << std::flush)) {
            if (status == 0) std::cerr << "numerge-cli: cannot write to standard output" << std::endl;
            status = 1;
        }
        return status;
    } catch (const std::exception& e) {
        std::cerr << "numerge-cli: " << e.what() << std::endl;
        return 1;
    }
}
