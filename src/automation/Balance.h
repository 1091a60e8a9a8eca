#pragma once
// The balance report: bots play many games on the solver's exact model of the play screen (same
// merges, refills and queue, no views), each game deterministic by its seed, and the results are
// summed up per bot, pace and level.
//
// A bot is a skill (random: any cell; greedy: the best immediate merge; solver: the hint's search),
// a pace (seconds of level clock per move, drawn for every move from a log-normal distribution
// around the pace's median) and a policy for the time after the goal is reached (play on, stop
// tapping, or only tap where a merge gives the number back).
//
// A single-level game of level L starts as a new run reaching that level would: the level's
// generated board, five queued numbers, the clock at 180 s and no score carried in. A whole run
// starts at level 1 and goes on as a player's does: the surplus over the goal is carried into the
// next level, the queue is topped up, the cells below the new level's range are drawn again and
// the board settles; between levels the bot buys a refill prop in the shop when its surplus is at
// least twice the price; props it has left go with it. A run ends at the first lost level (no
// revive) or after its last level.
//
// The level clock stands still while a move plays out; a level is won when the clock runs out with
// the score at or above 700 L - 200, and lost when a move settles with the queue empty. A bot with a
// refill prop left uses it instead of a move that would empty the queue.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Solver.h"

namespace numerge::automation {

enum class BalanceBot { Random, Greedy, Solver };
const char* BotName(BalanceBot bot);
bool ParseBot(const std::string& name, BalanceBot& bot);

// What a bot does once its score has reached the goal.
enum class GoalPolicy {
    Play,  // goes on tapping as before
    Stop,  // stops tapping and lets the clock run out
    Safe,  // taps only where a merge follows (the queue keeps its length), else waits
};
const char* PolicyName(GoalPolicy policy);
bool ParsePolicy(const std::string& name, GoalPolicy& policy);

struct BalanceSettings {
    double thinkSeconds = 2.0;  // the pace: median level-clock time a move takes the player
    double paceSpread = 0;      // standard deviation of ln(seconds per move); 0: every move alike
    GoalPolicy policy = GoalPolicy::Play;
    int refills = 1;  // refill props a game (or a whole run) starts with
    // Taps the solver bot may play out per move: the hint's own search, with the hint's own bound
    // unless asked otherwise.
    long solverNodes = core::kHintNodeBudget;
    int lastLevel = 10;  // a whole run ends after winning this level
};

struct GameResult {
    BalanceBot bot = BalanceBot::Random;
    std::string pace = "2";  // the pace's median seconds per move, as the settings write it
    int level = 1;
    int game = 0;  // the game's number (of a whole run: the run's, the same on each of its levels)
    uint32_t seed = 0;
    bool won = false;
    bool queueRanOut = false;
    int score = 0;    // at time-up, or when the queue ran out (carried score included)
    int carried = 0;  // score carried in from the level before
    int moves = 0;
    int merges = 0;
    double minutes = 0;  // of level clock played
    int propsUsed = 0;
    int propsBought = 0;   // in the shop before the level
    int longestChain = 0;  // most merges of one tap
};

// The seed of game `game` of level `level` (every bot meets the same games); whole runs use level 0.
uint32_t GameSeed(uint32_t baseSeed, int level, int game);
GameResult PlayBalanceGame(BalanceBot bot, int level, int game, uint32_t seed,
                           const BalanceSettings& settings);
// A whole run from level 1: one result per level played, the last one lost or of the last level.
std::vector<GameResult> PlayBalanceRun(BalanceBot bot, int game, uint32_t seed,
                                       const BalanceSettings& settings);

// Seconds of level clock a pace's text stands for ("1.5"); false for anything else.
bool ParsePace(const std::string& text, double& seconds);
// The text of a pace as reports and files write it.
std::string PaceText(double seconds);

std::string CsvHeader();
std::string ToCsv(const GameResult& r);
// Reads a line written by ToCsv; false for anything else.
bool FromCsv(const std::string& line, GameResult& r);

struct LevelSummary {
    BalanceBot bot = BalanceBot::Random;
    std::string pace;
    int level = 1;
    int games = 0;  // games (or runs) that played the level
    int wins = 0;
    double winRate = 0, winLow = 0, winHigh = 0;  // Wilson 95 % interval
    double reach = 0;  // chance of a run to reach the level: measured, or the product of the rates before
    double meanScore = 0, q1 = 0, median = 0, q3 = 0;
    double mergesPerMinute = 0;
    double propsUsed = 0;  // per game
    int longestChain = 0;
    double meanLongestChain = 0;
    int queueRanOut = 0;
};

// The Wilson score interval (z = 1.96) of `wins` in `games`.
void WilsonInterval(int wins, int games, double& low, double& high);

// Per bot, pace and level, in the order of the first result of each. `runs`: the number of whole
// runs per bot and pace (reach measured against it); 0 for single-level games (reach estimated).
std::vector<LevelSummary> Summarise(const std::vector<GameResult>& results, int runs = 0);

}  // namespace numerge::automation
