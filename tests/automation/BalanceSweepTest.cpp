// Balance sweeps as a designer runs them: whole runs and the bots' goal policies, slices of a sweep
// put together into the report one run writes, runs stopped or killed and continued, dead workers,
// damaged or mismatched games files, and a report folder whose name a shell would misread.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "automation/Balance.h"
#include "flow/FlowFixture.h"

namespace numerge::automation {
namespace {

namespace fs = std::filesystem;
using flow::testing::ReadFile;
using flow::testing::TempDir;

// Each run is played twice from one seed and compared as CSV text, then its results are walked as
// a chain: levels count up from 1, and what one level leaves over must be what the next one starts
// with.
TEST(BalanceRuns, AWholeRunCarriesItsSurplusAndEndsAtItsFirstLoss) {
    BalanceSettings settings;
    settings.thinkSeconds = 2;
    settings.lastLevel = 6;
    int longRuns = 0;
    for (int game = 0; game < 6; ++game) {
        SCOPED_TRACE(game);
        const uint32_t seed = GameSeed(1, 0, game);
        const std::vector<GameResult> run = PlayBalanceRun(BalanceBot::Greedy, game, seed, settings);
        ASSERT_FALSE(run.empty());
        std::string again;
        for (const GameResult& r : PlayBalanceRun(BalanceBot::Greedy, game, seed, settings))
            again += ToCsv(r);
        std::string first;
        for (const GameResult& r : run) first += ToCsv(r);
        EXPECT_EQ(first, again);  // the seed alone decides the run
        EXPECT_EQ(run[0].carried, 0);
        for (size_t i = 0; i < run.size(); ++i) {
            EXPECT_EQ(run[i].level, static_cast<int>(i) + 1);
            if (i + 1 < run.size()) {
                // A following entry exists only after a win, so a loss can stand nowhere but at
                // the end of the run.
                EXPECT_TRUE(run[i].won);
                // The surplus goes on, less what the shop took (a refill at 100 x 2^(level div 3)).
                const int price = 100 << ((run[i].level + 1) / 3);
                // The goal of level n is 700 n - 200. Winning level 2 with 1500 points leaves 1500
                // - 1200 = 300; one refill bought for level 3 costs 100 << 1 = 200, so level 3
                // must start with 100 carried.
                EXPECT_EQ(run[i + 1].carried,
                          run[i].score - (700 * run[i].level - 200) - run[i + 1].propsBought * price);
            }
        }
        const GameResult& last = run.back();
        EXPECT_TRUE(!last.won || last.level == settings.lastLevel);
        // Counts runs of at least three levels. If every run ended at level 1, the carry check
        // above would never execute and the test would pass without having checked it.
        longRuns += run.size() > 2 ? 1 : 0;
    }
    EXPECT_GT(longRuns, 0);
}

// The three policies play the same 24 seeds at level 4, so each comparison is between bots facing
// the same game and not between lucky and unlucky ones.
TEST(BalanceRuns, StoppingAtTheGoalKeepsTheWinsThatPlayingOnLoses) {
    // At a fast pace greedy play runs its queue dry after the goal; a bot that stops there wins.
    BalanceSettings play, stop, safe;
    play.thinkSeconds = stop.thinkSeconds = safe.thinkSeconds = 1;
    play.paceSpread = stop.paceSpread = safe.paceSpread = 0.5;
    stop.policy = GoalPolicy::Stop;
    safe.policy = GoalPolicy::Safe;
    int playWins = 0, stopWins = 0, safeWins = 0, reached = 0;
    for (int game = 0; game < 24; ++game) {
        const uint32_t seed = GameSeed(3, 4, game);
        const GameResult p = PlayBalanceGame(BalanceBot::Greedy, 4, game, seed, play);
        const GameResult s = PlayBalanceGame(BalanceBot::Greedy, 4, game, seed, stop);
        const GameResult f = PlayBalanceGame(BalanceBot::Greedy, 4, game, seed, safe);
        playWins += p.won;
        stopWins += s.won;
        safeWins += f.won;
        // 2600 is the goal of level 4: 700 x 4 - 200.
        reached += s.score >= 2600;
        EXPECT_EQ(s.won, s.score >= 2600) << game;  // stopping at the goal never loses a reached goal
        EXPECT_LE(s.score, p.score + 1) << game;    // nor scores past what play on would have reached
    }
    // This follows from the per-game check above when it holds for all 24 games; the next line is
    // the one that shows stopping to be strictly better than playing on.
    EXPECT_EQ(stopWins, reached);
    EXPECT_GT(stopWins, playWins);
    EXPECT_GE(safeWins, playWins);
}

// Both settings play the same seeds and differ in paceSpread alone, so a different number of moves
// can only come from the spread.
TEST(BalanceRuns, APaceSpreadVariesTheMovesAroundTheMedian) {
    BalanceSettings fixed, spread;
    fixed.thinkSeconds = spread.thinkSeconds = 3;
    spread.paceSpread = 0.6;
    int differ = 0;
    double moves = 0;
    for (int game = 0; game < 12; ++game) {
        const uint32_t seed = GameSeed(5, 2, game);
        const GameResult f = PlayBalanceGame(BalanceBot::Greedy, 2, game, seed, fixed);
        const GameResult s = PlayBalanceGame(BalanceBot::Greedy, 2, game, seed, spread);
        differ += f.moves != s.moves;
        // A game whose queue ran dry ended for want of tiles and not of time, so its move count
        // says nothing about the pace and is left out.
        if (!s.queueRanOut) moves += s.moves;
        // With a queue that ran out, the value is compared with itself and passes; only games that
        // lasted the full time are held to 59 moves.
        EXPECT_EQ(f.moves, f.queueRanOut ? f.moves : 59) << game;  // 180 s at 3 s a move: 59 moves
    }
    // More than half of the 12 games must differ, so a spread that touches only a few games does
    // not pass.
    EXPECT_GT(differ, 6);
    EXPECT_GT(moves, 0);
}

// ---- numerge-balance as a program.

struct Program {
    pid_t pid = -1;
    fs::path out, err;
};

// Starts numerge-balance with these arguments, without a shell.
Program Start(const std::vector<std::string>& args, const fs::path& logs) {
    // The counter gives each start its own pair of log files, so programs running or read later
    // never share one. It is raised before the fork, so parent and child agree on the names.
    static int n = 0;
    Program run;
    ++n;
    run.out = logs / ("out-" + std::to_string(n) + ".txt");
    run.err = logs / ("err-" + std::to_string(n) + ".txt");
    std::vector<std::string> all{NUMERGE_BALANCE_PATH};
    all.insert(all.end(), args.begin(), args.end());
    run.pid = ::fork();
    if (run.pid == 0) {
        // From here to execv this is the child. It leaves through _exit on failure, so that the
        // test program's exit handlers and copied stdio buffers do not run a second time; 126
        // means the logs could not be opened, 127 that the program could not be executed.
        if (!std::freopen(run.out.c_str(), "w", stdout) || !std::freopen(run.err.c_str(), "w", stderr))
            ::_exit(126);
        std::vector<char*> argv;
        // The pointers refer to the strings in `all`, which must not change before execv; the list
        // has to end with a null pointer.
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return run;
}

// Blocks without a time limit and reaps the child, so call it once per started program. A death by
// signal is mapped as shells do: SIGKILL (9) gives 128 + 9 = 137, which cannot be mistaken for the
// program's own statuses 0, 1 and 2.
int Wait(const Program& run) {
    int status = 0;
    ::waitpid(run.pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs the program to its end before reading its standard error, so `err` holds the complete text.
// Each call replaces what an earlier one left there.
int Balance(const std::vector<std::string>& args, const fs::path& logs, std::string* err = nullptr) {
    const Program run = Start(args, logs);
    const int rc = Wait(run);
    if (err) *err = ReadFile(run.err);
    return rc;
}

// Splits at white space and knows no quoting, so paths, which may contain spaces, are added
// through With instead.
std::vector<std::string> Args(const std::string& words) {
    std::vector<std::string> out;
    std::istringstream in(words);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Takes `a` by value: the shared argument lists kSweep and kSlow stay as they are.
std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Counts line ends, not lines begun: "a\nb" gives 1. A game line still being written is therefore
// not counted.
size_t Lines(const fs::path& file) {
    const std::string text = ReadFile(file);
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Waits until the file has at least `lines` lines; false after a minute.
bool WaitForLines(const fs::path& file, size_t lines) {
    // 6000 waits of 10 ms make the minute. The file is looked for first because the sweep just
    // started may not have created it yet.
    for (int i = 0; i < 6000; ++i) {
        if (fs::exists(file) && Lines(file) >= lines) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The kernel lists the children of the process's main thread here. Read it while the process
// lives: once it is gone the file cannot be opened and the list comes back empty.
std::vector<pid_t> Children(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> out;
    for (pid_t child; in >> child;) out.push_back(child);
    return out;
}

// A zombie counts as gone: it has ended and only waits to be reaped. The state letter follows the
// program name in parentheses, and since that name may itself contain a parenthesis, the last one
// is searched for; in "12 (a) b) Z 1" the two characters after it lead to "Z".
bool Gone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const size_t close = text.rfind(')');
    return !stat.is_open() || text.empty() ||
           (close != std::string::npos && text.substr(close + 2, 1) == "Z");
}

// Polls for about five seconds, because workers whose sweep was killed end a little later than the
// sweep itself.
bool AllGone(const std::vector<pid_t>& pids) {
    for (int i = 0; i < 500; ++i) {
        bool gone = true;
        for (pid_t p : pids) gone &= Gone(p);
        if (gone) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The .dat names belong to kSweep, with its greedy bot at paces 1.5 and 3. Tests of another sweep
// compare a list of their own.
const char* const kReportFiles[] = {"games.csv", "levels.csv",      "report.md",
                                    "charts.gp", "greedy-1.5s.dat", "greedy-3s.dat"};

// The ASSERT leaves only this helper, not the test that called it.
void ExpectSameReport(const fs::path& a, const fs::path& b) {
    for (const char* file : kReportFiles) {
        ASSERT_TRUE(fs::exists(a / file)) << a / file;
        EXPECT_EQ(ReadFile(a / file), ReadFile(b / file)) << file;
    }
}

const std::vector<std::string> kSweep = Args(
    "--mode runs --levels 4 --games 10 --bots greedy,random --paces 1.5,3 --pace-spread 0.5 --policy safe");

// The job counts differ (3 against 2) and the shards are merged in the order 3, 1, 2, so the equal
// files also show that neither the number of workers nor the order of the arguments reaches the
// report.
TEST(BalanceSweep, ShardsMergedGiveTheReportOfOneRun) {
    TempDir logs("sweep-logs"), one("sweep-one"), shards("sweep-shards"), merged("sweep-merged");
    std::string err;
    ASSERT_EQ(Balance(With(kSweep, {"--jobs", "3", "--out", one.Str()}), logs.Path(), &err), 0) << err;
    for (const char* k : {"1/3", "2/3", "3/3"})
        ASSERT_EQ(
            Balance(With(kSweep, {"--jobs", "2", "--shard", k, "--out", shards.Str()}), logs.Path(), &err), 0)
            << err;
    EXPECT_FALSE(fs::exists(shards.Path() / "report.md"));  // a shard writes its games alone
    ASSERT_EQ(Balance({"merge", "--out", merged.Str(), (shards.Path() / "shard-3-of-3.csv").string(),
                       (shards.Path() / "shard-1-of-3.csv").string(),
                       (shards.Path() / "shard-2-of-3.csv").string()},
                      logs.Path(), &err),
              0)
        << err;
    ExpectSameReport(one.Path(), merged.Path());
    const std::string report = ReadFile(one.Path() / "report.md");
    EXPECT_NE(report.find("10 whole runs per bot and pace"), std::string::npos);
    EXPECT_NE(report.find("| greedy 1.5 s: clear / reach |"), std::string::npos);
    // Every run reaches level 1: reach 100 %.
    EXPECT_NE(report.find("| 1 | 500 | "), std::string::npos);
    EXPECT_NE(ReadFile(one.Path() / "levels.csv").find("greedy,1.5,1,10,"), std::string::npos);
}

// Starts from two good shards, derives one damaged copy per kind of fault, and expects each merge
// to fail with its own message. The good shards are then used to show that a rerun leaves an
// existing file alone.
TEST(BalanceSweep, DamagedOrMismatchedShardsAreRefusedWithTheirLineAndNothingIsWritten) {
    TempDir logs("bad-logs"), shards("bad-shards"), other("bad-other"), out("bad-out");
    std::string err;
    for (const char* k : {"1/2", "2/2"})
        ASSERT_EQ(
            Balance(With(kSweep, {"--jobs", "2", "--shard", k, "--out", shards.Str()}), logs.Path(), &err), 0)
            << err;
    // A sound file for the same slice of a sweep that differs in its policy alone, so only a
    // comparison of the settings can refuse it.
    ASSERT_EQ(
        Balance(
            With(Args("--mode runs --levels 4 --games 10 --bots greedy,random --paces 1.5,3 --pace-spread "
                      "0.5 --policy play"),
                 {"--jobs", "2", "--shard", "2/2", "--out", other.Str()}),
            logs.Path(), &err),
        0)
        << err;
    const std::string one = (shards.Path() / "shard-1-of-2.csv").string();
    const std::string two = (shards.Path() / "shard-2-of-2.csv").string();
    const std::string text = ReadFile(two);
    // Writes the copy and returns its path. It is called while the table of cases is built, so all
    // copies exist before the first merge.
    auto variant = [&](const std::string& name, const std::string& content) {
        const fs::path p = shards.Path() / name;
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    };
    const size_t row = text.find('\n', text.find("\nbot,") + 1) + 1;  // the first game line
    const size_t rowEnd = text.find('\n', row);
    std::string edited = text;
    // One field too many makes the line unreadable as a game while the rest of the file stays
    // intact.
    edited.replace(row, rowEnd - row, text.substr(row, rowEnd - row) + ",7");
    // 11 is the length of "# shard 2/2". The games stay those of slice 2 of 2, so some of them do
    // not belong to the slice now claimed.
    std::string otherShard = text;
    otherShard.replace(otherShard.find("# shard 2/2"), 11, "# shard 2/3");
    std::string twice = text + text.substr(row, rowEnd - row + 1);
    // Takes away the final line end and the last four characters before it, as a copy broken off
    // early would.
    const std::string cut = text.substr(0, text.size() - 5);
    std::string oldVersion = text;
    oldVersion.replace(oldVersion.find(NUMERGE_VERSION), std::string(NUMERGE_VERSION).size(), "0.0.1");
    const struct {
        std::vector<std::string> files;
        std::string says;
    } cases[] = {
        {{one, (other.Path() / "shard-2-of-2.csv").string()}, ":1: settings differ from those of " + one},
        {{one, variant("edited.csv", edited)}, "edited.csv:4: not a game line"},
        {{one, variant("cut.csv", cut)}, "cut.csv:"},
        {{one, variant("twice.csv", twice)}, "the game is in the file twice"},
        {{one, variant("three.csv", otherShard)}, "not to this one"},
        {{one, variant("old.csv", oldVersion)}, "old.csv:1: written by version 0.0.1"},
        {{one, one}, ":2: shard 1 is also " + one},
        {{one}, "shard 2 of 2 not given"},
        {{one, (shards.Path() / "none.csv").string()}, "none.csv: cannot be read"},
        {{one, variant("shard1.csv", ReadFile(one))}, "shard 1 is also"},
        {{variant("wrongslice.csv",
                  [&] {
                      // Relabels shard 1 as shard 2 without touching its games, so the label alone
                      // looks right and the fault shows only when a game is checked against its
                      // slice.
                      std::string t = ReadFile(one);
                      t.replace(t.find("# shard 1/2"), 11, "# shard 2/2");
                      return t;
                  }()),
          two},
         "wrongslice.csv:4: the game belongs to shard 1 of 2, not to this one"},
    };
    // All cases share one output folder, which must stay without a report throughout.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        EXPECT_EQ(Balance(With({"merge", "--out", out.Str()}, c.files), logs.Path(), &err), 1);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(out.Path() / "report.md"));
    }
    // A shard file is never overwritten: a second run without --resume is refused and changes nothing.
    EXPECT_EQ(Balance(With(kSweep, {"--shard", "2/2", "--out", shards.Str()}), logs.Path(), &err), 2);
    EXPECT_NE(err.find("holds the games of an earlier run; --resume continues it"), std::string::npos) << err;
    EXPECT_EQ(ReadFile(two), text);
    // Nor continued with other settings.
    EXPECT_EQ(
        Balance(
            With(Args("--mode runs --levels 5 --games 10 --bots greedy,random --paces 1.5,3 --pace-spread "
                      "0.5 --policy safe"),
                 {"--shard", "2/2", "--resume", "--out", shards.Str()}),
            logs.Path(), &err),
        1);
    EXPECT_NE(err.find(":1: the games there were played with other settings"), std::string::npos) << err;
    EXPECT_EQ(ReadFile(two), text);
}

// A slower sweep, so that a signal lands while the workers play.
const std::vector<std::string> kSlow = Args("--levels 2 --games 12 --bots solver --solver-taps 300");

// Shard 1 is killed midway, damaged further and resumed; merged with shard 2 it must equal a sweep
// that was never interrupted.
TEST(BalanceSweep, AKilledShardResumedMergesToTheSameReport) {
    TempDir logs("kill-logs"), whole("kill-whole"), shards("kill-shards"), merged("kill-merged");
    std::string err;
    ASSERT_EQ(Balance(With(kSlow, {"--jobs", "2", "--out", whole.Str()}), logs.Path(), &err), 0) << err;
    const fs::path file = shards.Path() / "shard-1-of-2.csv";
    const Program run =
        Start(With(kSlow, {"--jobs", "2", "--shard", "1/2", "--out", shards.Str()}), logs.Path());
    // Three heading lines and one game: the workers are running and at least one result has been
    // saved.
    ASSERT_TRUE(WaitForLines(file, 4));
    // Must come before the kill, after which the process no longer lists its children.
    const std::vector<pid_t> workers = Children(run.pid);
    // SIGKILL cannot be caught, so the sweep has no chance to stop its workers; they have to end
    // by themselves.
    ASSERT_EQ(::kill(run.pid, SIGKILL), 0);
    EXPECT_EQ(Wait(run), 128 + SIGKILL);
    EXPECT_TRUE(AllGone(workers));  // the workers do not outlive their sweep
    const size_t kept = Lines(file);
    // 12 games at 2 levels are 24, half of them in this shard. With 15 lines there would be
    // nothing left to resume and the test would prove nothing.
    ASSERT_LT(kept, 3u + 12u) << "the shard finished before it was killed";
    // The fragment has no line end. Resuming has to drop it and play that game anew, which the
    // exact count of 15 lines below confirms.
    std::ofstream(file, std::ios::app) << "solver,2,1,";  // and a line cut off mid-write
    ASSERT_EQ(Balance(With(kSlow, {"--jobs", "2", "--shard", "1/2", "--resume", "--out", shards.Str()}),
                      logs.Path(), &err),
              0)
        << err;
    EXPECT_EQ(Lines(file), 3u + 12u);
    // No file of shard 2 exists yet, so this also shows that --resume may be given on a first run.
    ASSERT_EQ(Balance(With(kSlow, {"--jobs", "1", "--shard", "2/2", "--resume", "--out", shards.Str()}),
                      logs.Path(), &err),
              0)
        << err;
    ASSERT_EQ(Balance({"merge", "--out", merged.Str(), file.string(),
                       (shards.Path() / "shard-2-of-2.csv").string()},
                      logs.Path(), &err),
              0)
        << err;
    for (const char* f : {"games.csv", "levels.csv", "report.md", "solver-2s.dat"})
        EXPECT_EQ(ReadFile(whole.Path() / f), ReadFile(merged.Path() / f)) << f;
}

// Unlike SIGKILL, SIGTERM can be handled: the sweep must end with its own status 1, not with the
// 143 that Wait gives for a process killed by signal 15.
TEST(BalanceSweep, SigtermStopsTheWorkersAndKeepsTheirGamesForResume) {
    TempDir logs("term-logs"), whole("term-whole"), out("term-out");
    std::string err;
    ASSERT_EQ(Balance(With(kSlow, {"--jobs", "2", "--out", whole.Str()}), logs.Path(), &err), 0) << err;
    // A sweep without --shard collects its games here until it completes; the file must be gone
    // once the report is written.
    const fs::path partial = out.Path() / "games.partial.csv";
    const Program run = Start(With(kSlow, {"--jobs", "2", "--out", out.Str()}), logs.Path());
    ASSERT_TRUE(WaitForLines(partial, 4));
    const std::vector<pid_t> workers = Children(run.pid);
    ASSERT_EQ(workers.size(), 2u);
    ASSERT_EQ(::kill(run.pid, SIGTERM), 0);
    EXPECT_EQ(Wait(run), 1);
    for (pid_t w : workers) EXPECT_TRUE(Gone(w)) << w;  // stopped and reaped before the sweep ended
    EXPECT_NE(ReadFile(run.err).find("stopped by signal 15"), std::string::npos) << ReadFile(run.err);
    EXPECT_FALSE(fs::exists(out.Path() / "report.md"));
    // 24 games and three heading lines would mean that the sweep had finished before the signal
    // came.
    ASSERT_LT(Lines(partial), 3u + 24u);
    EXPECT_EQ(Balance(With(kSlow, {"--jobs", "2", "--out", out.Str()}), logs.Path(), &err), 2);
    EXPECT_NE(err.find("--resume continues it"), std::string::npos) << err;
    // Continues with three workers what two began: the job count is not among the settings that
    // must match.
    ASSERT_EQ(Balance(With(kSlow, {"--jobs", "3", "--resume", "--out", out.Str()}), logs.Path(), &err), 0)
        << err;
    EXPECT_FALSE(fs::exists(partial));
    for (const char* f : {"games.csv", "levels.csv", "report.md"})
        EXPECT_EQ(ReadFile(whole.Path() / f), ReadFile(out.Path() / f)) << f;
}

// Kills one worker and leaves the sweep itself alone, which must still finish with status 0 and
// the same report, without any --resume.
TEST(BalanceSweep, ADeadWorkerCostsOnlyItsGamesWhichANewWorkerPlays) {
    TempDir logs("dead-logs"), whole("dead-whole"), out("dead-out");
    std::string err;
    ASSERT_EQ(Balance(With(kSlow, {"--jobs", "2", "--out", whole.Str()}), logs.Path(), &err), 0) << err;
    const Program run = Start(With(kSlow, {"--jobs", "2", "--out", out.Str()}), logs.Path());
    ASSERT_TRUE(WaitForLines(out.Path() / "games.partial.csv", 4));
    const std::vector<pid_t> workers = Children(run.pid);
    ASSERT_FALSE(workers.empty());
    ASSERT_EQ(::kill(workers[0], SIGKILL), 0);
    ASSERT_EQ(Wait(run), 0) << ReadFile(run.err);
    EXPECT_NE(ReadFile(run.err).find("a worker ended (killed by signal 9)"), std::string::npos)
        << ReadFile(run.err);
    for (const char* f : {"games.csv", "levels.csv", "report.md"})
        EXPECT_EQ(ReadFile(whole.Path() / f), ReadFile(out.Path() / f)) << f;
}

TEST(BalanceSweep, AReportFolderNamedLikeAShellCommandIsJustAFolder) {
    TempDir logs("shell-logs"), base("shell-base");
    // Each way of running a command (substitution, backticks, semicolon) names its own file, so a
    // failure tells which one was carried out; the apostrophe would end a single-quoted string.
    const fs::path strange = base.Path() / "it's $(touch pwned) `touch pwned2`; touch pwned3";
    const fs::path cwd = fs::current_path();
    // The touch commands use relative names, so a shell started by the program would leave its
    // files in this folder, where the end of the test looks for them.
    fs::current_path(base.Path());
    std::string err;
    // EXPECT and not ASSERT: an early return would skip the line that restores the working folder
    // for the tests that follow.
    EXPECT_EQ(Balance(With(Args("--levels 2 --games 2 --bots greedy"), {"--out", strange.string()}),
                      logs.Path(), &err),
              0)
        << err;
    fs::current_path(cwd);
    EXPECT_TRUE(fs::exists(strange / "report.md"));
    // Without gnuplot there are no pictures to check; with it, both must have been drawn into the
    // oddly named folder.
    if (err.find("gnuplot is not installed") == std::string::npos) {
        EXPECT_GT(fs::file_size(strange / "clear.png"), 1000u);
        EXPECT_GT(fs::file_size(strange / "reach.png"), 1000u);
    }
    for (const char* p : {"pwned", "pwned2", "pwned3"}) EXPECT_FALSE(fs::exists(base.Path() / p)) << p;
}

}  // namespace
}  // namespace numerge::automation
