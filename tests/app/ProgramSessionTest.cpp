// The game's two programs as a player or a desktop session starts them: the settings they refuse,
// the one copy per data folder, the default data folder, and a hang-up of the session.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "automation/CliProcess.h"

extern char** environ;

namespace numerge::app::testing {
namespace {

namespace fs = std::filesystem;
using flow::testing::CliProcess;
using flow::testing::CliResult;
using flow::testing::RunCli;

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every file below the folder with its bytes: what "touches nothing" compares.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        files[fs::relative(e.path(), folder).string()] = e.is_regular_file() ? Slurp(e.path()) : "<folder>";
    return files;
}

struct Result {
    int status = -1;  // exit status, -1 when a signal ended it
    std::string err;
    std::string out;  // of numerge-cli
};

class ProgramSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::temp_directory_path() /
                ("numerge-program-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    fs::path Dir() const { return m_dir; }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    // The exit status of a shell command line (its standard error is kept as Shell keeps it).
    int ShellStatus(const std::string& command) const { return Shell(command).status; }
    std::string Data() const { return (m_dir / "data").string(); }

    // Runs a shell command line; standard error is kept.
    Result Shell(const std::string& command) const {
        const fs::path errFile = m_dir / "stderr.txt";
        const int status = std::system((command + " 2> '" + errFile.string() + "'").c_str());
        Result r;
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.err = Slurp(errFile);
        return r;
    }
    // The window game offscreen: one picture, after the script if one is given.
    Result Game(const std::string& args, const std::string& env = "") const {
        return Shell(env + " '" + std::string(NUMERGE_GAME_PATH) + "' --assets '" + NUMERGE_BUILD_ASSETS_DIR +
                     "' --windowed 270x480 --screenshot '" + (m_dir / "shot.png").string() + "' " + args +
                     " < /dev/null > /dev/null");
    }
    Result Cli(const std::string& args, const std::string& script, const std::string& env = "") const {
        std::ofstream(m_dir / "script.txt") << script;
        Result r =
            Shell(env + " '" + std::string(NUMERGE_CLI_PATH) + "' --seed 3 --language English " + args +
                  " < '" + (m_dir / "script.txt").string() + "' > '" + (m_dir / "stdout.txt").string() + "'");
        r.out = Slurp(m_dir / "stdout.txt");
        return r;
    }

private:
    fs::path m_dir;
};

// A desktop game shows no simulated advertising until the player asks (the menu, or --ads for a
// run); numerge-cli keeps showing it, so scripts meet the game they always met.
TEST_F(ProgramSessionTest, TheWindowShowsAdvertisingOnlyWhenAskedAndTheCliAsBefore) {
    const std::string toPlay =
        "press FirstClick\nadvance 1.1\npress SecondClick\nadvance 1.1\npress ThirdClick\nadvance 1.1\n"
        "press StartGame\nadvance 0.5\npress StartGame\nadvance 0.5\npress NextStep2\npress NextStep3\n"
        "press NextStep4\npress NextStep5\npress HideGuideMask\nadvance 3\n";
    std::ofstream(Dir() / "play.txt") << toPlay;
    const std::string script = " --script '" + (Dir() / "play.txt").string() + "'";
    const Result plain = Game("--data-dir '" + Data() + "1'" + script);
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(plain.err.find("advertising is switched off; 'banner_load_show' shows nothing"),
              std::string::npos)
        << plain.err;
    EXPECT_EQ(plain.err.find("banner: shown"), std::string::npos) << plain.err;
    EXPECT_FALSE(fs::exists(Data() + "1/Settings.json") &&
                 Slurp(Data() + "1/Settings.json").find("Ads.Shown") != std::string::npos)
        << "the default is no choice of the player's";

    const Result asked = Game("--data-dir '" + Data() + "2' --ads fill" + script);
    EXPECT_EQ(asked.status, 0) << asked.err;
    EXPECT_NE(asked.err.find("banner: shown"), std::string::npos) << asked.err;

    const Result cli = Cli("--data-dir '" + Data() + "3'", toPlay + "state\n");
    EXPECT_EQ(cli.status, 0) << cli.err;
    EXPECT_NE(cli.out.find("\"overlays\":[{\"name\":\"banner\""), std::string::npos) << cli.out;
}

// Without --data-dir the settings and statistics live in the per-user config folder, as desktops
// keep them; those an older version left beside the save are moved there once, and the save stays.
TEST_F(ProgramSessionTest, SettingsAndStatisticsLiveInTheConfigFolderAndOldOnesAreMovedOnce) {
    const fs::path home = Dir() / "home";
    const fs::path data = home / ".local/share/Pellago/Numerge", config = home / ".config/Pellago/Numerge";
    fs::create_directories(data);
    ASSERT_EQ(Cli("", "press FirstClick\nadvance 1.2\nsave\n",
                  "HOME='" + home.string() + "' XDG_DATA_HOME= XDG_CONFIG_HOME= XDG_STATE_HOME=")
                  .status,
              0);
    const std::string save = Slurp(data / "LocalFile/dataFile/GlobalMgr.txt");
    ASSERT_FALSE(save.empty());
    // An older version's files beside the save.
    std::ofstream(data / "Settings.json") << R"({"Sound.Muted":"true","Window.Width":"400"})";
    std::ofstream(data / "Statistics.json") << R"({"gamesPlayed":3})";
    fs::remove_all(config);
    const std::string env = "HOME='" + home.string() + "' XDG_DATA_HOME= XDG_CONFIG_HOME= XDG_STATE_HOME=";
    ASSERT_EQ(Cli("", "state\n", env).status, 0);
    EXPECT_FALSE(fs::exists(data / "Settings.json"));
    EXPECT_FALSE(fs::exists(data / "Statistics.json"));
    EXPECT_NE(Slurp(config / "Settings.json").find("\"Window.Width\":\"400\""), std::string::npos);
    EXPECT_NE(Slurp(config / "Statistics.json").find("gamesPlayed"), std::string::npos);
    EXPECT_EQ(Slurp(data / "LocalFile/dataFile/GlobalMgr.txt").substr(0, 16), save.substr(0, 16))
        << "the save stays where it is";

    // Once: a file put back beside the save later is left there, the moved one is kept.
    std::ofstream(data / "Settings.json") << R"({"Sound.Muted":"false"})";
    ASSERT_EQ(Cli("", "state\n", env).status, 0);
    EXPECT_TRUE(fs::exists(data / "Settings.json"));
    EXPECT_NE(Slurp(config / "Settings.json").find("\"Window.Width\":\"400\""), std::string::npos);

    // XDG_CONFIG_HOME names the folder; --data-dir keeps everything in the folder given.
    const fs::path xdg = Dir() / "xdg-config";
    ASSERT_EQ(Cli("", "key M\nstate\n", env + " XDG_CONFIG_HOME='" + xdg.string() + "'").status, 0);
    EXPECT_TRUE(fs::exists(xdg / "Pellago/Numerge/Settings.json"));
    ASSERT_EQ(Cli("--data-dir '" + Data() + "'", "key M\nstate\n", env).status, 0);
    EXPECT_TRUE(fs::exists(fs::path(Data()) / "Settings.json"));
}

// A cipher key of the wrong length would move a good save aside and fail every save of the run; it is
// refused before any file is touched, without showing the key.
TEST_F(ProgramSessionTest, AKeySettingOfTheWrongLengthIsRefusedAndTouchesNothing) {
    ASSERT_EQ(Cli("--data-dir '" + Data() + "'", "press FirstClick\nadvance 1.2\nsave\n").status, 0);
    const auto before = Snapshot(Data());
    ASSERT_EQ(before.count("LocalFile/dataFile/GlobalMgr.txt"), 1u);

    const struct {
        const char* setting;
        const char* message;
    } cases[] = {
        {"des.key=shrt", "the setting des.key must be exactly 8 bytes, not 4"},
        {"des.key=ninebytes", "the setting des.key must be exactly 8 bytes, not 9"},
        {"des.key=", "the setting des.key must be exactly 8 bytes, not 0"},
        {"xxtea.key=Kqmar", "the setting xxtea.key must be exactly 8 characters"},
        {"xxtea.key=Kqmarfil9", "the setting xxtea.key must be exactly 8 characters"},
        // The right length, but not the key the save was made under: starting would put the save
        // aside and begin a new game over the player's progress.
        {"des.key=12345678", "does not decipher with the key of the setting des.key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        const Result r = Game("--data-dir '" + Data() + "' --set '" + c.setting + "'");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        const std::string value = std::string(c.setting).substr(std::string(c.setting).find('=') + 1);
        if (!value.empty()) {
            EXPECT_EQ(r.err.find(value), std::string::npos) << r.err;  // never shown
        }
        EXPECT_EQ(Snapshot(Data()), before);
        EXPECT_FALSE(fs::exists(Dir() / "shot.png"));
    }
    // A key of the right length starts the game as ever, and a save made under a key of one's own
    // reads back under it.
    EXPECT_EQ(Game("--data-dir '" + Data() + "' --set des.key=plorvext").status, 0);
    const std::string own = (Dir() / "own").string();
    ASSERT_EQ(Game("--data-dir '" + own + "' --set des.key=12345678").status, 0);
    ASSERT_TRUE(fs::exists(own + "/LocalFile/dataFile/GlobalMgr.txt"));
    const Result again = Game("--data-dir '" + own + "' --set des.key=12345678");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_FALSE(fs::exists(own + "/LocalFile/dataFile/GlobalMgr.txt.damaged-1")) << again.err;
}

// While one copy plays a folder, a second one (either program) is refused and changes nothing; a
// copy that was killed leaves no lock behind.
TEST_F(ProgramSessionTest, ASecondCopyOnTheSameDataFolderIsRefused) {
    const std::string errFile = (Dir() / "first.txt").string();
    auto first = std::make_unique<CliProcess>(
        std::vector<std::string>{"--data-dir", Data(), "--seed", "5", "--language", "English"}, errFile);
    ASSERT_FALSE(first->State("save").empty());
    const auto before = Snapshot(Data());

    const Result cli = Cli("--data-dir '" + Data() + "'", "state\nsave\n");
    EXPECT_EQ(cli.status, 1);
    EXPECT_NE(cli.err.find("numerge-cli: another copy of the game (process "), std::string::npos) << cli.err;
    EXPECT_NE(cli.err.find("is playing from the data folder '" + Data() + "'"), std::string::npos) << cli.err;
    const Result game = Game("--data-dir '" + Data() + "'");
    EXPECT_EQ(game.status, 1);
    EXPECT_NE(game.err.find("numerge: another copy of the game"), std::string::npos) << game.err;
    EXPECT_FALSE(fs::exists(Dir() / "shot.png"));
    EXPECT_EQ(Snapshot(Data()), before);

    first->Kill();  // kill -9: no shutdown of any kind
    first.reset();
    EXPECT_EQ(Cli("--data-dir '" + Data() + "'", "state\n").status, 0);
    EXPECT_EQ(Game("--data-dir '" + Data() + "'").status, 0);
}

// Without --data-dir both programs play the same per-user folder; an empty XDG_DATA_HOME or HOME
// counts as unset, and nothing is made at the root of the file system.
TEST_F(ProgramSessionTest, BothProgramsShareTheDefaultDataFolderAndEmptyVariablesCountAsUnset) {
    const std::string home = (Dir() / "home").string();
    fs::create_directories(home);
    const std::string env = "env XDG_DATA_HOME= HOME='" + home + "'";
    const fs::path folder = fs::path(home) / ".local/share/Pellago/Numerge";

    // The window game plays the tutorial and the play screen's guide, and saves as it closes.
    std::ofstream(Dir() / "tutorial.txt")
        << "press FirstClick\nadvance 1.1\npress SecondClick\nadvance 1.1\npress ThirdClick\nadvance 1.1\n"
           "press StartGame\nadvance 0.5\npress StartGame\nadvance 0.5\npress NextStep2\npress NextStep3\n"
           "press NextStep4\npress NextStep5\npress HideGuideMask\nadvance 0.5\n";
    ASSERT_EQ(Game("--script '" + (Dir() / "tutorial.txt").string() + "'", env).status, 0);
    ASSERT_TRUE(fs::exists(folder / "LocalFile/dataFile/GlobalMgr.txt"));
    // The command-line game finds that save: no tutorial any more.
    const Result cli = Cli("", "state\n", env);
    EXPECT_EQ(cli.status, 0) << cli.err;
    EXPECT_NE(cli.out.find("\"name\":\"StartUI\""), std::string::npos) << cli.out;
    EXPECT_EQ(cli.out.find("\"name\":\"GuideUI\""), std::string::npos) << cli.out;
    std::vector<std::string> shared;
    for (const auto& e : fs::directory_iterator(fs::path(home) / ".local/share"))
        shared.push_back(e.path().filename().string());
    EXPECT_EQ(shared, std::vector<std::string>{"Pellago"});

    // No usable folder at all: a clear refusal, and no folder at the root.
    const bool rootHadLocal = fs::exists("/.local/share/Pellago"), rootHadPellago = fs::exists("/Pellago");
    for (const std::string& none :
         {std::string("env -u XDG_DATA_HOME HOME="), std::string("env XDG_DATA_HOME= HOME=/"),
          std::string("env XDG_DATA_HOME=relative/dir HOME=")}) {
        SCOPED_TRACE(none);
        const Result c = Cli("", "state\n", none);
        EXPECT_EQ(c.status, 1);
        EXPECT_NE(c.err.find("there is no per-user data folder"), std::string::npos) << c.err;
        const Result g = Game("", none);
        EXPECT_EQ(g.status, 1);
        EXPECT_NE(g.err.find("there is no per-user data folder"), std::string::npos) << g.err;
    }
    EXPECT_EQ(fs::exists("/.local/share/Pellago"), rootHadLocal);
    EXPECT_EQ(fs::exists("/Pellago"), rootHadPellago);
}

TEST_F(ProgramSessionTest, UnknownSettingsAreNamedInAWarning) {
    const Result r = Game(
        "--data-dir '" + Data() +
        "' --set palete=contrast --set ads.mode=nofill --set palette=contrast --set ads.loading_timeout=8");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("numerge: warning: 'palete' is not a setting of the game"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("'ads.mode'"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("'palette'"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("'ads.loading_timeout'"), std::string::npos) << r.err;
}

// A hang-up of the session ends the window game as SIGTERM does: the play so far is saved.
TEST_F(ProgramSessionTest, AHangUpSavesAndEndsTheWindowGame) {
    std::vector<std::string> args = {NUMERGE_GAME_PATH, "--assets", NUMERGE_BUILD_ASSETS_DIR,
                                     "--data-dir",      Data(),     "--mute",
                                     "--windowed",      "270x480"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, (Dir() / "stderr.txt").c_str(), O_WRONLY | O_CREAT, 0644);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // The lock file names the game once it holds the folder; the data folders follow at start-up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(fs::path(Data()) / "LocalFile/dataFile") &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the first form opens
    ASSERT_EQ(::kill(pid, SIGHUP), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 0) << Slurp(Dir() / "stderr.txt");
    }
    EXPECT_TRUE(fs::exists(fs::path(Data()) / "LocalFile/dataFile/GlobalMgr.txt"));
}

// numerge-cli reports every failure as its callers rely on it: a full disk under the save, the
// settings, the statistics and the recording is an error line each and exit status 1 with every old
// file kept; a closed or full standard output is exit status 1; SIGTERM, SIGINT and SIGHUP end it
// with its final save, as they end the window game.
constexpr const char* kOntoTheBoard =
    "press FirstClick\nadvance 1.2\npress SecondClick\nadvance 1.2\npress ThirdClick\nadvance 1.2\n"
    "press StartGame\npress StartGame\nadvance 1\npress NextStep2\npress NextStep3\npress NextStep4\n"
    "press NextStep5\npress HideGuideMask\n";
// A session that writes every file of the data folder: the settings (the sound switch), the
// statistics (a game started), the autosave after five seconds and the final save.
constexpr const char* kWritesEverything =
    "press OpenMenu\npress ToggleSound\npress CloseMenu\npress StartGame\nadvance 6\nquit\n";

TEST_F(ProgramSessionTest, AFullDiskIsAnErrorLineForEveryFileAndKeepsEveryOldOne) {
    // A folder with a game, its settings and its statistics.
    const std::string seed = Path("seed");
    const CliResult made =
        RunCli({"--data-dir", seed, "--seed", "4"},
               std::string(kOntoTheBoard) + "press BackMenuUI\n" + kWritesEverything, Path("e0"));
    ASSERT_EQ(made.status, 0) << made.err;
    const char* files[] = {"LocalFile/dataFile/GlobalMgr.txt", "Settings.json", "Statistics.json"};
    for (const char* f : files) ASSERT_FALSE(Slurp(fs::path(seed) / f).empty()) << f;
    std::ofstream(Path("script.txt")) << kWritesEverything;

    // The same folder on a small memory file system filled to the last byte, the recording on it too.
    // Where no file system can be mounted here, no file may grow past 0 bytes instead.
    auto script = [&](const std::string& folder, bool mount) {
        const std::string m = "'" + folder + "'";
        std::string limit = mount ? "" : "trap '' XFSZ; ulimit -f 0; ";
        std::string cli = "(" + limit + "exec '" NUMERGE_CLI_PATH "' --data-dir " + m + " \"$@\" < '" +
                          Path("script.txt") + "' > /dev/null)";
        std::ofstream out(Path("run.sh"));
        out << "set -e\nrun() {\n" << cli << "\n}\n";
        if (mount)
            out << "mkdir -p " << m << "\nmount -t tmpfs -o size=512k tmpfs " << m << "\ncp -a '" << seed
                << "/.' " << m << "/\ndd if=/dev/zero of=" << m << "/filler bs=4k 2>/dev/null || true\n";
        else
            out << "cp -a '" << seed << "/.' " << m << "/\n";
        // Standard error through a pipe: a file size limit would stop it too.
        out << "set +e\n{ run 2>&1; echo $? > '" << Path("rc") << "'; } | cat > '" << Path("stderr.txt")
            << "'\n"
            << "{ run --record " << m << "/run.replay 2>&1; echo $? > '" << Path("record-rc")
            << "'; } | cat > '" << Path("record.txt") << "'\ncp -a " << m << "/. '" << Path("after") << "'\n";
    };
    fs::create_directories(Path("after"));
    script(Path("mnt"), true);
    const bool tmpfs =
        ShellStatus("unshare -rm sh '" + Path("run.sh") + "' 2>/dev/null") == 0 && fs::exists(Path("rc"));
    if (!tmpfs) {
        fs::remove_all(Path("after"));
        fs::create_directories(Path("after"));
        fs::create_directories(Path("full"));
        script(Path("full"), false);
        ASSERT_EQ(ShellStatus("sh '" + Path("run.sh") + "'"), 0);
        std::printf("(no memory file system here: a file size limit of 0 stands in for the full disk)\n");
    }
    const std::string err = Slurp(Path("stderr.txt"));
    EXPECT_EQ(Slurp(Path("rc")), "1\n") << err;
    for (const char* says :
         {"error: Writing the settings to '", "error: Writing the statistics to '", "error: Saving "})
        EXPECT_NE(err.find(says), std::string::npos) << says << "\n" << err;
    // Said once each, not at every retry.
    EXPECT_EQ(err.find("Writing the settings"), err.rfind("Writing the settings")) << err;
    for (const char* f : files) EXPECT_EQ(Slurp(fs::path(Path("after")) / f), Slurp(fs::path(seed) / f)) << f;
    // A recording that cannot be written is a failed run too.
    EXPECT_EQ(Slurp(Path("record-rc")), "1\n");
    EXPECT_NE(Slurp(Path("record.txt")).find("cannot write the replay"), std::string::npos)
        << Slurp(Path("record.txt"));
    for (const auto& e : fs::recursive_directory_iterator(Path("after")))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST_F(ProgramSessionTest, AClosedOrFullStandardOutputIsExitStatusOne) {
    std::ofstream(Path("script.txt")) << "state\nadvance 1\nstate\nstate\n";
    const std::string cli =
        "'" NUMERGE_CLI_PATH "' --data-dir '" + Path("data") + "' < '" + Path("script.txt") + "'";
    // A reader that has gone: the state line meets a closed pipe (SIGPIPE, then EPIPE).
    EXPECT_EQ(ShellStatus("bash -c \"" + cli + " 2>/dev/null | true; exit \\${PIPESTATUS[0]}\""), 1);
    const Result full = Shell(cli + " > /dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("cannot write to standard output"), std::string::npos) << full.err;
    EXPECT_TRUE(fs::exists(Path("data") + "/LocalFile/dataFile/GlobalMgr.txt")) << "the final save is made";
}

TEST_F(ProgramSessionTest, AStopSignalEndsTheRunWithItsFinalSave) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(::strsignal(sig));
        const std::string data = Path("data-" + std::to_string(sig));
        std::string before;
        int status = -1;
        {
            CliProcess p({"--data-dir", data, "--seed", "9"}, Path("err.txt"));
            p.Send(kOntoTheBoard);
            p.Send("tap 3 3\nadvance 2\ntap 2 4\nadvance 2");
            before = p.State();
            ASSERT_FALSE(before.empty());
            status = p.Signal(sig);
        }
        EXPECT_EQ(status, 0) << Slurp(Path("err.txt"));
        // The next start finds the record as it stood: saved at the signal, not five seconds earlier.
        const CliResult again = RunCli({"--data-dir", data}, "state\n", Path("err2.txt"));
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(nlohmann::json::parse(again.OutLines().back())["record"],
                  nlohmann::json::parse(before)["record"]);
    }
}

}  // namespace
}  // namespace numerge::app::testing
