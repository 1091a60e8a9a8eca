#pragma once
// The balance report: bots play many single levels on the solver's exact model of the play screen
// (same merges, refills and queue, no views), each game deterministic by its seed, and the results
// are summed up per bot and level.
//
// A game of level L starts as a new run reaching that level would: the level's generated board,
// five queued numbers, the clock at 180 s and no score carried in. Each move costs the bot its
// thinking time on the level clock (the clock stands still while a move plays out). The level is
// won when the clock runs out with the score at or above 700 L - 200; it is lost when a move
// settles with the queue empty. A bot with a refill prop left uses it instead of a move that would
// empty the queue.
#include <cstdint>
#include <string>
#include <vector>

namespace numerge::automation {

enum class BalanceBot { Random, Greedy, Solver };
const char* BotName(BalanceBot bot);
bool ParseBot(const std::string& name, BalanceBot& bot);

struct BalanceSettings {
    double thinkSeconds = 2.0;  // level-clock time a move takes the player
    int refills = 1;            // refill props each game starts with
    long solverNodes = 2000;    // taps the solver may play out per move (the same on every machine)
    int solverSamples = 2;
};

struct GameResult {
    BalanceBot bot = BalanceBot::Random;
    int level = 1;
    int game = 0;
    uint32_t seed = 0;
    bool won = false;
    bool queueRanOut = false;
    int score = 0;  // at time-up, or when the queue ran out
    int moves = 0;
    int merges = 0;
    double minutes = 0;  // of level clock played
    int propsUsed = 0;
    int longestChain = 0;  // most merges of one tap
};

// The seed of game `game` of level `level` (every bot meets the same games).
uint32_t GameSeed(uint32_t baseSeed, int level, int game);
GameResult PlayBalanceGame(BalanceBot bot, int level, int game, uint32_t seed,
                           const BalanceSettings& settings);

std::string CsvHeader();
std::string ToCsv(const GameResult& r);
// Reads a line written by ToCsv; false for anything else.
bool FromCsv(const std::string& line, GameResult& r);

struct LevelSummary {
    BalanceBot bot = BalanceBot::Random;
    int level = 1;
    int games = 0;
    int wins = 0;
    double winRate = 0, winLow = 0, winHigh = 0;  // Wilson 95 % interval
    double meanScore = 0, q1 = 0, median = 0, q3 = 0;
    double mergesPerMinute = 0;
    double propsUsed = 0;  // per game
    int longestChain = 0;
    double meanLongestChain = 0;
    int queueRanOut = 0;
};

std::vector<LevelSummary> Summarise(const std::vector<GameResult>& results);

}  // namespace numerge::automation
