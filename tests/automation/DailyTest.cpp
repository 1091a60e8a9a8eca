// The puzzle of the day as a player meets it through numerge-cli --daily: the same start for a date
// in every run and language, one level without guide, props, restart or ads, its end showing the
// score and the day's best, the shared summary, a replay per attempt, and bad dates and damaged
// results files refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "core/DailyPuzzle.h"
#include "flow/FlowFixture.h"

namespace numerge::automation {
namespace {

using flow::testing::CliProcess;
using flow::testing::CliResult;
using flow::testing::ReadFile;
using flow::testing::RunCli;
using flow::testing::TempDir;
using nlohmann::json;
namespace fs = std::filesystem;

// Drives the game program with scripts of commands and judges it by its JSON state lines, exit
// status, error text and the files it leaves in its data folder. Daily hands over a whole script
// and returns the finished run; CliProcess is used where the next command depends on an answer, as
// with hints. A home folder carries results between runs: runs that share one count up as attempts
// at the day, and a fresh one starts again at attempt 1. ForgeLineDigests rebuilds a replay's line
// digests so that an edit gets past them to the later checks.
class DailyTest : public ::testing::Test {
protected:
    // Kept apart from the home folder, so the error text does not land among the files checked
    // there.
    TempDir logs{"daily-logs"};
    std::string ErrFile() const { return (logs.Path() / "stderr.txt").string(); }
    CliResult Daily(const TempDir& home, const std::string& date, const std::string& language,
                    const std::string& script) {
        return RunCli({"--data-dir", home.Str(), "--daily", date, "--language", language}, script, ErrFile());
    }
};

// Each line that begins with '{' overwrites the one before, so the last wins. With no such line
// the result is null, on which HasForm and ShowsButton throw rather than answer false.
json LastState(const CliResult& r) {
    json last;
    for (const std::string& line : r.OutLines())
        if (!line.empty() && line[0] == '{') last = json::parse(line);
    return last;
}

// The state is const, so looking up a key inserts nothing; "forms" and each form's "name" must be
// there.
bool HasForm(const json& state, const std::string& name) {
    for (const json& f : state["forms"])
        if (f["name"] == name) return true;
    return false;
}

// Looks through all the forms listed, not just the top one, so false means that no open form
// offers the handler. The name is the one a script gives to "press".
bool ShowsButton(const json& state, const std::string& handler) {
    for (const json& f : state["forms"])
        for (const json& b : f["buttons"])
            if (b["handler"] == handler) return true;
    return false;
}

// Up to `taps` taps where the hint points, two seconds apart.
void PlayTheHints(CliProcess& play, int taps) {
    for (int i = 0; i < taps; ++i) {
        play.Send("hint");
        // The answer has to be read here: left in the output, it would be taken for the reply to
        // the next State call.
        const json hint = json::parse(play.ReadLine());
        // Without a tap to point at, the loop stops early, so `taps` is an upper limit and callers
        // check the score themselves.
        if (hint["hint"].is_null()) break;
        play.Send("tap " + std::to_string(hint["hint"][0].get<int>()) + " " +
                  std::to_string(hint["hint"][1].get<int>()));
        play.Send("advance 2");
    }
}

TEST(DailySeed, IsTheDatesOwnOnEveryMachine) {
    // 32-bit FNV-1a of "numerge daily 2027-01-03", worked out apart from the game.
    EXPECT_EQ(core::DailySeed("2027-01-03"), 3411607580u);
    // The fixed number above catches a change of the hashed text or of the hash, which would deal
    // other starts for the same dates; comparing two calls, as here, would not.
    EXPECT_NE(core::DailySeed("2027-01-04"), core::DailySeed("2027-01-03"));
    std::string why;
    // 2028 is a leap year and 2027 is not, so 29 February passes here and is refused below.
    EXPECT_TRUE(core::IsDailyDate("2028-02-29", why));
    // In order: no such day, no such month, a month of one digit, a real day that is too early, a
    // trailing character, and no text at all.
    for (const char* bad : {"2027-02-29", "2027-13-01", "2027-1-03", "1999-12-31", "2027-01-03x", ""})
        EXPECT_FALSE(core::IsDailyDate(bad, why)) << bad;
}

TEST_F(DailyTest, TheDaysStartIsTheSameInEveryRunAndLanguage) {
    const std::string script = "press StartGame\nadvance 1\nstate\n";
    json first;
    // English comes first and last, so a repeated run in one language is compared as well as runs
    // in different ones.
    for (const char* language : {"English", "French", "Japanese", "ChineseTraditional", "English"}) {
        SCOPED_TRACE(language);
        // A new folder for each run, so that an equal start cannot come from a save left by the
        // run before.
        TempDir home("daily-home");
        const CliResult r = Daily(home, "2027-01-03", language, script);
        ASSERT_EQ(r.status, 0) << r.err;
        const json state = LastState(r);
        // Straight to the play screen: no guide, no props, no restart.
        ASSERT_TRUE(HasForm(state, "PlayUI")) << state.dump().substr(0, 300);
        EXPECT_FALSE(HasForm(state, "GuideUI"));
        EXPECT_FALSE(state["record"]["isFirstGame"].get<bool>());
        for (const char* prop : {"fillNumSoliderDaoJu", "daluanDaoJu", "killSomeNumDaoJu", "addFiveDaoJu",
                                 "killRowDaoJu", "killColDaoJu", "lastStepDaoJu"})
            EXPECT_EQ(state["record"][prop], 0) << prop;
        EXPECT_FALSE(ShowsButton(state, "ClickRestart"));
        EXPECT_EQ(state["record"]["level"], 1);
        const json start = {state["record"]["boradData"], state["record"]["numberSolider"]};
        // Null only in the first round, which sets the start that the four later rounds must
        // match.
        if (first.is_null())
            first = start;
        else
            EXPECT_EQ(start, first);
    }
    // Another date must give another start; without this, a game that dealt one fixed board every
    // day would pass the loop above.
    TempDir home("daily-other");
    const CliResult other = Daily(home, "2027-01-04", "English", script);
    ASSERT_EQ(other.status, 0) << other.err;
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_NE((json{LastState(other)["record"]["boradData"], LastState(other)["record"]["numberSolider"]}),
              first);
}

TEST_F(DailyTest, TheDaysEndShowsTheScoreKeepsTheBestAndSharesTheSummary) {
    TempDir home("daily-end");
    // A first attempt that scores nothing, then one that plays the hint's taps.
    CliResult idle = Daily(home, "2027-01-03", "English", "press StartGame\nadvance 181\nstate\n");
    ASSERT_EQ(idle.status, 0) << idle.err;
    json end = LastState(idle);
    // 181 seconds without a tap are enough to end the level, and DailyUI opens in place of the
    // usual end screens.
    ASSERT_TRUE(HasForm(end, "DailyUI"));
    EXPECT_FALSE(HasForm(end, "VictoryUI") || HasForm(end, "FailUI"));
    // The same home folder as the idle run, which makes this attempt 2.
    CliProcess play({"--data-dir", home.Str(), "--daily", "2027-01-03", "--language", "English"}, ErrFile());
    play.Send("press StartGame");
    play.Send("advance 1");
    play.Send("key R");  // a restart would deal another start and hand out a prop: nothing happens
    play.Send("advance 1");
    ASSERT_FALSE(HasForm(json::parse(play.State()), "RestartSureUI"));
    play.Send("key P");  // nor does the pause offer one
    play.Send("advance 1");
    const json paused = json::parse(play.State());
    ASSERT_TRUE(HasForm(paused, "PauseUI")) << paused.dump().substr(0, 300);
    EXPECT_FALSE(ShowsButton(paused, "OnRestartClick"));
    EXPECT_TRUE(ShowsButton(paused, "OnResumeClick"));
    play.Send("press OnResumeClick");
    play.Send("advance 1");
    PlayTheHints(play, 6);
    // Six hints use at most 12 seconds, so this wait runs past the end of the level just as the
    // idle run's 181 seconds did.
    play.Send("advance 200");
    end = json::parse(play.State());
    ASSERT_TRUE(HasForm(end, "DailyUI")) << end.dump().substr(0, 300);
    const int score = end["record"]["score"];
    // Has to beat the idle attempt's zero, or the checks of the best below could not tell a raised
    // best from the first one.
    ASSERT_GT(score, 0);
    json texts;
    for (const json& f : end["forms"])
        if (f["name"] == "DailyUI") texts = f["texts"];
    EXPECT_EQ(texts["txt_title"], "Daily puzzle 2027-01-03");
    EXPECT_EQ(texts["txt_score"], std::to_string(score) + " / 500");
    EXPECT_EQ(texts["txt_best"], "Best " + std::to_string(score) + " · attempt 2");
    play.Send("press ShareDaily");
    play.Send("press CloseDaily");  // closes the game, as the puzzle is one level
    const CliResult shared = play.Finish();
    EXPECT_EQ(shared.status, 0) << shared.err;
    const std::vector<std::string> lines = shared.OutLines();
    // The output also holds the hint and state lines printed earlier, so the summary is found by
    // its heading.
    auto at = std::find(lines.begin(), lines.end(), "Numerge daily 2027-01-03");
    ASSERT_NE(at, lines.end()) << shared.out;
    // Heading, score line and seven rows make nine lines; the loop below reads up to at[8].
    ASSERT_GE(lines.end() - at, 9);
    EXPECT_EQ(at[1], std::to_string(score) + " / 500" + (score >= 500 ? " ✅" : " ❌"));
    // size() counts bytes, and each square takes four in UTF-8, so a row is 28 bytes with no space
    // or other character added.
    for (int row = 0; row < 7; ++row) EXPECT_EQ(at[2 + row].size(), 7u * 4u) << at[2 + row];  // seven squares
    // Both attempts share the date's one line, which holds the best score and the number of
    // attempts: a score of 120 gives "2027-01-03 120 2".
    EXPECT_EQ(ReadFile(home.Path() / "Daily/results.txt"),
              "numerge-daily 1\n2027-01-03 " + std::to_string(score) + " 2\n");
    // Each attempt has its replay; none is written over.
    EXPECT_TRUE(fs::exists(home.Path() / "Daily/2027-01-03-1.replay"));
    EXPECT_TRUE(fs::exists(home.Path() / "Daily/2027-01-03-2.replay"));
    // The player's own save was never touched.
    EXPECT_FALSE(fs::exists(home.Path() / "LocalFile"));
}

TEST_F(DailyTest, ADamagedResultsFileIsNamedWithItsLineAndKept) {
    TempDir home("daily-damaged");
    // The stream below creates the file but not its folder.
    fs::create_directories(home.Path() / "Daily");
    const std::string damaged = "numerge-daily 1\n2027-01-02 300 1\n2027-01-03 lots 1\n";
    std::ofstream(home.Path() / "Daily/results.txt", std::ios::binary) << damaged;
    const CliResult r = Daily(home, "2027-01-03", "English", "press StartGame\nadvance 181\nstate\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(HasForm(LastState(r), "DailyUI"));
    EXPECT_NE(r.err.find("results.txt:3: not a day's result"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(home.Path() / "Daily/results.txt"), damaged);
}

TEST_F(DailyTest, BadDatesAndOptionsAreRefused) {
    TempDir home("daily-bad");
    // The third case gives --daily no date, and the message expected shows that --seed was then
    // read as an option, not as the date.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--daily", "2027-02-30"}, "is not a day of the calendar"},
        {{"--daily=tomorrow"}, "is not a date written YYYY-MM-DD"},
        {{"--daily", "--seed", "3"}, "no --seed or --ads with it"},
        {{"--daily", "2027-01-03", "--replay", "x.replay"}, "--daily and --replay cannot be used together"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--data-dir", home.Str()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = RunCli(args, "", ErrFile());
        // Status 2 is for options that are refused; a replay that fails its check gives 1.
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(home.Path() / "Daily/results.txt"));
}

// The digests of the lines written again after an edit, as a sender who wanted a forged replay to
// pass would: 64-bit FNV-1a of every line before each digest line.
std::string ForgeLineDigests(const std::string& replay) {
    std::string out;
    // Not reset at a digest line, so each digest covers everything from the top of the file,
    // earlier digest lines included.
    uint64_t h = 14695981039346656037ull;
    std::istringstream in(replay);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("digest ", 0) == 0) {
            std::istringstream words(line);
            std::string word, frame, state;
            // The state digest is kept as it was, since a new one would need the game to be
            // played; the old line digest, the fourth word, is dropped.
            words >> word >> frame >> state;
            // Sixteen hex digits and the closing zero.
            char hex[17];
            std::snprintf(hex, sizeof hex, "%016llX", static_cast<unsigned long long>(h));
            line = "digest " + frame + " " + state + " " + hex;
        }
        // getline took the line end off, so it is hashed again here. A digest line goes in as
        // rewritten, which carries the change into every later digest.
        for (char c : line + "\n") {
            // Without the cast, a byte above 127 would be sign-extended where char is signed and
            // would flip the upper bits of the hash too.
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ull;
        }
        out += line + "\n";
    }
    return out;
}

TEST_F(DailyTest, VerifyAcceptsARealAttemptAndRefusesAnEditedOne) {
    TempDir home("daily-verify");
    CliProcess play({"--data-dir", home.Str(), "--daily", "2027-01-03", "--language", "German"}, ErrFile());
    play.Send("press StartGame");
    play.Send("advance 1");
    PlayTheHints(play, 4);
    play.Send("advance 200");
    const int score = json::parse(play.State())["record"]["score"];
    ASSERT_GT(score, 0);
    play.Send("press ShareDaily");  // in the replay too: a check prints its verdict alone
    play.Send("press CloseDaily");
    ASSERT_EQ(play.Finish().status, 0);
    const fs::path file = home.Path() / "Daily/2027-01-03-1.replay";
    const std::string replay = ReadFile(file);

    CliResult r = RunCli({"--verify", file.string()}, "", ErrFile());
    ASSERT_EQ(r.status, 0) << r.err;
    // The replay contains the press on ShareDaily, so a check that printed the summary again would
    // give more than one line.
    ASSERT_EQ(r.OutLines().size(), 1u) << r.out;
    const json ok = json::parse(r.OutLines().at(0));
    EXPECT_TRUE(ok["verified"].get<bool>());
    EXPECT_EQ(ok["score"], score);
    EXPECT_EQ(ok["daily"], "2027-01-03");
    EXPECT_EQ(ReadFile(home.Path() / "Daily/results.txt"),
              "numerge-daily 1\n2027-01-03 " + std::to_string(score) + " 1\n");  // a check records nothing

    // The first tap on the board (the second tap of the run: the first pressed Play) one cell aside.
    const size_t tap = replay.find("\ntap ", replay.find("\ntap ") + 1);
    ASSERT_NE(tap, std::string::npos);
    // `tap` is at the line end before the tap's line, so the search begins one further on to find
    // the end of the line itself.
    const size_t tapEnd = replay.find('\n', tap + 1);
    std::istringstream words(replay.substr(tap + 1, tapEnd - tap - 1));
    std::string word, frame;
    double x = 0, y = 0;
    words >> word >> frame >> x >> y;
    // Moves the tap toward the middle, 300 to 440 or 900 to 760, so that it stays on the screen
    // and is not refused for its coordinates.
    const int aside = x < 540 ? 140 : -140;
    std::string edited = replay;
    edited.replace(tap + 1, tapEnd - tap - 1,
                   "tap " + frame + " " + std::to_string(static_cast<int>(x) + aside) + " " +
                       std::to_string(static_cast<int>(y)));
    // Each case gets further than a plain edit would. The edited file fails on its line digests;
    // the forged one passes them and fails when played; the cut one is shortened just after a line
    // end, so no half line is left; the last has good digests but another day's start.
    const struct {
        const char* name;
        std::string content;
        const char* says;
        // Whether the verdict names a frame: it does when the fault shows while the replay is
        // played, and not when the file is turned down before that.
        bool atFrame;
    } cases[] = {
        {"edited.replay", edited, "was changed after it was recorded: line ", false},
        {"forged.replay", ForgeLineDigests(edited), "diverges from the game at frame ", true},
        {"cut.replay", replay.substr(0, replay.size() / 2 + replay.substr(replay.size() / 2).find('\n') + 1),
         "without its end", true},
        {"otherday.replay", ForgeLineDigests([&] {
             std::string t = replay;
             // "set daily 2027-01-03" is 20 characters, replaced by as many, so only the date
             // differs.
             t.replace(t.find("set daily 2027-01-03"), 20, "set daily 2027-01-04");
             return t;
         }()),
         "is not of the puzzle of 2027-01-04: its start is not that day's", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path bad = home.Path() / c.name;
        std::ofstream(bad, std::ios::binary) << c.content;
        r = RunCli({"--verify", bad.string()}, "", ErrFile());
        EXPECT_EQ(r.status, 1);
        // A refusal still prints its verdict as JSON on the standard output; the error text,
        // checked last, names the file.
        const json no = json::parse(r.OutLines().at(0));
        EXPECT_FALSE(no["verified"].get<bool>());
        EXPECT_NE(no.value("why", "").find(c.says), std::string::npos) << no.dump();
        EXPECT_EQ(no["frame"].is_number(), c.atFrame) << no.dump();
        EXPECT_NE(r.err.find(c.name), std::string::npos) << r.err;
    }
}

TEST_F(DailyTest, TheStartScreenAsksForTheDaysPuzzle) {
    TempDir home("daily-ask");
    const CliResult r = RunCli(
        {"--data-dir", home.Str(), "--language", "English"},
        "press FirstClick\nadvance 1.2\npress SecondClick\nadvance 1.2\npress ThirdClick\nadvance 1.2\n"
        "press StartGame\nadvance 1\nstate\npress StartDaily\nstate\n",
        ErrFile());
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = r.OutLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(ShowsButton(json::parse(lines[0]), "StartDaily")) << lines[0].substr(0, 400);
    // The script asks for the state twice, but the second request comes after the press that ends
    // the game, so one line is printed.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return !l.empty(); }), 1)
        << "the game closed at the press";
    EXPECT_NE(r.err.find("numerge-cli --daily"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace numerge::automation
