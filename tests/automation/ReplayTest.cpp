// Replays through numerge-cli: a recorded run played back ends in the same state with the same save
// bytes, a run cut short by a crash plays back to where it stopped, and replays that cannot be
// played are refused with a clear message.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "flow/FlowFixture.h"

namespace numerge::flow::testing {
namespace {

using Json = nlohmann::ordered_json;

// Through the tutorial and the guide onto the board; quit saves there.
constexpr const char* kOntoTheBoard =
    "press FirstClick\nadvance 1.2\npress SecondClick\nadvance 1.2\npress ThirdClick\nadvance 1.2\n"
    "press StartGame\npress StartGame\nadvance 1\npress NextStep2\npress NextStep3\npress NextStep4\n"
    "press NextStep5\npress HideGuideMask\n";
// Back onto the board, taps, a lost and regained focus and waits, with a state line at the end.
constexpr const char* kPlay =
    "press StartGame\nadvance 1\ntap 3 3\nadvance 2\ntap 4 4\nadvance 1.5\nfocus lost\nadvance 0.5\nfocus "
    "gained\ntap 2 5\n"
    "advance 6\nclick 540 1700\nadvance 1\ntap 5 1\nadvance 3\nstate\n";

class ReplayTest : public ::testing::Test {
protected:
    CliResult Cli(std::vector<std::string> args, const std::string& script) const {
        return RunCli(std::move(args), script, (logs.Path() / "stderr.txt").string());
    }
    static std::string Save(const TempDir& dir) {
        return ReadFile(dir.Path() / "LocalFile/dataFile/GlobalMgr.txt");
    }
    std::string Replay() const { return (logs.Path() / "run.replay").string(); }

    TempDir logs{"replay-logs"};
};

TEST_F(ReplayTest, ARecordedRunPlaysBackToTheSameStateAndTheSameSaveBytes) {
    // The recorded run starts from a save of an earlier one, which the replay brings along.
    TempDir played("replay-played");
    ASSERT_EQ(Cli({"--data-dir", played.Str(), "--seed", "41", "--language", "French"}, kOntoTheBoard).status,
              0);
    const CliResult recorded = Cli(
        {"--data-dir", played.Str(), "--language", "French", "--ads", "nofill", "--record", Replay()}, kPlay);
    ASSERT_EQ(recorded.status, 0) << recorded.err;

    TempDir again("replay-again");
    const CliResult replayed = Cli({"--data-dir", again.Str(), "--replay", Replay()}, "state\n");
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    const Json before = Json::parse(recorded.OutLines().back());
    const Json after = Json::parse(replayed.OutLines().back());
    EXPECT_EQ(after, before);
    EXPECT_EQ(after["texts"]["txt_level"], before["texts"]["txt_level"]);
    EXPECT_FALSE(Save(played).empty());
    EXPECT_EQ(Save(again), Save(played));
    EXPECT_EQ(replayed.err.find("cut short"), std::string::npos) << replayed.err;
}

TEST_F(ReplayTest, ARunCutShortByACrashPlaysBackToWhereItStopped) {
    TempDir played("replay-crashed");
    std::string atCrash;
    {
        CliProcess p({"--data-dir", played.Str(), "--seed", "8", "--record", Replay()},
                     (logs.Path() / "crash.txt").string());
        p.Send(kOntoTheBoard);
        p.Send("tap 3 2\nadvance 2\ntap 1 4\nadvance 0.2");
        atCrash = p.State();
        p.KillWhileReading();  // no end line, no shutdown save
    }
    ASSERT_FALSE(atCrash.empty());
    // As if the crash came while a line was being written.
    { std::ofstream(Replay(), std::ios::app) << "d 166"; }

    TempDir again("replay-after-crash");
    const CliResult replayed = Cli({"--data-dir", again.Str(), "--replay", Replay()}, "state\n");
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_NE(replayed.err.find("cut short"), std::string::npos) << replayed.err;
    EXPECT_EQ(Json::parse(replayed.OutLines().back()), Json::parse(atCrash));
}

TEST_F(ReplayTest, ReplaysThatCannotBePlayedAreRefused) {
    TempDir played("replay-source");
    ASSERT_EQ(Cli({"--data-dir", played.Str(), "--seed", "3", "--record", Replay()}, "advance 0.5\n").status,
              0);
    const std::string good = ReadFile(Replay());
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        const char* name;
        std::string text;  // the replay file ("" leaves it missing)
        std::vector<std::string> extra;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"another version",
         replace("version " NUMERGE_VERSION, "version 0.0.9"),
         {},
         "recorded by version 0.0.9"},
        {"an older format",
         replace("numerge-replay 2\n", "numerge-replay 1\n"),
         {},
         "is of format 1, recorded before seeds dealt"},
        {"not a replay", "advance 1\nstate\n", {}, "is not a Numerge replay"},
        {"unknown record", replace("begin\n", "begin\nwarp 9\n"), {}, "damaged: line 8"},
        {"input out of order", replace("begin\n", "begin\ntap 7 1 1\n"), {}, "out of order"},
        {"header cut off",
         "numerge-replay 2\nversion " NUMERGE_VERSION "\n",
         {},
         "ends before its first frame"},
        {"missing file", "", {}, "cannot read the replay"},
        {"with a seed", good, {"--seed", "5"}, "takes the seed"},
        {"with a recording",
         good,
         {"--record", (logs.Path() / "other.replay").string()},
         "cannot be used together"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (logs.Path() / "bad.replay").string();
        std::filesystem::remove(path);
        if (!c.text.empty()) std::ofstream(path, std::ios::binary) << c.text;
        TempDir folder("replay-bad");
        std::vector<std::string> args = {"--data-dir", folder.Str(), "--replay", path};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliResult r = Cli(args, "state\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

}  // namespace
}  // namespace numerge::flow::testing
