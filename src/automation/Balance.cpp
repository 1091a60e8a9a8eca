#include "automation/Balance.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <sstream>

#include "core/RandomHelper.h"
#include "core/Solver.h"

namespace numerge::automation {

using core::BoardPos;
using core::SeededRefill;
using core::SolverPosition;

namespace {

constexpr double kLevelSeconds = 180.0;

int Goal(int level) {
    return 700 * level - 200;
}

// Quantile by linear interpolation between the order statistics.
double Quantile(std::vector<int> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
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
    return "?";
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
    std::seed_seq seq{baseSeed, static_cast<uint32_t>(level), static_cast<uint32_t>(game)};
    uint32_t out = 0;
    seq.generate(&out, &out + 1);
    return out;
}

GameResult PlayBalanceGame(BalanceBot bot, int level, int game, uint32_t seed,
                           const BalanceSettings& settings) {
    GameResult r;
    r.bot = bot;
    r.level = level;
    r.game = game;
    r.seed = seed;
    SeededRefill draw(seed);                  // the game's own draws: board, queue, refills
    std::mt19937 choice(seed ^ 0x5bd1e995u);  // the bot's own choices, apart from the game's
    SolverPosition p = core::StartPosition(level, draw);
    int refills = settings.refills;
    double clock = kLevelSeconds;
    auto anyCell = [&choice] {
        const int row = core::RandomHelper::Draw(choice, 0, 6);
        return BoardPos{row, core::RandomHelper::Draw(choice, 0, 6)};
    };

    for (;;) {
        clock -= settings.thinkSeconds;
        if (clock <= 0) {
            r.won = r.score >= Goal(level);
            break;
        }
        BoardPos tap{};
        if (bot == BalanceBot::Random) {
            tap = anyCell();
        } else if (bot == BalanceBot::Greedy) {
            tap = core::GreedyTap(p).value_or(anyCell());
        } else {
            core::SolverOptions o;
            o.nodeBudget = settings.solverNodes;
            o.draws = settings.solverSamples;
            o.seed = seed + static_cast<uint32_t>(r.moves);
            tap = core::Solve(p, o).tap.value_or(anyCell());
        }
        // The last number on a tap that merges nothing would end the run: a refill first.
        if (p.queue.size() == 1 && refills > 0) {
            SeededRefill probe = draw;
            if (core::PlayTap(p, tap, probe).merges.empty()) {
                --refills;
                ++r.propsUsed;
                while (p.queue.size() < static_cast<size_t>(core::kQueueLength))
                    p.queue.push_back(draw.QueueValue(level));
            }
        }
        const core::TapOutcome o = core::PlayTap(p, tap, draw);
        ++r.moves;
        r.merges += static_cast<int>(o.merges.size());
        r.longestChain = std::max(r.longestChain, static_cast<int>(o.merges.size()));
        r.score += o.score;
        p = o.after;
        if (p.queue.empty()) {
            r.queueRanOut = true;
            break;
        }
    }
    r.minutes = (kLevelSeconds - std::max(clock, 0.0)) / 60.0;
    return r;
}

std::string CsvHeader() {
    return "bot,level,game,seed,won,queue_ran_out,score,moves,merges,minutes,props_used,longest_chain";
}

std::string ToCsv(const GameResult& r) {
    std::ostringstream out;
    out << BotName(r.bot) << ',' << r.level << ',' << r.game << ',' << r.seed << ',' << (r.won ? 1 : 0) << ','
        << (r.queueRanOut ? 1 : 0) << ',' << r.score << ',' << r.moves << ',' << r.merges << ',' << r.minutes
        << ',' << r.propsUsed << ',' << r.longestChain;
    return out.str();
}

bool FromCsv(const std::string& line, GameResult& r) {
    std::istringstream in(line);
    std::string bot;
    if (!std::getline(in, bot, ',') || !ParseBot(bot, r.bot)) return false;
    char c = 0;
    int won = 0, ran = 0;
    in >> r.level >> c >> r.game >> c >> r.seed >> c >> won >> c >> ran >> c >> r.score >> c >> r.moves >>
        c >> r.merges >> c >> r.minutes >> c >> r.propsUsed >> c >> r.longestChain;
    r.won = won != 0;
    r.queueRanOut = ran != 0;
    return !in.fail();
}

std::vector<LevelSummary> Summarise(const std::vector<GameResult>& results) {
    std::map<std::pair<int, int>, std::vector<const GameResult*>> groups;  // (bot, level)
    for (const GameResult& r : results) groups[{static_cast<int>(r.bot), r.level}].push_back(&r);
    std::vector<LevelSummary> out;
    for (const auto& [key, games] : groups) {
        LevelSummary s;
        s.bot = static_cast<BalanceBot>(key.first);
        s.level = key.second;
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
        // Wilson score interval, z = 1.96.
        const double z = 1.96, p = s.winRate;
        const double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
        const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n);
        s.winLow = std::max(0.0, centre - half);
        s.winHigh = std::min(1.0, centre + half);
        double sum = 0;
        for (int v : scores) sum += v;
        s.meanScore = sum / n;
        s.q1 = Quantile(scores, 0.25);
        s.median = Quantile(scores, 0.5);
        s.q3 = Quantile(scores, 0.75);
        s.mergesPerMinute = minutes > 0 ? merges / minutes : 0;
        s.propsUsed = props / n;
        s.meanLongestChain = chains / n;
        out.push_back(s);
    }
    return out;
}

}  // namespace numerge::automation
