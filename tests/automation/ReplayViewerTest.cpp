// The replay viewer: a seek lands on exactly the state the game had at that frame, backwards as
// well as forwards, and the analysis page goes through the taps with the hint's choice.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "automation/GameReplay.h"
#include "automation/ReplayViewer.h"
#include "flow/FlowFixture.h"
#include "platform/headless/Harness.h"

namespace numerge::automation {
namespace {

using flow::testing::CliResult;
using flow::testing::ReadFile;
using flow::testing::RunCli;
using flow::testing::TempDir;
namespace fs = std::filesystem;

// A recorded attempt at a day's puzzle: taps spread over the board, some merging, some not.
std::string Record(const TempDir& home, const std::string& err) {
    std::string script = "press StartGame\nadvance 1\n";
    // Five taps: the queue of five cannot run dry before the last, merge or not.
    const int cells[][2] = {{2, 5}, {3, 3}, {0, 0}, {6, 6}, {4, 1}};
    for (const auto& c : cells)
        script += "tap " + std::to_string(c[0]) + " " + std::to_string(c[1]) + "\nadvance 3\n";
    script += "advance 3\n";
    const fs::path file = home.Path() / "run.replay";
    const CliResult r = RunCli({"--data-dir", home.Str(), "--daily", "2027-01-03", "--language", "English",
                                "--record", file.string()},
                               script, err);
    EXPECT_EQ(r.status, 0) << r.err;
    return file.string();
}

TEST(ReplayViewer, ASeekLandsOnTheExactStateOfTheFrameInEitherDirection) {
    TempDir home("viewer-home"), logs("viewer-logs"), folder("viewer-folder");
    const std::string file = Record(home, (logs.Path() / "err.txt").string());
    platform::HarnessOptions ho;
    ho.dataDir = folder.Str();
    ho.keepDataDir = true;
    platform::Harness harness(ho);
    ReplayViewer viewer(file, flow::GameOptions{}, folder.Str());
    viewer.Start();
    const uint64_t frames = viewer.FrameCount();
    ASSERT_GT(frames, 400u);
    ASSERT_GE(viewer.InputFrames().size(), 6u);
    // The state after every frame of interest, played straight through once.
    std::vector<uint64_t> marks{1, frames / 3, frames / 2, frames - 1, frames};
    for (uint64_t f : viewer.InputFrames()) {
        marks.push_back(f);
        marks.push_back(f + 7);
    }
    std::map<uint64_t, std::string> states;
    while (viewer.Frame() < frames) {
        ASSERT_TRUE(viewer.Step());
        if (std::find(marks.begin(), marks.end(), viewer.Frame()) != marks.end())
            states[viewer.Frame()] = ReplayStateText();
    }
    EXPECT_FALSE(viewer.Step());
    // Backwards, forwards, the same frame twice, past the end.
    const uint64_t order[] = {frames / 2,
                              1,
                              frames - 1,
                              viewer.InputFrames()[3] + 7,
                              viewer.InputFrames()[3],
                              viewer.InputFrames()[3],
                              frames / 3,
                              frames};
    for (uint64_t f : order) {
        SCOPED_TRACE(f);
        viewer.Seek(f);
        ASSERT_EQ(viewer.Frame(), f);
        EXPECT_EQ(ReplayStateText(), states[f]);
    }
    EXPECT_NE(states[frames / 3], states[frames / 2]);
    viewer.Seek(frames + 100);
    EXPECT_EQ(viewer.Frame(), frames);
    // Left and Right go from input to input.
    viewer.Seek(viewer.InputFrames()[2] + 1);
    EXPECT_EQ(viewer.PreviousInput(), viewer.InputFrames()[2]);
    EXPECT_EQ(viewer.NextInput(), viewer.InputFrames()[3]);
}

TEST(ReplayViewer, TheAnalysisPageListsEveryTapWithTheHintsChoice) {
    TempDir home("analysis-home"), logs("analysis-logs");
    const std::string err = (logs.Path() / "err.txt").string();
    const std::string file = Record(home, err);
    const CliResult r = RunCli({"--analyse", file}, "", err);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = r.OutLines();
    size_t rows = 0;
    for (const std::string& l : lines)
        if (l.rfind("| ", 0) == 0 && l.find(" | (") != std::string::npos) ++rows;
    EXPECT_EQ(rows, 5u) << r.out;  // every tap on the board started a move
    EXPECT_NE(r.out.find("| 1 | "), std::string::npos);
    EXPECT_NE(r.out.find("| (2, 5) |"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("5 taps on the board scored"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace numerge::automation
