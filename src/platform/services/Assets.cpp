#include "platform/services/Assets.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace numerge::platform {

namespace {

struct PathState {
    std::string assetsRoot = NUMERGE_SOURCE_ASSETS_DIR;
    std::string preferencePath;
};

PathState& State() {
    static PathState* state = new PathState;
    return *state;
}

constexpr std::string_view kPrefix = "Assets/";

std::string TrimTrailingSlash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// Asset names are relative, '/'-separated and may not climb out of the assets root.
bool IsSafeRelative(std::string_view rest) {
    if (rest.empty() || rest.front() == '/') return false;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find('/', start);
        if (end == std::string_view::npos) end = rest.size();
        std::string_view part = rest.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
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
    if (!ec && size < (size_t{1} << 30)) {
        std::string text(static_cast<size_t>(size), '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        if (in.bad()) return std::nullopt;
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
        if (std::filesystem::is_directory(c + "/Pellago", ec))
            return TrimTrailingSlash(std::filesystem::weakly_canonical(c, ec).string());
    }
    return {};
}

std::string Assets::ProgramDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

std::string Assets::InstallDir() {
    return NUMERGE_INSTALL_ASSETS_DIR;
}

void AppPaths::SetPreferencePath(const std::string& folder) {
    State().preferencePath = TrimTrailingSlash(folder);
}

const std::string& AppPaths::PreferencePath() {
    PathState& s = State();
    if (s.preferencePath.empty()) {
        // Without a backend or --data-dir: the usual per-user data folder.
        s.preferencePath = DefaultDataFolder();
        if (s.preferencePath.empty()) s.preferencePath = "numerge-data";
    }
    return s.preferencePath;
}

std::string AppPaths::DefaultDataFolder() {
    // A usable base: set, absolute, and not the root itself.
    auto base = [](const char* name) -> std::string {
        const char* value = std::getenv(name);
        if (!value || value[0] != '/') return "";
        std::string folder = TrimTrailingSlash(value);
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        return folder == "/" ? "" : folder;
    };
    if (std::string data = base("XDG_DATA_HOME"); !data.empty()) return data + "/Pellago/Numerge";
    if (std::string home = base("HOME"); !home.empty()) return home + "/.local/share/Pellago/Numerge";
    return "";
}

std::string AppPaths::ApplicationDataPath() {
    return PreferencePath() + "/Data";
}

std::string AppPaths::StreamingAssetsPath() {
    return Assets::Root();
}

}  // namespace numerge::platform
