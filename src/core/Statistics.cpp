#include "core/Statistics.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/services/Assets.h"
#include "platform/services/Log.h"

namespace numerge::core {

namespace {
constexpr double kSaveEverySeconds = 30;
}

Statistics& Statistics::I() {
    static Statistics* s = new Statistics;
    static bool resetRegistered = false;
    if (!resetRegistered) {
        resetRegistered = true;
        // A new process reads the file again.
        platform::ProcessReset::Register([] {
            *s = Statistics();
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
    m_loaded = true;
    const std::string path = FilePath();
    const std::optional<std::string> text = m_file.Load(path);
    if (!text) return;
    const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    StatisticsRecord r;
    bool good = doc.is_object();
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
    if (good) {
        m_record = r;
        return;
    }
    m_file.KeepAside(path, "could not be read", "counting starts over");
}

const StatisticsRecord& Statistics::Record() {
    EnsureLoaded();
    return m_record;
}

namespace {

// Counts stop at their largest value instead of wrapping.
void CountUp(long long& count, long long by = 1) {
    count = by > Statistics::kMaxCount - count ? Statistics::kMaxCount : count + by;
}

}  // namespace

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
    if (level > m_record.bestLevel || score > m_record.bestScore) m_dirty = true;
    m_record.bestLevel = std::max<long long>(m_record.bestLevel, level);
    m_record.bestScore = std::max<long long>(m_record.bestScore, score);
}

void Statistics::Played(double seconds) {
    if (!(seconds > 0)) return;
    EnsureLoaded();
    m_record.secondsPlayed = std::min(m_record.secondsPlayed + seconds, kMaxSeconds);
    m_dirty = true;
}

void Statistics::SaveNowAndThen(double realSeconds) {
    m_sinceSave += realSeconds;
    if (m_sinceSave >= kSaveEverySeconds) SaveIfChanged();
}

void Statistics::SaveIfChanged() {
    m_sinceSave = 0;
    if (!m_dirty) return;
    const nlohmann::ordered_json doc = {
        {"gamesPlayed", m_record.gamesPlayed},   {"bestLevel", m_record.bestLevel},
        {"bestScore", m_record.bestScore},       {"totalMerges", m_record.totalMerges},
        {"longestChain", m_record.longestChain}, {"secondsPlayed", m_record.secondsPlayed}};
    // As the save is written: a failed write keeps the last good file and is reported once.
    if (m_file.Save(FilePath(), doc.dump(2) + "\n")) m_dirty = false;
}

}  // namespace numerge::core
