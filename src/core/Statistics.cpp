#include "core/Statistics.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "persistence/DamagedFile.h"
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
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::stringstream buffer;
    buffer << in.rdbuf();
    in.close();
    const nlohmann::json doc = nlohmann::json::parse(buffer.str(), nullptr, false);
    StatisticsRecord r;
    bool good = doc.is_object();
    auto count = [&](const char* name, long long& out) {
        if (!good || !doc.contains(name)) return;
        const auto& v = doc[name];
        if (!v.is_number_integer() || v.get<long long>() < 0)
            good = false;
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
        if (!v.is_number() || !(v.get<double>() >= 0) || v.get<double>() > 1e12)
            good = false;
        else
            r.secondsPlayed = v.get<double>();
    }
    if (good) {
        m_record = r;
        return;
    }
    try {
        const std::string kept = persistence::KeepDamagedFile(path);
        platform::Log::Warning("The statistics file could not be read; it is kept as '" + kept +
                               "' and counting starts over.");
    } catch (const std::exception& e) {
        platform::Log::Warning(std::string("The statistics file could not be read nor kept aside (") +
                               e.what() + "); counting starts over.");
    }
}

const StatisticsRecord& Statistics::Record() {
    EnsureLoaded();
    return m_record;
}

void Statistics::GameStarted() {
    EnsureLoaded();
    ++m_record.gamesPlayed;
    m_dirty = true;
}

void Statistics::Merged(int chainLength) {
    EnsureLoaded();
    ++m_record.totalMerges;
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
    m_record.secondsPlayed += seconds;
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
    // Through a temporary file, so a failed write keeps the last good one.
    const std::string path = FilePath(), temp = path + ".tmp";
    std::error_code ec;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << doc.dump(2) << "\n";
        if (!out) {
            platform::Log::Warning("The statistics could not be written to '" + temp + "'.");
            return;
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        platform::Log::Warning("The statistics could not be written to '" + path + "': " + ec.message());
        return;
    }
    m_dirty = false;
}

}  // namespace numerge::core
