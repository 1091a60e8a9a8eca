/*
 * Derives the game's folder paths from the engine's application data path and creates those
 * folders on disk. Instance() builds the object on first use and its constructor runs Init(),
 * which fills the strings in order of dependency: the root first, then the folders under it, then
 * FindPellagoPath() for dataFile/ and the patch folders. Paths are joined by plain concatenation,
 * so a prefix that is extended has to keep its trailing slash.
 */
#include "persistence/GamePath.h"

#include <filesystem>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/services/Assets.h"
#include "platform/services/Log.h"

namespace numerge::persistence {

namespace {

std::unique_ptr<GamePath>& Slot() {
    // A function-local static is constructed on first call, so the slot is ready even when another
    // file's global initialiser asks for it.
    static std::unique_ptr<GamePath> instance;
    return instance;
}

}  // namespace

GamePath& GamePath::Instance() {
    auto& slot = Slot();
    if (!slot) {
        std::unique_ptr<GamePath> made(new GamePath());  // throws when a folder cannot be created
        slot = std::move(made);
        // The reset destroys the object: references from an earlier Instance() call dangle
        // afterwards, and the next call works the paths out anew.
        platform::ProcessReset::Register([] { Slot().reset(); });
    }
    return *slot;
}

GamePath::GamePath()
    : m_localizationPath("Assets/Pellago/Localization/"),
      m_configPath("Assets/Pellago/Configs/"),
      m_dataTables("Assets/Pellago/DataTables/"),
      m_platformFolder("Android") {
    Init();
}

void GamePath::Init() {
    if (m_isInit) return;
    // Desktop: the application data folder cut after its last "/" (its parent, with the "/").
    const std::string preference = platform::AppPaths::PreferencePath();
    // Without a preference path the data root would land at the file-system root.
    if (preference.empty()) throw std::runtime_error("GamePath: no data folder has been set");
    std::string base = platform::AppPaths::ApplicationDataPath();
    // Resizing to slash + 1 keeps the slash: "/u/game/Data" becomes "/u/game/", which gives the
    // root "/u/game/LocalFile/".
    if (const auto slash = base.find_last_of('/'); slash != std::string::npos) base.resize(slash + 1);
    m_rootPath = base + "LocalFile/";
    m_logPath = m_rootPath + "Log/";
    m_userDataPath = m_rootPath + "UserData/";
    m_assetsDataPath = m_rootPath + "AssetsData/";
    InitStreamingAssetsPath();
    CreateDirectory(m_rootPath);
    CreateDirectory(m_logPath);
    CreateDirectory(m_userDataPath);
    CreateDirectory(m_assetsDataPath);
    FindPellagoPath();
    m_isInit = true;
}

void GamePath::InitStreamingAssetsPath() {
    m_streamingAssetsPath = platform::AppPaths::StreamingAssetsPath();
}

void GamePath::FindPellagoPath() {
    ReshPellagoDataPath();
    CreateDirectory(m_pellagoDataPath);
    CreateDirectory(m_pellagoDataBasePath);
    CheckAssetsPath();
}

void GamePath::ReshPellagoDataPath() {
    m_pellagoDataPath = m_rootPath + "dataFile/";
    // Both members name the same folder, so the second CreateDirectory() in FindPellagoPath()
    // finds it already there.
    m_pellagoDataBasePath = m_rootPath + "dataFile/";
}

void GamePath::CheckAssetsPath() {
    m_patchMainfestPath = m_assetsDataPath + "dataFile/";
    m_patchAseetsPath = m_assetsDataPath + "dataFile/Data/";
    CreateDirectory(m_patchMainfestPath);
    CreateDirectory(m_patchAseetsPath);
}

void GamePath::CreatePellagoPathByUserID(const std::string& userID) {
    if (userID.empty()) return;
    // The explicit length 3 keeps the NUL in the search set; built from the bare literal, the
    // string would end before it.
    if (userID.find_first_of(std::string("/\\\0", 3)) != std::string::npos ||
        userID.find("..") != std::string::npos) {
        platform::Log::Warning(
            "CreatePellagoPathByUserID: refused a user id holding a path separator, \"..\" or NUL; no folder "
            "created");
        return;
    }
    CreateDirectory(m_rootPath + "dataFile/" + userID + "/");
}

void GamePath::CreateDirectory(const std::string& path) {
    std::filesystem::path p(path);
    // The overload without an error code throws std::filesystem::filesystem_error, which is how a
    // failure leaves Init() and Instance().
    if (!std::filesystem::is_directory(p)) std::filesystem::create_directories(p);
}

}  // namespace numerge::persistence
