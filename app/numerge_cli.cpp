// numerge-cli: the game on the headless backend, driven by a script of commands (one a line) from a
// file or standard input, for scripted play, bots and checking. It runs the start-up chain until the
// first form is open, then reads commands; `state` prints one line of JSON. See --help.
#include <cstdint>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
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
    // Standard input read through its own buffer, so that a read error shows as one instead of an
    // early end of the script.
    std::ios::sync_with_stdio(false);
    std::istream& in = options.script.empty() ? std::cin : static_cast<std::istream&>(prepared->script);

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

        numerge::platform::HarnessOptions harnessOptions;
        // Without --data-dir the game uses the per-user folder, as the desktop game does.
        harnessOptions.dataDir = dataDir;
        harnessOptions.keepDataDir = true;
        harnessOptions.assetsDir = game.assetsDir;
        numerge::platform::Harness harness(harnessOptions);
        auto frame = [&harness] { harness.Frame(); };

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
        if (replay) {
            try {
                while (replay->Step()) {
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
                      << kFirstFormFrameLimit * ScriptRunner::kFrameSeconds << " s of starting" << std::endl;
            host.Shutdown();
            return 1;
        }
        ScriptRunner runner(std::cout, std::cerr, frame);
        status = runner.Run(in);
        if (recorder) {
            recorder->Finish();
            if (!recorder->Failure().empty()) {
                std::cerr << "numerge-cli: " << recorder->Failure() << std::endl;
                status = 1;
            }
        }
        host.Shutdown();
        return status;
    } catch (const std::exception& e) {
        std::cerr << "numerge-cli: " << e.what() << std::endl;
        return 1;
    }
}
