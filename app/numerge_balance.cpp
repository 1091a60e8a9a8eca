// numerge-balance: how hard each level is. Bots play N games of each level from 1 to L in parallel
// worker processes, each game deterministic by its seed, and the report folder gets a Markdown table
// per level, the raw figures as CSV and charts drawn by gnuplot. See --help.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "CommandLine.h"
#include "automation/Balance.h"
#include "platform/services/NumberText.h"

namespace {

namespace fs = std::filesystem;
using namespace numerge::automation;
using numerge::app::CommandLine;

struct Options {
    int levels = 10;
    int games = 200;
    std::vector<BalanceBot> bots{BalanceBot::Random, BalanceBot::Greedy, BalanceBot::Solver};
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    uint32_t seed = 1;
    BalanceSettings settings;
    std::string out = "balance-report";
    bool help = false;
    bool version = false;
};

template <class T>
std::string ReadNumber(const std::string& option, const std::string& v, T low, T high, T& into) {
    T value{};
    if (!numerge::platform::ParseNumber(v, value) || !(value >= low) || !(value <= high)) {
        std::ostringstream msg;
        msg << option << " needs a number from " << low << " to " << high << ", not '" << v << "'";
        return msg.str();
    }
    into = value;
    return {};
}

CommandLine Line(Options& o) {
    CommandLine line;
    line.Value("--levels", "L", "play levels 1 to L (default 10)",
               [&o](const std::string& v) { return ReadNumber("--levels", v, 1, 1000, o.levels); })
        .Value("--games", "N", "games per level and bot (default 200)",
               [&o](const std::string& v) { return ReadNumber("--games", v, 1, 1000000, o.games); })
        .Value("--bots", "LIST",
               "bots, comma-separated: random (any cell), greedy (best immediate merge),\n"
               "solver (the hint's search); default all three",
               [&o](const std::string& v) {
                   o.bots.clear();
                   std::istringstream in(v);
                   for (std::string name; std::getline(in, name, ',');) {
                       BalanceBot bot{};
                       if (!ParseBot(name, bot))
                           return "--bots: unknown bot '" + name + "' (random, greedy or solver)";
                       if (std::find(o.bots.begin(), o.bots.end(), bot) == o.bots.end())
                           o.bots.push_back(bot);
                   }
                   if (o.bots.empty()) return std::string("--bots needs at least one bot");
                   return std::string();
               })
        .Value("--jobs", "J", "worker processes (default: the number of cores)",
               [&o](const std::string& v) { return ReadNumber("--jobs", v, 1, 1024, o.jobs); })
        .Value(
            "--seed", "S", "base seed of the games (default 1); game g of level l has its own seed",
            [&o](const std::string& v) { return ReadNumber<uint32_t>("--seed", v, 0, 4294967295u, o.seed); })
        .Value("--think", "SECONDS", "level-clock time each move takes (default 2)",
               [&o](const std::string& v) {
                   return ReadNumber("--think", v, 0.05, 180.0, o.settings.thinkSeconds);
               })
        .Value("--refills", "N", "refill props each game starts with (default 1)",
               [&o](const std::string& v) { return ReadNumber("--refills", v, 0, 1000, o.settings.refills); })
        .Value("--solver-taps", "N", "taps the solver bot plays out per move (default 2000)",
               [&o](const std::string& v) {
                   return ReadNumber<long>("--solver-taps", v, 50, 100000000, o.settings.solverNodes);
               })
        .Value("--out", "DIR", "the report folder (default balance-report)",
               [&o](const std::string& v) {
                   if (v.empty()) return std::string("--out needs a folder");
                   o.out = v;
                   return std::string();
               })
        .Flag(
            "--help", "show this text", [&o] { o.help = true; }, "-h")
        .Flag("--version", "show the version", [&o] { o.version = true; });
    return line;
}

struct Task {
    BalanceBot bot;
    int level;
    int game;
};

// Plays every task whose index is `worker` modulo `jobs`, one CSV line each, into `path`.
int Work(const std::vector<Task>& tasks, int worker, int jobs, const Options& o, const std::string& path) {
    std::ofstream out(path);
    for (size_t i = static_cast<size_t>(worker); i < tasks.size(); i += static_cast<size_t>(jobs)) {
        const Task& t = tasks[i];
        out << ToCsv(PlayBalanceGame(t.bot, t.level, t.game, GameSeed(o.seed, t.level, t.game), o.settings))
            << '\n';
    }
    out.flush();
    return out ? 0 : 1;
}

std::string Pct(double v) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(1) << 100 * v << " %";
    return s.str();
}

std::string Fixed(double v, int digits = 1) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(digits) << v;
    return s.str();
}

void WriteReport(const Options& o, const std::vector<LevelSummary>& rows, const std::string& command,
                 double seconds, int cores) {
    const fs::path dir = o.out;
    {
        std::ofstream csv(dir / "levels.csv");
        csv << "bot,level,games,wins,win_rate,win_low,win_high,mean_score,q1,median,q3,merges_per_minute,"
               "props_used,longest_chain,mean_longest_chain,queue_ran_out\n";
        for (const LevelSummary& s : rows)
            csv << BotName(s.bot) << ',' << s.level << ',' << s.games << ',' << s.wins << ',' << s.winRate
                << ',' << s.winLow << ',' << s.winHigh << ',' << s.meanScore << ',' << s.q1 << ',' << s.median
                << ',' << s.q3 << ',' << s.mergesPerMinute << ',' << s.propsUsed << ',' << s.longestChain
                << ',' << s.meanLongestChain << ',' << s.queueRanOut << '\n';
    }
    // One data file per bot for the charts: level, win rate and interval (percent), score quartiles.
    for (BalanceBot bot : o.bots) {
        std::ofstream dat(dir / (std::string(BotName(bot)) + ".dat"));
        dat << "# level win low high q1 median q3 mean\n";
        for (const LevelSummary& s : rows)
            if (s.bot == bot)
                dat << s.level << ' ' << 100 * s.winRate << ' ' << 100 * s.winLow << ' ' << 100 * s.winHigh
                    << ' ' << s.q1 << ' ' << s.median << ' ' << s.q3 << ' ' << s.meanScore << '\n';
    }
    {
        std::ofstream gp(dir / "charts.gp");
        gp << "set terminal pngcairo size 900,560 font 'Sans,11'\nset grid\nset key top right\n"
              "set xlabel 'level'\nset xtics 1\nset xrange [0.5:"
           << o.levels + 0.5 << "]\n";
        gp << "set output 'winrate.png'\nset title 'Win rate by level (95 % interval)'\nset ylabel 'win rate "
              "(%)'\n"
              "set yrange [0:105]\nset key right center\nplot ";
        for (size_t i = 0; i < o.bots.size(); ++i)
            gp << (i ? ", " : "") << "'" << BotName(o.bots[i])
               << ".dat' using 1:2:3:4 with yerrorlines lw 2 title '" << BotName(o.bots[i]) << "'";
        gp << "\nset output 'scores.png'\nset title 'Score at time-up: median and quartiles, and the goal'\n"
              "set ylabel 'score'\nset autoscale y\nset key top left\ngoal(x) = 700 * x - 200\nplot ";
        for (size_t i = 0; i < o.bots.size(); ++i) {
            const std::string name = BotName(o.bots[i]);
            gp << "'" << name << ".dat' using 1:5:7 with filledcurves fs transparent solid 0.2 lc " << i + 1
               << " notitle, '" << name << ".dat' using 1:6 with linespoints lw 2 lc " << i + 1 << " title '"
               << name << "', ";
        }
        gp << "goal(x) with lines dt 2 lc rgb 'black' title 'goal'\n";
    }
    std::ofstream md(dir / "report.md");
    md << "# Level balance\n\n"
       << o.games << " games per level and bot, levels 1 to " << o.levels << ", bots:";
    for (BalanceBot bot : o.bots) md << ' ' << BotName(bot);
    md << ". Each move takes " << Fixed(o.settings.thinkSeconds)
       << " s of the level clock; each game starts with " << o.settings.refills << " refill prop"
       << (o.settings.refills == 1 ? "" : "s") << "; the solver bot plays out " << o.settings.solverNodes
       << " taps per move.\n\n"
       << "Run: `" << command << "` — " << Fixed(seconds) << " s on " << cores << " cores (" << o.jobs
       << " worker processes).\n\n"
       << "![Win rate by level](winrate.png)\n\n![Score at time-up](scores.png)\n\n"
       << "Win rate: share of games with the score at or above the goal when the clock ran out, with its 95 "
          "% "
          "Wilson interval. Score: at time-up (or when the queue ran out). Merges per minute of level clock "
          "played; props used per game; longest chain: most merges of one tap (largest, and mean over the "
          "games).\n";
    for (int level = 1; level <= o.levels; ++level) {
        md << "\n## Level " << level << " (goal " << 700 * level - 200 << ")\n\n"
           << "| bot | games | win rate | 95 % interval | mean score | Q1 | median | Q3 | merges/min | props "
              "used "
              "| longest chain (max / mean) | queue ran out |\n"
           << "|---|---:|---:|---|---:|---:|---:|---:|---:|---:|---|---:|\n";
        for (const LevelSummary& s : rows)
            if (s.level == level)
                md << "| " << BotName(s.bot) << " | " << s.games << " | " << Pct(s.winRate) << " | "
                   << Pct(s.winLow) << " – " << Pct(s.winHigh) << " | " << Fixed(s.meanScore) << " | "
                   << Fixed(s.q1) << " | " << Fixed(s.median) << " | " << Fixed(s.q3) << " | "
                   << Fixed(s.mergesPerMinute, 2) << " | " << Fixed(s.propsUsed, 2) << " | " << s.longestChain
                   << " / " << Fixed(s.meanLongestChain, 2) << " | " << s.queueRanOut << " |\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    const CommandLine line = Line(o);
    std::string error;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!line.Parse(args, error)) {
        std::cerr << "numerge-balance: " << error << "\nTry 'numerge-balance --help'." << std::endl;
        return 2;
    }
    if (o.help) {
        std::cout
            << "usage: numerge-balance [options]\n\nBots play every level from 1 to L many times on the "
               "game's rules and the report\nfolder gets report.md (a table per level), levels.csv, "
               "games.csv and the charts\nwinrate.png and scores.png (drawn by gnuplot).\n\noptions:\n"
            << line.Help(19)
            << "\nexit status: 0 when the report is written, 1 when a worker or the report fails, 2 for bad "
               "options.\n";
        return 0;
    }
    if (o.version) {
        std::cout << "numerge-balance " << NUMERGE_VERSION << std::endl;
        return 0;
    }
    std::error_code ec;
    fs::create_directories(o.out, ec);
    if (!fs::is_directory(o.out, ec) || ::access(o.out.c_str(), W_OK) != 0) {
        std::cerr << "numerge-balance: cannot write the report folder '" << o.out << "'" << std::endl;
        return 2;
    }
    std::string command = "numerge-balance";
    for (const std::string& a : args) command += " " + a;

    std::vector<Task> tasks;
    for (BalanceBot bot : o.bots)
        for (int level = 1; level <= o.levels; ++level)
            for (int game = 0; game < o.games; ++game) tasks.push_back(Task{bot, level, game});
    const int jobs = std::min<int>(o.jobs, static_cast<int>(tasks.size()));
    const auto start = std::chrono::steady_clock::now();

    std::vector<pid_t> workers;
    std::vector<std::string> parts;
    for (int w = 0; w < jobs; ++w) {
        parts.push_back((fs::path(o.out) / (".games-" + std::to_string(w) + ".csv")).string());
        std::cout.flush();
        const pid_t pid = ::fork();
        if (pid < 0) {
            std::cerr << "numerge-balance: cannot start a worker process" << std::endl;
            return 1;
        }
        if (pid == 0) ::_exit(Work(tasks, w, jobs, o, parts.back()));
        workers.push_back(pid);
    }
    bool failed = false;
    for (pid_t pid : workers) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        failed |= !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    }
    std::vector<GameResult> results;
    for (const std::string& part : parts) {
        std::ifstream in(part);
        for (std::string l; std::getline(in, l);) {
            GameResult r;
            if (FromCsv(l, r)) results.push_back(r);
        }
        fs::remove(part, ec);
    }
    if (failed || results.size() != tasks.size()) {
        std::cerr << "numerge-balance: a worker failed (" << results.size() << " of " << tasks.size()
                  << " games played)" << std::endl;
        return 1;
    }
    auto order = [&o](const GameResult& r) {
        return std::make_tuple(std::find(o.bots.begin(), o.bots.end(), r.bot) - o.bots.begin(), r.level,
                               r.game);
    };
    std::sort(results.begin(), results.end(),
              [&](const auto& a, const auto& b) { return order(a) < order(b); });
    {
        std::ofstream csv(fs::path(o.out) / "games.csv");
        csv << CsvHeader() << '\n';
        for (const GameResult& r : results) csv << ToCsv(r) << '\n';
    }
    std::vector<LevelSummary> rows = Summarise(results);
    std::sort(rows.begin(), rows.end(), [&o](const LevelSummary& a, const LevelSummary& b) {
        auto rank = [&o](BalanceBot bot) {
            return std::find(o.bots.begin(), o.bots.end(), bot) - o.bots.begin();
        };
        return std::make_pair(a.level, rank(a.bot)) < std::make_pair(b.level, rank(b.bot));
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    WriteReport(o, rows, command, seconds, static_cast<int>(std::thread::hardware_concurrency()));

    const std::string plot = "cd '" + o.out + "' && gnuplot charts.gp";
    if (std::system("command -v gnuplot >/dev/null 2>&1") != 0) {
        std::cerr << "numerge-balance: gnuplot is not installed; the charts were not drawn (charts.gp is in '"
                  << o.out << "'; scripts/balance installs gnuplot)" << std::endl;
    } else if (std::system(plot.c_str()) != 0) {
        std::cerr << "numerge-balance: gnuplot could not draw the charts" << std::endl;
        return 1;
    }
    std::cout << "numerge-balance: " << results.size() << " games in " << Fixed(seconds) << " s; report in "
              << (fs::path(o.out) / "report.md").string() << std::endl;
    return 0;
}
