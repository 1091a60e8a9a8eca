#pragma once
// The front door every program of the game shares: the game options (one help line each, the same in
// every program), the one message and exit status for a bad option, and the one preparation step
// before a game starts (the assets, the data folder, its lock, a replay's own folder).
//
// Exit statuses, in every program: 0 done, 1 a failure (no assets found, no per-user folder, the
// folder played by another copy, the game or a command failed), 2 a bad option or option value
// (including an --assets folder without the game's assets, an unusable --data-dir and a script file
// that cannot be opened).
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CommandLine.h"
#include "flow/GameHost.h"
#include "platform/engine/Replay.h"
#include "platform/services/DataFolderLock.h"

namespace numerge::app {

constexpr int kExitFailure = 1;
constexpr int kExitBadOption = 2;

// What the options of a program that plays the game set.
struct GameProgramOptions {
    std::string dataDir;           // --data-dir: stands in for the per-user preference folder
    std::string assetsDir;         // --assets: the folder holding "Pellago/" (else found beside the program)
    std::string language;          // --language NAME|LOCALE
    std::string ads = "fill";      // --ads fill|nofill|unverified
    bool adsGiven = false;         // --ads was given: the window game shows its advertising this run
    std::optional<uint32_t> seed;  // --seed N
    std::string script;            // --script FILE
    std::string record;            // --record FILE
    std::string replay;            // --replay FILE
    std::optional<std::string> daily;  // --daily [DATE]: the day's puzzle ("": today's)
    std::vector<std::pair<std::string, std::string>> settings;  // --set KEY=VALUE
    bool help = false;
    bool version = false;

    flow::GameOptions Game() const;
};

// Adds the game options to a program's table, in the order --help lists them: --data-dir, --assets,
// --language, --ads, --seed, --set, --script, --record, --replay, --daily. `replayHelp` tells how the program
// plays a replay back.
void AddGameOptions(CommandLine& line, GameProgramOptions& o, const std::string& replayHelp);
// --help and --version, last in every table.
void AddHelpOptions(CommandLine& line, bool& help, bool& version);

// A bad option: "PROGRAM: MESSAGE" and the hint to --help on `err`; returns kExitBadOption.
int BadOption(const std::string& program, const std::string& message, std::ostream& err);

// Parses a program's arguments: nothing when they are wrong (the message and hint are then on `err`).
bool ParseOptions(const std::string& program, const CommandLine& line, int argc, char** argv,
                  std::ostream& err);

// Reads a file descriptor (not owned) as a stream's bytes; a read error makes the stream bad.
class DescriptorReader : public std::streambuf {
public:
    explicit DescriptorReader(int fd) : m_fd(fd) {}

protected:
    int_type underflow() override;

private:
    int m_fd;
    char m_buffer[1 << 16];
};

// A game ready to start: its assets found, its data folder made and locked, its script open.
struct PreparedGame {
    PreparedGame() = default;
    PreparedGame(const PreparedGame&) = delete;
    PreparedGame& operator=(const PreparedGame&) = delete;
    ~PreparedGame();

    std::string assetsDir;
    std::string dataDir;
    int scriptFd = 0;  // the --script file, opened (closed with this); standard input without it
    std::unique_ptr<platform::ReplayPlayer> replay;  // read and checked when --replay was given
    platform::DataFolderLock lock;
    ReplayFolder
        replayFolder;       // a replay's (or the day's puzzle's) temporary data folder, removed at the end
    std::string dailyHome;  // the day's puzzle: the player's folder, which keeps its replays and results
};

struct PrepareRules {
    // A replay brings its start: no --seed, --language, --ads or --set with it (and no --script
    // where the program plays it in a window).
    bool scriptWithReplay = true;
    // Where the program finds the game's assets when --assets is not given.
    std::string programDir;
    // The data folder is played by another copy: true when that was answered otherwise (its window
    // brought to the front), with the message to give instead.
    std::function<bool(const std::string& dataDir, std::string& message)> folderPlayed;
    // A replay that cannot be read: the exit status after telling so (default: a bad option).
    std::function<int(const std::string& why)> replayRefused;
};

// The one preparation step, in this order: the --set values (a key the game does not read gets a
// warning), the game options' checks, --record with --replay, the replay read and checked, the
// assets, the script, the data folder
// (a replay's own temporary one unless --data-dir is given, the day's puzzle's own temporary one;
// without --data-dir the per-user one),
// made, its save checked against the cipher key set, and locked. On failure the message is on `err` and
// `status` holds the exit status.
std::unique_ptr<PreparedGame> PrepareGame(const std::string& program, const GameProgramOptions& options,
                                          const PrepareRules& rules, std::ostream& err, int& status);

}  // namespace numerge::app
