#pragma once
// Packaged assets and application folders.
//  - Asset names start with "Assets/" ("Assets/Pellago/UI/PlayUI.json"); they are looked up under
//    the assets root (the build's asset folder, the installed share folder, or a test's folder).
//  - The application data folder is "<per-user preference path>/Data"; --data-dir DIR stands in for
//    the preference path.
#include <optional>
#include <string>
#include <vector>

namespace numerge::platform {

class Assets {
public:
    static void SetRoot(const std::string& folder);  // the folder that holds "Pellago/"
    static const std::string& Root();
    // File-system path of an asset name; "" when it does not name an asset.
    static std::string PathOf(const std::string& assetName);
    // Whole text of an asset; nothing when it is missing or unreadable.
    static std::optional<std::string> ReadText(const std::string& assetName);
    static bool Exists(const std::string& assetName);

    // Where a program finds the game's assets: "<programDir>/assets" (a build folder), then the
    // share folder where the install put them, reached from programDir, then the `others` in order.
    // The first that holds "Pellago/", made absolute; "" when none does.
    static std::string Find(const std::string& programDir, const std::vector<std::string>& others);
    static std::string ProgramDir();  // the folder of the running program ("" when unknown)
    static std::string InstallDir();  // the configured install folder of the assets
};

class AppPaths {
public:
    static void SetPreferencePath(const std::string& folder);  // no trailing "/" needed
    static const std::string& PreferencePath();
    static std::string ApplicationDataPath();  // PreferencePath() + "/Data"
    static std::string StreamingAssetsPath();  // the assets root
    // The per-user data folder of the game, the same for every program of it:
    // $XDG_DATA_HOME/Pellago/Numerge, else $HOME/.local/share/Pellago/Numerge. An empty or relative
    // value counts as unset (as the XDG rules say), and so does the root of the file system, so no
    // run makes folders there. Empty when neither names a folder.
    static std::string DefaultDataFolder();
};

}  // namespace numerge::platform
