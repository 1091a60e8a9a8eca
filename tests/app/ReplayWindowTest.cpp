// A run recorded by the window program (offscreen, from a script) plays back to the same save bytes
// in numerge-cli and in the window program, which also draws the same last picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace numerge::app::testing {
namespace {

namespace fs = std::filesystem;

// Reads in binary so that saves and pictures compare byte for byte. A file that cannot be opened
// gives an empty string, not an error, so two missing files would compare equal.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ReplayWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The name carries the process id but not the test's name, so tests run in one process
        // reuse the same path. Clearing it first keeps the saves and the log of one test out of
        // the next.
        m_dir = fs::temp_directory_path() / ("numerge-replay-window-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        // With an error code the removal reports failure instead of throwing, so a failed clean-up
        // does not fail the test.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::string P(const std::string& name) const { return (m_dir / name).string(); }
    // Appends both output streams to one log, which therefore holds every run of the test so far.
    // In a pipeline the redirection and the exit status belong to the last command: for "printf
    // ... | numerge-cli" they are those of numerge-cli. An abnormal end gives -1, which never
    // equals the expected 0.
    int Run(const std::string& command) const {
        const int rc = std::system((command + " >>" + P("log.txt") + " 2>&1").c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    std::string Save(const std::string& folder) const {
        return Read(m_dir / folder / "LocalFile/dataFile/GlobalMgr.txt");
    }
    fs::path m_dir;
};

TEST_F(ReplayWindowTest, AWindowRunPlaysBackToTheSameSaveBytesAndPicture) {
    std::ofstream(P("play.txt")) << "press FirstClick\nadvance 1.2\npress SecondClick\nadvance 1.2\n"
                                    "press ThirdClick\nadvance 1.2\npress StartGame\npress StartGame\n"
                                    "advance 1\npress NextStep2\npress NextStep3\npress NextStep4\n"
                                    "press NextStep5\npress HideGuideMask\ntap 3 3\nadvance 2\n"
                                    "press ShowHint\ntap 4 4\nadvance 3\n";
    const std::string game = NUMERGE_GAME_PATH;
    const std::string cli = NUMERGE_CLI_PATH;
    // Seed and language are given only to this run; the playbacks below name neither. Each run has
    // its own data folder, so no playback can start from the save this one leaves.
    ASSERT_EQ(Run(game + " --assets " NUMERGE_BUILD_ASSETS_DIR " --data-dir " + P("window") +
                  " --windowed 270x480 --seed 12 --language German --screenshot " + P("window.png") +
                  " --script " + P("play.txt") + " --record " + P("window.replay")),
              0)
        << Read(P("log.txt"));
    // The doubled backslash leaves \n for the shell's printf, which turns it into the line end
    // after quit.
    ASSERT_EQ(
        Run("printf 'quit\\n' | " + cli + " --data-dir " + P("cli") + " --replay " + P("window.replay")), 0)
        << Read(P("log.txt"));
    ASSERT_EQ(Run(game + " --assets " NUMERGE_BUILD_ASSETS_DIR " --data-dir " + P("again") +
                  " --windowed 270x480 --screenshot " + P("again.png") + " --replay " + P("window.replay")),
              0)
        << Read(P("log.txt"));
    // Needed before the comparisons: without it, saves missing from every folder would read as
    // equal empty strings.
    EXPECT_FALSE(Save("window").empty());
    EXPECT_EQ(Save("cli"), Save("window"));
    EXPECT_EQ(Save("again"), Save("window"));
    EXPECT_EQ(Read(P("again.png")), Read(P("window.png")));
}

// A run recorded under a des.key of one's own, from a save made under it, replays anywhere: the
// replay carries that save as the game reads it (under the game's own key), never the key.
TEST_F(ReplayWindowTest, ARunUnderAKeyOfOnesOwnReplaysWithoutTheKey) {
    std::ofstream(P("tutorial.txt")) << "press FirstClick\nadvance 1.2\npress SecondClick\nadvance 1.2\n"
                                        "press ThirdClick\nadvance 1.2\npress StartGame\npress StartGame\n"
                                        "advance 1\npress NextStep2\npress NextStep3\npress NextStep4\n"
                                        "press NextStep5\npress HideGuideMask\n";
    std::ofstream(P("play.txt"))
        << "press StartGame\nadvance 1\ntap 3 3\nadvance 2\ntap 4 2\nadvance 2\nstate\n";
    // Both window runs share this prefix, so the second opens the first one's data folder under
    // the same key.
    const std::string game = std::string(NUMERGE_GAME_PATH) + " --assets " NUMERGE_BUILD_ASSETS_DIR +
                             " --data-dir " + P("own") +
                             " --windowed 270x480 --set des.key=12345678 --screenshot " + P("shot.png");
    ASSERT_EQ(Run(game + " --seed 5 --script " + P("tutorial.txt")), 0) << Read(P("log.txt"));
    // Starts from the save the tutorial run left, so the recording begins in the middle of a
    // player's progress.
    ASSERT_EQ(Run(game + " --script " + P("play.txt") + " --record " + P("own.replay")), 0)
        << Read(P("log.txt"));
    const std::string replay = Read(P("own.replay"));
    // The raw bytes are searched for the setting's name and for its value, since either could
    // appear without the other.
    EXPECT_EQ(replay.find("des.key"), std::string::npos);
    EXPECT_EQ(replay.find("12345678"), std::string::npos);
    // Neither the key nor the old data folder is passed here, so the starting save has to come
    // from the replay.
    ASSERT_EQ(Run("printf 'quit\\n' | " + std::string(NUMERGE_CLI_PATH) + " --data-dir " + P("cli") +
                  " --replay " + P("own.replay")),
              0)
        << Read(P("log.txt"));
    // Played to its end with every digest matched: the same game, from the same save.
    EXPECT_EQ(Read(P("log.txt")).find("diverges"), std::string::npos) << Read(P("log.txt"));
    EXPECT_TRUE(fs::exists(P("cli") + "/LocalFile/dataFile/GlobalMgr.txt"));
    // A file of this name would mean that a save was put aside as unreadable.
    EXPECT_FALSE(fs::exists(P("cli") + "/LocalFile/dataFile/GlobalMgr.txt.damaged-1"));
}

}  // namespace
}  // namespace numerge::app::testing
