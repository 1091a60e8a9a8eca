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

    // Where the player's settings, statistics and window place, and the log, are kept: the data
    // folder itself (a --data-dir, a test's folder), unless the game plays the per-user data folder
    // and UseDesktopFolders() was called: then the per-user config folder
    // ($XDG_CONFIG_HOME/Pellago/Numerge, else ~/.config/Pellago/Numerge) and state folder
    // ($XDG_STATE_HOME/Pellago/Numerge, else ~/.local/state/Pellago/Numerge), as desktops keep
    // them. SetPreferencePath() goes back to the data folder.
    static void UseDesktopFolders();
    static std::string ConfigPath();
    static std::string StatePath();
    static std::string DefaultConfigFolder();  // "" when neither variable names a folder
    static std::string DefaultStateFolder();
    // Moves the settings and statistics that an older version kept beside the save into the config
    // folder, once (a file already there stays, and so does the older one beside it). The names of
    // the files moved.
    static std::vector<std::string> MoveIntoDesktopFolders();
};

}  // namespace numerge::platform
