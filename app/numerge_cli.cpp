// numerge-cli: the game on the headless backend, driven by a script of commands (one a line) from a
// file or standard input, for scripted play, bots and checking. It runs the start-up chain until the
// first form is open, then reads commands; `state` prints one line of JSON. See --help.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <exception>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <system_error>
#include <vector>

#include "CommandLine.h"
#include "GameOptions.h"
#include "automation/GameReplay.h"
#include "automation/ScriptRunner.h"
#include "core/GlobalMgr.h"
#include "flow/GameHost.h"
#include "platform/engine/Replay.h"
#include "platform/headless/Harness.h"
#include "platform/services/Assets.h"
#include "platform/services/Log.h"
#include "platform/services/SafeFile.h"

namespace {

using numerge::app::CommandLine;
using numerge::automation::ScriptRunner;
using numerge::flow::GameHost;
using numerge::flow::GameOptions;

constexpr const char* kUsageHead = R"(usage: numerge-cli [options]

Plays the game headless, on a virtual clock of 1/60 s frames, reading one command a line from the
script (standard input by default). The start-up chain runs until the first form is open before the
first command is read.

options:
)";

constexpr const char* kUsageTail =
    R"(Blank lines and lines starting with # are skipped, and so is a byte-order mark before the first
line. A line may hold at most 64 KiB. The end of the script quits too.

exit status: 0 after quit or the end of the script, 1 when a command fails, a save fails, the
script cannot be read or the game does not start, 2 for bad options.
)";

// The start-up chain opens its first form within a few frames; ten seconds means it never will.
constexpr int kFirstFormFrameLimit = 600;
constexpr const char* kProgram = "numerge-cli";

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

}  // namespace

int main(int argc, char** argv) {
    numerge::app::GameProgramOptions options;
    CommandLine commandLine;
    numerge::app::AddGameOptions(
        commandLine, options,
        "play a recorded run back as fast as it goes (in a fresh temporary data folder\n"
        "unless --data-dir is given), then read commands as usual");
    numerge::app::AddHelpOptions(commandLine, options.help, options.version);
    if (!numerge::app::ParseOptions(kProgram, commandLine, argc, argv, std::cerr))
        return numerge::app::kExitBadOption;
    if (options.help) {
        std::cout << kUsageHead << commandLine.Help(19) << "\ncommands:\n"
                  << ScriptRunner::CommandsHelp(19) << kUsageTail;
        return 0;
    }
    if (options.version) {
        std::cout << kProgram << " " << NUMERGE_VERSION << std::endl;
        return 0;
    }
    // A state line to a standard output that was closed is an error of the run, not the end of the
    // process; a stop signal ends the run with its final save.
    ::signal(SIGPIPE, SIG_IGN);
    StopSignals stop;
    numerge::app::PrepareRules rules;
    rules.programDir = numerge::platform::Assets::ProgramDir();
    int status = 0;
    auto prepared = numerge::app::PrepareGame(kProgram, options, rules, std::cerr, status);
    if (!prepared) return status;
    // A replay brings its own start: its seed, language and ad answer, and its save file.
    std::unique_ptr<numerge::platform::ReplayPlayer> replay = std::move(prepared->replay);
    GameOptions game = options.Game();
    game.assetsDir = prepared->assetsDir;
    game.dataDir = prepared->dataDir;
    // The per-user data folder: settings and statistics in the per-user config folder.
    game.desktopFolders = options.dataDir.empty() && options.replay.empty();
    const std::string& dataDir = prepared->dataDir;
    ScriptInput scriptInput(prepared->scriptFd, stop);
    std::istream in(&scriptInput);

    std::unique_ptr<numerge::platform::ReplayRecorder> recorder;
    try {
        if (replay) numerge::automation::PrepareReplay(replay->Header(), game, dataDir);
        if (!options.record.empty()) numerge::automation::ChooseRecordingSeed(game);
    } catch (const numerge::platform::ReplayError& e) {
        return numerge::app::BadOption(kProgram, e.what(), std::cerr);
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
        harnessOptions.assetsDir = game.assetsDir;
        numerge::platform::Harness harness(harnessOptions);
        auto frame = [&harness, &stop] {
            if (stop.Came()) throw Stopped{};
            harness.Frame();
        };

        GameHost host(game);
        try {
            host.Boot();
        } catch (const std::invalid_argument& e) {
            std::cerr << "numerge-cli: " << e.what() << std::endl;
            return 2;
        }
        if (!options.record.empty())
            recorder = std::make_unique<numerge::platform::ReplayRecorder>(
                options.record, numerge::automation::RecordingHeader(game, dataDir),
                numerge::automation::ReplayStateText);
        status = 0;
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
