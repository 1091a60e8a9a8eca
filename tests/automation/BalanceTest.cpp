// The balance report: its figures per level, games that depend on their seed alone, bots that play
// as they are named, and numerge-balance's report folder and bad options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "automation/Balance.h"
#include "flow/FlowFixture.h"

namespace numerge::automation {
namespace {

using flow::testing::ReadFile;
using flow::testing::TempDir;

// Covers the balance tool from two sides: in process, by calling Summarise, the CSV conversion and
// PlayBalanceGame directly, and from outside, by running the program through the shell. The
// program tests go through RunBalance, which leaves both output streams in a log folder, so a test
// checks the exit status first and then reads those logs or the report files. Each test makes its
// own input and temporary folders, so the tests can run in any order.
TEST(Balance, FiguresPerLevel) {
    std::vector<GameResult> games;
    for (int i = 0; i < 10; ++i) {
        GameResult g;
        g.bot = BalanceBot::Greedy;
        g.level = 2;
        g.game = i;
        g.won = i < 3;
        // The scores are evenly spaced so the quartiles can be worked out by hand: position 0.25 *
        // 9 = 2.25 lies a quarter of the way from 300 to 400, giving 325. In the same way 4.5
        // gives 550 and 6.75 gives 775.
        g.score = 100 * (i + 1);  // 100 ... 1000
        g.merges = 6;
        g.minutes = 3;
        g.propsUsed = i % 2;
        g.longestChain = i;
        g.queueRanOut = i == 9;
        games.push_back(g);
    }
    const std::vector<LevelSummary> rows = Summarise(games);
    ASSERT_EQ(rows.size(), 1u);
    const LevelSummary& s = rows[0];
    EXPECT_EQ(s.games, 10);
    EXPECT_EQ(s.wins, 3);
    EXPECT_DOUBLE_EQ(s.winRate, 0.3);
    // With p = 0.3, n = 10 and z = 1.96 the centre is 0.3555 and the half width 0.2477, hence
    // 0.1078 and 0.6032. The interval is not symmetric around 0.3.
    EXPECT_NEAR(s.winLow, 0.1078, 1e-4);  // Wilson 95 % interval of 3 in 10
    EXPECT_NEAR(s.winHigh, 0.6032, 1e-4);
    EXPECT_DOUBLE_EQ(s.meanScore, 550);
    EXPECT_DOUBLE_EQ(s.q1, 325);
    EXPECT_DOUBLE_EQ(s.median, 550);
    EXPECT_DOUBLE_EQ(s.q3, 775);
    // Sixty merges in thirty minutes.
    EXPECT_DOUBLE_EQ(s.mergesPerMinute, 2);
    EXPECT_DOUBLE_EQ(s.propsUsed, 0.5);
    // The largest value over the games, not their mean, which would be 4.5.
    EXPECT_EQ(s.longestChain, 9);
    EXPECT_EQ(s.queueRanOut, 1);

    GameResult back;
    // The round trip is compared as CSV text, so every column that is written must also be read
    // back.
    ASSERT_TRUE(FromCsv(ToCsv(games[4]), back));
    EXPECT_EQ(ToCsv(back), ToCsv(games[4]));
    EXPECT_FALSE(FromCsv("wizard,1,2", back));
}

TEST(Balance, AGameDependsOnItsSeedAloneAndTheBotsPlayAsNamed) {
    BalanceSettings settings;
    settings.solverNodes = 100;
    int random = 0, greedy = 0;
    for (int game = 0; game < 4; ++game) {
        // Both bots get the same seed for a game, so the score comparison at the end is made on
        // equal deals.
        const uint32_t seed = GameSeed(1, 1, game);
        const GameResult g = PlayBalanceGame(BalanceBot::Greedy, 1, game, seed, settings);
        // The second play has identical arguments; any state left over from the first one would
        // show up as a different CSV line.
        EXPECT_EQ(ToCsv(PlayBalanceGame(BalanceBot::Greedy, 1, game, seed, settings)), ToCsv(g));
        EXPECT_GT(g.moves, 0);
        EXPECT_LE(g.minutes, 3.0);
        greedy += g.score;
        random += PlayBalanceGame(BalanceBot::Random, 1, game, seed, settings).score;
    }
    // A change of the middle argument alone has to give another seed.
    EXPECT_NE(GameSeed(1, 1, 0), GameSeed(1, 2, 0));
    EXPECT_GT(greedy, 4 * random);  // aiming at merges scores far more than tapping anywhere
}

// Runs the program and returns its exit status, or -1 when the shell did not exit normally. The
// arguments reach the shell unquoted and are split at spaces. Each run overwrites out.txt and
// err.txt, so a test must read them before the next run.
int RunBalance(const std::string& args, const TempDir& logs) {
    const std::string command = std::string(NUMERGE_BALANCE_PATH) + " " + args + " >" +
                                (logs.Path() / "out.txt").string() + " 2>" +
                                (logs.Path() / "err.txt").string();
    const int rc = std::system(command.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(Balance, TheProgramWritesTheSameReportWithAnyNumberOfWorkers) {
    TempDir logs("balance-logs"), one("balance-one"), three("balance-three");
    // Three bots on two levels with three games each make 18 games.
    const std::string games = "--levels 2 --games 3 --bots greedy,random,solver --solver-taps 60 --out ";
    ASSERT_EQ(RunBalance(games + one.Str() + " --jobs 1", logs), 0) << ReadFile(logs.Path() / "err.txt");
    ASSERT_EQ(RunBalance(games + three.Str() + " --jobs 3", logs), 0) << ReadFile(logs.Path() / "err.txt");
    const std::string csv = ReadFile(one.Path() / "games.csv");
    // Neither the number of workers nor the output folder may leave a trace in this file, and the
    // lines must come in the same order however the games were shared out.
    EXPECT_EQ(csv, ReadFile(three.Path() / "games.csv"));
    // The settings line, the shard line and the column names, then one line a game.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3 + 3 * 2 * 3);
    EXPECT_EQ(
        csv.rfind(std::string("# numerge-balance ") + NUMERGE_VERSION + " --mode levels --levels 2 --games 3",
                  0),
        0u)
        << csv.substr(0, 200);
    const std::string report = ReadFile(three.Path() / "report.md");
    for (const char* part : {"## Level 1 (goal 500)", "## Level 2 (goal 1200)", "| greedy | 2 s | 3 |",
                             "| solver | 2 s | 3 |", "## Hardest levels", "clear.png", "reach.png"})
        EXPECT_NE(report.find(part), std::string::npos) << part;
    // The worker count is written to run.txt, which is why that file is missing from the
    // comparison below.
    EXPECT_NE(ReadFile(three.Path() / "run.txt").find("3 worker processes"), std::string::npos);
    for (const char* file : {"levels.csv", "report.md", "charts.gp", "greedy-2s.dat"})
        EXPECT_EQ(ReadFile(one.Path() / file), ReadFile(three.Path() / file)) << file;
}

TEST(Balance, BadOptionsAreRefused) {
    TempDir logs("balance-bad");
    const std::pair<const char*, const char*> cases[] = {
        {"--levels 0", "--levels needs a number from 1"},
        {"--games many", "--games needs a number"},
        {"--bots greedy,wizard", "unknown bot 'wizard'"},
        {"--jobs 0", "--jobs needs a number from 1"},
        {"--think -1", "--think needs a number"},
        {"--colour blue", "--colour"},
        {"--out /proc/numerge-balance", "cannot write the report folder"},
        {"--mode weekly", "--mode needs levels or runs"},
        {"--paces 1.5,0", "--paces needs numbers from 0.05 to 180, not '0'"},
        {"--think 2 --paces 3", "--think and --paces cannot be used together"},
        {"--policy later", "--policy needs play, stop or safe"},
        {"--shard 3/2", "--shard needs K/N with 1 <= K <= N"},
        {"--shard 1", "--shard needs K/N"},
        {"merge", "no games files given"},
        {"merge --colour", "unknown option '--colour'"},
    };
    // Each round checks the message as well as the status, since status 2 alone would not tell
    // which option was refused.
    for (const auto& [args, says] : cases) {
        SCOPED_TRACE(args);
        EXPECT_EQ(RunBalance(args, logs), 2);
        EXPECT_NE(ReadFile(logs.Path() / "err.txt").find(says), std::string::npos)
            << ReadFile(logs.Path() / "err.txt");
    }
}

}  // namespace
}  // namespace numerge::automation
