#pragma once
// Programs of a desktop session started by the tests: X servers, compositors, window managers and
// the game itself, each in its own process group, with the environment given, stopped when dropped.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace numerge::app::testing {

inline std::string SlurpFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// True when a program of that name is on the PATH.
inline bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// The first of the programs that is not on the PATH; empty when all are.
inline std::string MissingProgram(std::initializer_list<const char*> programs) {
    for (const char* p : programs)
        if (!OnPath(p)) return p;
    return {};
}

// The session's programs come from scripts/deps.sh; a build elsewhere (a distribution's) may lack
// them and skips, unless the test command asks for them (NUMERGE_SESSION_TESTS).
#define NUMERGE_NEEDS_SESSION_TOOLS(...)                                                    \
    do {                                                                                    \
        const std::string missing = ::numerge::app::testing::MissingProgram({__VA_ARGS__}); \
        if (!missing.empty()) {                                                             \
            if (std::getenv("NUMERGE_SESSION_TESTS"))                                       \
                FAIL() << missing << " is not installed (scripts/deps.sh installs it)";     \
            GTEST_SKIP() << "no " << missing;                                               \
        }                                                                                   \
    } while (false)

class SessionProcess {
public:
    // `env`: variables set (an empty value unsets one) over the test's own environment.
    SessionProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                   const std::filesystem::path& out, const std::filesystem::path& err,
                   const std::filesystem::path& cwd = {}) {
        std::map<std::string, std::string> all;
        for (char** e = environ; *e; ++e) {
            const std::string kv = *e;
            const size_t eq = kv.find('=');
            if (eq != std::string::npos) all[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
        for (const auto& [k, v] : env) {
            if (v.empty())
                all.erase(k);
            else
                all[k] = v;
        }
        std::vector<std::string> envText;
        for (const auto& [k, v] : all) envText.push_back(k + "=" + v);
        std::vector<char*> envp, args;
        for (auto& s : envText) envp.push_back(s.data());
        envp.push_back(nullptr);
        std::vector<std::string> argText = argv;
        for (auto& s : argText) args.push_back(s.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
        if (posix_spawnp(&m_pid, args[0], &actions, &attr, args.data(), envp.data()) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    ~SessionProcess() { Stop(); }
    SessionProcess(const SessionProcess&) = delete;
    SessionProcess& operator=(const SessionProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }

    // The exit status once it has ended within `limit` (-1: ended by a signal); nothing while it runs.
    std::optional<int> Wait(std::chrono::milliseconds limit) {
        if (m_status) return m_status;
        if (m_pid <= 0) return -1;
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            int status = 0;
            const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
            if (r == m_pid) {
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return m_status;
            }
            if (r < 0) return m_status = -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < end);
        return std::nullopt;
    }
    bool Running() { return !Wait(std::chrono::milliseconds(0)); }
    void Signal(int sig) {
        if (m_pid > 0 && !m_status) ::kill(m_pid, sig);
    }
    // SIGTERM, then SIGKILL to the whole group after two seconds.
    void Stop() {
        if (m_pid <= 0) return;
        if (!m_status) {
            ::kill(m_pid, SIGTERM);
            if (!Wait(std::chrono::seconds(2))) {
                ::kill(-m_pid, SIGKILL);
                Wait(std::chrono::seconds(2));
            }
        }
        ::kill(-m_pid, SIGKILL);  // whatever it started
    }

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

// An X server of its own on a display number it chose free itself (-displayfd: no two tests, nor
// another session's server, can take the same one); the display name (":N"), empty when it did not
// start.
inline std::string StartXvfb(std::unique_ptr<SessionProcess>& server, const std::string& screen,
                             const std::filesystem::path& dir) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    server = std::make_unique<SessionProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                 "-nolisten", "tcp"},
        std::map<std::string, std::string>{}, dir / "x.out", dir / "x.err");
    ::close(fds[1]);
    std::string number;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        char c = 0;
        if (::read(fds[0], &c, 1) != 1) break;
        if (c == '\n') break;
        number.push_back(c);
    }
    ::close(fds[0]);
    return number.empty() ? std::string() : ":" + number;
}

// Waits until `ready` holds, at most `limit`.
template <typename F>
bool WaitFor(F ready, std::chrono::milliseconds limit,
             std::chrono::milliseconds step = std::chrono::milliseconds(50)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
        if (ready()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(step);
    }
}

}  // namespace numerge::app::testing
