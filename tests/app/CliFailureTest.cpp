// numerge-cli reports every failure as its callers rely on it: a full disk under the save, the
// settings, the statistics and the recording is an error line each and exit status 1 with every old
// file kept; a closed or full standard output is exit status 1; SIGTERM, SIGINT and SIGHUP end it
// with its final save, as they end the window game.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "automation/CliProcess.h"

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

int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr const char* kOntoTheBoard =
    "press FirstClick\nadvance 1.2\npress SecondClick\nadvance 1.2\npress ThirdClick\nadvance 1.2\n"
    "press StartGame\npress StartGame\nadvance 1\npress NextStep2\npress NextStep3\npress NextStep4\n"
    "press NextStep5\npress HideGuideMask\n";
// A session that writes every file of the data folder: the settings (the sound switch), the
// statistics (a game started), the autosave after five seconds and the final save.
constexpr const char* kWritesEverything =
    "press OpenMenu\npress ToggleSound\npress CloseMenu\npress StartGame\nadvance 6\nquit\n";

class CliFailureTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::temp_directory_path() /
                ("numerge-cli-failure-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::string P(const std::string& name) const { return (m_dir / name).string(); }
    fs::path m_dir;
};

TEST_F(CliFailureTest, AFullDiskIsAnErrorLineForEveryFileAndKeepsEveryOldOne) {
    // A folder with a game, its settings and its statistics.
    const std::string seed = P("seed");
    const CliResult made =
        RunCli({"--data-dir", seed, "--seed", "4"},
               std::string(kOntoTheBoard) + "press BackMenuUI\n" + kWritesEverything, P("e0"));
    ASSERT_EQ(made.status, 0) << made.err;
    const char* files[] = {"LocalFile/dataFile/GlobalMgr.txt", "Settings.json", "Statistics.json"};
    for (const char* f : files) ASSERT_FALSE(Slurp(fs::path(seed) / f).empty()) << f;
    std::ofstream(P("script.txt")) << kWritesEverything;

    // The same folder on a small memory file system filled to the last byte, the recording on it too.
    // Where no file system can be mounted here, no file may grow past 0 bytes instead.
    auto script = [&](const std::string& folder, bool mount) {
        const std::string m = "'" + folder + "'";
        std::string limit = mount ? "" : "trap '' XFSZ; ulimit -f 0; ";
        std::string cli = "(" + limit + "exec '" NUMERGE_CLI_PATH "' --data-dir " + m + " \"$@\" < '" +
                          P("script.txt") + "' > /dev/null)";
        std::ofstream out(P("run.sh"));
        out << "set -e\nrun() {\n" << cli << "\n}\n";
        if (mount)
            out << "mkdir -p " << m << "\nmount -t tmpfs -o size=512k tmpfs " << m << "\ncp -a '" << seed
                << "/.' " << m << "/\ndd if=/dev/zero of=" << m << "/filler bs=4k 2>/dev/null || true\n";
        else
            out << "cp -a '" << seed << "/.' " << m << "/\n";
        // Standard error through a pipe: a file size limit would stop it too.
        out << "set +e\n{ run 2>&1; echo $? > '" << P("rc") << "'; } | cat > '" << P("stderr.txt") << "'\n"
            << "{ run --record " << m << "/run.replay 2>&1; echo $? > '" << P("record-rc") << "'; } | cat > '"
            << P("record.txt") << "'\ncp -a " << m << "/. '" << P("after") << "'\n";
    };
    fs::create_directories(P("after"));
    script(P("mnt"), true);
    const bool tmpfs = Shell("unshare -rm sh '" + P("run.sh") + "' 2>/dev/null") == 0 && fs::exists(P("rc"));
    if (!tmpfs) {
        fs::remove_all(P("after"));
        fs::create_directories(P("after"));
        fs::create_directories(P("full"));
        script(P("full"), false);
        ASSERT_EQ(Shell("sh '" + P("run.sh") + "'"), 0);
        std::printf("(no memory file system here: a file size limit of 0 stands in for the full disk)\n");
    }
    const std::string err = Slurp(P("stderr.txt"));
    EXPECT_EQ(Slurp(P("rc")), "1\n") << err;
    for (const char* says :
         {"error: Writing the settings to '", "error: Writing the statistics to '", "error: Saving "})
        EXPECT_NE(err.find(says), std::string::npos) << says << "\n" << err;
    // Said once each, not at every retry.
    EXPECT_EQ(err.find("Writing the settings"), err.rfind("Writing the settings")) << err;
    for (const char* f : files) EXPECT_EQ(Slurp(fs::path(P("after")) / f), Slurp(fs::path(seed) / f)) << f;
    // A recording that cannot be written is a failed run too.
    EXPECT_EQ(Slurp(P("record-rc")), "1\n");
    EXPECT_NE(Slurp(P("record.txt")).find("cannot write the replay"), std::string::npos)
        << Slurp(P("record.txt"));
    for (const auto& e : fs::recursive_directory_iterator(P("after")))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST_F(CliFailureTest, AClosedOrFullStandardOutputIsExitStatusOne) {
    std::ofstream(P("script.txt")) << "state\nadvance 1\nstate\nstate\n";
    const std::string cli =
        "'" NUMERGE_CLI_PATH "' --data-dir '" + P("data") + "' < '" + P("script.txt") + "'";
    // A reader that has gone: the state line meets a closed pipe (SIGPIPE, then EPIPE).
    EXPECT_EQ(Shell("bash -c \"" + cli + " 2>/dev/null | true; exit \\${PIPESTATUS[0]}\""), 1);
    EXPECT_EQ(Shell(cli + " > /dev/full 2> '" + P("full.txt") + "'"), 1);
    EXPECT_NE(Slurp(P("full.txt")).find("cannot write to standard output"), std::string::npos);
    EXPECT_TRUE(fs::exists(P("data") + "/LocalFile/dataFile/GlobalMgr.txt")) << "the final save is made";
}

TEST_F(CliFailureTest, AStopSignalEndsTheRunWithItsFinalSave) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(::strsignal(sig));
        const std::string data = P("data-" + std::to_string(sig));
        std::string before;
        int status = -1;
        {
            CliProcess p({"--data-dir", data, "--seed", "9"}, P("err.txt"));
            p.Send(kOntoTheBoard);
            p.Send("tap 3 3\nadvance 2\ntap 2 4\nadvance 2");
            before = p.State();
            ASSERT_FALSE(before.empty());
            status = p.Signal(sig);
        }
        EXPECT_EQ(status, 0) << Slurp(P("err.txt"));
        // The next start finds the record as it stood: saved at the signal, not five seconds earlier.
        const CliResult again = RunCli({"--data-dir", data}, "state\n", P("err2.txt"));
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(nlohmann::json::parse(again.OutLines().back())["record"],
                  nlohmann::json::parse(before)["record"]);
    }
}

}  // namespace
}  // namespace numerge::app::testing
