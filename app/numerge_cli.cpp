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
#include <nlohmann/json.hpp>
#include <optional>
#include <streambuf>
#include <string>
#include <system_error>
#include <vector>

#include "CommandLine.h"
#include "GameOptions.h"
#include "automation/GameReplay.h"
#include "automation/ReplayViewer.h"
#include "automation/ScriptRunner.h"
#include "core/DailyPuzzle.h"
#include "core/GlobalCtr.h"
#include "core/GlobalMgr.h"
#include "flow/GameHost.h"
#include "platform/engine/Replay.h"
#include "platform/headless/Harness.h"
#include "platform/services/Assets.h"
#include "platform/services/Clipboard.h"
#include "platform/services/Log.h"
#include "platform/services/SafeFile.h"

namespace {

using numerge::app::CommandLine;
using numerge::automation::ScriptRunner;
using numerge::flow::GameHost;
using numerge::flow::GameOptions;

// The help text is these two literals with CommandLine::Help printed between them in main, so the
// option list comes from the registrations in Options and needs no copy here. The command list in
// kUsageTail is plain text and has to be kept in step with the script commands by hand.
constexpr const char* kUsageHead = R"(usage: numerge-cli [options]

Plays the game headless, on a virtual clock of 1/60 s frames, reading one command a line from the
script (standard input by default). The start-up chain runs until the first form is open before the
first command is read.

options:
)";

constexpr const char* kUsageTail =
    R"(Blank lines and lines starting with # are skipped, and so is a byte-order mark before the first
line. A line may hold at most 64 KiB. The end of the script quits too.

exit status: 0 after quit or the end of the script, 1 when a command fails, a write of the game's
files fails (a save, an autosave, the settings, the statistics, the recording: each an error line),
standard output cannot be written (closed or full), the script cannot be read or the game does not
start, 2 for bad options and for a replay that cannot be played. SIGTERM, SIGINT and SIGHUP end the
run as its end does: the recording closed and the game saved.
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

// A replay that does not verify: one line of JSON on standard output, the reason on standard error.
int NotVerified(std::optional<uint64_t> frame, const std::string& why) {
    nlohmann::json line{{"verified", false}, {"why", why}};
    line["frame"] = frame ? nlohmann::json(*frame) : nlohmann::json(nullptr);
    std::cout << line.dump() << std::endl;
    std::cerr << "numerge-cli: " << why << std::endl;
    return 1;
}

// --analyse: the replay played through once more, tap by tap, against the hint.
int Analyse(const std::string& file, const GameOptions& game, const std::string& dataDir) {
    numerge::platform::Log::SetConsoleEnabled(false);
    numerge::platform::Log::AddSink([](numerge::platform::LogLevel level, const std::string& text) {
        if (level == numerge::platform::LogLevel::Error) std::cerr << "error: " << text << std::endl;
    });
    numerge::platform::HarnessOptions harnessOptions;
    harnessOptions.dataDir = dataDir;
    harnessOptions.keepDataDir = true;
    harnessOptions.assetsDir = game.assetsDir;
    numerge::platform::Harness harness(harnessOptions);
    try {
        numerge::automation::ReplayViewer viewer(file, game, dataDir);
        std::cout << numerge::automation::AnalysisPage(file, viewer.AnalyseTaps());
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "numerge-cli: " << e.what() << std::endl;
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    numerge::app::GameProgramOptions options;
    CommandLine commandLine;
    numerge::app::AddGameOptions(
        commandLine, options,
        "play a recorded run back as fast as it goes (in a fresh temporary data folder\n"
        "unless --data-dir is given), then read commands as usual");
    bool verify = false;  // --verify: the replay is checked, not played on
    std::string analyse;  // --analyse FILE
    commandLine
        .Value("--verify", "FILE",
               "replay a recorded run (a day's puzzle's attempt, say) as fast as it goes and\n"
               "print one line of JSON: {\"verified\":true,...,\"score\":N} when it plays to its\n"
               "end exactly as recorded; {\"verified\":false,\"frame\":N,\"why\":...} (exit\n"
               "status 1) for a damaged, edited or divergent one, or one cut short",
               [&](const std::string& v) {
                   if (v.empty()) return std::string("--verify needs a file name");
                   if (!options.replay.empty())
                       return std::string("--verify and --replay cannot be used together");
                   options.replay = v;
                   verify = true;
                   return std::string();
               })
        .Value("--analyse", "FILE",
               "replay a recorded run and print its analysis page (Markdown): every tap on the\n"
               "board with what it scored, the hint's choice there and the points it gave up",
               [&](const std::string& v) { return numerge::app::ReadFile("--analyse", v, analyse); });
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
    if (!analyse.empty() && (!options.replay.empty() || options.daily || !options.record.empty()))
        return numerge::app::BadOption(
            kProgram, "--analyse reads its replay alone: no --replay, --verify, --record or --daily with it",
            std::cerr);
    numerge::app::PrepareRules rules;
    rules.programDir = numerge::platform::Assets::ProgramDir();
    if (verify) rules.replayRefused = [](const std::string& why) { return NotVerified(std::nullopt, why); };
    if (!analyse.empty()) {
        // The viewer plays the replay in a folder of its own.
        options.replay = analyse;
    }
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

    if (!analyse.empty()) return Analyse(analyse, game, dataDir);

    std::unique_ptr<numerge::platform::ReplayRecorder> recorder;
    std::string record = options.record;
    try {
        if (replay) numerge::automation::PrepareReplay(replay->Header(), game, dataDir);
        // The day's puzzle: the date's own start, recorded beside the player's results.
        if (options.daily)
            record = numerge::automation::PrepareDaily(
                game, prepared->dailyHome,
                options.daily->empty() ? numerge::app::TodayDate() : *options.daily, record);
        if (!record.empty()) numerge::automation::ChooseRecordingSeed(game);
    } catch (const numerge::platform::ReplayError& e) {
        return numerge::app::BadOption(kProgram, e.what(), std::cerr);
    } catch (const std::invalid_argument& e) {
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

        // What the game puts on the clipboard (the day's summary) is printed; a check prints its verdict
        // alone.
        if (!verify)
            numerge::platform::Clipboard::SetSink(
                [](const std::string& text) { std::cout << text << std::flush; });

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
        if (!record.empty())
            recorder = std::make_unique<numerge::platform::ReplayRecorder>(
                record, numerge::automation::RecordingHeader(game, dataDir),
                numerge::automation::ReplayStateText);
        status = 0;
        try {
            if (replay) {
                try {
                    while (!stop.Came() && replay->Step()) {
                    }
                } catch (const numerge::platform::ReplayError& e) {
                    host.Shutdown();
                    if (verify) return NotVerified(replay->FramesPlayed(), e.what());
                    std::cerr << "numerge-cli: " << e.what() << std::endl;
                    return 2;
                }
                if (verify) {
                    // The day's puzzle is the date's own start: its seed and a new record.
                    const auto date = numerge::core::DailyDate();
                    const bool otherStart =
                        date &&
                        (replay->Header().seed != numerge::core::DailySeed(*date) || replay->Header().save);
                    std::string why;
                    if (otherStart)
                        why = "the replay '" + options.replay + "' is not of the puzzle of " + *date +
                              ": its start is not that day's (line 3 or its save line)";
                    else if (stop.Came())
                        why = "the check was stopped by a signal after frame " +
                              std::to_string(replay->FramesPlayed());
                    else if (!replay->Complete() || replay->FramesPlayed() != replay->FrameCount())
                        why = "the replay '" + options.replay + "' stops after frame " +
                              std::to_string(replay->FramesPlayed()) +
                              " without its end (the run was cut short there)";
                    if (!why.empty()) {
                        host.Shutdown();
                        return NotVerified(
                            otherStart ? std::nullopt : std::optional<uint64_t>(replay->FramesPlayed()), why);
                    }
                    const numerge::core::GlobalMgr& mgr = *numerge::core::GlobalCtr::I().globalMgr;
                    nlohmann::json line{{"verified", true},
                                        {"frames", replay->FramesPlayed()},
                                        {"score", mgr.Score()},
                                        {"level", mgr.Level()}};
                    line["daily"] = date ? nlohmann::json(*date) : nlohmann::json(nullptr);
                    std::cout << line.dump() << std::endl;
                    host.Shutdown();
                    return 0;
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
            if (numerge::core::DailyRequested())
                std::cerr << "numerge-cli: the start screen asked for the puzzle of the day, which "
                             "numerge-cli --daily plays"
                          << std::endl;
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
