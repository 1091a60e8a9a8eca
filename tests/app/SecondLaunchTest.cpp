// A desktop user who launches the game again while it plays: under an X server with a window manager,
// the second copy asks the first one to come to the front and still ends with status 1; a copy that
// cannot start shows why in a message box when its standard error goes to no terminal.
#include <gtest/gtest.h>

#include <cstdio>

#include "SessionProcess.h"

namespace numerge::app::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class SecondLaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int tests = 0;
        m_dir = fs::temp_directory_path() /
                ("numerge-raise-" + std::to_string(::getpid()) + "-" + std::to_string(++tests));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        m_games.clear();
        m_wm.reset();
        m_x.reset();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    // Xvfb and openbox of their own.
    bool StartDesktop() {
        m_display = StartXvfb(m_x, "1200x1000x24", m_dir);
        if (m_display.empty()) return false;
        m_wm = std::make_unique<SessionProcess>(std::vector<std::string>{"openbox"}, Env(), m_dir / "wm.out",
                                                m_dir / "wm.err");
        // The window manager is there once it has named itself on the root window.
        return WaitFor(
            [&] { return X("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos; },
            30s);
    }

    std::map<std::string, std::string> Env() const {
        return {{"DISPLAY", m_display},       {"SDL_VIDEODRIVER", ""}, {"SDL_RENDER_DRIVER", ""},
                {"SDL_AUDIODRIVER", "dummy"}, {"WAYLAND_DISPLAY", ""}, {"XDG_RUNTIME_DIR", ""}};
    }

    // The output of an X client of this display.
    std::string X(const std::string& command) const {
        FILE* p = ::popen(("DISPLAY=" + m_display + " " + command + " 2>/dev/null").c_str(), "r");
        if (!p) return {};
        std::string out;
        char buf[512];
        while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        ::pclose(p);
        return out;
    }
    // The process of the focused window (0 when none).
    long ActivePid() const {
        const std::string active = X("xprop -root _NET_ACTIVE_WINDOW");
        const size_t hash = active.find("# ");
        if (hash == std::string::npos) return 0;
        const std::string id = active.substr(hash + 2, active.find_first_of(",\n", hash + 2) - hash - 2);
        if (id == "0x0") return 0;
        return PidOf(id);
    }
    long PidOf(const std::string& window) const {
        const std::string pid = X("xprop -id " + window + " _NET_WM_PID");
        const size_t eq = pid.find("= ");
        return eq == std::string::npos ? 0 : std::atol(pid.c_str() + eq + 2);
    }
    // The process of the topmost managed window.
    long TopPid() const {
        const std::string stack = X("xprop -root _NET_CLIENT_LIST_STACKING");
        const size_t last = stack.rfind("0x");
        if (last == std::string::npos) return 0;
        return PidOf(stack.substr(last, stack.find_first_of(", \n", last) - last));
    }

    SessionProcess& Game(const std::string& folder, const std::vector<std::string>& more = {}) {
        const std::string name = "game" + std::to_string(m_games.size());
        std::vector<std::string> argv{NUMERGE_GAME_PATH,         "--assets",
                                      NUMERGE_BUILD_ASSETS_DIR,  "--data-dir",
                                      (m_dir / folder).string(), "--mute"};
        argv.insert(argv.end(), more.begin(), more.end());
        m_games.push_back(
            std::make_unique<SessionProcess>(argv, Env(), m_dir / (name + ".out"), m_dir / (name + ".err")));
        return *m_games.back();
    }
    std::string ErrOf(size_t game) const {
        return SlurpFile(m_dir / ("game" + std::to_string(game) + ".err"));
    }

    fs::path m_dir;
    std::string m_display;
    std::unique_ptr<SessionProcess> m_x, m_wm;
    std::vector<std::unique_ptr<SessionProcess>> m_games;
};

TEST_F(SecondLaunchTest, ASecondLaunchBringsTheRunningWindowToTheFrontAndEndsWithStatusOne) {
    NUMERGE_NEEDS_SESSION_TOOLS("Xvfb", "openbox", "xprop");
    ASSERT_TRUE(StartDesktop()) << SlurpFile(m_dir / "wm.err");
    SessionProcess& first = Game("A");
    ASSERT_TRUE(WaitFor([&] { return ActivePid() == first.Pid(); }, 20s)) << ErrOf(0);
    // Another window on top of it: the game on a folder of its own.
    SessionProcess& other = Game("B");
    ASSERT_TRUE(WaitFor([&] { return ActivePid() == other.Pid() && TopPid() == other.Pid(); }, 20s))
        << ErrOf(1);

    const auto before = SlurpFile(m_dir / "A" / "Settings.json");
    SessionProcess& again = Game("A");
    EXPECT_EQ(again.Wait(20s), 1);
    const std::string err = ErrOf(2);
    EXPECT_NE(err.find("its window is brought to the front"), std::string::npos) << err;
    EXPECT_TRUE(WaitFor([&] { return ActivePid() == first.Pid() && TopPid() == first.Pid(); }, 5s))
        << "focused: " << ActivePid() << ", on top: " << TopPid() << ", first: " << first.Pid();
    EXPECT_TRUE(first.Running());
    // The window's log of the run, beside the game of a folder given with --data-dir.
    const std::string log = SlurpFile(m_dir / "A" / "numerge.log");
    EXPECT_NE(log.find(" on x11, renderer "), std::string::npos) << log;
    EXPECT_NE(log.find("brought to the front"), std::string::npos) << log;
    EXPECT_EQ(SlurpFile(m_dir / "A" / "Settings.json"), before) << "the second copy touched nothing";
    EXPECT_EQ(X("xwininfo -root -tree").find("Numerge cannot start"), std::string::npos);
}

TEST_F(SecondLaunchTest, AStartUpErrorIsShownInAMessageBoxWhenStandardErrorIsNoTerminal) {
    NUMERGE_NEEDS_SESSION_TOOLS("Xvfb", "openbox", "xprop", "xwininfo");
    ASSERT_TRUE(StartDesktop());
    SessionProcess& bad = Game("A", {"--set", "des.key=short"});
    EXPECT_TRUE(WaitFor(
        [&] { return X("xwininfo -root -tree").find("Numerge cannot start") != std::string::npos; }, 20s))
        << ErrOf(0);
    EXPECT_TRUE(bad.Running()) << "the box waits for the player";
    EXPECT_NE(ErrOf(0).find("the setting des.key must be exactly 8 bytes"), std::string::npos) << ErrOf(0);
    bad.Signal(SIGTERM);
    EXPECT_TRUE(bad.Wait(10s));
    EXPECT_FALSE(fs::exists(m_dir / "A" / "Settings.json"));
}

}  // namespace
}  // namespace numerge::app::testing
