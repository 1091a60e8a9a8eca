#include "automation/GameReplay.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "core/DailyPuzzle.h"
#include "platform/services/Config.h"

namespace numerge::automation {

std::string SaveFilePath(const std::string& dataDir) {
    return dataDir + "/LocalFile/dataFile/GlobalMgr.txt";
}

platform::ReplayHeader RecordingHeader(flow::GameOptions& options, const std::string& dataDir) {
    if (!options.seed) options.seed = std::random_device{}();
    platform::ReplayHeader header;
    header.version = NUMERGE_VERSION;
    header.seed = *options.seed;
    header.language = options.language;
    header.ads = options.ads;
    std::ifstream in(SaveFilePath(dataDir), std::ios::binary);
    if (in) {
        std::stringstream bytes;
        bytes << in.rdbuf();
        header.save = bytes.str();
    }
    return header;
}

void PrepareReplay(const platform::ReplayHeader& header, flow::GameOptions& options,
                   const std::string& dataDir) {
    options.seed = header.seed;
    options.language = header.language;
    options.ads = header.ads;
    const std::filesystem::path save = SaveFilePath(dataDir);
    std::error_code ec;
    if (!header.save) {
        std::filesystem::remove(save, ec);
        if (std::filesystem::exists(save))
            throw platform::ReplayError("cannot remove the save file '" + save.string() + "' for the replay");
        return;
    }
    std::filesystem::create_directories(save.parent_path(), ec);
    std::ofstream out(save, std::ios::binary | std::ios::trunc);
    out << *header.save;
    if (!out.flush())
        throw platform::ReplayError("cannot write the save file '" + save.string() + "' for the replay");
}

std::string PrepareDaily(flow::GameOptions& options, const std::string& playerDataDir,
                         const std::string& date, const std::string& record) {
    std::string why;
    if (!core::IsDailyDate(date, why)) throw std::invalid_argument("--daily: " + why);
    const std::filesystem::path folder = std::filesystem::path(playerDataDir) / "Daily";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec))
        throw std::invalid_argument("cannot make the folder of the puzzle of the day '" + folder.string() +
                                    "'");
    options.seed = core::DailySeed(date);
    options.ads = "nofill";
    platform::Config::Set(core::kDailyConfig, date);
    platform::Config::Set(core::kDailyResultsConfig, (folder / "results.txt").string());
    if (!record.empty()) return record;
    for (int n = 1;; ++n) {
        const std::filesystem::path path = folder / (date + "-" + std::to_string(n) + ".replay");
        if (!std::filesystem::exists(path, ec)) return path.string();
    }
}

}  // namespace numerge::automation
