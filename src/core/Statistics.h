#pragma once
// What the game keeps about the player's play, beside the save (never inside it): games played, the
// best level and score, merges in all, the longest chain and the time played. The file is
// "<config folder>/Statistics.json" (AppPaths::ConfigPath); one that cannot be read is kept aside and
// counting starts over.
#include <string>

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
};

}  // namespace numerge::core
