#pragma once
// What the game keeps about the player's play, beside the save (never inside it): games played, the
// best level and score, merges in all, the longest chain and the time played. The file is
// "<config folder>/Statistics.json" (AppPaths::ConfigPath), kept as platform::StoredFile keeps the
// game's files: one whose content cannot be used is kept aside and counting starts over; one that
// cannot be read at all is left as it is and not written over; a failed write keeps the last good
// one. Counts stop at their largest value rather than wrap.
#include <limits>
#include <string>

#include "platform/services/SafeFile.h"

namespace numerge::core {

struct StatisticsRecord {
    long long gamesPlayed = 0;
    long long bestLevel = 0;
    long long bestScore = 0;
    long long totalMerges = 0;
    long long longestChain = 0;
    double secondsPlayed = 0;
    bool operator==(const StatisticsRecord&) const = default;
};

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
    StatisticsRecord m_record;
    platform::StoredFile m_file{"the statistics", 1u << 20};
};

}  // namespace numerge::core
