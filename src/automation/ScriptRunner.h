#pragma once
// Scripted play: one command a line, run against the live game. Every input goes through the normal
// input path (queued, then one frame run), so whatever lies over a cell or a button gets the tap.
// The commands are one table (Commands()), from which numerge-cli's --help, its manual page, the
// message for an unknown command and the dispatch of a line are all made.
// Blank lines and lines starting with '#' are skipped; a byte-order mark before the first line is
// skipped too. A line longer than 64 KiB, or a script that cannot be read, stops with status 1.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace numerge::core {
struct Hint;
}

namespace numerge::automation {

class ScriptRunner {
public:
    using Frame = std::function<void()>;  // runs one frame of 1/60 s
    enum class Outcome { Continue, Quit, Failed };

    static constexpr double kFrameSeconds = 1.0 / 60.0;
    // The longest single advance (a day of play); a longer one is a bad argument.
    static constexpr double kMaxAdvanceSeconds = 86400.0;

    ScriptRunner(std::ostream& out, std::ostream& err, Frame frame);

    // Runs one line. Each call counts as the next line of the script (for error messages). A bad
    // command or argument writes "line N: ..." to the error stream and returns Failed.
    Outcome RunLine(const std::string& line);
    // Runs lines until quit, the end of input or the first failure: 0, 0 and 1 (1 also after quit or
    // the end when a save has failed on the way).
    int Run(std::istream& in);
    int LineNumber() const { return m_line; }

    // One line of JSON: {"forms":[...],"record":{...},"board":[[...]],"queue":[...],"texts":{...},
    // "isHandleNode":false,"errors":0,"overlays":[...]}.
    //  - forms: the open forms, top group first and top form first, each with its name, group, serial
    //    id, covered and paused flags, its visible buttons (node name, handler, interactable, focused:
    //    the one the focus ring of the form keys go to is on, and rect: [x, y, width, height] of the
    //    part on screen, in the 1080 x 1920 design space) and its visible texts ("texts": node name to
    //    text; the first in drawing order where names repeat);
    //  - record: the game record under the names of the save file (null before it is restored);
    //  - board: 7 x 7 values as the cell views of the open play screen show them, null where no cell
    //    stands (all null without an open play screen); queue: its values, head first;
    //  - texts: the play screen's level, goal, score, clock, merge-points and seven prop-count texts
    //    (empty without an open play screen); isHandleNode: the play screen's busy flag;
    //  - errors: the error lines logged so far;
    //  - overlays: the ad overlays on screen ("banner", "interstitial", "video"), each with its rect;
    //  - cursor: the play screen's keyboard cursor as [row, col], null while it is hidden.
    static std::string StateJson();
    // One line of JSON for a hint: {"hint":[row,col],"score":N} or {"hint":null,"score":0}.
    static std::string HintJson(const core::Hint& hint);

    // A command of the script: its name, its arguments as --help shows them and how many there
    // are, the words naming them in the message for a wrong count, its --help text ('\n' goes on
    // in the next line), what the manual page adds to that, and what runs it.
    struct Command {
        const char* name;
        const char* arguments;
        size_t argumentCount;
        const char* usage;
        const char* help;
        const char* manual;
        Outcome (ScriptRunner::*run)(const std::vector<std::string>& words);
    };
    static const std::vector<Command>& Commands();
    // "advance, tap, ... or quit".
    static std::string CommandNames();
    // The commands' lines of --help, the names `width` wide.
    static std::string CommandsHelp(size_t width);
    // The commands' list of the manual page (roff: a tagged paragraph each).
    static std::string CommandsManual();

private:
    Outcome Advance(const std::vector<std::string>& words);
    Outcome Tap(const std::vector<std::string>& words);
    Outcome Click(const std::vector<std::string>& words);
    Outcome Press(const std::vector<std::string>& words);
    Outcome Key(const std::vector<std::string>& words);
    Outcome Focus(const std::vector<std::string>& words);
    Outcome Save(const std::vector<std::string>& words);
    Outcome State(const std::vector<std::string>& words);
    Outcome HintCommand(const std::vector<std::string>& words);
    Outcome Quit(const std::vector<std::string>& words);
    Outcome Fail(const std::string& message);
    // After a line to the output: Failed when it could not be written.
    Outcome Written();
    void RunFrames(long long count);

    std::ostream& m_out;
    std::ostream& m_err;
    Frame m_frame;
    int m_line = 0;
    bool m_failedLater = false;  // a failure that lets the script go on but ends it with status 1
};

}  // namespace numerge::automation
