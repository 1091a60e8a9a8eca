/*
 * Turns the argument list into calls on a table of options, and looks after the temporary folder a
 * replay plays in. Value, OptionalValue and Flag fill the table; Parse looks each argument up with
 * Find and calls the matching setter or flag, and Help prints the same table in the order it was
 * filled. ReplayFolder::Make puts the process id into its folder's name, which lets RemoveStale in
 * a later process tell a deserted folder from one in use.
 */
#include "CommandLine.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <ctime>
#include <filesystem>

namespace numerge::app {

CommandLine& CommandLine::Value(std::string name, std::string placeholder, std::string help, Setter set) {
    m_options.push_back({std::move(name), {}, std::move(placeholder), std::move(help), std::move(set), {}});
    return *this;
}

CommandLine& CommandLine::OptionalValue(std::string name, std::string placeholder, std::string help,
                                        Setter set) {
    Value(std::move(name), "[" + placeholder + "]", std::move(help), std::move(set));
    m_options.back().optionalValue = true;
    return *this;
}

CommandLine& CommandLine::Flag(std::string name, std::string help, std::function<void()> set,
                               std::string alias) {
    m_options.push_back({std::move(name), std::move(alias), {}, std::move(help), {}, std::move(set)});
    return *this;
}

const CommandLine::Option* CommandLine::Find(const std::string& name) const {
    // The first match wins, so a name added twice is answered by its earlier entry. The pointer
    // goes into m_options and holds until another option is added.
    for (const Option& o : m_options)
        if (o.name == name || (!o.alias.empty() && o.alias == name)) return &o;
    return nullptr;
}

bool CommandLine::Parse(const std::vector<std::string>& args, std::string& error) const {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        if (name.rfind("--", 0) == 0) {
            // Only the first '=' splits: `--set=palette=contrast` gives the name `--set` and the
            // value `palette=contrast`. `--set=` gives an empty value, which still counts as
            // given.
            if (size_t eq = name.find('='); eq != std::string::npos) {
                inlineValue = name.substr(eq + 1);
                name = name.substr(0, eq);
            }
        }
        const Option* option = Find(name);
        if (!option) {
            error = "unknown option '" + args[i] + "'";
            return false;
        }
        if (option->flag) {
            if (inlineValue) {
                error = "option '" + name + "' takes no value";
                return false;
            }
            option->flag();
            continue;
        }
        if (!inlineValue && option->optionalValue &&
            (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1][0] == '-'))
            inlineValue = std::string();
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error = "option '" + name + "' needs a value";
                return false;
            }
            // A required value is taken whatever it starts with, so `--seed -5` hands "-5" to the
            // setter; ++i keeps it from being read as an option too.
            inlineValue = args[++i];
        }
        if (std::string bad = option->set(*inlineValue); !bad.empty()) {
            error = std::move(bad);
            return false;
        }
    }
    return true;
}

std::string CommandLine::Help(size_t width) const {
    std::string out;
    for (const Option& o : m_options) {
        std::string head = o.name + (o.placeholder.empty() ? "" : " " + o.placeholder);
        // At least one space follows the head even when it is wider than the column: with width
        // 21, `--seed N` (8) is padded to 21 and a head of 25 to 26.
        head.resize(std::max(width, head.size() + 1), ' ');
        out += "  " + head;
        for (char c : o.help) {
            out += c;
            if (c == '\n') out += std::string(width + 2, ' ');
        }
        out += '\n';
    }
    return out;
}

std::string ReadSeed(const std::string& option, const std::string& value, std::optional<uint32_t>& into) {
    uint32_t seed = 0;
    const char* end = value.data() + value.size();
    auto [ptr, ec] = std::from_chars(value.data(), end, seed);
    // from_chars takes no sign for an unsigned type and reports 4294967296 as out of range; "12x"
    // stops at the x, short of the end. `into` keeps its old value on failure.
    if (value.empty() || ec != std::errc() || ptr != end)
        return option + " '" + value + "' is not a number from 0 to 4294967295";
    into = seed;
    return {};
}

std::string ReadFolder(const std::string& option, const std::string& value, std::string& into) {
    if (value.empty()) return option + " needs a folder";
    into = value;
    return {};
}

std::string ReadFile(const std::string& option, const std::string& value, std::string& into) {
    if (value.empty()) return option + " needs a file name";
    into = value;
    return {};
}

std::string TodayDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

ReplayFolder::~ReplayFolder() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
}

namespace {

constexpr std::string_view kReplayFolderPrefix = "numerge-replay-";

// The process that made a replay folder, from its name "numerge-replay-<pid>-XXXXXX"; 0 for a
// name of another form.
pid_t ReplayFolderOwner(std::string_view name) {
    if (name.substr(0, kReplayFolderPrefix.size()) != kReplayFolderPrefix) return 0;
    name.remove_prefix(kReplayFolderPrefix.size());
    const size_t dash = name.find('-');
    // "numerge-replay-4711-a1B2c3" has become "4711-a1B2c3" here: dash 4, six characters after it,
    // owner 4711. At most 9 digits keep the number within a 32-bit pid_t.
    if (dash == std::string_view::npos || dash == 0 || dash > 9 || name.size() - dash - 1 != 6) return 0;
    long pid = 0;
    for (char c : name.substr(0, dash)) {
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + (c - '0');
    }
    return static_cast<pid_t>(pid);
}

}  // namespace

void ReplayFolder::RemoveStale(std::string tempDir) {
    std::error_code ec;
    if (tempDir.empty()) tempDir = std::filesystem::temp_directory_path(ec).string();
    if (ec || tempDir.empty()) return;
    for (std::filesystem::directory_iterator it(tempDir, ec), end; !ec && it != end; it.increment(ec)) {
        const pid_t owner = ReplayFolderOwner(it->path().filename().string());
        if (owner <= 0 || owner == ::getpid()) continue;
        // Signal 0 delivers nothing and only asks whether the process exists; EPERM means it does,
        // under another user.
        if (::kill(owner, 0) == 0 || errno == EPERM) continue;  // its replay still plays
        struct stat st {};
        // Only folders of this user, never a link to elsewhere.
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        // A separate code, since `ec` ends the loop: one folder that cannot be removed must not
        // stop the sweep.
        std::error_code ignored;
        std::filesystem::remove_all(it->path(), ignored);
    }
}

bool ReplayFolder::Make() {
    std::error_code ec;
    const auto temp = std::filesystem::temp_directory_path(ec);
    if (ec) return false;
    std::string pattern =
        (temp / (std::string(kReplayFolderPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
    // mkdtemp writes the real name over the six X's in place, so `pattern` is the finished path
    // afterwards. After a failure m_path stays empty and the destructor removes nothing.
    if (!::mkdtemp(pattern.data())) return false;
    m_path = pattern;
    return true;
}

}  // namespace numerge::app
