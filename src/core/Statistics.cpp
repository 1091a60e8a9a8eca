/*
 * Keeps running totals of play and a table of ten best results in memory, backed by a JSON file.
 * The methods that read or change the record load the file first, so the dirty flag is never set
 * before the old counts have been read. Changes only raise that flag; the save methods turn it
 * into a write, at once when a result enters the table and otherwise on a timer. The number of
 * games played doubles as the current run's identity, so GameStarted has to come before that run's
 * LevelEnded.
 */
#include "core/Statistics.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/engine/Engine.h"
#include "platform/services/Assets.h"
#include "platform/services/Log.h"
#include "time/DeviceClock.h"

namespace numerge::core {

namespace {
constexpr double kSaveEverySeconds = 30;

std::string Today() {
    const time::DateTimeFields f = time::Fields(time::DeviceClock::Now());
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", f.year, f.month, f.day);
    return text;
}

// Highest score first; of equal scores the earlier one stays ahead.
void SortBest(std::vector<BestResult>& best) {
    std::stable_sort(best.begin(), best.end(),
                     [](const BestResult& a, const BestResult& b) { return a.score > b.score; });
}

// The list as the file holds it; nullopt when it is damaged.
std::optional<std::vector<BestResult>> ReadBest(const nlohmann::json& list) {
    // A list longer than ten counts as damaged, since saving never writes more than ten.
    if (!list.is_array() || list.size() > kBestResults) return std::nullopt;
    std::vector<BestResult> out;
    for (const auto& e : list) {
        if (!e.is_object()) return std::nullopt;
        BestResult r;
        // The contains test must come first: operator[] on a const json value needs the key to
        // exist. A number above the long long range turns negative in get and is refused here,
        // where the plain counts would be capped.
        for (auto [name, field] : {std::pair{"score", &r.score}, {"level", &r.level}, {"game", &r.game}}) {
            if (!e.contains(name) || !e[name].is_number_integer() || e[name].get<long long>() < 0)
                return std::nullopt;
            *field = e[name].get<long long>();
        }
        if (!e.contains("date") || !e["date"].is_string()) return std::nullopt;
        r.date = e["date"].get<std::string>();
        if (r.date.size() != 10 || r.level < 1) return std::nullopt;
        out.push_back(r);
    }
    // LevelEnded takes the last entry as the lowest, so the order in the file is not relied on.
    SortBest(out);
    return out;
}

// Counts stop at their largest value instead of wrapping.
void CountUp(long long& count) {
    if (count < Statistics::kMaxCount) ++count;
}
}  // namespace

Statistics& Statistics::I() {
    static Statistics* s = new Statistics;
    static bool resetRegistered = false;
    if (!resetRegistered) {
        resetRegistered = true;
        // A new process reads the file again.
        platform::ProcessReset::Register([] {
            *s = Statistics();
            // The handler replaces the object's contents in place, so references from I() stay
            // valid; clearing the flag makes the next I() register again.
            resetRegistered = false;
        });
    }
    return *s;
}

std::string Statistics::FilePath() const {
    return platform::AppPaths::ConfigPath() + "/Statistics.json";
}

void Statistics::EnsureLoaded() {
    if (m_loaded) return;
    // Set before reading, so a missing or unusable file is tried once and play goes on from zeros.
    m_loaded = true;
    const std::string path = FilePath();
    const std::optional<std::string> text = m_file.Load(path);
    if (!text) return;
    // With exceptions off, bad JSON yields a discarded value, which is not an object and so fails
    // the next check.
    const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    StatisticsRecord r;
    bool good = doc.is_object();
    // A missing name leaves its zero; after one bad value the remaining calls do nothing.
    auto count = [&](const char* name, long long& out) {
        if (!good || !doc.contains(name)) return;
        const auto& v = doc[name];
        // A count is never negative; one beyond the largest count stops there, as counting would.
        if (!v.is_number_integer() || (!v.is_number_unsigned() && v.get<long long>() < 0))
            good = false;
        else if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(kMaxCount))
            out = kMaxCount;
        else
            out = v.get<long long>();
    };
    count("gamesPlayed", r.gamesPlayed);
    count("bestLevel", r.bestLevel);
    count("bestScore", r.bestScore);
    count("totalMerges", r.totalMerges);
    count("longestChain", r.longestChain);
    if (good && doc.contains("secondsPlayed")) {
        const auto& v = doc["secondsPlayed"];
        if (!v.is_number() || !(v.get<double>() >= 0) || v.get<double>() > kMaxSeconds)
            good = false;
        else
            r.secondsPlayed = v.get<double>();
    }
    if (!good) {
        // The values gathered so far sit in the local r, so returning here leaves m_record at
        // zeros.
        m_file.KeepAside(path, "could not be read", "counting starts over");
        return;
    }
    // The best results: an older file has none; a damaged list is kept aside with the file and
    // started afresh, the counts kept.
    if (doc.contains("bestScores")) {
        if (auto best = ReadBest(doc["bestScores"])) {
            r.best = std::move(*best);
        } else {
            m_file.KeepAside(path, "could not be read", "the best scores start afresh");
            m_dirty = true;  // the counts are written again beside the kept file
        }
    }
    m_record = r;
}

const StatisticsRecord& Statistics::Record() {
    EnsureLoaded();
    return m_record;
}

void Statistics::GameStarted() {
    EnsureLoaded();
    CountUp(m_record.gamesPlayed);
    m_dirty = true;
}

void Statistics::Merged(int chainLength) {
    EnsureLoaded();
    CountUp(m_record.totalMerges);
    m_record.longestChain = std::max<long long>(m_record.longestChain, chainLength);
    m_dirty = true;
}

void Statistics::Reached(int level, int score) {
    EnsureLoaded();
    // Compared before the maxima are raised, or the change would go unnoticed. Level and score
    // rise separately and may come from different runs.
    if (level > m_record.bestLevel || score > m_record.bestScore) m_dirty = true;
    m_record.bestLevel = std::max<long long>(m_record.bestLevel, level);
    m_record.bestScore = std::max<long long>(m_record.bestScore, score);
}

void Statistics::Played(double seconds) {
    // Written as a negation so that NaN is refused too.
    if (!(seconds > 0)) return;
    EnsureLoaded();
    m_record.secondsPlayed = std::min(m_record.secondsPlayed + seconds, kMaxSeconds);
    m_dirty = true;
}

int Statistics::LevelEnded(int level, int score) {
    EnsureLoaded();
    Reached(level, score);
    // Cleared first, so the early returns below leave LastNewBest() at 0.
    m_lastNewBest = 0;
    std::vector<BestResult>& best = m_record.best;
    const long long game = m_record.gamesPlayed;
    auto own = std::find_if(best.begin(), best.end(), [&](const BestResult& b) { return b.game == game; });
    if (own != best.end()) {
        // A run keeps its better result: with 500 in the table, 500 or less changes nothing, while
        // 620 replaces it and returns the place even if the rank is the same.
        if (score <= own->score) return 0;
        *own = BestResult{score, level, Today(), game};
    } else {
        // In a full table a tie with the last entry does not enter: against a tenth score of 300,
        // 300 is turned away and 301 gets in.
        if (best.size() >= kBestResults && score <= best.back().score) return 0;
        if (score <= 0) return 0;
        best.push_back(BestResult{score, level, Today(), game});
    }
    SortBest(best);
    // The eleventh entry dropped is the old last one, because the newcomer had to beat it.
    if (best.size() > kBestResults) best.resize(kBestResults);
    for (size_t i = 0; i < best.size(); ++i)
        if (best[i].game == game) m_lastNewBest = static_cast<int>(i) + 1;
    m_dirty = true;
    SaveIfChanged();
    return m_lastNewBest;
}

void Statistics::SaveNowAndThen(double realSeconds) {
    m_sinceSave += realSeconds;
    if (m_sinceSave >= kSaveEverySeconds) SaveIfChanged();
}

void Statistics::SaveIfChanged() {
    // Reset even when nothing is written, so a change after idle time, or a retry after a failed
    // write, waits for the next interval.
    m_sinceSave = 0;
    if (!m_dirty) return;
    nlohmann::ordered_json best = nlohmann::ordered_json::array();
    for (const BestResult& b : m_record.best)
        best.push_back({{"score", b.score}, {"level", b.level}, {"date", b.date}, {"game", b.game}});
    const nlohmann::ordered_json doc = {{"gamesPlayed", m_record.gamesPlayed},
                                        {"bestLevel", m_record.bestLevel},
                                        {"bestScore", m_record.bestScore},
                                        {"totalMerges", m_record.totalMerges},
                                        {"longestChain", m_record.longestChain},
                                        {"secondsPlayed", m_record.secondsPlayed},
                                        {"bestScores", best}};
    // As the save is written: a failed write keeps the last good file and is reported once.
    if (m_file.Save(FilePath(), doc.dump(2) + "\n")) m_dirty = false;
}

}  // namespace numerge::core
