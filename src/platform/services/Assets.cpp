/*
 * Maps asset names to files under one root, and chooses the folders for the player's data,
 * settings and state. Both halves keep their choices in one PathState, so SetRoot has to run
 * before assets are looked up. ConfigPath and StatePath follow the preference path until
 * UseDesktopFolders switches them to the XDG folders. The XDG defaults are worked out from the
 * environment on each call, while the preference path is kept once chosen.
 */
#include "platform/services/Assets.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace numerge::platform {

namespace {

struct PathState {
    std::string assetsRoot;  // set by every program and harness
    std::string preferencePath;
    bool desktopFolders = false;
};

PathState& State() {
    // Never deleted, so references to its strings remain usable while other static objects are
    // destroyed at exit.
    static PathState* state = new PathState;
    return *state;
}

constexpr std::string_view kPrefix = "Assets/";

// A lone "/" is kept, since removing it would turn the root folder into an empty path.
std::string TrimTrailingSlash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// Asset names are relative, '/'-separated and may not climb out of the assets root.
bool IsSafeRelative(std::string_view rest) {
    if (rest.empty() || rest.front() == '/') return false;
    size_t start = 0;
    // The loop also runs with start equal to the size, which catches a trailing slash: "UI/"
    // leaves start at 3, finds an empty part and is refused.
    while (start <= rest.size()) {
        size_t end = rest.find('/', start);
        if (end == std::string_view::npos) end = rest.size();
        std::string_view part = rest.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        // A null character would cut the path short in the system calls, so the file opened would
        // not be the one checked.
        if (part.find('\\') != std::string_view::npos || part.find('\0') != std::string_view::npos)
            return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

void Assets::SetRoot(const std::string& folder) {
    State().assetsRoot = TrimTrailingSlash(folder);
}

const std::string& Assets::Root() {
    return State().assetsRoot;
}

std::string Assets::PathOf(const std::string& assetName) {
    std::string_view name = assetName;
    // substr stops at the end of a shorter name, so any length can be compared here.
    if (name.substr(0, kPrefix.size()) != kPrefix) return {};
    std::string_view rest = name.substr(kPrefix.size());
    if (!IsSafeRelative(rest)) return {};
    return State().assetsRoot + "/" + std::string(rest);
}

std::optional<std::string> Assets::ReadText(const std::string& assetName) {
    std::string path = PathOf(assetName);
    if (path.empty()) return std::nullopt;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // Read in one piece into a string of the file's size, where the size can be told.
    const auto size = std::filesystem::file_size(path, ec);
    // A file of 1 GiB or more, or one whose size is unknown, is read through the stream buffer
    // below instead.
    if (!ec && size < (size_t{1} << 30)) {
        std::string text(static_cast<size_t>(size), '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        if (in.bad()) return std::nullopt;
        // A file that shrank since it was measured gives fewer bytes, and the unused zeros are cut
        // off. That short read does not set the bad bit, so it is not taken for an error.
        text.resize(static_cast<size_t>(in.gcount()));
        if (in.peek() == std::ifstream::traits_type::eof() && !in.bad()) return text;
        // The file grew while it was read: the rest as it comes.
        in.clear();
        std::ostringstream more;
        more << in.rdbuf();
        if (in.bad()) return std::nullopt;
        return text + more.str();
    }
    std::ostringstream text;
    // An empty file sets the fail bit on the output stream only, so it gives an empty string and
    // not a missing asset.
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

bool Assets::Exists(const std::string& assetName) {
    std::string path = PathOf(assetName);
    if (path.empty()) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::string Assets::Find(const std::string& programDir, const std::vector<std::string>& others) {
    std::vector<std::string> candidates;
    if (!programDir.empty()) {
        candidates.push_back(programDir + "/assets");
        candidates.push_back(programDir + "/" + NUMERGE_ASSETS_FROM_BINDIR);
    }
    candidates.insert(candidates.end(), others.begin(), others.end());
    for (const auto& c : candidates) {
        std::error_code ec;
        // Looks for the subfolder, so an unrelated folder named "assets" is passed over. An error
        // counts as not found and the search goes on.
        if (std::filesystem::is_directory(c + "/Pellago", ec))
            return TrimTrailingSlash(std::filesystem::weakly_canonical(c, ec).string());
    }
    return {};
}

std::string Assets::ProgramDir() {
    std::error_code ec;
    // On Linux this link points at the running program; where it cannot be read, the result is
    // empty.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

std::string Assets::InstallDir() {
    return NUMERGE_INSTALL_ASSETS_DIR;
}

void AppPaths::SetPreferencePath(const std::string& folder) {
    State().preferencePath = TrimTrailingSlash(folder);
    // UseDesktopFolders therefore has to be called after this, not before.
    State().desktopFolders = false;
}

void AppPaths::UseDesktopFolders() {
    // Both folders or neither: with XDG_CONFIG_HOME set but no usable XDG_STATE_HOME or HOME,
    // settings and state both stay in the preference path.
    State().desktopFolders = !DefaultConfigFolder().empty() && !DefaultStateFolder().empty();
}

std::string AppPaths::ConfigPath() {
    return State().desktopFolders ? DefaultConfigFolder() : PreferencePath();
}

std::string AppPaths::StatePath() {
    return State().desktopFolders ? DefaultStateFolder() : PreferencePath();
}

std::vector<std::string> AppPaths::MoveIntoDesktopFolders() {
    std::vector<std::string> moved;
    if (!State().desktopFolders) return moved;
    namespace fs = std::filesystem;
    const fs::path from = PreferencePath(), to = ConfigPath();
    std::error_code ec;
    fs::create_directories(to, ec);
    for (const char* name : {"Settings.json", "Statistics.json"}) {
        // Only a plain file of the game's, and only into a free place.
        if (fs::symlink_status(from / name, ec).type() != fs::file_type::regular) continue;
        if (fs::symlink_status(to / name, ec).type() != fs::file_type::not_found) continue;
        // A rename replaces an existing file without asking, so the check for a free place must
        // come first.
        fs::rename(from / name, to / name, ec);
        if (ec == std::errc::cross_device_link) {
            // Another file system: a whole copy under a temporary name, renamed into place, then
            // the old one goes; a copy cut short leaves the old file where it was.
            const fs::path part = to / (std::string(name) + ".moving");
            // copy_file refuses an existing target, so a partial copy left by an interrupted run
            // has to go first.
            fs::remove(part, ec);
            if (fs::copy_file(from / name, part, ec) && !ec) {
                fs::rename(part, to / name, ec);
                if (!ec) fs::remove(from / name, ec);
            }
            if (ec) fs::remove(part, ec);
        }
        if (!ec) moved.emplace_back(name);
    }
    return moved;
}

const std::string& AppPaths::PreferencePath() {
    PathState& s = State();
    if (s.preferencePath.empty()) {
        // Without a backend or --data-dir: the usual per-user data folder.
        s.preferencePath = DefaultDataFolder();
        // A relative name, so this last resort lies under the current working directory.
        if (s.preferencePath.empty()) s.preferencePath = "numerge-data";
    }
    return s.preferencePath;
}

namespace {

// A usable base: set, absolute, and not the root itself.
std::string BaseFolder(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return "";
    std::string folder = TrimTrailingSlash(value);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // "/" and "//" both trim down to "/" and count as unset.
    return folder == "/" ? "" : folder;
}

// $VARIABLE/Pellago/Numerge, else $HOME/<under home>/Pellago/Numerge.
std::string UserFolder(const char* variable, const char* underHome) {
    // With XDG_CONFIG_HOME unset and HOME at /home/player, the config folder becomes
    // /home/player/.config/Pellago/Numerge.
    if (std::string base = BaseFolder(variable); !base.empty()) return base + "/Pellago/Numerge";
    if (std::string home = BaseFolder("HOME"); !home.empty())
        return home + "/" + underHome + "/Pellago/Numerge";
    return "";
}

}  // namespace

std::string AppPaths::DefaultDataFolder() {
    return UserFolder("XDG_DATA_HOME", ".local/share");
}

std::string AppPaths::DefaultConfigFolder() {
    return UserFolder("XDG_CONFIG_HOME", ".config");
}

std::string AppPaths::DefaultStateFolder() {
    return UserFolder("XDG_STATE_HOME", ".local/state");
}

std::string AppPaths::ApplicationDataPath() {
    // Follows the preference path even while the desktop folders are in use.
    return PreferencePath() + "/Data";
}

std::string AppPaths::StreamingAssetsPath() {
    return Assets::Root();
}

}  // namespace numerge::platform
