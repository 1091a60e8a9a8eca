/*
 * Holds the options shared by the game's programs and turns them into a game ready to boot.
 * AddGameOptions fills a GameProgramOptions through setters that check only the form of a value;
 * PrepareGame then checks how the options fit together, loads the replay, finds the assets, opens
 * the script, and settles and locks the data folder. Whatever it gathers belongs to one
 * PreparedGame, so a return halfway gives everything back. Each failure leaves an exit status and,
 * unless a rule's callback answers for it, a message.
 */
#include "GameOptions.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <system_error>

#include "automation/GameReplay.h"
#include "core/GlobalMgr.h"
#include "platform/services/Assets.h"
#include "platform/services/Config.h"

namespace numerge::app {

namespace {

// A setter's body for values not judged here; the empty string it returns means good. PrepareGame
// has GameHost::Validate look at the options later.
std::string Keep(std::string& into, const std::string& value) {
    into = value;
    return {};
}

std::string StripSlash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

}  // namespace

DescriptorReader::int_type DescriptorReader::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    for (;;) {
        const ssize_t got = ::read(m_fd, m_buffer, sizeof m_buffer);
        // A signal that interrupts the read is no error, so the read is tried again. Other
        // failures throw, which sets them apart from the end of the file; an istream on top
        // catches that and sets its badbit.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw std::system_error(errno, std::generic_category(), "read");
        if (got == 0) return traits_type::eof();
        // The readable part ends after the bytes that really came, so a short read, as from a
        // pipe, is served at once and the next call asks for more.
        setg(m_buffer, m_buffer, m_buffer + got);
        return traits_type::to_int_type(*gptr());
    }
}

PreparedGame::~PreparedGame() {
    // 0 stands for "no script", so an object without one does not close standard input.
    if (scriptFd > 0) ::close(scriptFd);
}

flow::GameOptions GameProgramOptions::Game() const {
    // Takes over what the host needs to know, as it was typed: the folders are not yet the ones
    // PrepareGame settles on, and an empty field means the option was not given.
    flow::GameOptions game;
    game.dataDir = dataDir;
    game.assetsDir = assetsDir;
    game.seed = seed;
    game.language = language;
    game.ads = ads;
    return game;
}

void AddGameOptions(CommandLine& line, GameProgramOptions& o, const std::string& replayHelp) {
    // The lambdas keep references to `o`, which therefore has to outlive `line` and stay where it
    // is.
    line.Value("--data-dir", "DIR",
               "folder standing in for the per-user preference path; the save file is\n"
               "DIR/LocalFile/dataFile/GlobalMgr.txt. Without it, the per-user folder:\n"
               "$XDG_DATA_HOME/Pellago/Numerge, else ~/.local/share/Pellago/Numerge. One copy\n"
               "of the game (numerge or numerge-cli) plays a folder at a time; a second one is\n"
               "refused with exit status 1",
               [&o](const std::string& v) { return ReadFolder("--data-dir", v, o.dataDir); })
        .Value("--assets", "DIR",
               "take the game's assets from DIR (the folder holding Pellago/) instead of\n"
               "the installed ones",
               [&o](const std::string& v) { return ReadFolder("--assets", v, o.assetsDir); })
        .Value("--language", "NAME",
               "display language instead of the device's (English, French, German, Japanese,\n"
               "Korean, ChineseSimplified, ChineseTraditional, or a locale such as fr_FR)",
               [&o](const std::string& v) { return Keep(o.language, v); })
        .Value("--ads", "MODE",
               "how the simulated ad network answers: fill (default), nofill or unverified\n"
               "(the window game shows its advertising this run only with it, or by the menu)",
               [&o](const std::string& v) {
                   // The mode alone cannot show that the option was used, as "fill" is also the
                   // default. PrepareGame needs the difference: --daily refuses even `--ads fill`.
                   o.adsGiven = true;
                   return Keep(o.ads, v);
               })
        .Value("--seed", "N", "seed of the random source (0 to 4294967295), for a repeatable game",
               [&o](const std::string& v) { return ReadSeed("--seed", v, o.seed); })
        .Value("--set", "KEY=VALUE",
               "set a configuration value (a key the game does not read gets a warning),\n"
               "e.g. palette=default|colorblind|contrast for the tiles' colours",
               [&o](const std::string& v) {
                   // "palette=contrast" splits at 7 into key and value; in "a=b=c" the value is
                   // "b=c", and "a=" sets an empty one. Only a missing key or '=' is refused. The
                   // pairs are kept in order, so one key may come twice.
                   const size_t eq = v.find('=');
                   if (eq == std::string::npos || eq == 0) return "--set needs KEY=VALUE, not '" + v + "'";
                   o.settings.emplace_back(v.substr(0, eq), v.substr(eq + 1));
                   return std::string();
               })
        .Value("--script", "FILE", "play the numerge-cli commands of FILE (advance, tap, press, state, ...)",
               [&o](const std::string& v) { return ReadFile("--script", v, o.script); })
        .Value("--record", "FILE",
               "write the run to FILE as it is played: the seed, the language, the ad answer,\n"
               "the save it starts from and every frame with its inputs (each line flushed)",
               [&o](const std::string& v) { return ReadFile("--record", v, o.record); })
        .Value("--replay", "FILE", replayHelp,
               [&o](const std::string& v) { return ReadFile("--replay", v, o.replay); })
        .OptionalValue("--daily", "DATE",
                       "play the puzzle of the day (DATE: YYYY-MM-DD, default today): the date's\n"
                       "start for everyone, one level, no props, no ads, in a folder of its own;\n"
                       "recorded to DATA/Daily/DATE-N.replay (or --record FILE), the day's best\n"
                       "kept in DATA/Daily/results.txt; Share copies (numerge-cli prints) a summary",
                       [&o](const std::string& v) {
                           // An empty text still marks the option as given, which is how `--daily`
                           // alone, meaning today, differs from no --daily.
                           o.daily = v;
                           return std::string();
                       });
}

void AddHelpOptions(CommandLine& line, bool& help, bool& version) {
    line.Flag(
            "--help", "show this text", [&help] { help = true; }, "-h")
        .Flag("--version", "show the version", [&version] { version = true; });
}

int BadOption(const std::string& program, const std::string& message, std::ostream& err) {
    err << program << ": " << message << "\nTry '" << program << " --help'." << std::endl;
    return kExitBadOption;
}

bool ParseOptions(const std::string& program, const CommandLine& line, int argc, char** argv,
                  std::ostream& err) {
    std::string error;
    // Skips the program's name, so argc must be at least 1. The message is already printed when
    // this returns false; the caller only has to choose its exit code.
    if (line.Parse(std::vector<std::string>(argv + 1, argv + argc), error)) return true;
    BadOption(program, error, err);
    return false;
}

std::unique_ptr<PreparedGame> PrepareGame(const std::string& program, const GameProgramOptions& options,
                                          const PrepareRules& rules, std::ostream& err, int& status) {
    // Returning through this sets the status and gives up `game` if it exists: its destructors
    // close the script, drop the lock and remove the temporary folder.
    auto fail = [&](int code, const std::string& message) -> std::unique_ptr<PreparedGame> {
        status = code;
        if (code == kExitBadOption)
            BadOption(program, message, err);
        else
            err << program << ": " << message << std::endl;
        return nullptr;
    };
    for (const auto& [key, value] : options.settings) {
        // Only a warning: an unknown key is still passed to Config::Set and the start goes on.
        if (!platform::Config::IsKnownKey(key))
            err << program << ": warning: '" << key << "' is not a setting of the game; --set " << key
                << "=... changes nothing\n";
        platform::Config::Set(key, value);
    }
    try {
        flow::GameHost::Validate(options.Game());
    } catch (const std::invalid_argument& e) {
        return fail(kExitBadOption, e.what());
    }
    if (!options.replay.empty()) {
        if (!options.record.empty())
            return fail(kExitBadOption, "--replay and --record cannot be used together");
        // Programs that set scriptWithReplay to false refuse anything that could steer the replay,
        // even `--ads fill`, which adsGiven gives away.
        if (!rules.scriptWithReplay &&
            (!options.script.empty() || options.seed || !options.language.empty() || options.adsGiven ||
             !options.settings.empty()))
            return fail(
                kExitBadOption,
                "--replay plays what was recorded: no --script, --seed, --language, --ads or --set with it");
        // Reached with a script allowed beside the replay. Here the mode itself counts: `--ads
        // fill` passes, as it equals the default, while `--ads nofill` is refused.
        if (options.seed || !options.language.empty() || options.ads != "fill" || !options.settings.empty())
            return fail(kExitBadOption,
                        "--replay takes the seed, the language and the ad answer from the replay");
    }

    if (options.daily) {
        if (!options.replay.empty())
            return fail(kExitBadOption, "--daily and --replay cannot be used together");
        if (options.seed || options.adsGiven)
            return fail(kExitBadOption, "--daily deals the date's own start: no --seed or --ads with it");
    }

    auto game = std::make_unique<PreparedGame>();
    if (!options.replay.empty()) {
        try {
            game->replay = automation::LoadReplay(options.replay);
        } catch (const platform::ReplayError& e) {
            // A program may answer a refused replay in its own way; its callback then chooses the
            // status and nothing is printed here.
            if (rules.replayRefused) {
                status = rules.replayRefused(e.what());
                return nullptr;
            }
            return fail(kExitBadOption, e.what());
        }
    }
    // In a build folder the assets are copied beside the program; installed, they are in the share
    // folder the install put them in.
    if (!options.assetsDir.empty()) {
        std::error_code ec;
        // The error_code form answers false for a path that cannot be looked at, so a mistyped
        // folder ends in this message and not in an exception.
        if (!std::filesystem::is_directory(std::filesystem::path(options.assetsDir) / "Pellago", ec))
            return fail(kExitBadOption,
                        "'" + options.assetsDir + "' holds no game assets (no Pellago folder in it)");
        game->assetsDir = StripSlash(options.assetsDir);
    } else {
        game->assetsDir = platform::Assets::Find(rules.programDir, {platform::Assets::InstallDir()});
        if (game->assetsDir.empty())
            return fail(kExitFailure, "the game's assets were not found beside the program nor in " +
                                          platform::Assets::InstallDir() +
                                          "; give their folder with --assets DIR");
    }

    if (!options.script.empty()) {
        std::error_code ec;
        // Opening a folder for reading succeeds on Linux and only the first read fails, so it is
        // caught here with a clear message.
        if (std::filesystem::is_directory(options.script, ec))
            return fail(kExitBadOption, "cannot read the script '" + options.script + "': it is a folder");
        // Opened before any folder is made or locked, so a mistyped name leaves nothing behind.
        // The descriptor stays open and the script is later read from it, not by name again.
        game->scriptFd = ::open(options.script.c_str(), O_RDONLY | O_CLOEXEC);
        if (game->scriptFd < 0) {
            game->scriptFd = 0;
            return fail(kExitBadOption, "cannot read the script '" + options.script + "'");
        }
    }

    // A replay never touches the player's own save: it plays in a folder of its own.
    ReplayFolder::RemoveStale();
    // The tests stand in this order so that Make runs only when it is needed: a replay with
    // --data-dir plays in the folder given.
    if (!options.replay.empty() && options.dataDir.empty() && !game->replayFolder.Make())
        return fail(kExitFailure, "cannot make a temporary data folder for the replay");
    // So does the day's puzzle; the player's folder keeps its replays and results.
    if (options.daily) {
        // The day's puzzle has two folders. With `--daily --data-dir D`, dailyHome is D, where the
        // results stay, while dataDir below becomes the temporary folder, as a replayFolder that
        // was made goes before --data-dir.
        game->dailyHome =
            options.dataDir.empty() ? platform::AppPaths::DefaultDataFolder() : StripSlash(options.dataDir);
        if (game->dailyHome.empty())
            return fail(kExitFailure, "there is no per-user data folder; give one with --data-dir DIR");
        // Make is called at most once for this object, because --daily and --replay together were
        // refused above.
        if (!game->replayFolder.Make())
            return fail(kExitFailure, "cannot make a folder for the puzzle of the day");
    }
    // The data folder must be usable before anything is read from it or written to it. Without
    // --data-dir: the per-user folder.
    game->dataDir = !game->replayFolder.Path().empty() ? game->replayFolder.Path()
                    : options.dataDir.empty()          ? platform::AppPaths::DefaultDataFolder()
                                                       : StripSlash(options.dataDir);
    if (game->dataDir.empty())
        return fail(kExitFailure,
                    "there is no per-user data folder (XDG_DATA_HOME and HOME are unset, empty or not "
                    "absolute); give one with --data-dir DIR");
    std::error_code ec;
    // The result is not used, since it is also false when the folder already exists; `ec` and the
    // checks below decide.
    std::filesystem::create_directories(game->dataDir, ec);
    if (ec || !std::filesystem::is_directory(game->dataDir) || ::access(game->dataDir.c_str(), W_OK) != 0)
        return fail(kExitBadOption,
                    "cannot use the data folder '" + game->dataDir + "'" + (ec ? ": " + ec.message() : ""));
    try {
        // Done before the lock is asked for, so a folder refused here is never claimed.
        core::CheckSaveKey(game->dataDir);
    } catch (const std::invalid_argument& e) {
        return fail(kExitBadOption, e.what());
    }
    // One copy of the game per data folder, held until the process ends.
    if (std::string why; !game->lock.Acquire(game->dataDir, why)) {
        // With the folder taken, the program's callback may deal with the copy that is playing and
        // supply the message in place of `why`. When it returns false or is not set, the lock's
        // own reason is shown. The status is the same in both cases.
        if (std::string instead; rules.folderPlayed && rules.folderPlayed(game->dataDir, instead))
            return fail(kExitFailure, instead);
        return fail(kExitFailure, why);
    }
    // A file system without locks: the game plays on, and says so.
    if (!game->lock.Warning().empty()) err << program << ": warning: " << game->lock.Warning() << "\n";
    status = 0;
    return game;
}

}  // namespace numerge::app
