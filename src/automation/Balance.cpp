/*
 * Plays simulated games with a bot and turns the results into CSV lines and statistics.
 * PlayBalanceGame and PlayBalanceRun seed a RunState, deal a start position and hand both to
 * PlayLevel, which spends the level clock move by move until the level is decided. A run keeps the
 * same RunState from level to level, so its board, queue, props, score and random streams carry
 * on. Summarise groups the results by bot, pace text and level, whether they come straight from
 * play or were read back by FromCsv.
 */
#include "automation/Balance.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <sstream>
#include <tuple>
#include <type_traits>

#include "core/RandomHelper.h"
#include "core/Solver.h"
#include "platform/services/NumberText.h"

namespace numerge::automation {

using core::BoardPos;
using core::SeededRefill;
using core::SolverPosition;

namespace {

// ParsePace's upper limit of 180 and FromCsv's limit of 3.0 minutes repeat this length as
// literals, so a change here has to reach them too.
constexpr double kLevelSeconds = 180.0;

// Level 1 asks for 500, level 2 for 1200, and each further level for 700 more.
int Goal(int level) {
    return 700 * level - 200;
}

// Quantile by linear interpolation between the order statistics.
double Quantile(std::vector<int> v, double q) {
    // Without this return, size() - 1 would wrap around to a huge unsigned number.
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // For 10, 20, 40, 80 and q = 0.25 the position is 0.75, so the result lies three quarters of
    // the way from 10 to 20: 17.5. At q = 1 or with a single value, hi is held at the last
    // element.
    const double at = q * static_cast<double>(v.size() - 1);
    const size_t lo = static_cast<size_t>(std::floor(at));
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (at - static_cast<double>(lo)) * (v[hi] - v[lo]);
}

}  // namespace

const char* BotName(BalanceBot bot) {
    switch (bot) {
        case BalanceBot::Random:
            return "random";
        case BalanceBot::Greedy:
            return "greedy";
        case BalanceBot::Solver:
            return "solver";
    }
    // Reached only by a value outside the enumerators; ParseBot refuses this text.
    return "?";
}

const char* PolicyName(GoalPolicy policy) {
    switch (policy) {
        case GoalPolicy::Play:
            return "play";
        case GoalPolicy::Stop:
            return "stop";
        case GoalPolicy::Safe:
            return "safe";
    }
    return "?";
}

bool ParsePolicy(const std::string& name, GoalPolicy& policy) {
    // Compares with PolicyName, so the spelling lives in one place, but a new policy must be added
    // to this list to be readable. On failure the caller's value stays as it was.
    for (GoalPolicy p : {GoalPolicy::Play, GoalPolicy::Stop, GoalPolicy::Safe})
        if (name == PolicyName(p)) {
            policy = p;
            return true;
        }
    return false;
}

bool ParseBot(const std::string& name, BalanceBot& bot) {
    for (BalanceBot b : {BalanceBot::Random, BalanceBot::Greedy, BalanceBot::Solver})
        if (name == BotName(b)) {
            bot = b;
            return true;
        }
    return false;
}

uint32_t GameSeed(uint32_t baseSeed, int level, int game) {
    // The standard fixes how seed_seq mixes its input, so the same three numbers give the same
    // seed with any library.
    std::seed_seq seq{baseSeed, static_cast<uint32_t>(level), static_cast<uint32_t>(game)};
    uint32_t out = 0;
    seq.generate(&out, &out + 1);
    return out;
}

bool ParsePace(const std::string& text, double& seconds) {
    double value = 0;
    // The comparisons are negated so that NaN is refused as well: it fails both of them. The
    // output is written only on success.
    if (!platform::ParseFloating(text, value) || !(value >= 0.05) || !(value <= 180)) return false;
    seconds = value;
    return true;
}

// Default stream formatting gives up to six significant digits and no trailing zeros: 2.0 becomes
// "2", 1.5 stays "1.5". The text identifies a player in Summarise, so paces that print alike are
// grouped together.
std::string PaceText(double seconds) {
    std::ostringstream s;
    s << seconds;
    return s.str();
}

namespace {

// What goes on from one level of a run to the next: the board, the queue, the game's own draws, the
// bot's own choices, the score and the props.
struct RunState {
    // Three generators from one seed, kept apart by different XOR constants. Drawing a pace or a
    // random cell therefore never advances the stream that deals the board and refills.
    explicit RunState(uint32_t seed) : draw(seed), choice(seed ^ 0x5bd1e995u), pace(seed ^ 0x27d4eb2fu) {}
    SeededRefill draw;    // the game's own draws: board, queue, refills
    std::mt19937 choice;  // the bot's own choices, apart from the game's
    std::mt19937 pace;    // how long each move takes the bot
    SolverPosition p;
    int refills = 0;
    int score = 0;
};

// Seconds of level clock the next move takes: log-normal around the median (Box-Muller over two
// 32-bit draws, so that every machine draws alike), kept within a quarter second and half a minute.
double NextThink(RunState& s, const BalanceSettings& settings) {
    // Without a spread nothing is drawn and the quarter-second floor does not apply, so a pace of
    // 0.05 is used as given.
    if (settings.paceSpread <= 0) return settings.thinkSeconds;
    // Adding 1 keeps u1 above zero, where the logarithm would be infinite; the divisor, 2^32 + 1,
    // keeps it below 1.
    const double u1 = (static_cast<double>(s.pace()) + 1.0) / 4294967297.0;
    const double u2 = static_cast<double>(s.pace()) / 4294967296.0;
    const double z = std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    // z = 0 gives the median itself. With a median of 2 s and a spread of 0.5, z = 1 gives 2 *
    // e^0.5, about 3.3 s.
    return std::clamp(settings.thinkSeconds * std::exp(settings.paceSpread * z), 0.25, 30.0);
}

BoardPos ChooseTap(BalanceBot bot, RunState& s, const BalanceSettings& settings) {
    auto anyCell = [&s] {
        const int row = core::RandomHelper::Draw(s.choice, 0, 6);
        return BoardPos{row, core::RandomHelper::Draw(s.choice, 0, 6)};
    };
    if (bot == BalanceBot::Random) return anyCell();
    // value_or evaluates its argument first, so a cell is drawn from s.choice even when a tap was
    // found. Making this lazy would shift the bot's later fallback cells.
    if (bot == BalanceBot::Greedy) return core::GreedyTap(s.p).value_or(anyCell());
    // The hint's own search: the bot taps what the hint button would show.
    core::SolverOptions o;
    o.nodeBudget = settings.solverNodes;
    return core::Solve(s.p, o).tap.value_or(anyCell());
}

// Plays the level from the state's board and queue until it is decided.
GameResult PlayLevel(BalanceBot bot, RunState& s, int game, uint32_t seed, const BalanceSettings& settings) {
    GameResult r;
    r.bot = bot;
    r.pace = PaceText(settings.thinkSeconds);
    r.level = s.p.level;
    r.game = game;
    r.seed = seed;
    r.carried = s.score;
    const int goal = Goal(s.p.level);
    double clock = kLevelSeconds;
    for (;;) {
        // No more moves are made, but the whole level time counts as played: a clock of 0 gives 3
        // minutes below.
        if (s.score >= goal && settings.policy == GoalPolicy::Stop) {
            clock = 0;
            r.won = true;
            break;
        }
        // Time is charged before the tap, and a move that uses up the clock is not played. At a
        // steady 2 s, the 90th charge brings 180 s to zero, so 89 moves are made.
        clock -= NextThink(s, settings);
        if (clock <= 0) {
            r.won = s.score >= goal;
            break;
        }
        const BoardPos tap = ChooseTap(bot, s, settings);
        if (s.score >= goal && settings.policy == GoalPolicy::Safe) {
            // The trial runs on a copy of the generator, so it uses up none of the game's draws.
            // Its thinking time is already off the clock, so a waiting bot still reaches the end
            // of the level.
            SeededRefill probe = s.draw;
            if (core::PlayTap(s.p, tap, probe).merges.empty()) continue;  // waits for a better moment
        }
        // The last number on a tap that merges nothing would end the run: a refill first.
        if (s.p.queue.size() == 1 && s.refills > 0) {
            // Again a trial on a copy. If nothing merges, the queue is filled from the real
            // stream, and the tap chosen before the refill is then played.
            SeededRefill probe = s.draw;
            if (core::PlayTap(s.p, tap, probe).merges.empty()) {
                --s.refills;
                ++r.propsUsed;
                while (s.p.queue.size() < static_cast<size_t>(core::kQueueLength))
                    s.p.queue.push_back(s.draw.QueueValue(s.p.level));
            }
        }
        const core::TapOutcome o = core::PlayTap(s.p, tap, s.draw);
        ++r.moves;
        r.merges += static_cast<int>(o.merges.size());
        r.longestChain = std::max(r.longestChain, static_cast<int>(o.merges.size()));
        s.score += o.score;
        s.p = o.after;
        // Running out of numbers loses the level even when the score has reached the goal.
        if (s.p.queue.empty()) {
            r.queueRanOut = true;
            r.won = false;
            break;
        }
    }
    r.score = s.score;
    // The last charge can push the clock below zero; without the max, minutes could exceed 3 and
    // FromCsv would refuse the line.
    r.minutes = (kLevelSeconds - std::max(clock, 0.0)) / 60.0;
    return r;
}

// Takes the first draws from s.draw, so a seed and a level fix the starting board and queue for
// every bot.
void StartLevel(RunState& s, int level) {
    s.p = core::StartPosition(level, s.draw);
}

// The shop's price of any prop once `level` is reached: 100 x 2^(level div 3).
long PropPrice(int level) {
    // Integer division sets the steps: levels 1 and 2 cost 100, 3 to 5 cost 200, 9 costs 800. The
    // cap at 40 bounds the shift for very high levels.
    return 100L << std::min(level / 3, 40);
}

}  // namespace

GameResult PlayBalanceGame(BalanceBot bot, int level, int game, uint32_t seed,
                           const BalanceSettings& settings) {
    RunState s(seed);
    StartLevel(s, level);
    s.refills = settings.refills;
    return PlayLevel(bot, s, game, seed, settings);
}

std::vector<GameResult> PlayBalanceRun(BalanceBot bot, int game, uint32_t seed,
                                       const BalanceSettings& settings) {
    std::vector<GameResult> levels;
    RunState s(seed);
    StartLevel(s, 1);
    s.refills = settings.refills;
    int bought = 0, carried = 0;
    for (;;) {
        GameResult r = PlayLevel(bot, s, game, seed, settings);
        r.propsBought = bought;
        // Replaces the value PlayLevel took from s.score, which already includes the points from
        // settling.
        r.carried = carried;  // what merges as the board settles counts to the level's own score
        levels.push_back(r);
        if (!r.won || r.level >= settings.lastLevel) break;
        // The victory dialog takes the goal off and raises the level; the shop sells at the new
        // level's price.
        s.score -= Goal(s.p.level);
        // s.p.level still names the level just won; the goal taken off and the next level both
        // depend on that, so it is raised only after the purchase.
        const int next = s.p.level + 1;
        bought = 0;
        // Winning level 2 with 1650 leaves 450 over the goal. The price at level 3 is 200, and 450
        // covers it twice, so the bot pays and carries 250. A surplus of 399 would buy nothing.
        if (s.score >= 2 * PropPrice(next)) {
            s.score -= static_cast<int>(PropPrice(next));
            ++s.refills;
            bought = 1;
        }
        carried = s.score;
        // The next level: the queue topped up, the cells below its range drawn again (row by row),
        // then the board settles and what merges there scores.
        s.p.level = next;
        // Queue, cells and settling all draw from the same stream, so changing their order would
        // change the rest of the run for a given seed.
        while (s.p.queue.size() < static_cast<size_t>(core::kQueueLength))
            s.p.queue.push_back(s.draw.QueueValue(next));
        for (int row = 0; row < core::kBoardRows; ++row)
            for (int col = 0; col < core::kBoardCols; ++col)
                if (s.p.board[row][col] < core::LowestCellValue(next))
                    s.p.board[row][col] = s.draw.CellValue(next);
        const core::TapOutcome settled = core::SettleBoard(s.p, s.draw);
        s.score += settled.score;
        s.p = settled.after;
    }
    return levels;
}

std::string CsvHeader() {
    // The 15 names follow the order in which ToCsv writes and FromCsv indexes the fields; a new
    // column must be added in all three.
    return "bot,pace,level,game,seed,won,queue_ran_out,score,carried,moves,merges,minutes,props_used,"
           "props_bought,longest_chain";
}

std::string ToCsv(const GameResult& r) {
    std::ostringstream out;
    // minutes is written with six significant digits, so a value read back can differ slightly
    // from the one played.
    out << BotName(r.bot) << ',' << r.pace << ',' << r.level << ',' << r.game << ',' << r.seed << ','
        << (r.won ? 1 : 0) << ',' << (r.queueRanOut ? 1 : 0) << ',' << r.score << ',' << r.carried << ','
        << r.moves << ',' << r.merges << ',' << r.minutes << ',' << r.propsUsed << ',' << r.propsBought << ','
        << r.longestChain;
    return out.str();
}

bool FromCsv(const std::string& line, GameResult& r) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
    // The header line is refused too, since "bot" names no bot. After a false return, r may be
    // partly overwritten.
    if (fields.size() != 15 || !ParseBot(fields[0], r.bot)) return false;
    double pace = 0;
    // Only the spelling PaceText produces is accepted: "2.0" is refused because it would form a
    // separate group from "2" in Summarise.
    if (!ParsePace(fields[1], pace) || PaceText(pace) != fields[1]) return false;
    r.pace = fields[1];
    auto whole = [](const std::string& f, long long low, long long high, auto& into) {
        long long v = 0;
        const char* end = f.data() + f.size();
        auto [ptr, ec] = std::from_chars(f.data(), end, v);
        // The whole field must be consumed, so "12x" fails, and the range is checked in long long
        // before the value is narrowed to its target type.
        if (f.empty() || ec != std::errc() || ptr != end || v < low || v > high) return false;
        into = static_cast<std::remove_reference_t<decltype(into)>>(v);
        return true;
    };
    int won = 0, ran = 0;
    long long seed = 0;
    const long big = 2147483647L;
    if (!whole(fields[2], 1, 100000, r.level) || !whole(fields[3], 0, big, r.game) ||
        !whole(fields[4], 0, 4294967295LL, seed) || !whole(fields[5], 0, 1, won) ||
        !whole(fields[6], 0, 1, ran) || !whole(fields[7], -big, big, r.score) ||
        !whole(fields[8], -big, big, r.carried) || !whole(fields[9], 0, big, r.moves) ||
        !whole(fields[10], 0, big, r.merges) || !whole(fields[12], 0, big, r.propsUsed) ||
        !whole(fields[13], 0, big, r.propsBought) || !whole(fields[14], 0, big, r.longestChain))
        return false;
    r.seed = static_cast<uint32_t>(seed);
    r.won = won != 0;
    r.queueRanOut = ran != 0;
    // Field 11 is the only fractional result, so it is parsed apart from the whole numbers. NaN
    // fails the comparison with 0.
    return platform::ParseFloating(fields[11], r.minutes) && r.minutes >= 0 && r.minutes <= 3.0;
}

void WilsonInterval(int wins, int games, double& low, double& high) {
    // Avoids dividing by zero; the empty interval is reported as 0 to 0.
    if (games <= 0) {
        low = high = 0;
        return;
    }
    const double n = games, p = wins / n, z = 1.96;
    const double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
    const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n);
    // With 0 wins in 10 games, centre and half are both about 0.139, giving 0 to about 0.28. The
    // limits keep rounding from leaving the range 0 to 1.
    low = std::max(0.0, centre - half);
    high = std::min(1.0, centre + half);
}

std::vector<LevelSummary> Summarise(const std::vector<GameResult>& results, int runs) {
    // (bot, pace) in the order met, then level.
    std::vector<std::pair<BalanceBot, std::string>> players;
    // The key starts with the player's index in order of first appearance, so the sorted map
    // yields each player's levels together and ascending. The pointers refer into results, which
    // must stay unchanged during the call.
    std::map<std::tuple<size_t, int>, std::vector<const GameResult*>> groups;
    for (const GameResult& r : results) {
        const std::pair<BalanceBot, std::string> player{r.bot, r.pace};
        auto it = std::find(players.begin(), players.end(), player);
        if (it == players.end()) it = players.insert(players.end(), player);
        groups[{static_cast<size_t>(it - players.begin()), r.level}].push_back(&r);
    }
    std::vector<LevelSummary> out;
    // No player index equals SIZE_MAX, so the first group also enters the reset below.
    size_t lastPlayer = SIZE_MAX;
    double reachBefore = 1;  // single-level games: the product of the clear rates before
    int lastLevel = 0;
    for (const auto& [key, games] : groups) {
        LevelSummary s;
        s.bot = players[std::get<0>(key)].first;
        s.pace = players[std::get<0>(key)].second;
        s.level = std::get<1>(key);
        s.games = static_cast<int>(games.size());
        std::vector<int> scores;
        double minutes = 0, merges = 0, props = 0, chains = 0;
        for (const GameResult* g : games) {
            s.wins += g->won ? 1 : 0;
            s.queueRanOut += g->queueRanOut ? 1 : 0;
            scores.push_back(g->score);
            minutes += g->minutes;
            merges += g->merges;
            props += g->propsUsed;
            chains += g->longestChain;
            s.longestChain = std::max(s.longestChain, g->longestChain);
        }
        const double n = s.games;
        s.winRate = s.wins / n;
        WilsonInterval(s.wins, s.games, s.winLow, s.winHigh);
        if (std::get<0>(key) != lastPlayer) {
            lastPlayer = std::get<0>(key);
            reachBefore = 1;
            lastLevel = 0;
        }
        // Measured reach: if 40 of 100 runs played level 3, it is 0.4.
        if (runs > 0) {
            s.reach = s.games / static_cast<double>(runs);
        } else {
            // Clear rates of 0.9 and 0.8 on levels 1 and 2 give a reach of 1, 0.9 and then 0.72
            // for level 3. After a gap the product is zero and stays so for the player's higher
            // levels.
            if (s.level != lastLevel + 1) reachBefore = 0;  // a level between was not played
            s.reach = reachBefore;
            reachBefore *= s.winRate;
        }
        lastLevel = s.level;
        double sum = 0;
        for (int v : scores) sum += v;
        s.meanScore = sum / n;
        s.q1 = Quantile(scores, 0.25);
        s.median = Quantile(scores, 0.5);
        s.q3 = Quantile(scores, 0.75);
        // Total merges over total minutes, so longer games weigh more than they would in a mean of
        // per-game rates.
        s.mergesPerMinute = minutes > 0 ? merges / minutes : 0;
        s.propsUsed = props / n;
        s.meanLongestChain = chains / n;
        out.push_back(s);
    }
    return out;
}

}  // namespace numerge::automation
