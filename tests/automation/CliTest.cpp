// numerge-cli as a script or a bot drives it: its options, its commands and their errors, the state
// line, and the whole flow a new player meets, across a crash and a restart of the process.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "flow/FlowFixture.h"

namespace numerge::flow::testing {
namespace {

using Json = nlohmann::ordered_json;

// Drives the command-line game as a separate process and checks its exit status, its error text
// and the JSON state lines it prints. Tests with a fixed script hand it over in one go through Run
// or RunCli, while those that must react to a state keep a CliProcess open and alternate Send and
// State. The fixture gives each test its own data folder, so two processes started in the same
// test share one save. Standard error goes to a second folder, which keeps the data folder free of
// anything but the game's files.
class CliTest : public ::testing::Test {
protected:
    // Folder, seed and language are pinned so that deals and texts repeat from run to run; a
    // test's own options follow them.
    std::vector<std::string> Args(std::vector<std::string> extra = {}) const {
        std::vector<std::string> a = {"--data-dir", data.Str(), "--seed", "12345", "--language", "English"};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
    CliResult Run(const std::string& script, std::vector<std::string> extra = {}) const {
        return RunCli(Args(std::move(extra)), script, ErrFile());
    }
    std::string ErrFile() const { return (logs.Path() / "stderr.txt").string(); }
    // Finds an open form by name, or gives null. The pointer leads into the given state and
    // dangles as soon as that variable is assigned the next parsed line, so use it before then.
    static const Json* Form(const Json& state, const std::string& name) {
        for (const Json& f : state["forms"])
            if (f["name"] == name) return &f;
        return nullptr;
    }
    // A button counts only while it can be used: one with the right handler but "interactable"
    // false gives the same answer as a missing one.
    static bool HasButton(const Json& form, const std::string& handler) {
        for (const Json& b : form["buttons"])
            if (b["handler"] == handler && b["interactable"] == true) return true;
        return false;
    }

    TempDir data{"cli-data"};
    TempDir logs{"cli-logs"};
};

TEST_F(CliTest, OptionsAreCheckedBeforeTheGameStarts) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out;  // a fragment of standard output
        const char* err;  // a fragment of standard error
    };
    // Refused options end with status 2, while a script that fails on the way ends with 1 in the
    // tests below. The long seed lies above 4294967295, the largest unsigned 32-bit number, so it
    // must be refused and not wrapped round.
    const std::vector<Case> cases = {
        {{"--help"}, 0, "usage: numerge-cli", ""},
        {{"--version"}, 0, "numerge-cli " NUMERGE_VERSION, ""},
        {{"--fast"}, 2, "", "unknown option '--fast'"},
        {{"--seed"}, 2, "", "'--seed' needs a value"},
        {{"--seed", "-3"}, 2, "", "--seed '-3'"},
        {{"--seed", "99999999999"}, 2, "", "--seed '99999999999'"},
        {{"--ads", "maybe"}, 2, "", "unknown ad answer 'maybe'"},
        {{"--language", "Klingon"}, 2, "", "unknown language 'Klingon'"},
        // Both spellings of an option with a value.
        {{"--language=Klingon"}, 2, "", "unknown language 'Klingon'"},
        {{"--seed=12abc"}, 2, "", "--seed '12abc'"},
        {{"--version=2"}, 2, "", "option '--version' takes no value"},
        {{"--script", "/nonexistent/script.txt"}, 2, "", "cannot read the script '/nonexistent/script.txt'"},
        {{"--data-dir", "/proc/numerge"}, 2, "", "cannot use the data folder '/proc/numerge'"},
        {{"--assets", "/proc"}, 2, "", "'/proc' holds no game assets"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        // The arguments are passed without those of Args, so the option under test is the only one
        // given.
        CliResult r = RunCli(c.args, "", ErrFile());
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // None of them touched the data folder.
    EXPECT_TRUE(fs::is_empty(data.Path()));
}

TEST_F(CliTest, TheStateLineHasExactlyTheAgreedMembers) {
    CliResult r = Run("state\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = r.OutLines();
    ASSERT_EQ(lines.size(), 1u);
    Json state = Json::parse(lines[0]);
    std::vector<std::string> members;
    // Json is the ordered variant, which keeps the members as they stand in the line. The
    // comparison below therefore checks their order too; the plain json type would sort them by
    // name.
    for (auto it = state.begin(); it != state.end(); ++it) members.push_back(it.key());
    EXPECT_EQ(members, (std::vector<std::string>{"forms", "record", "board", "queue", "texts", "isHandleNode",
                                                 "errors", "overlays", "cursor"}));
    const Json* guide = Form(state, "GuideUI");
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ((*guide)["group"], "UIWindow");
    EXPECT_EQ((*guide)["serial"], 1);
    EXPECT_EQ((*guide)["covered"], false);
    EXPECT_EQ((*guide)["paused"], false);
    EXPECT_TRUE(HasButton(*guide, "FirstClick"));
    for (const Json& b : (*guide)["buttons"]) {
        EXPECT_TRUE(b.contains("name"));
        EXPECT_TRUE(b.contains("handler"));
        EXPECT_TRUE(b.contains("interactable"));
        // Left edge, top edge, width and height, in screen units; the click test further down
        // relies on this order.
        ASSERT_EQ(b["rect"].size(), 4u);
        // Checks both directions: the named button has the focus and no other one does.
        EXPECT_EQ(b["focused"], b["name"] == "firstNode2") << "the tutorial starts on its step";
    }
    EXPECT_EQ((*guide)["texts"]["txt_title"], "How to play");
    EXPECT_TRUE(state["overlays"].empty());
    EXPECT_TRUE(state["cursor"].is_null());
    // A new record, under the save file's names; no play screen yet.
    EXPECT_EQ(state["record"]["isFirstGame"], true);
    EXPECT_EQ(state["record"]["level"], 1);
    EXPECT_TRUE(state["record"].contains("numberSolider"));
    // The board is seven rows of seven cells even before a play screen exists, so a driver can
    // index it without first checking its size.
    ASSERT_EQ(state["board"].size(), 7u);
    for (const Json& row : state["board"]) {
        ASSERT_EQ(row.size(), 7u);
        for (const Json& cell : row) EXPECT_TRUE(cell.is_null());
    }
    EXPECT_TRUE(state["queue"].empty());
    EXPECT_TRUE(state["texts"].empty());
    EXPECT_EQ(state["isHandleNode"], false);
    EXPECT_EQ(state["errors"], 0);
}

TEST_F(CliTest, KeysDriveTheGameAndCtrlQQuitsSaving) {
    // The first three keys take the tutorial's steps, each followed by 1.2 seconds for the step to
    // finish. The state after Tab shows the closing panel, Shift+Tab has nowhere else to go, and
    // the next two Returns leave the tutorial and start play. The state request after Ctrl+Q must
    // stay unanswered, which leaves two lines.
    CliResult r =
        Run("key Return\nadvance 1.2\nkey space\nadvance 1.2\nkey Enter\nadvance 1.2\nkey Tab\nstate\n"
            "key Shift+Tab\nkey Return\nadvance 0.5\nkey Return\nstate\nkey Ctrl+Q\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = r.OutLines();
    ASSERT_EQ(lines.size(), 2u) << "nothing runs after Ctrl+Q";
    Json guide = Json::parse(lines[0]);
    // The form has to be there before the loop below follows the pointer to it.
    ASSERT_NE(Form(guide, "GuideUI"), nullptr);
    for (const Json& b : (*Form(guide, "GuideUI"))["buttons"])
        EXPECT_EQ(b["focused"], b["name"] == "btn_start") << "one button, Tab stays on it";
    Json play = Json::parse(lines[1]);
    ASSERT_NE(Form(play, "PlayUI"), nullptr) << "Return left the tutorial and pressed Play";
    EXPECT_TRUE(play["cursor"].is_null());
    EXPECT_TRUE(fs::exists(data.Path() / "LocalFile/dataFile/GlobalMgr.txt")) << "Ctrl+Q saved";
}

TEST_F(CliTest, ABadLineStopsTheScriptAfterTheLastGoodStateAndNamesTheLine) {
    struct Case {
        const char* line;
        const char* err;
    };
    // Several cases sit right at a limit: board cells run from 0 to 6, so 7 is the first bad row,
    // and the screen is 1080 wide, so x = 1080 is the first point beyond it. "nan" reads as a
    // number in many parsers and must still be refused.
    const Case cases[] = {
        {"jump 3", "line 3: unknown command 'jump'"},
        {"advance soon", "line 3: advance: 'soon' is not a number of seconds"},
        {"advance -1", "line 3: advance: '-1'"},
        {"advance 1e9", "line 3: advance: '1e9'"},
        {"advance", "line 3: 'advance' takes one argument"},
        {"tap 7 0", "line 3: tap: '7 0' is not a board cell"},
        {"tap 1", "line 3: 'tap' takes two arguments"},
        {"tap 3 3", "line 3: tap: the play screen is not open"},
        {"click 1080 10", "line 3: click: '1080 10' is not a point of the screen"},
        {"click 5 -1", "line 3: click: '5 -1' is not a point of the screen"},
        {"click nan 4", "line 3: click: 'nan 4'"},
        {"click 5", "line 3: 'click' takes two arguments"},
        {"press", "line 3: 'press' takes one argument"},
        {"press NoSuchButton",
         "line 3: press: no open form has a shown button named or handled by 'NoSuchButton'"},
        {"focus maybe", "line 3: focus: 'maybe' is neither 'lost' nor 'gained'"},
        {"key Hyper", "line 3: key: unknown key 'Hyper' (Left, Right"},
        {"key Ctrl+", "line 3: key: unknown key 'Ctrl+'"},
        {"key", "line 3: 'key' takes one argument"},
        {"state now", "line 3: 'state' takes no arguments"},
        {"quit later", "line 3: 'quit' takes no arguments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CliResult r = Run(std::string("# a comment\nstate\n") + c.line + "\nstate\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.OutLines().size(), 1u);  // only the state before the bad line
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

TEST_F(CliTest, BlankLinesCommentsAndQuitEndTheScriptNormally) {
    // Blank lines, a line of spaces and a comment do nothing. The first state is printed; the one
    // after quit is not, hence a single output line and a normal exit status.
    CliResult r = Run("\n   \n# nothing\nadvance 0.5\nsave\nstate\nquit\nstate\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.OutLines().size(), 1u);
    EXPECT_TRUE(fs::exists(data.Path() / "LocalFile/dataFile/GlobalMgr.txt"));
}

TEST_F(CliTest, TheSameSeedAndScriptPlayTheSameGame) {
    // StartGame is pressed twice because two screens use that handler: the tutorial's closing
    // panel, then the start screen.
    const std::string script =
        "press FirstClick\nadvance 1.2\npress SecondClick\nadvance 1.2\npress ThirdClick\nadvance 1.2\n"
        "press StartGame\npress StartGame\nadvance 1\nstate\n";
    // Every call needs a folder of its own. In a shared one the second run would find the first
    // run's save instead of starting as a new player.
    auto play = [&](const std::string& seed) {
        TempDir folder("cli-seed");
        CliResult r =
            RunCli({"--data-dir", folder.Str(), "--seed", seed, "--language", "English"}, script, ErrFile());
        EXPECT_EQ(r.status, 0) << r.err;
        Json s = Json::parse(r.OutLines().at(0));
        return std::make_pair(s["board"], s["queue"]);
    };
    const auto first = play("31");
    // Two boards full of nulls would also compare equal, so first make sure that a board was
    // dealt.
    EXPECT_FALSE(first.first[0][0].is_null());
    EXPECT_EQ(play("31"), first);
    EXPECT_NE(play("32"), first);
}

// What a script file holds is read whole, or the run fails naming why; a mark before the first line
// is no part of the command.
TEST_F(CliTest, AScriptIsReadWholeOrRefused) {
    // The three bytes are the UTF-8 byte order mark. The escape ends before "state" because s is
    // not a hexadecimal digit; a command starting with a to f would be swallowed into it.
    CliResult marked = Run("\xEF\xBB\xBFstate\nstate\n");
    EXPECT_EQ(marked.status, 0) << marked.err;
    EXPECT_EQ(marked.OutLines().size(), 2u);

    // 65537 characters, one more than the longest line allowed.
    const std::string longWord(64 * 1024 + 1, 'x');
    CliResult tooLong = Run("state\n" + longWord + "\nstate\n");
    EXPECT_EQ(tooLong.status, 1);
    EXPECT_EQ(tooLong.OutLines().size(), 1u);
    EXPECT_NE(tooLong.err.find("line 2: the line is longer than 65536 bytes"), std::string::npos)
        << tooLong.err;
    EXPECT_EQ(tooLong.err.find(longWord.substr(0, 100)), std::string::npos);  // not echoed
    // Exactly 64 KiB is still a line (a comment here).
    EXPECT_EQ(Run("#" + std::string(64 * 1024 - 1, 'x') + "\nstate\n").status, 0);

    CliResult folder = RunCli(Args({"--script", logs.Str()}), "", ErrFile());
    // Status 2, as for a bad option: the script is refused before the game starts. The same folder
    // given as standard input below counts as a failed run and ends with 1.
    EXPECT_EQ(folder.status, 2);
    EXPECT_NE(folder.err.find("cannot read the script '" + logs.Str() + "': it is a folder"),
              std::string::npos)
        << folder.err;

    // Standard input that cannot be read is no empty script either.
    const std::string err = ErrFile();
    const std::string command = std::string(NUMERGE_CLI_PATH) + " --data-dir '" + data.Str() + "' < '" +
                                logs.Str() + "' 2> '" + err + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(ReadFile(err).find("the script could not be read after line 0: Is a directory"),
              std::string::npos)
        << ReadFile(err);
}

TEST_F(CliTest, ASaveThatCannotBeWrittenFailsTheRun) {
    CliProcess game(Args(), ErrFile());
    Json s = Json::parse(game.State("save"));
    ASSERT_EQ(s["errors"], 0);
    // A folder where the save file goes: no write can replace it (not even as root).
    const fs::path save = data.Path() / "LocalFile/dataFile/GlobalMgr.txt";
    // The file has to go first, since no folder can be created under the path of a regular file.
    fs::remove(save);
    // The inner folder keeps the blocking one from being empty, so it cannot simply be removed or
    // replaced by a rename.
    fs::create_directories(save / "inside");
    game.Send("save");
    s = Json::parse(game.State());
    // The failure is counted while the game goes on answering; it decides the exit status only
    // when the input ends.
    EXPECT_EQ(s["errors"], 1);
    CliResult end = game.Finish();
    EXPECT_EQ(end.status, 1);
    EXPECT_NE(end.err.find("line 3: save: the game could not be saved (" + save.string()), std::string::npos)
        << end.err;
    EXPECT_TRUE(fs::is_directory(save / "inside"));
}

// click X Y is a player's tap at a point: it reaches what lies there, as a press of the button does.
TEST_F(CliTest, AClickAtAButtonsRectPressesIt) {
    CliProcess game(Args(), ErrFile());
    Json s = Json::parse(game.State());
    const Json* guide = Form(s, "GuideUI");
    ASSERT_NE(guide, nullptr);
    // A copy, not a pointer into s, because s is assigned new states while the rectangle is still
    // in use.
    Json rect;
    for (const Json& b : (*guide)["buttons"])
        if (b["handler"] == "FirstClick") rect = b["rect"];
    ASSERT_EQ(rect.size(), 4u) << s.dump();
    const double x = rect[0].get<double>(), y = rect[1].get<double>();
    const double w = rect[2].get<double>(), h = rect[3].get<double>();
    // With no width or height there would be no inside for the second click to hit.
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    // Just outside the button nothing happens; just inside it the tutorial's first tap is taken.
    game.Send("click " + std::to_string(x - 2) + " " + std::to_string(y + h / 2));
    s = Json::parse(game.State("advance 1.2"));
    EXPECT_TRUE(HasButton(*Form(s, "GuideUI"), "FirstClick")) << s.dump();
    // Two units right of the left edge, at half the height. The earlier click was two units left
    // of it, so the two differ by the edge alone.
    game.Send("click " + std::to_string(x + 2) + " " + std::to_string(y + h / 2));
    s = Json::parse(game.State("advance 1.2"));
    EXPECT_FALSE(HasButton(*Form(s, "GuideUI"), "FirstClick")) << s.dump();
    EXPECT_TRUE(HasButton(*Form(s, "GuideUI"), "SecondClick")) << s.dump();
    EXPECT_EQ(game.Finish().status, 0);
}

// Board, queue, score, level and clock of a state line, for comparing two of them.
struct Play {
    Json board, queue, score, level, goal, timerText;
    double timer = 0;
    // Copies the values out, so the result stays usable after the state is replaced. The state
    // must come from an open play screen: before one has opened, "texts" is empty and the goal and
    // timer texts are not there to read.
    static Play Of(const Json& s) {
        return Play{s["board"],
                    s["queue"],
                    s["record"]["score"],
                    s["record"]["level"],
                    s["texts"]["txt_golaScore"],
                    s["texts"]["txt_timer"],
                    s["record"]["timer"].get<double>()};
    }
};

TEST_F(CliTest, ANewPlayerPlaysLosesFocusCrashesAndResumesWhereTheyWere) {
    // Declared outside the block so that the last state survives the process that printed it.
    Json s;
    {
        // The first process lives in this block alone; it must be gone before a second one opens
        // the same data folder.
        CliProcess game(Args(), ErrFile());
        s = Json::parse(game.State());
        ASSERT_NE(Form(s, "GuideUI"), nullptr) << s.dump();  // first launch: the tutorial
        for (const char* step : {"FirstClick", "SecondClick", "ThirdClick"}) {
            game.Send(std::string("press ") + step);
            game.Send("advance 1.2");
        }
        s = Json::parse(game.State("press StartGame"));
        ASSERT_NE(Form(s, "StartUI"), nullptr) << s.dump();
        // The start screen has to replace the tutorial, not lie on top of it.
        ASSERT_EQ(Form(s, "GuideUI"), nullptr);

        s = Json::parse(game.State("press StartGame"));
        const Json* play = Form(s, "PlayUI");
        ASSERT_NE(play, nullptr) << s.dump();
        EXPECT_TRUE(HasButton(*play, "NextStep2"));
        EXPECT_EQ(s["texts"]["txt_timer"], "03:00");
        // Six seconds pass with the guide still up, and the level's clock must not have moved from
        // 03:00.
        game.Send("advance 6");
        s = Json::parse(game.State("tap 3 3"));  // the guide's overlay takes the tap
        EXPECT_EQ(s["texts"]["txt_timer"], "03:00");
        EXPECT_EQ(s["isHandleNode"], false);
        for (const char* step : {"NextStep2", "NextStep3", "NextStep4", "NextStep5", "HideGuideMask"})
            game.Send(std::string("press ") + step);
        // With the guide closed the clock runs: one second takes it from 03:00 to 02:59.
        s = Json::parse(game.State("advance 1"));
        EXPECT_EQ(s["texts"]["txt_timer"], "02:59");
        EXPECT_EQ(s["record"]["isFirstGame"], false);
        // The start screen's banner is still up: a strip along the bottom of the screen.
        ASSERT_EQ(s["overlays"].size(), 1u) << s.dump();
        EXPECT_EQ(s["overlays"][0]["name"], "banner");
        // A reference into s, valid until s is assigned again after the taps.
        const Json& banner = s["overlays"][0]["rect"];
        EXPECT_EQ(banner[0], 0.0);
        EXPECT_EQ(banner[2], 1080.0);
        EXPECT_GT(banner[3].get<double>(), 0);
        // Top edge plus height reaches 1920, the bottom of the screen.
        EXPECT_EQ(banner[1].get<double>() + banner[3].get<double>(), 1920.0);

        // Each tap gets four seconds so that its move can end before the next tap; a board still
        // moving would not match the saved one below.
        for (const char* cell : {"tap 3 3", "tap 0 6", "tap 6 0"}) {
            game.Send(cell);
            game.Send("advance 4");
        }
        s = Json::parse(game.State("focus lost"));
        EXPECT_EQ(s["isHandleNode"], false);
        EXPECT_EQ(s["errors"], 0);
        EXPECT_EQ(s["board"], s["record"]["boradData"]);  // the views show the saved, settled step
        game.Kill();                                      // no shutdown save: only the focus loss saved
    }
    const Play before = Play::Of(s);

    CliProcess game(Args(), ErrFile());
    s = Json::parse(game.State());
    ASSERT_NE(Form(s, "StartUI"), nullptr) << s.dump();  // no longer a new player
    // The same press that started a new game before must now bring back the saved one.
    s = Json::parse(game.State("press StartGame"));
    ASSERT_NE(Form(s, "PlayUI"), nullptr);
    Play after = Play::Of(s);
    EXPECT_EQ(after.board, before.board);
    EXPECT_EQ(after.queue, before.queue);
    EXPECT_EQ(after.score, before.score);
    EXPECT_EQ(after.level, before.level);
    EXPECT_EQ(after.goal, before.goal);
    EXPECT_EQ(after.timerText, before.timerText);
    // Saved as the focus went; each state was taken one frame after its screen's clock moved on.
    EXPECT_NEAR(after.timer, before.timer, 1.0 / 60 + 1e-4);

    // Back to the start screen and in again: the same run goes on.
    game.Send("press BackMenuUI");
    s = Json::parse(game.State());
    ASSERT_NE(Form(s, "StartUI"), nullptr);
    s = Json::parse(game.State("press StartGame"));
    // Board, queue and score must match exactly; the clock is left out of this second comparison.
    EXPECT_EQ(s["board"], before.board);
    EXPECT_EQ(s["queue"], before.queue);
    EXPECT_EQ(s["record"]["score"], before.score);
    CliResult end = game.Finish();
    EXPECT_EQ(end.status, 0) << end.err;
}

}  // namespace
}  // namespace numerge::flow::testing

namespace numerge::flow::testing {
namespace {

TEST_F(CliTest, HintSuggestsAScoringTapAndAnswersNullWhileAMoveRuns) {
    const std::string start =
        "press FirstClick\nadvance 1.2\npress SecondClick\nadvance 1.2\npress ThirdClick\nadvance 1.2\n"
        "press StartGame\npress StartGame\nadvance 1\npress NextStep2\npress NextStep3\npress NextStep4\n"
        "press NextStep5\npress HideGuideMask\n";
    // Seed 3 deals a first board with a tap that scores at once.
    auto run = [&](const std::string& rest) {
        TempDir folder("cli-hint");
        CliResult r = RunCli({"--data-dir", folder.Str(), "--seed", "3", "--language", "English"},
                             start + rest, ErrFile());
        EXPECT_EQ(r.status, 0) << r.err;
        return r.OutLines();
    };
    const Json first = Json::parse(run("hint\n").at(0));
    ASSERT_EQ(first.size(), 3u) << first.dump();  // "hint", "score" and "why"
    ASSERT_TRUE(first["hint"].is_array()) << first.dump();
    EXPECT_FALSE(first["why"].get<std::string>().empty()) << first.dump();
    const int row = first["hint"][0], col = first["hint"][1], score = first["score"];
    EXPECT_GT(score, 0);

    // The same game again: asking changes nothing; tapping the hint scores at least what it said.
    const std::vector<std::string> lines = run("state\nhint\nstate\ntap " + std::to_string(row) + " " +
                                               std::to_string(col) + "\nhint\nadvance 5\nstate\nhint\n");
    // Of the script's commands only the three state and three hint requests print a line; the tap
    // and the advance add none.
    ASSERT_EQ(lines.size(), 6u);
    const Json before = Json::parse(lines[0]);
    // This is another process with the same seed, so the hint must repeat in full, its "why"
    // included.
    EXPECT_EQ(Json::parse(lines[1]), first);
    // State lines before and after the hint are equal, so asking neither moves the board nor runs
    // the clock.
    EXPECT_EQ(Json::parse(lines[2]), before);
    EXPECT_EQ(Json::parse(lines[3]), Json::parse(R"({"hint":null,"score":0})"));  // the move runs
    const Json after = Json::parse(lines[4]);
    // At least, not exactly: if the hint says 20 and the score was 0, any score from 20 up passes,
    // which leaves room for points beyond the suggested ones.
    EXPECT_GE(after["record"]["score"].get<int>(), before["record"]["score"].get<int>() + score);
    EXPECT_FALSE(after["isHandleNode"].get<bool>());
    // Only the member's presence is checked, since the settled board may or may not offer another
    // scoring tap.
    EXPECT_TRUE(Json::parse(lines[5]).contains("hint"));

    // Under the pause a tap does nothing: no hint either.
    const std::vector<std::string> paused = run("press OpenPause\nadvance 0.5\nhint\n");
    ASSERT_EQ(paused.size(), 1u);
    // The answer has the same form as during a move: a null hint, a score of 0 and no "why". A bot
    // can handle both cases alike.
    EXPECT_EQ(Json::parse(paused[0]), Json::parse(R"({"hint":null,"score":0})"));
}

}  // namespace
}  // namespace numerge::flow::testing
