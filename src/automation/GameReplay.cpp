/*
 * Captures what a run started from in a replay header, and puts a later run back into that same
 * start. For a recording, ChooseRecordingSeed fixes the seed before the game boots and
 * RecordingHeader collects the seed, language, ads, settings and save. For playback, LoadReplay
 * reads the file and PrepareReplay turns its header into options, configuration values and files,
 * which the game then finds when it boots. Both directions share the process-wide platform::Config
 * and the file names of the data folder. PrepareDaily sets up the same options and configuration
 * from a date instead of a header.
 */
#include "automation/GameReplay.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>

#include "automation/ScriptRunner.h"
#include "core/DailyPuzzle.h"
#include "core/GlobalMgr.h"
#include "flow/AppStartup.h"
#include "flow/GameSettings.h"
#include "persistence/DesTool.h"
#include "persistence/FileManager.h"
#include "persistence/TextEncoding.h"
#include "platform/framework/Language.h"
#include "platform/services/Assets.h"
#include "platform/services/Config.h"

namespace numerge::automation {

namespace {

// The files of the game in a data folder besides the save (as the preference store names them).
std::vector<std::string> GameFilesIn(const std::string& dataDir) {
    return {SaveFilePath(dataDir), dataDir + "/Settings.json", dataDir + "/Statistics.json"};
}

// The save as the replay carries it: under the game's own key. A save that does not decipher under
// a custom key is carried as it is (the game refuses to start on it anyway).
std::string SaveUnderOwnKey(const std::string& bytes) {
    // Without a custom key the save needs no translation and its bytes go into the header
    // untouched.
    if (!persistence::DesTool::CustomKey()) return bytes;
    std::string text = persistence::DecodeText(bytes);
    // Line ends and blanks after the cipher text are cut first, so that the test and the
    // decryption below see the cipher text alone.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    if (text.empty() || !persistence::DesTool::Deciphers(text)) return bytes;
    const auto encoded = persistence::EncodeText(
        persistence::DesTool::EncryptWithDefaultKey(persistence::DesTool::DecryptString(text)),
        persistence::TextEncoding::Utf8);
    return std::string(encoded.begin(), encoded.end());
}

}  // namespace

std::string SaveFilePath(const std::string& dataDir) {
    return core::SaveFileIn(dataDir);
}

std::string ReplayStateText() {
    // Parsing into ordered_json keeps the members in the order StateJson wrote them. The digests
    // are taken of this text, so the same state has to give the same string.
    nlohmann::ordered_json state = nlohmann::ordered_json::parse(ScriptRunner::StateJson());
    state.erase("errors");
    for (auto& form : state["forms"]) form.erase("texts");
    return state.dump();
}

std::unique_ptr<platform::ReplayPlayer> LoadReplay(const std::string& path) {
    // The callback lets the loader turn down a header whose language name the platform does not
    // know.
    return platform::ReplayPlayer::Load(path, ReplayStateText, [](const std::string& name) {
        return platform::LanguageFromName(name).has_value();
    });
}

void ChooseRecordingSeed(flow::GameOptions& options) {
    // A seed that was asked for stays as it is. The drawn one has to be in the options before the
    // game boots from them, otherwise the header would name a seed the run did not use.
    if (!options.seed) options.seed = std::random_device{}();
}

platform::ReplayHeader RecordingHeader(const flow::GameOptions& options, const std::string& dataDir) {
    platform::ReplayHeader header;
    header.version = NUMERGE_VERSION;
    // Options without a seed are recorded as seed 0, so ChooseRecordingSeed has to come first.
    header.seed = options.seed.value_or(0);
    // The language the start-up shows (the device's when none was asked for, English when the game
    // does not speak that one).
    header.language =
        std::string(platform::LanguageName(flow::AppStartup::SupportedOrEnglish(flow::CurrentLanguage())));
    header.ads = options.ads;
    header.adsShown = flow::AdsShown();
    for (const auto& [key, value] : platform::Config::All())
        // The day's results file is where this player keeps them, not part of the play.
        if (key != "ads.mode" && key != flow::kAdsShownConfig && key != "des.key" && key != "xxtea.key" &&
            key != core::kDailyResultsConfig)
            header.settings.emplace_back(key, value);
    // Without a readable save header.save stays empty, and PrepareReplay then writes none: the
    // replay starts as a new game.
    if (const auto bytes = persistence::FileManager::Instance().ReadFileBytes(SaveFilePath(dataDir)))
        header.save = SaveUnderOwnKey(std::string(bytes->begin(), bytes->end()));
    return header;
}

void CheckReplayFolder(const std::string& dataDir) {
    for (const std::string& file : GameFilesIn(dataDir)) {
        std::error_code ec;
        // symlink_status does not follow links, so a link that points nowhere still counts as a
        // file. An entry that cannot be examined has another type than not_found as well, and the
        // folder is refused.
        if (std::filesystem::symlink_status(file, ec).type() != std::filesystem::file_type::not_found)
            throw platform::ReplayError("the folder '" + dataDir + "' holds a game (" + file +
                                        "); a replay plays only in a folder of its own: give a new or "
                                        "empty folder, or no --data-dir");
    }
}

void PrepareReplay(const platform::ReplayHeader& header, flow::GameOptions& options,
                   const std::string& dataDir) {
    // This comes before anything is changed, so a refused folder leaves the options, the
    // configuration and the files as they were.
    CheckReplayFolder(dataDir);
    options.seed = header.seed;
    options.language = header.language;
    options.ads = header.ads;
    for (const auto& [key, value] : header.settings) platform::Config::Set(key, value);
    // Failures of the path check and of the write both come out as ReplayError, the one type the
    // callers are told to expect, with the path in the message.
    auto write = [&](const std::string& path, const std::string& bytes) {
        try {
            persistence::FileManager::Instance().CheckFileSavePath(path);
            persistence::FileManager::WriteFileAtomic(path, bytes.data(), bytes.size());
        } catch (const std::exception& e) {
            throw platform::ReplayError("cannot write '" + path + "' for the replay: " + e.what());
        }
    };
    if (header.save) write(SaveFilePath(dataDir), *header.save);
    // Either way, whatever the program that plays it shows by default (the window shows none).
    write(dataDir + "/Settings.json",
          nlohmann::json{{flow::kAdsShownSetting, header.adsShown ? "true" : "false"}}.dump());
}

std::string PrepareDaily(flow::GameOptions& options, const std::string& playerDataDir,
                         const std::string& date, const std::string& record) {
    std::string why;
    if (!core::IsDailyDate(date, why)) throw std::invalid_argument("--daily: " + why);
    const std::filesystem::path folder = std::filesystem::path(playerDataDir) / "Daily";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The result of create_directories is not looked at; what counts is that a folder stands there
    // afterwards, whether it was just made or existed before.
    if (!std::filesystem::is_directory(folder, ec))
        throw std::invalid_argument("cannot make the folder of the puzzle of the day '" + folder.string() +
                                    "'");
    options.seed = core::DailySeed(date);
    options.ads = "nofill";
    platform::Config::Set(core::kDailyConfig, date);
    platform::Config::Set(core::kDailyResultsConfig, (folder / "results.txt").string());
    if (!record.empty()) return record;
    // Takes the lowest free number: with DATE-1.replay and DATE-3.replay present the answer is
    // DATE-2.replay. The file is not created here, so the name is free only at the time of the
    // call.
    for (int n = 1;; ++n) {
        const std::filesystem::path path = folder / (date + "-" + std::to_string(n) + ".replay");
        if (!std::filesystem::exists(path, ec)) return path.string();
    }
}

}  // namespace numerge::automation
