// Replays through numerge-cli: a recorded run played back ends in the same state with the same save
// bytes, a run cut short by a crash plays back to where it stopped, and replays that cannot be
// played are refused with a clear message.
#include <sys/wait.h>
#include <unistd.h>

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
    // The first line that starts with `start` with the lowest bit of its last character flipped.
    auto flipLast = [&](const std::string& start) {
        std::string text = good;
        const size_t at = text.find('\n', text.find("\n" + start) + 1) - 1;
        text[at] = static_cast<char>(text[at] ^ 1);
        return text;
    };
    // The first line that starts with `start`, replaced by `line`.
    auto replaceLine = [&](const std::string& start, const std::string& line) {
        std::string text = good;
        const size_t at = text.find("\n" + start) + 1;
        text.replace(at, text.find('\n', at) - at, line);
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
         replace("numerge-replay 3\n", "numerge-replay 1\n"),
         {},
         "is of format 1, recorded before seeds dealt"},
        {"not a replay", "advance 1\nstate\n", {}, "is not a Numerge replay"},
        {"unknown record", replace("begin\n", "begin\nwarp 9\n"), {}, "damaged: line 9"},
        {"input out of order", replace("begin\n", "begin\ntap 7 1 1\n"), {}, "out of order"},
        {"header cut off",
         "numerge-replay 3\nversion " NUMERGE_VERSION "\n",
         {},
         "ends before its first frame"},
        {"missing file", "", {}, "cannot read the replay"},
        // Values the recorder cannot have written, each named with its line.
        {"a frame of 292 000 years",
         replaceLine("d ", "d 9223372036854775807"),
         {},
         "line 10: '9223372036854775807' is not a frame time"},
        {"a frame of negative time",
         replaceLine("d ", "d -16667"),
         {},
         "line 10: '-16667' is not a frame time"},
        {"a tap at nan",
         replace("begin\n", "begin\ntap 1 nan 500\n"),
         {},
         "line 9: a tap needs X and Y on the screen"},
        {"a tap at inf",
         replace("begin\n", "begin\ntap 1 540 inf\n"),
         {},
         "line 9: a tap needs X and Y on the screen"},
        {"a tap at 1e30",
         replace("begin\n", "begin\ntap 1 1e30 500\n"),
         {},
         "line 9: a tap needs X and Y on the screen"},
        {"a tap off the screen",
         replace("begin\n", "begin\ntap 1 -3 500\n"),
         {},
         "line 9: a tap needs X and Y on the screen"},
        {"a screen of inf",
         replaceLine("screen ", "screen 1 inf 1920"),
         {},
         "line 9: a screen size is a width and a height"},
        {"a screen of no pixels",
         replaceLine("screen ", "screen 1 0 1920"),
         {},
         "line 9: a screen size is a width and a height"},
        {"an unknown language",
         replaceLine("language ", "language Klingon"),
         {},
         "line 4: 'Klingon' is not a language"},
        {"an unknown ad answer",
         replaceLine("ads ", "ads always"),
         {},
         "line 5: 'always' is not an ad answer"},
        {"a cipher key carried",
         replace("save ", "set des.key 12345678\nsave "),
         {},
         "line 7: 'des.key' is not a setting a replay carries"},
        {"a bit of the lines' digest flipped", flipLast("digest "), {}, "do not match their digest"},
        {"a bit of a frame time flipped", flipLast("d "), {}, "do not match their digest"},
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

// A run with advertising switched off replays with it off (the replay's folder is a fresh one, whose
// settings would show it), and a replay with Windows line ends plays alike.
TEST_F(ReplayTest, TheSettingsThatChangePlayTravelWithTheReplay) {
    TempDir played("replay-ads-off");
    ASSERT_EQ(Cli({"--data-dir", played.Str(), "--seed", "41"}, kOntoTheBoard).status, 0);
    { std::ofstream(played.Path() / "Settings.json") << R"({"Ads.Shown":"false"})"; }
    const CliResult recorded = Cli({"--data-dir", played.Str(), "--record", Replay()}, kPlay);
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    const std::string text = ReadFile(Replay());
    EXPECT_NE(text.find("\nadsShown 0\n"), std::string::npos);
    EXPECT_NE(text.find("\nlanguage English\n"), std::string::npos)
        << "the language shown, not the one asked";

    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string crlfPath = (logs.Path() / "crlf.replay").string();
    { std::ofstream(crlfPath, std::ios::binary) << crlf; }
    for (const std::string& file : {Replay(), crlfPath}) {
        SCOPED_TRACE(file);
        TempDir again("replay-ads-off-again");
        const CliResult replayed = Cli({"--data-dir", again.Str(), "--replay", file}, "state\n");
        ASSERT_EQ(replayed.status, 0) << replayed.err;
        EXPECT_EQ(Json::parse(replayed.OutLines().back()), Json::parse(recorded.OutLines().back()));
        EXPECT_EQ(Save(again), Save(played));
    }
}

// A replay never plays over a folder that holds a game, and a temporary folder left by a replay
// that was killed goes at the next start.
TEST_F(ReplayTest, AReplayNeverTouchesAPlayersFolderAndLeavesNoFolderBehind) {
    TempDir played("replay-players");
    ASSERT_EQ(Cli({"--data-dir", played.Str(), "--seed", "6", "--record", Replay()}, kOntoTheBoard).status,
              0);
    const std::string save = Save(played);
    ASSERT_FALSE(save.empty());
    const CliResult refused = Cli({"--data-dir", played.Str(), "--replay", Replay()}, "state\n");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("holds a game"), std::string::npos) << refused.err;
    EXPECT_EQ(Save(played), save);
    EXPECT_TRUE(refused.out.empty());

    // A folder of a process that is gone, and one of a process that runs (this one).
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const fs::path temp = fs::temp_directory_path();
    const fs::path stale = temp / ("numerge-replay-" + std::to_string(gone) + "-k1ll3d");
    const fs::path live = temp / ("numerge-replay-" + std::to_string(::getpid()) + "-4l1v3x");
    fs::create_directories(stale / "LocalFile");
    fs::create_directories(live);
    const CliResult replayed = Cli({"--replay", Replay()}, "state\n");
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live));
    fs::remove_all(live);
}

}  // namespace
}  // namespace numerge::flow::testing
