// numerge-balance: how hard each level is. Bots of a skill and a pace play single levels or whole
// runs in parallel worker processes, each game deterministic by its seed, and the report folder gets
// a Markdown report, the raw figures as CSV and charts drawn by gnuplot. A sweep can be cut into
// shards played anywhere (`--shard K/N`), continued after a stop (`--resume`) and put together
// again (`numerge-balance merge FILES...`) into the very report one run would have written.
// See --help.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CommandLine.h"
#include "GameOptions.h"
#include "automation/Balance.h"
#include "platform/services/NumberText.h"

namespace {

namespace fs = std::filesystem;
using namespace numerge::automation;
using numerge::app::CommandLine;

constexpr const char* kProgram = "numerge-balance";
// The games file of a sweep without --shard. It lives in the report folder while games are played
// and is removed once the report is written, so finding it there means an earlier run was stopped,
// lost games or failed in its report.
constexpr const char* kPartialName = "games.partial.csv";

// Everything that decides which games are played and how: the settings line of every games file.
struct Sweep {
    bool runs = false;  // whole runs from level 1 instead of single levels
    int levels = 10;
    int games = 200;
    // The order of bots and paces is part of the task numbering, and both lists go into the
    // settings line in that order, so the same bots named in another order make a different sweep
    // for --resume and merge.
    std::vector<BalanceBot> bots{BalanceBot::Random, BalanceBot::Greedy, BalanceBot::Solver};
    std::vector<double> paces{2.0};
    double spread = 0;
    GoalPolicy policy = GoalPolicy::Play;
    int refills = 1;
    long solverNodes = numerge::core::kHintNodeBudget;
    uint32_t seed = 1;
};

// Wraps the sweep with what does not change any game. Jobs and the folder are left out of the
// settings line, so a stopped run may be resumed with another number of workers.
struct Options {
    Sweep sweep;
    // Both --paces and --think write `sweep.paces`. These flags record which of them was given, so
    // that main can refuse the pair whatever their order on the command line.
    bool pacesGiven = false, thinkGiven = false;
    // hardware_concurrency may return 0 when the number of cores is unknown; the max turns that
    // into one worker.
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::string out = "balance-report";
    int shard = 0, shards = 0;  // 0: the whole sweep
    bool resume = false;
    bool help = false;
    bool version = false;
};

// Parses `v` and checks it against the closed range from `low` to `high`. An empty string means
// success; otherwise the text is the complaint to show and `into` keeps its old value, so a caller
// may pass a setting that already holds its default.
template <class T>
std::string ReadNumber(const std::string& option, const std::string& v, T low, T high, T& into) {
    T value{};
    // The comparisons are negated on purpose: a NaN fails both `>=` and `<=`, so this form refuses
    // it, while `value < low || value > high` would let it through.
    if (!numerge::platform::ParseNumber(v, value) || !(value >= low) || !(value <= high)) {
        std::ostringstream msg;
        msg << option << " needs a number from " << low << " to " << high << ", not '" << v << "'";
        return msg.str();
    }
    into = value;
    return {};
}

// Cuts by getline, so an empty part in the middle stays but one at the end is dropped: "a,,b"
// gives three parts, "a,b," gives two and an empty text gives none. The option handlers therefore
// still have to check for an empty list.
std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, by);) parts.push_back(part);
    return parts;
}

// The options that decide the games: the same table reads the command line and the settings line
// of a games file.
void SweepOptions(CommandLine& line, Options& o) {
    // The handlers keep references into `o`, so the Options object has to outlive the CommandLine
    // that is filled here.
    Sweep& s = o.sweep;
    line.Value("--mode", "levels|runs",
               "levels: every level played alone from its own start (default); runs: whole\n"
               "runs from level 1 that carry score, props and the shop from level to level",
               [&s](const std::string& v) {
                   if (v != "levels" && v != "runs") return "--mode needs levels or runs, not '" + v + "'";
                   s.runs = v == "runs";
                   return std::string();
               })
        .Value("--levels", "L", "levels 1 to L (default 10)",
               [&s](const std::string& v) { return ReadNumber("--levels", v, 1, 1000, s.levels); })
        .Value("--games", "N", "games per level (runs: runs) per bot and pace (default 200)",
               [&s](const std::string& v) { return ReadNumber("--games", v, 1, 1000000, s.games); })
        .Value("--bots", "LIST",
               "skills, comma-separated: random (any cell), greedy (best immediate merge),\n"
               "solver (the hint's search); default all three",
               [&s](const std::string& v) {
                   // The list is emptied first so that the names given replace the defaults
                   // instead of joining them, and a repeated option replaces what the earlier one
                   // set.
                   s.bots.clear();
                   for (const std::string& name : Split(v, ',')) {
                       BalanceBot bot{};
                       if (!ParseBot(name, bot))
                           return "--bots: unknown bot '" + name + "' (random, greedy or solver)";
                       // A bot named twice is kept once. TaskOf finds a bot by its first place in
                       // the list, so the tasks of a second copy could not be told from those of
                       // the first.
                       if (std::find(s.bots.begin(), s.bots.end(), bot) == s.bots.end())
                           s.bots.push_back(bot);
                   }
                   if (s.bots.empty()) return std::string("--bots needs at least one bot");
                   return std::string();
               })
        .Value("--paces", "LIST",
               "paces, comma-separated: the median seconds of level clock a move takes\n"
               "(0.05 to 180), e.g. 1.5,3,5; every bot plays at each",
               [&o](const std::string& v) {
                   // Works like --bots: the given paces replace the default, a pace listed twice
                   // is kept once, and an empty list is an error. The handler takes the whole
                   // Options because it also has to set `pacesGiven`.
                   o.sweep.paces.clear();
                   for (const std::string& text : Split(v, ',')) {
                       double pace = 0;
                       if (!ParsePace(text, pace))
                           return "--paces needs numbers from 0.05 to 180, not '" + text + "'";
                       if (std::find(o.sweep.paces.begin(), o.sweep.paces.end(), pace) == o.sweep.paces.end())
                           o.sweep.paces.push_back(pace);
                   }
                   if (o.sweep.paces.empty()) return std::string("--paces needs at least one pace");
                   o.pacesGiven = true;
                   return std::string();
               })
        .Value("--pace-spread", "S",
               "how much the time of a move varies: the standard deviation of its logarithm\n"
               "(0: every move takes the pace exactly; default 0; 0.5 is a human's spread)",
               [&s](const std::string& v) { return ReadNumber("--pace-spread", v, 0.0, 3.0, s.spread); })
        .Value("--policy", "play|stop|safe",
               "once the goal is reached: play on (default), stop tapping, or tap only where\n"
               "a merge follows",
               [&s](const std::string& v) {
                   if (!ParsePolicy(v, s.policy)) return "--policy needs play, stop or safe, not '" + v + "'";
                   return std::string();
               })
        .Value("--refills", "N", "refill props each game (runs: each run) starts with (default 1)",
               [&s](const std::string& v) { return ReadNumber("--refills", v, 0, 1000, s.refills); })
        .Value("--solver-taps", "N", "taps the solver bot plays out per move (default: the hint's, 25000)",
               [&s](const std::string& v) {
                   // The type is spelled out because the limits are int literals while the target
                   // is a long; the template could not deduce one T from both. The seed below
                   // needs the same for its uint32_t.
                   return ReadNumber<long>("--solver-taps", v, 50, 100000000, s.solverNodes);
               })
        .Value(
            "--seed", "S", "base seed of the games (default 1); every game has its own seed",
            [&s](const std::string& v) { return ReadNumber<uint32_t>("--seed", v, 0, 4294967295u, s.seed); });
}

// Adds to the sweep's options those that only the command line knows. A settings line is read with
// SweepOptions alone, so --jobs or --out inside a games file is not among its options. The result
// refers to `o` and must not outlive it.
CommandLine Line(Options& o) {
    CommandLine line;
    SweepOptions(line, o);
    line.Value("--think", "SECONDS", "one pace, every move alike (the same as --paces SECONDS)",
               [&o](const std::string& v) {
                   double think = 0;
                   std::string bad = ReadNumber("--think", v, 0.05, 180.0, think);
                   if (!bad.empty()) return bad;
                   // A single pace replaces the whole list. `pacesGiven` stays as it is, which
                   // lets main tell --think from --paces.
                   o.sweep.paces = {think};
                   o.thinkGiven = true;
                   return std::string();
               })
        .Value("--jobs", "J", "worker processes (default: the number of cores)",
               [&o](const std::string& v) { return ReadNumber("--jobs", v, 1, 1024, o.jobs); })
        .Value("--shard", "K/N",
               "play only slice K of N of the games into DIR/shard-K-of-N.csv (no report;\n"
               "numerge-balance merge puts the slices together)",
               [&o](const std::string& v) {
                   const size_t slash = v.find('/');
                   int k = 0, n = 0;
                   // The tests run from left to right, so `k > n` is reached once both numbers
                   // have been read. "3/8" gives k = 3 and n = 8; "9/8" passes both range checks
                   // and fails on the last test. Nothing is stored in `o` before all of them pass.
                   if (slash == std::string::npos ||
                       !ReadNumber("--shard", v.substr(0, slash), 1, 100000, k).empty() ||
                       !ReadNumber("--shard", v.substr(slash + 1), 1, 100000, n).empty() || k > n)
                       return "--shard needs K/N with 1 <= K <= N, e.g. 3/8, not '" + v + "'";
                   o.shard = k;
                   o.shards = n;
                   return std::string();
               })
        .Flag("--resume", "go on from the games already in the partial file (a stopped run)",
              [&o] { o.resume = true; })
        .Value("--out", "DIR", "the report folder (default balance-report)", [&o](const std::string& v) {
            if (v.empty()) return std::string("--out needs a folder");
            o.out = v;
            return std::string();
        });
    numerge::app::AddHelpOptions(line, o.help, o.version);
    return line;
}

// Puts `by` between the parts but not before the first, so one part comes out unchanged and an
// empty list gives an empty text.
std::string Join(const std::vector<std::string>& parts, const char* by = ",") {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? by : "") + parts[i];
    return out;
}

std::vector<std::string> BotNames(const Sweep& s) {
    std::vector<std::string> names;
    for (BalanceBot b : s.bots) names.push_back(BotName(b));
    return names;
}

// The paces in the spelling used in the games files. TaskOf looks a result's pace up among these
// texts, which avoids comparing a double with one that has been printed and read back.
std::vector<std::string> PaceTexts(const Sweep& s) {
    std::vector<std::string> texts;
    for (double p : s.paces) texts.push_back(PaceText(p));
    return texts;
}

// The first line of every games file: the version and every setting that changes the games.
std::string SettingsLine(const Sweep& s) {
    // The settings are written as command-line words so that ParseSettingsLine can read them with
    // the same option table. Resume and merge compare two sweeps by comparing these lines, so a
    // new setting that changes the games has to be added here as well as in SweepOptions. Jobs,
    // folder and shard are left out.
    std::ostringstream line;
    line << "# " << kProgram << ' ' << NUMERGE_VERSION << " --mode " << (s.runs ? "runs" : "levels")
         << " --levels " << s.levels << " --games " << s.games << " --bots " << Join(BotNames(s))
         << " --paces " << Join(PaceTexts(s)) << " --pace-spread " << s.spread << " --policy "
         << PolicyName(s.policy) << " --refills " << s.refills << " --solver-taps " << s.solverNodes
         << " --seed " << s.seed;
    return line.str();
}

// Reads a settings line back; false with the reason.
bool ParseSettingsLine(const std::string& line, Sweep& into, std::string& why) {
    // The line must begin with exactly this text; rfind with position 0 tests the start of the
    // line and does not search further.
    const std::string head = std::string("# ") + kProgram + ' ';
    if (line.rfind(head, 0) != 0) {
        why = "not a games file of " + std::string(kProgram) + " (its first line is not its settings line)";
        return false;
    }
    std::vector<std::string> words = Split(line.substr(head.size()), ' ');
    // The version is compared before any option is read, so a file of another version is refused
    // with that reason and not with a complaint about an option this version may not know.
    if (words.empty() || words[0] != NUMERGE_VERSION) {
        why = "written by version " + (words.empty() ? std::string("?") : words[0]) + ", not " +
              NUMERGE_VERSION;
        return false;
    }
    // Reading starts from a fresh Options, so an option absent from the line would take its
    // default. `into` is assigned after a successful parse and stays untouched on failure.
    Options o;
    CommandLine settings;
    SweepOptions(settings, o);
    if (!settings.Parse(std::vector<std::string>(words.begin() + 1, words.end()), why)) return false;
    into = o.sweep;
    return true;
}

// One unit of work: a single game of one level, or a whole run over many levels. `pace` is an
// index into the sweep's paces and `game` counts from 0. Tasks are passed around as plain numbers,
// which TaskAt turns into this form.
struct Task {
    BalanceBot bot;
    size_t pace;
    int level;  // 0 for a whole run
    int game;
};

// A run covers all its levels in one task, so in runs mode the level adds no factor to the
// numbering.
size_t LevelSlots(const Sweep& s) {
    return s.runs ? 1 : static_cast<size_t>(s.levels);
}

// The defaults give 3 bots x 1 pace x 10 levels x 200 games = 6000 tasks; the same settings in
// runs mode give 600. Valid task numbers go from 0 to one below this.
size_t TaskCount(const Sweep& s) {
    return s.bots.size() * s.paces.size() * LevelSlots(s) * static_cast<size_t>(s.games);
}

// Tasks in the report's order: bot, pace, level, game.
Task TaskAt(const Sweep& s, size_t index) {
    // Peels the number apart like digits, the fastest-changing first. With the default sweep, task
    // 4325 gives game 4325 % 200 = 125 and leaves 21; 21 % 10 + 1 is level 2 and leaves 2; with
    // one pace that is pace 0 and bot 2, the solver. TaskOf does the reverse, so the two must
    // change together.
    Task t{};
    t.game = static_cast<int>(index % static_cast<size_t>(s.games));
    index /= static_cast<size_t>(s.games);
    t.level = s.runs ? 0 : static_cast<int>(index % LevelSlots(s)) + 1;
    index /= LevelSlots(s);
    t.pace = index % s.paces.size();
    t.bot = s.bots[index / s.paces.size()];
    return t;
}

// The task a result line belongs to, with the reason when it belongs to none of this sweep.
std::optional<size_t> TaskOf(const Sweep& s, const GameResult& r, std::string& why) {
    // The inverse of TaskAt, used both on lines read from files and on lines arriving from
    // workers. A result names its bot and pace, so their positions in this sweep's lists have to
    // be found first; one that is not listed cannot belong to the sweep.
    const auto bot = std::find(s.bots.begin(), s.bots.end(), r.bot);
    const std::vector<std::string> paces = PaceTexts(s);
    const auto pace = std::find(paces.begin(), paces.end(), r.pace);
    if (bot == s.bots.end() || pace == paces.end()) {
        why = "bot " + std::string(BotName(r.bot)) + " at pace " + r.pace + " is not of this sweep";
        return std::nullopt;
    }
    // Levels count from 1 and games from 0, which is why one bound is `>` and the other `>=`.
    if (r.level > s.levels || r.game >= s.games) {
        why =
            "level " + std::to_string(r.level) + ", game " + std::to_string(r.game) + " is not of this sweep";
        return std::nullopt;
    }
    // Every line of a run carries the seed of the whole run, which PlayTask derives with level 0,
    // so the line's own level must not go into the check.
    const int level = s.runs ? 0 : r.level;
    // Catches a result whose bot, pace, level and game all fit but which was played from another
    // base seed. Bot and pace are not part of the seed: all players get the same seed for the same
    // level and game.
    if (r.seed != GameSeed(s.seed, level, r.game)) {
        why = "the game's seed " + std::to_string(r.seed) + " is not the seed of its game in this sweep";
        return std::nullopt;
    }
    // Puts the digits back in the order TaskAt took them off. Solver, pace 0, level 2, game 125 of
    // the default sweep: 2 x 1 + 0 = 2, then 2 x 10 + 1 = 21, then 21 x 200 + 125 = 4325.
    size_t index = static_cast<size_t>(bot - s.bots.begin());
    index = index * s.paces.size() + static_cast<size_t>(pace - paces.begin());
    index = index * LevelSlots(s) + static_cast<size_t>(s.runs ? 0 : r.level - 1);
    return index * static_cast<size_t>(s.games) + static_cast<size_t>(r.game);
}

// The last line of a task: every single-level game; the lost or last level of a run.
bool EndsTask(const Sweep& s, const GameResult& r) {
    // In a sweep of runs up to level 10, a run lost at level 4 has four lines and the fourth ends
    // it, while a run that wins everything ends with its line for level 10. The reader and the
    // parent process both rely on this, as no end mark is written.
    return !s.runs || !r.won || r.level >= s.levels;
}

// Translates the sweep into what the bots' games take. `pace` is the index from the Task, not a
// number of seconds.
BalanceSettings SettingsFor(const Sweep& s, size_t pace) {
    BalanceSettings b;
    b.thinkSeconds = s.paces[pace];
    b.paceSpread = s.spread;
    b.policy = s.policy;
    b.refills = s.refills;
    b.solverNodes = s.solverNodes;
    b.lastLevel = s.levels;
    return b;
}

// The lines of one task, each with its line end.
std::string PlayTask(const Sweep& s, size_t index) {
    // Runs in a worker process. What it plays depends on the sweep and the task number alone, so a
    // task can be played again after a crash, or on another machine as part of a shard, and
    // belongs to the same place in the report.
    const Task t = TaskAt(s, index);
    const BalanceSettings settings = SettingsFor(s, t.pace);
    std::vector<GameResult> results;
    if (s.runs)
        results = PlayBalanceRun(t.bot, t.game, GameSeed(s.seed, 0, t.game), settings);
    else
        results.push_back(
            PlayBalanceGame(t.bot, t.level, t.game, GameSeed(s.seed, t.level, t.game), settings));
    std::string block;
    for (const GameResult& r : results) block += ToCsv(r) + '\n';
    return block;
}

// ---- Games files: the settings line, the shard line, the column names, then the games; the lines
// of one task always follow one another and the task's last line ends it.

struct GamesFile {
    // What ReadGamesFile gets from one file. `games` and `done` hold finished tasks and nothing of
    // one that was cut off; in runs mode a single entry of `done` can stand for several entries of
    // `games`.
    std::string path;
    Sweep sweep;
    int shard = 1, shards = 1;
    std::vector<std::pair<size_t, GameResult>> games;  // task and result, in the file's order
    std::set<size_t> done;
    // On resume main cuts the file to this length, which removes the lines of an unfinished task
    // so that new blocks start on a clean line.
    uintmax_t completeBytes = 0;  // where the last finished task ends
};

std::string ShardLine(int k, int n) {
    return "# shard " + std::to_string(k) + "/" + std::to_string(n);
}

// Reads a games file. `partial`: a file being played (a cut-off last line or task is left out, to
// be played again); otherwise every task in it must be finished. False with "FILE:LINE: why".
bool ReadGamesFile(const std::string& path, bool partial, GamesFile& file, std::string& error) {
    // The caller may hand in an object that was used before; everything in it is reset first, so
    // nothing of an earlier file remains.
    file = GamesFile{};
    file.path = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Returns false so that a check can report and leave in one statement: `return fail(...)`.
    auto fail = [&](size_t line, const std::string& why) {
        error = path + ":" + std::to_string(line) + ": " + why;
        return false;
    };
    size_t pos = 0, lineNo = 0;
    // Marks that no task is open. Zero would not do, as it is the number of the first task.
    constexpr size_t kNone = SIZE_MAX;
    size_t openTask = kNone;  // a task whose lines have begun and not ended
    int openLevel = 0;
    size_t openLine = 0;
    std::vector<std::pair<size_t, GameResult>> openGames;
    while (pos < text.size()) {
        const size_t nl = text.find('\n', pos);
        ++lineNo;
        if (nl == std::string::npos) {
            if (partial) break;  // cut off while it was written: played again
            return fail(lineNo,
                        "the file ends in the middle of a line (was its run stopped? --resume "
                        "continues it)");
        }
        std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        if (lineNo == 1) {
            std::string why;
            if (!ParseSettingsLine(line, file.sweep, why)) return fail(1, why);
            continue;
        }
        if (lineNo == 2) {
            const std::string head = "# shard ";
            const size_t slash = line.find('/');
            // The prefix is tested before the slash is used. It contains no slash itself, so the
            // one found lies at or after its end and the length in the substr below cannot wrap
            // around.
            if (line.rfind(head, 0) != 0 || slash == std::string::npos ||
                !ReadNumber<int>("shard", line.substr(head.size(), slash - head.size()), 1, 100000,
                                 file.shard)
                     .empty() ||
                !ReadNumber<int>("shard", line.substr(slash + 1), 1, 100000, file.shards).empty() ||
                file.shard > file.shards)
                return fail(2, "not a shard line ('# shard K/N')");
            continue;
        }
        if (lineNo == 3) {
            if (line != CsvHeader()) return fail(3, "not the column names of this version's games");
            // With no finished task yet, the part worth keeping ends right after the column names.
            file.completeBytes = pos;
            continue;
        }
        GameResult r;
        if (!FromCsv(line, r)) return fail(lineNo, "not a game line ('" + line.substr(0, 80) + "')");
        std::string why;
        const std::optional<size_t> task = TaskOf(file.sweep, r, why);
        if (!task) return fail(lineNo, why);
        // Shard K of N owns the tasks whose number leaves K - 1 when divided by N. Task 10 of 8
        // shards: 10 % 8 = 2, so it belongs to shard 3. main picks its tasks by the same rule.
        if (static_cast<int>(*task % static_cast<size_t>(file.shards)) != file.shard - 1)
            return fail(lineNo, "the game belongs to shard " +
                                    std::to_string(*task % static_cast<size_t>(file.shards) + 1) + " of " +
                                    std::to_string(file.shards) + ", not to this one");
        // `done` is filled when a task ends, so the further lines of a run still open pass here; a
        // line for a task that has already ended does not.
        if (file.done.count(*task)) return fail(lineNo, "the game is in the file twice");
        if (openTask != kNone && *task != openTask)
            return fail(lineNo, "the run begun on line " + std::to_string(openLine) + " has no end");
        // A run has to begin at level 1 and go up by one per line, so a lost line in the middle is
        // noticed. A single level has no line before it, and its own level is taken as the
        // expected one, which makes the test pass.
        const int expectLevel = file.sweep.runs ? (openTask != kNone ? openLevel + 1 : 1) : r.level;
        if (r.level != expectLevel)
            return fail(lineNo, "level " + std::to_string(r.level) + " of a run where level " +
                                    std::to_string(expectLevel) + " comes next");
        // Remembers the first line of the task, so that an error about a run without an end can
        // point to where it began.
        if (openTask == kNone) openLine = lineNo;
        openTask = *task;
        openLevel = r.level;
        openGames.emplace_back(*task, r);
        // Results wait in `openGames` until their task ends. If the file stops earlier, a partial
        // read drops them with that vector, and `completeBytes` still points before their first
        // line.
        if (EndsTask(file.sweep, r)) {
            file.done.insert(*task);
            for (auto& g : openGames) file.games.push_back(std::move(g));
            openGames.clear();
            openTask = kNone;
            file.completeBytes = pos;
        }
    }
    if (lineNo < 3) return fail(lineNo + 1, "the file ends before its column names");
    if (openTask != kNone && !partial)
        return fail(openLine, "the run begun here has no end (was its run stopped? --resume continues it)");
    return true;
}

// ---- Workers.

volatile std::sig_atomic_t g_stop = 0;

void OnStopSignal(int signal) {
    // The handler does no more than store the number, since very little may be done inside a
    // signal handler. Play looks at it at the top of its loop, and main names the signal in its
    // message.
    g_stop = signal;
}

// A write may take fewer bytes than it was given or be interrupted by a signal, so it is repeated
// from where it stopped. On a failed write errno is left for the caller to report.
bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The parent's view of one child process. `pid` and `fd` are -1 while no process runs for it.
// `tasks[0]` up to `tasks[next - 1]` have been received in full, and the rest are what must be
// played again if the process dies.
struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::vector<size_t> tasks;
    size_t next = 0;  // tasks[next] is the one being played
    // Bytes read from the pipe that do not make a whole line yet.
    std::string buffer;
    std::string block;  // lines of the task being played, not yet written
    // Allows one restart per worker slot, so a task that kills its process each time cannot keep
    // the sweep going forever.
    bool retried = false;
};

// Starts a worker that plays `tasks` in order and writes their lines into a pipe.
bool Start(const Sweep& s, Worker& w) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return false;
    // Text still waiting in the streams would be copied into the child with the rest of the
    // memory, so the buffers are emptied before the fork.
    std::cout.flush();
    std::cerr.flush();
    // Taken before the fork, so that the child can compare it with getppid below.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return false;
    }
    // The child inherits the parent's handlers, which just set a flag that the child does not look
    // at. Without the default actions restored here, the SIGTERM that Play sends would not end it.
    if (pid == 0) {
        ::signal(SIGTERM, SIG_DFL);
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGHUP, SIG_DFL);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // a worker never outlives the sweep
        // If the parent died between fork and prctl, the death signal was armed too late to
        // arrive. The child then has another parent already, and this comparison ends it.
        if (::getppid() != parent) ::_exit(1);
        ::close(pipeFds[0]);
        // The order matters: the parent expects the lines of `tasks[next]` and treats any other
        // task as an error. The child leaves through _exit so that it does not run the cleanup
        // that belongs to the parent's copy of the program.
        for (size_t index : w.tasks)
            if (!WriteAll(pipeFds[1], PlayTask(s, index))) ::_exit(1);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    // The parent has given up its copy of the write end, so the pipe reaches its end when the
    // child exits. If the copy stayed open, read would not report the end, and workers forked
    // later would inherit it too.
    w.pid = pid;
    w.fd = pipeFds[0];
    w.next = 0;
    // Left-overs of a dead process go away here; otherwise half a line or the first levels of its
    // run would be put in front of what the new process sends.
    w.buffer.clear();
    w.block.clear();
    return true;
}

// The counts are tasks, so a whole run counts as one however many lines it has. `played` covers
// this call alone; main adds what was there before.
struct SweepOutcome {
    size_t played = 0;
    size_t lost = 0;
    std::string why;  // how the workers that were lost ended
    bool stopped = false;
};

std::string HowItEnded(int status) {
    if (WIFSIGNALED(status)) return std::string("killed by signal ") + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    return "ended";
}

// Plays `todo` in up to `jobs` workers, appending each finished task's lines to `out` (flushed at
// once). A worker that dies is started again once for its unplayed tasks; after a second death its
// tasks are lost (and counted). SIGTERM, SIGINT and SIGHUP stop every worker.
SweepOutcome Play(const Sweep& s, const std::vector<size_t>& todo, int jobs, int out) {
    SweepOutcome result;
    std::vector<Worker> workers(
        static_cast<size_t>(std::max(1, std::min<int>(jobs, static_cast<int>(todo.size())))));
    // Deals the tasks out in turn: with 3 workers the first gets entries 0, 3, 6 and so on.
    // Neighbouring tasks share bot and level, so this spreads the slower players over the workers
    // instead of leaving them all to the last one.
    for (size_t i = 0; i < todo.size(); ++i) workers[i % workers.size()].tasks.push_back(todo[i]);
    for (Worker& w : workers)
        if (!w.tasks.empty() && !Start(s, w)) {
            // The tasks of a worker that cannot start count as lost, while the other workers go on
            // with theirs.
            result.lost += w.tasks.size();
            result.why = "a worker process could not be started";
            w.tasks.clear();
        }
    // Called after the process has been waited for. Closing the pipe and clearing both numbers
    // takes the worker out of the next poll unless Start fills them again.
    auto finish = [&](Worker& w, int status) {
        ::close(w.fd);
        w.fd = -1;
        w.pid = -1;
        // Exit status 0 alone is not enough: the worker must also have delivered the last line of
        // every task it was given.
        const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0 && w.next == w.tasks.size();
        // During a stop, the tasks left are neither started again nor counted as lost; the next
        // turn of the main loop ends the sweep.
        if (clean || g_stop) return;
        // With 10 tasks and `next` at 4, the six from index 4 on are left. A run that was under
        // way is among them, because `next` moves on after a run's last line, and it is played
        // again from level 1.
        std::vector<size_t> rest(w.tasks.begin() + static_cast<long>(w.next), w.tasks.end());
        if (!w.retried) {
            std::cerr << kProgram << ": a worker ended (" << HowItEnded(status) << ") with " << rest.size()
                      << " games to play; a new one plays them" << std::endl;
            w.tasks = rest;
            w.retried = true;
            // If the new process cannot be started, control falls through and the rest is counted
            // as lost.
            if (Start(s, w)) return;
        }
        result.lost += rest.size();
        result.why = HowItEnded(status);
        w.tasks.clear();
    };
    for (;;) {
        if (g_stop) {
            // All workers get the signal before the first is waited for, so they end side by side.
            // What they had sent but was not yet read is dropped; those tasks are not in the file,
            // and --resume plays them.
            for (Worker& w : workers)
                if (w.pid > 0) ::kill(w.pid, SIGTERM);
            for (Worker& w : workers)
                if (w.pid > 0) {
                    // waitpid can be interrupted by a further signal, as the handlers are
                    // installed without restart. Repeating it makes sure that the child is reaped.
                    int status = 0;
                    while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
                    }
                    ::close(w.fd);
                    w.pid = -1;
                }
            result.stopped = true;
            return result;
        }
        // The list is built anew on each turn because finish may have closed a pipe or opened
        // another for a restarted worker. The pointers in `owners` stay valid as the vector of
        // workers keeps its size.
        std::vector<pollfd> fds;
        std::vector<Worker*> owners;
        for (Worker& w : workers)
            if (w.fd >= 0) {
                fds.push_back(pollfd{w.fd, POLLIN, 0});
                owners.push_back(&w);
            }
        if (fds.empty()) return result;
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;  // a signal: looked at above
        for (size_t i = 0; i < fds.size(); ++i) {
            // An ended worker shows up here as well: poll reports a hang-up without being asked
            // for it, and read then gives the remaining bytes first and 0 once there are none.
            if (fds[i].revents == 0) continue;
            Worker& w = *owners[i];
            char chunk[65536];
            // One read per ready worker and turn. It does not block, since poll has just reported
            // the pipe, and a busy worker cannot hold up the others or the check for a stop.
            const ssize_t n = ::read(w.fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            bool broken = false;
            if (n > 0) {
                w.buffer.append(chunk, static_cast<size_t>(n));
                // A chunk can hold several lines and end in the middle of one. Whole lines are
                // taken off the front; the remainder waits in the buffer for the next read.
                for (size_t nl; !broken && (nl = w.buffer.find('\n')) != std::string::npos;) {
                    const std::string line = w.buffer.substr(0, nl);
                    w.buffer.erase(0, nl + 1);
                    GameResult r;
                    std::string why;
                    // A worker's line goes through the same parsing and sweep check as a line of a
                    // games file, so what is written can be read back by ReadGamesFile.
                    const std::optional<size_t> task = FromCsv(line, r) ? TaskOf(s, r, why) : std::nullopt;
                    // The bound is tested before `tasks[next]` is read, as a worker might send
                    // more than it was asked for.
                    if (!task || w.next >= w.tasks.size() || *task != w.tasks[w.next]) {
                        broken = true;  // a worker that writes nonsense is a dead one
                        break;
                    }
                    w.block += line + '\n';
                    if (EndsTask(s, r)) {
                        // A task is written in one block after its last line has arrived. Blocks
                        // of different workers therefore do not mix in the file, which the reader
                        // requires, and a crash of a worker leaves no part of a run there.
                        if (!WriteAll(out, w.block)) {
                            std::cerr << kProgram << ": cannot write the games file: " << std::strerror(errno)
                                      << std::endl;
                            // Treated like a stop request: the next turn of the main loop ends all
                            // workers, as there is nowhere to put their games.
                            g_stop = SIGTERM;
                        }
                        w.block.clear();
                        ++w.next;
                        ++result.played;
                    }
                }
                // Beyond this point the worker is finished with: its pipe has ended, reading
                // failed, or it sent a wrong line. In the last case it is still running, so it is
                // killed before the wait.
                if (!broken) continue;
                ::kill(w.pid, SIGKILL);
            }
            int status = 0;
            while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
            }
            // May start a new process in the same Worker; its pipe is picked up when the poll list
            // is built on the next turn.
            finish(w, status);
        }
    }
}

// ---- The report.

std::string Pct(double v) {
    // Takes a share from 0 to 1: 0.1234 becomes "12.3 %".
    std::ostringstream s;
    s << std::fixed << std::setprecision(1) << 100 * v << " %";
    return s.str();
}

std::string Fixed(double v, int digits = 1) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(digits) << v;
    return s.str();
}

// The score a level asks for: 500 at level 1, 1200 at level 2, 6800 at level 10. The charts divide
// scores by it and the report's tables print it, so it has to agree with the goal the games are
// played to.
int Goal(int level) {
    return 700 * level - 200;
}

std::string PlayerName(BalanceBot bot, const std::string& pace) {
    return std::string(BotName(bot)) + " " + pace + " s";
}

// The data files and the gnuplot script both take their names from here, so the script finds what
// WriteCharts wrote.
std::string PlayerFile(BalanceBot bot, const std::string& pace) {
    return std::string(BotName(bot)) + "-" + pace + "s.dat";
}

// Runs gnuplot on the charts script inside the report folder, without a shell: the folder's name
// is never read as a command. 0 when drawn, 1 when gnuplot failed, 127 when it is not installed.
int DrawCharts(const fs::path& dir) {
    std::cout.flush();
    const pid_t pid = ::fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        // Changes the folder in the child alone. The script names its data and pictures without a
        // path, and a relative `dir` is still resolved from the folder the program was started in.
        if (::chdir(dir.c_str()) != 0) ::_exit(1);
        const int devnull = ::open("/dev/null", O_RDONLY);
        // Gives gnuplot an empty standard input, so it cannot wait for or take what is typed at
        // the terminal.
        if (devnull >= 0) ::dup2(devnull, 0);
        char gnuplot[] = "gnuplot", script[] = "charts.gp";
        char* argv[] = {gnuplot, script, nullptr};
        ::execvp(gnuplot, argv);
        ::_exit(127);
    }
    // main's signal handlers are still installed at this point and can interrupt the wait, hence
    // the loop.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status)) return 1;
    return WEXITSTATUS(status) == 0 ? 0 : WEXITSTATUS(status) == 127 ? 127 : 1;
}

void WriteCharts(const Sweep& s, const fs::path& dir, const std::vector<LevelSummary>& rows) {
    // Levels are pooled in bins once there are more than 30, so that a hundred stay readable.
    const int bin = s.levels <= 30 ? 1 : (s.levels + 24) / 25;
    struct Player {
        BalanceBot bot;
        std::string pace;
        size_t paceIndex;
        size_t botIndex;
    };
    // One entry for each bot at each pace. The two indexes choose the line style, so a player
    // looks the same in all three charts.
    std::vector<Player> players;
    for (size_t b = 0; b < s.bots.size(); ++b)
        for (size_t p = 0; p < s.paces.size(); ++p)
            players.push_back({s.bots[b], PaceText(s.paces[p]), p, b});
    for (const Player& pl : players) {
        std::ofstream dat(dir / PlayerFile(pl.bot, pl.pace));
        dat << "# level clear low high reach% median/goal q1/goal q3/goal   (binned: from to clear low "
               "high)\n";
        for (const LevelSummary& r : rows)
            if (r.bot == pl.bot && r.pace == pl.pace) {
                // Kept as a double so that the scores divided by it below keep their fractions.
                const double goal = Goal(r.level);
                dat << r.level << ' ' << 100 * r.winRate << ' ' << 100 * r.winLow << ' ' << 100 * r.winHigh
                    << ' ';
                // A reach of 0 has no place on the logarithmic axis of the reach chart; gnuplot
                // skips a NaN and draws the other points.
                if (r.reach > 0)
                    dat << 100 * r.reach;
                else
                    dat << "NaN";
                dat << ' ' << r.median / goal << ' ' << r.q1 / goal << ' ' << r.q3 / goal << '\n';
            }
        // Two blank lines separate data blocks for gnuplot, which the script addresses as index 0
        // and index 1.
        dat << "\n\n";  // the second data block: the clear rate per bin of levels
        // With more than 30 levels the bin is the level count divided by 25 and rounded up, so
        // there are at most 25 points: 40 levels give (40 + 24) / 25 = 2 and 100 levels give 4. Up
        // to 30 levels a bin is a single level.
        for (int from = 1; from <= s.levels; from += bin) {
            int games = 0, wins = 0;
            for (const LevelSummary& r : rows)
                if (r.bot == pl.bot && r.pace == pl.pace && r.level >= from && r.level < from + bin) {
                    games += r.games;
                    wins += r.wins;
                }
            // No run may have got as far as these levels. Skipping the bin leaves a gap in the
            // chart and avoids dividing by zero below.
            if (games == 0) continue;
            double low = 0, high = 0;
            // The interval comes from the pooled games and wins, so a bin with more games gets a
            // narrower one; averaging the intervals of its levels would not show that.
            WilsonInterval(wins, games, low, high);
            // The point sits in the middle of its bin: from 5 with a bin of 4 covers levels 5 to 8
            // and is drawn at 6.5. With a bin of 1 it is the level itself.
            dat << from + (bin - 1) / 2.0 << ' ' << 100.0 * wins / games << ' ' << 100 * low << ' '
                << 100 * high << '\n';
        }
    }
    std::ofstream gp(dir / "charts.gp");
    gp << "set terminal pngcairo size 1000,600 font 'Sans,11'\nset grid\nset xlabel 'level'\n"
       << "set xrange [0.5:" << s.levels + 0.5 << "]\n"
       << (s.levels <= 30 ? "set xtics 1\n" : "set xtics 10\nset mxtics 2\n")
       << "set key outside right top\n";
    // Colour stands for the pace, dash pattern and point shape for the bot, so both can be read
    // from one line.
    auto style = [&](const Player& pl) {
        return " lc " + std::to_string(pl.paceIndex + 1) + " dt " + std::to_string(pl.botIndex + 1) + " pt " +
               std::to_string(pl.botIndex + 5) + " lw 2";
    };
    gp << "set output 'clear.png'\nset title 'Chance to clear a level once reached (95 % interval"
       << (bin > 1 ? ", levels pooled by " + std::to_string(bin) : std::string()) << ")'\n"
       << "set ylabel 'clear (%)'\nset yrange [0:105]\nplot ";
    // Uses the binned block: middle of the bin, clear rate, low and high end of the interval.
    for (size_t i = 0; i < players.size(); ++i)
        gp << (i ? ", " : "") << "'" << PlayerFile(players[i].bot, players[i].pace)
           << "' index 1 using 1:2:3:4 with yerrorlines" << style(players[i]) << " title '"
           << PlayerName(players[i].bot, players[i].pace) << "'";
    gp << "\nset output 'reach.png'\nset title 'Chance to reach a level"
       << (s.runs ? " (whole runs from level 1)" : " (product of the clear rates before it)") << "'\n"
       << "set ylabel 'reach (%, log scale)'\nset logscale y\nset yrange [0.1:110]\n"
          "set ytics ('0.1' 0.1, '0.3' 0.3, '1' 1, '3' 3, '10' 10, '30' 30, '100' 100)\nplot ";
    for (size_t i = 0; i < players.size(); ++i)
        gp << (i ? ", " : "") << "'" << PlayerFile(players[i].bot, players[i].pace)
           << "' index 0 using 1:5 with linespoints" << style(players[i]) << " title '"
           << PlayerName(players[i].bot, players[i].pace) << "'";
    // Settings stay in force from one plot to the next in a gnuplot script, so the logarithmic
    // axis and the fixed ticks of the reach chart have to be undone before the scores are drawn.
    gp << "\nunset logscale y\nset ytics auto\nset output 'scores.png'\n"
          "set title 'Score at the end of a level against its goal: median and quartiles'\n"
          "set ylabel 'score / goal'\nset autoscale y\nset yrange [0:*]\nplot ";
    // Two layers per player: a band between columns 7 and 8, the quartiles, and the median from
    // column 6 over it. Each entry may end in a comma because the goal line follows after the
    // loop.
    for (size_t i = 0; i < players.size(); ++i) {
        const std::string file = PlayerFile(players[i].bot, players[i].pace);
        gp << "'" << file << "' index 0 using 1:7:8 with filledcurves fs transparent solid 0.15 lc "
           << players[i].paceIndex + 1 << " notitle, '" << file << "' index 0 using 1:6 with linespoints"
           << style(players[i]) << " title '" << PlayerName(players[i].bot, players[i].pace) << "', ";
    }
    // Scores are drawn as multiples of the goal, so the goal is the constant 1 at every level.
    gp << "1 with lines dt 2 lc rgb 'black' lw 2 title 'goal'\n";
}

// Built from the sweep's settings alone, with no date, duration or number of workers, so that a
// merge writes the same words as a single run.
std::string Describe(const Sweep& s) {
    std::ostringstream md;
    if (s.runs)
        md << s.games << " whole runs per bot and pace, from level 1 up to level " << s.levels
           << ": the surplus over each goal is carried into the next level, the bot buys a refill prop "
              "between levels when its surplus is at least twice the price, and a run ends at its first "
              "lost level (no revive).";
    else
        md << s.games << " games per level, bot and pace, levels 1 to " << s.levels
           << ", each from the level's own start with no score carried in.";
    md << " Bots: " << Join(BotNames(s), ", ")
       << "; paces (median seconds of level clock per move): " << Join(PaceTexts(s), ", ");
    if (s.spread > 0)
        md << ", each move's time drawn from a log-normal distribution (spread " << s.spread << ")";
    else
        md << ", every move alike";
    md << ". Once the goal is reached the bots "
       << (s.policy == GoalPolicy::Play   ? "play on"
           : s.policy == GoalPolicy::Stop ? "stop tapping"
                                          : "tap only where a merge follows")
       << "; each " << (s.runs ? "run" : "game") << " starts with " << s.refills << " refill prop"
       << (s.refills == 1 ? "" : "s") << "; the solver bot plays out " << s.solverNodes
       << " taps per move; base seed " << s.seed << ".";
    return md.str();
}

// The report folder: games.csv, levels.csv, report.md, the charts' data and script, the charts.
// Everything but the pictures is text that depends on the games alone, so one run and a merge of
// shards write the same bytes. False when gnuplot failed.
bool WriteReport(const Sweep& s, const fs::path& dir, std::vector<std::pair<size_t, GameResult>> games) {
    // Workers and shards deliver tasks in an order that varies from run to run. Sorting by task
    // number, and by level within a run, removes that; without it the CSV files could differ
    // between two plays of the same sweep.
    std::stable_sort(games.begin(), games.end(), [](const auto& a, const auto& b) {
        return std::make_pair(a.first, a.second.level) < std::make_pair(b.first, b.second.level);
    });
    std::vector<GameResult> results;
    for (const auto& g : games) results.push_back(g.second);
    {
        std::ofstream csv(dir / "games.csv");
        // The first three lines are those of a games file holding the whole sweep as shard 1 of 1,
        // so games.csv can itself be read by merge.
        csv << SettingsLine(s) << '\n' << ShardLine(1, 1) << '\n' << CsvHeader() << '\n';
        for (const GameResult& r : results) csv << ToCsv(r) << '\n';
    }
    const std::vector<LevelSummary> byPlayer = Summarise(results, s.runs ? s.games : 0);
    // The same summaries in two orders: `byPlayer` as Summarise returns them, `rows` by level. The
    // sort is stable, so within a level the players keep their order.
    std::vector<LevelSummary> rows = byPlayer;
    std::stable_sort(rows.begin(), rows.end(),
                     [](const LevelSummary& a, const LevelSummary& b) { return a.level < b.level; });
    {
        std::ofstream csv(dir / "levels.csv");
        csv << SettingsLine(s) << '\n'
            << "bot,pace,level,games,wins,win_rate,win_low,win_high,reach,mean_score,q1,median,q3,"
               "merges_per_minute,props_used,longest_chain,mean_longest_chain,queue_ran_out\n";
        for (const LevelSummary& r : rows)
            csv << BotName(r.bot) << ',' << r.pace << ',' << r.level << ',' << r.games << ',' << r.wins << ','
                << r.winRate << ',' << r.winLow << ',' << r.winHigh << ',' << r.reach << ',' << r.meanScore
                << ',' << r.q1 << ',' << r.median << ',' << r.q3 << ',' << r.mergesPerMinute << ','
                << r.propsUsed << ',' << r.longestChain << ',' << r.meanLongestChain << ',' << r.queueRanOut
                << '\n';
    }
    WriteCharts(s, dir, byPlayer);

    std::ofstream md(dir / "report.md");
    md << "# Level balance\n\n"
       << Describe(s) << "\n\n"
       << "![Chance to clear each level](clear.png)\n\n![Chance to reach each level](reach.png)\n\n"
       << "![Score against the goal](scores.png)\n\n"
       << "Clear: the share of the " << (s.runs ? "runs that reached the level" : "games of the level")
       << " whose score was at or above the goal when the clock ran out, with its 95 % Wilson interval. "
       << (s.runs ? "Reach: the share of all runs that got to the level."
                  : "Reach: the product of the clear rates of the levels before (an estimate: single levels "
                    "carry nothing over).")
       << " Score: at time-up (or when the queue ran out), carried score included. Merges per minute of "
          "level clock played; props used per game; longest chain: most merges of one tap (largest, and "
          "mean).\n";

    md << "\n## Hardest levels\n\nThe five levels with the lowest chance to clear, for each bot and pace, "
          "among those that at least 20 "
       << (s.runs ? "runs" : "games") << " reached.\n\n| bot | pace | levels (clear %) |\n|---|---:|---|\n";
    for (BalanceBot bot : s.bots)
        for (double paceValue : s.paces) {
            const std::string pace = PaceText(paceValue);
            // Pointers into `byPlayer`, which is not changed while they are in use, so sorting
            // them leaves the summaries where they are.
            std::vector<const LevelSummary*> mine;
            for (const LevelSummary& r : byPlayer)
                if (r.bot == bot && r.pace == pace && r.games >= 20) mine.push_back(&r);
            std::stable_sort(mine.begin(), mine.end(), [](const LevelSummary* a, const LevelSummary* b) {
                return a->winRate < b->winRate;
            });
            md << "| " << BotName(bot) << " | " << pace << " s | ";
            // Also the outcome for every player when the sweep has fewer than 20 games, since no
            // level can then reach the limit.
            if (mine.empty()) md << "none reached by 20";
            for (size_t i = 0; i < mine.size() && i < 5; ++i)
                md << (i ? ", " : "") << mine[i]->level << " (" << Pct(mine[i]->winRate) << ")";
            md << " |\n";
        }

    md << "\n## Chance to clear and to reach, by level\n\n| level | goal |";
    for (BalanceBot bot : s.bots)
        for (double pace : s.paces) md << ' ' << PlayerName(bot, PaceText(pace)) << ": clear / reach |";
    md << "\n|---:|---:|";
    // A Markdown table needs as many cells in this row as in its header: level and goal, then one
    // for each bot and pace.
    for (size_t i = 0; i < s.bots.size() * s.paces.size(); ++i) md << "---|";
    md << '\n';
    for (int level = 1; level <= s.levels; ++level) {
        md << "| " << level << " | " << Goal(level) << " |";
        for (BalanceBot bot : s.bots)
            for (double paceValue : s.paces) {
                const std::string pace = PaceText(paceValue);
                const auto it = std::find_if(byPlayer.begin(), byPlayer.end(), [&](const LevelSummary& r) {
                    return r.bot == bot && r.pace == pace && r.level == level;
                });
                // In runs mode a level that no run of this player reached has no summary. Its cell
                // shows a dash for the clear rate and 0 for the reach.
                if (it == byPlayer.end())
                    md << " — / 0.0 % |";
                else
                    md << ' ' << Pct(it->winRate) << " / " << Pct(it->reach) << " |";
            }
        md << '\n';
    }
    for (int level = 1; level <= s.levels; ++level) {
        md << "\n## Level " << level << " (goal " << Goal(level) << ")\n\n"
           << "| bot | pace | games | clear | 95 % interval | reach | mean score | Q1 | median | Q3 | "
              "merges/min "
              "| props used | longest chain (max / mean) | queue ran out |\n"
           << "|---|---:|---:|---:|---|---:|---:|---:|---:|---:|---:|---:|---|---:|\n";
        for (const LevelSummary& r : rows)
            if (r.level == level)
                md << "| " << BotName(r.bot) << " | " << r.pace << " s | " << r.games << " | "
                   << Pct(r.winRate) << " | " << Pct(r.winLow) << " – " << Pct(r.winHigh) << " | "
                   << Pct(r.reach) << " | " << Fixed(r.meanScore) << " | " << Fixed(r.q1) << " | "
                   << Fixed(r.median) << " | " << Fixed(r.q3) << " | " << Fixed(r.mergesPerMinute, 2) << " | "
                   << Fixed(r.propsUsed, 2) << " | " << r.longestChain << " / "
                   << Fixed(r.meanLongestChain, 2) << " | " << r.queueRanOut << " |\n";
    }
    md.close();
    // The data files and the script were closed when WriteCharts returned, so gnuplot reads them
    // complete. A missing gnuplot counts as success, as all the text is written and the charts can
    // be drawn later; a gnuplot that fails makes the whole report fail.
    switch (DrawCharts(dir)) {
        case 0:
            return true;
        case 127:
            std::cerr << kProgram << ": gnuplot is not installed; the charts were not drawn (charts.gp is in "
                      << dir << "; scripts/balance installs gnuplot)" << std::endl;
            return true;
        default:
            std::cerr << kProgram << ": gnuplot could not draw the charts" << std::endl;
            return false;
    }
}

// The error of create_directories is not looked at, because the checks that follow decide: a
// folder that exists already is fine, while a plain file of that name or a folder without write
// permission is not.
bool UsableFolder(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    return fs::is_directory(dir, ec) && ::access(dir.c_str(), W_OK) == 0;
}

// Called right before the games start. Until then a signal ends the program in the usual way,
// which is harmless as no worker is running.
void CatchStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: poll returns and the stop is seen
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
}

// Checks first and writes last: every file is read and compared before the report folder is
// touched. Returns 2 for bad options or an unusable folder, and 1 when the files do not fit
// together or the report fails.
int Merge(const std::vector<std::string>& args) {
    std::string out = "balance-report";
    std::vector<std::string> files;
    bool help = false;
    CommandLine line;
    line.Value("--out", "DIR", "the report folder (default balance-report)",
               [&out](const std::string& v) {
                   if (v.empty()) return std::string("--out needs a folder");
                   out = v;
                   return std::string();
               })
        .Flag(
            "--help", "show this text", [&help] { help = true; }, "-h");
    std::vector<std::string> options;
    // Separates options from file names, which may come in any order. --out takes the next word
    // with it; as the last word it goes alone to Parse. Anything else that starts with two dashes
    // is handed over as an option and not taken for a file.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out" && i + 1 < args.size()) {
            options.push_back(args[i]);
            options.push_back(args[++i]);
        } else if (args[i].rfind("--", 0) == 0 || args[i] == "-h") {
            options.push_back(args[i]);
        } else {
            files.push_back(args[i]);
        }
    }
    std::string error;
    if (!line.Parse(options, error)) {
        std::cerr << kProgram << " merge: " << error << "\nTry 'numerge-balance merge --help'." << std::endl;
        return 2;
    }
    if (help) {
        std::cout << "usage: numerge-balance merge [--out DIR] FILE...\n\nPuts the games files of the "
                     "shards of one sweep (numerge-balance --shard K/N) together\nand writes the report "
                     "one run of the whole sweep would have written. The files\nmust come from the same "
                     "version and settings, every shard once and finished.\n\noptions:\n"
                  << line.Help(19);
        return 0;
    }
    if (files.empty()) {
        std::cerr << kProgram << " merge: no games files given\nTry 'numerge-balance merge --help'."
                  << std::endl;
        return 2;
    }
    std::vector<GamesFile> shards(files.size());
    std::map<int, std::string> seen;  // shard number: its file
    for (size_t i = 0; i < files.size(); ++i) {
        if (!ReadGamesFile(files[i], false, shards[i], error)) {
            std::cerr << kProgram << " merge: " << error << std::endl;
            return 1;
        }
        const GamesFile& f = shards[i];
        // Comparing the printed settings covers everything that decides the games, the version
        // included. The substr in the message drops the leading "# ".
        if (SettingsLine(f.sweep) != SettingsLine(shards[0].sweep)) {
            std::cerr << kProgram << " merge: " << f.path << ":1: settings differ from those of "
                      << shards[0].path << " (" << SettingsLine(f.sweep).substr(2) << " against "
                      << SettingsLine(shards[0].sweep).substr(2) << ")" << std::endl;
            return 1;
        }
        if (f.shards != shards[0].shards) {
            std::cerr << kProgram << " merge: " << f.path << ":2: shard " << f.shard << " of " << f.shards
                      << ", but " << shards[0].path << " is one of " << shards[0].shards << std::endl;
            return 1;
        }
        // Without this check a shard given twice would put its games into the report twice, as
        // `done` finds duplicates within one file and not between files.
        if (auto it = seen.find(f.shard); it != seen.end()) {
            std::cerr << kProgram << " merge: " << f.path << ":2: shard " << f.shard << " is also "
                      << it->second << std::endl;
            return 1;
        }
        seen[f.shard] = f.path;
        const Sweep& s = f.sweep;
        // Counts the shard's tasks by the same steps main uses to choose them: 6000 tasks cut into
        // 8 give shard 3 the tasks 2, 10, 18 and so on, 750 in all. The reader has already made
        // sure that each finished task belongs to this shard and is there once, so equal counts
        // mean the shard is complete.
        size_t expected = 0;
        for (size_t t = static_cast<size_t>(f.shard - 1); t < TaskCount(s);
             t += static_cast<size_t>(f.shards))
            ++expected;
        if (f.done.size() != expected) {
            std::cerr << kProgram << " merge: " << f.path << ": shard " << f.shard << " of " << f.shards
                      << " holds " << f.done.size() << " of its " << expected
                      << " games (its run is not finished; --resume continues it)" << std::endl;
            return 1;
        }
    }
    std::vector<int> missing;
    // All files agree on N and no shard number occurs twice, so finding each number from 1 to N
    // proves that the whole sweep is there.
    for (int k = 1; k <= shards[0].shards; ++k)
        if (!seen.count(k)) missing.push_back(k);
    if (!missing.empty()) {
        std::cerr << kProgram << " merge: shard";
        for (int k : missing) std::cerr << ' ' << k;
        std::cerr << " of " << shards[0].shards << " not given" << std::endl;
        return 1;
    }
    if (!UsableFolder(out)) {
        std::cerr << kProgram << " merge: cannot write the report folder '" << out << "'" << std::endl;
        return 2;
    }
    // The files are joined in the order they were named; WriteReport sorts the games, so that
    // order has no effect on the report.
    std::vector<std::pair<size_t, GameResult>> games;
    for (GamesFile& f : shards)
        for (auto& g : f.games) games.push_back(std::move(g));
    if (!WriteReport(shards[0].sweep, out, games)) return 1;
    std::cout << kProgram << " merge: " << files.size() << " shards, " << games.size() << " lines; report in "
              << (fs::path(out) / "report.md").string() << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The word merge counts as a command in first place alone; anywhere else it goes to the normal
    // options.
    if (!args.empty() && args[0] == "merge")
        return Merge(std::vector<std::string>(args.begin() + 1, args.end()));
    Options o;
    // The table's handlers write into `o`, so `o` is declared before it and filled by
    // ParseOptions.
    const CommandLine line = Line(o);
    if (!numerge::app::ParseOptions(kProgram, line, argc, argv, std::cerr))
        return numerge::app::kExitBadOption;
    std::string error;
    if (o.help) {
        std::cout
            << "usage: numerge-balance [options]\n       numerge-balance merge [--out DIR] FILE...\n\n"
               "Bots play every level from 1 to L many times on the game's rules and the report\n"
               "folder gets report.md, levels.csv, games.csv and the charts clear.png, reach.png\n"
               "and scores.png (drawn by gnuplot). With --shard the games of one slice go to\n"
               "DIR/shard-K-of-N.csv instead, and merge makes the report from all the slices.\n\n"
               "options:\n"
            << line.Help(19)
            << "\nexit status: 0 when the report (or the shard) is written, 1 when games were lost, the\n"
               "run was stopped or the report fails, 2 for bad options.\n";
        return 0;
    }
    if (o.version) {
        std::cout << kProgram << " " << NUMERGE_VERSION << std::endl;
        return 0;
    }
    if (o.thinkGiven && o.pacesGiven) {
        return numerge::app::BadOption(kProgram, "--think and --paces cannot be used together", std::cerr);
    }
    // Comes after help and version, so that asking for those creates no folder.
    if (!UsableFolder(o.out)) {
        return numerge::app::BadOption(kProgram, "cannot write the report folder '" + o.out + "'", std::cerr);
    }
    const Sweep& s = o.sweep;
    // A sweep without --shard is treated as shard 1 of 1, so the code below needs no second path
    // for choosing tasks or writing the header.
    const int shards = o.shards > 0 ? o.shards : 1, shard = o.shards > 0 ? o.shard : 1;
    // The shard's name contains both K and N, so several shards can write into the same folder
    // without meeting.
    const fs::path games = fs::path(o.out) / (o.shards > 0 ? "shard-" + std::to_string(shard) + "-of-" +
                                                                 std::to_string(shards) + ".csv"
                                                           : kPartialName);

    // The games already played (--resume) and the file the new ones are appended to.
    GamesFile already;
    std::error_code ec;
    const bool exists = fs::exists(games, ec);
    // Hours of games may be in that file, so it is not overwritten without being asked. The other
    // way round, --resume without such a file simply starts a new one.
    if (exists && !o.resume) {
        std::cerr << kProgram << ": " << games.string()
                  << " holds the games of an earlier run; --resume continues it (nothing was changed)"
                  << std::endl;
        return 2;
    }
    if (exists) {
        if (!ReadGamesFile(games.string(), true, already, error)) {
            std::cerr << kProgram << ": " << error << " (nothing was changed)" << std::endl;
            return 1;
        }
        // The new games are appended under the old settings line, so settings and shard must be
        // the same; otherwise the file would mix games of two sweeps.
        if (SettingsLine(already.sweep) != SettingsLine(s) || already.shard != shard ||
            already.shards != shards) {
            std::cerr << kProgram << ": " << games.string()
                      << ":1: the games there were played with other settings ("
                      << SettingsLine(already.sweep).substr(2) << ", "
                      << ShardLine(already.shard, already.shards).substr(2)
                      << "); give the same options to resume it (nothing was changed)" << std::endl;
            return 1;
        }
        fs::resize_file(games, already.completeBytes, ec);  // a line or run cut off mid-write goes
        if (ec) {
            std::cerr << kProgram << ": cannot continue " << games.string() << ": " << ec.message()
                      << std::endl;
            return 1;
        }
    } else {
        std::ofstream head(games, std::ios::binary);
        head << SettingsLine(s) << '\n' << ShardLine(shard, shards) << '\n' << CsvHeader() << '\n';
        // The flush brings a full disk or a refused write to light before any game is played.
        if (!head.flush()) {
            std::cerr << kProgram << ": cannot write " << games.string() << std::endl;
            return 2;
        }
        already.sweep = s;
    }
    std::vector<size_t> todo;
    // Shard 3 of 8 starts at task 2 and takes every eighth: 2, 10, 18. Each shard thus gets a
    // share of all bots and levels instead of one stretch of them. Tasks finished before the stop
    // are skipped.
    for (size_t t = static_cast<size_t>(shard - 1); t < TaskCount(s); t += static_cast<size_t>(shards))
        if (!already.done.count(t)) todo.push_back(t);

    // Appending puts every block behind the header and the games kept from before, without keeping
    // track of a position.
    const int fd = ::open(games.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        std::cerr << kProgram << ": cannot write " << games.string() << ": " << std::strerror(errno)
                  << std::endl;
        return 1;
    }
    CatchStopSignals();
    const auto start = std::chrono::steady_clock::now();
    const SweepOutcome outcome = Play(s, todo, o.jobs, fd);
    ::close(fd);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (outcome.stopped) {
        std::cerr << kProgram << ": stopped by signal " << g_stop << "; "
                  << already.done.size() + outcome.played << " games are kept in " << games.string()
                  << " and --resume plays the other " << todo.size() - outcome.played << std::endl;
        return 1;
    }
    if (outcome.lost > 0) {
        std::cerr << kProgram << ": " << outcome.lost << " games were lost with their worker (" << outcome.why
                  << "); the " << already.done.size() + outcome.played << " played are kept in "
                  << games.string() << " and --resume plays the rest" << std::endl;
        return 1;
    }
    // A shard ends here without a report. Its file is the result and stays in the folder for
    // merge.
    if (o.shards > 0) {
        std::cout << kProgram << ": shard " << shard << " of " << shards << ": " << outcome.played
                  << " games played in " << Fixed(seconds) << " s (" << already.done.size()
                  << " from before) into " << games.string() << std::endl;
        return 0;
    }
    GamesFile all;
    // The file is read back under the strict rules merge uses, so games from before a stop and new
    // ones take the same way into the report, and an unfinished task would be noticed.
    if (!ReadGamesFile(games.string(), false, all, error)) {
        std::cerr << kProgram << ": " << error << std::endl;
        return 1;
    }
    // On failure the partial file is kept. A later --resume then finds nothing left to play and
    // goes straight to the report.
    if (!WriteReport(s, o.out, all.games)) return 1;
    // Removed after the report has succeeded: its games are now in games.csv, and left behind it
    // would make the next run in this folder refuse to start.
    fs::remove(games, ec);
    {
        // The command line, duration and worker count differ between runs of the same sweep, so
        // they go into a file of their own and leave the report's text the same for all of them.
        std::ofstream run(fs::path(o.out) / "run.txt");
        run << "numerge-balance";
        for (const std::string& a : args) run << ' ' << a;
        run << "\n"
            << Fixed(seconds) << " s on " << std::thread::hardware_concurrency() << " cores ("
            << std::min<size_t>(static_cast<size_t>(o.jobs), std::max<size_t>(todo.size(), 1))
            << " worker processes)\n";
    }
    // Counts the whole sweep, games from before a resume included, whereas the seconds are those
    // of this call.
    std::cout << kProgram << ": " << TaskCount(s) << " games in " << Fixed(seconds) << " s; report in "
              << (fs::path(o.out) / "report.md").string() << std::endl;
    return 0;
}
