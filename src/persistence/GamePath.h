#pragma once
// The one place where the game's folders are named. The data root is worked out once, from the
// application data folder (<preference path>/Data on desktop): its parent + "LocalFile/".
//   RootPath/            Log/  UserData/  dataFile/  AssetsData/dataFile/Data/
// Every folder path except StreamingAssetsPath ends in "/".
#include <memory>
#include <string>

namespace numerge::persistence {

class GamePath {
public:
    // The one instance, made (and its folders created) on first access. When a folder cannot be
    // created the error goes to the caller and no instance is kept, so the next access tries again.
    static GamePath& Instance();

    const std::string& RootPath() const { return m_rootPath; }
    const std::string& LogPath() const { return m_logPath; }
    const std::string& UserDataPath() const { return m_userDataPath; }
    const std::string& PellagoDataPath() const { return m_pellagoDataPath; }
    const std::string& PellagoDataBasePath() const { return m_pellagoDataBasePath; }
    const std::string& PatchMainfestPath() const { return m_patchMainfestPath; }
    const std::string& PatchAseetsPath() const { return m_patchAseetsPath; }
    const std::string& StreamingAssetsPath() const { return m_streamingAssetsPath; }
    // Prefixes of packaged asset names (not file-system folders).
    const std::string& LocalizationPath() const { return m_localizationPath; }
    const std::string& ConfigPath() const { return m_configPath; }
    const std::string& DataTables() const { return m_dataTables; }
    const std::string& PlatformFolder() const { return m_platformFolder; }

    bool isInit() const { return m_isInit; }

    // Works out the paths and creates the folders; nothing when already done.
    void Init();
    void InitStreamingAssetsPath();
    void FindPellagoPath();
    void ReshPellagoDataPath();
    void CheckAssetsPath();
    // Creates RootPath + "dataFile/" + userID + "/" if missing; changes no property. An id holding a
    // path separator, ".." or a NUL would reach outside the data folder: it is refused with a warning
    // and nothing is created. An empty id does nothing.
    void CreatePellagoPathByUserID(const std::string& userID);
    // Creates the folder (and missing parents) if it does not exist.
    void CreateDirectory(const std::string& path);
    static std::string GetXcodeIosPath() { return ""; }

private:
    GamePath();

    std::string m_rootPath;
    std::string m_logPath;
    std::string m_userDataPath;
    std::string m_assetsDataPath;
    std::string m_pellagoDataPath;
    std::string m_pellagoDataBasePath;
    std::string m_patchMainfestPath;
    std::string m_patchAseetsPath;
    std::string m_streamingAssetsPath;
    std::string m_localizationPath;
    std::string m_configPath;
    std::string m_dataTables;
    std::string m_platformFolder;
    bool m_isInit = false;
};

}  // namespace numerge::persistence
