#pragma once
// What the game keeps about the player's play, beside the save (never inside it): games played, the
// best level and score, merges in all, the longest chain, the time played and the ten best results.
// The file is "<config folder>/Statistics.json" (AppPaths::ConfigPath), kept as platform::StoredFile
// keeps the game's files: one whose content cannot be used is kept aside and counting starts over (a
// damaged list of best results alone: the file is kept aside, the list starts over and the counts
// are kept); one that cannot be read at all is left as it is and not written over; a failed write
// keeps the last good one. Counts stop at their largest value rather than wrap.
#include <limits>
#include <string>
#include <vector>

#include "platform/services/SafeFile.h"

namespace numerge::core {

// One of the best results: the score a run had reached when a level ended, that level, and the day.
struct BestResult {
    long long score = 0;
    long long level = 0;
    std::string date;    // YYYY-MM-DD, the player's local day
    long long game = 0;  // which run (its number among the games played): one place per run
    bool operator==(const BestResult&) const = default;
};

struct StatisticsRecord {
    long long gamesPlayed = 0;
    long long bestLevel = 0;
    long long bestScore = 0;
    long long totalMerges = 0;
    long long longestChain = 0;
    double secondsPlayed = 0;
    std::vector<BestResult> best;  // highest score first, at most kBestResults
    bool operator==(const StatisticsRecord&) const = default;
};

inline constexpr size_t kBestResults = 10;

class Statistics {
public:
    // The largest count kept (a count never wraps: it stays there), and the most seconds played
    // (some 30 000 years).
    static constexpr long long kMaxCount = std::numeric_limits<long long>::max();
    static constexpr double kMaxSeconds = 1e12;

    static Statistics& I();

    const StatisticsRecord& Record();
    void GameStarted();
    void Merged(int chainLength);
    void Reached(int level, int score);
    void Played(double seconds);
    // A level ended (won or lost) with this score: the run's place among the best results is taken
    // or improved. Returns the place (1 to 10) when the result entered the table or moved up in it,
    // else 0; the same is kept as LastNewBest() for the result dialog that follows. Written at once.
    int LevelEnded(int level, int score);
    int LastNewBest() const { return m_lastNewBest; }

    // Writes the file when something changed since the last write (idle play writes nothing).
    void SaveIfChanged();
    // While playing: at most one write every half minute.
    void SaveNowAndThen(double realSeconds);
    std::string FilePath() const;

private:
    void EnsureLoaded();
    bool m_loaded = false;
    bool m_dirty = false;
    double m_sinceSave = 0;
    int m_lastNewBest = 0;
    StatisticsRecord m_record;
    platform::StoredFile m_file{"the statistics", 1u << 20};
};

}  // namespace numerge::core
