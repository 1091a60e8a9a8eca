/*
 * Plays the game from a text script, one command a line, and answers questions about it as JSON.
 * Run reads the lines, RunLine finds the command in the table of Commands and calls its method,
 * and the Outcome that comes back decides whether the script goes on. Commands that act post an
 * input to the engine and run a frame through the callback given to the constructor, so the game
 * receives them as it would a player's. Answers go to one stream and failures to the other.
 * StateJson also serves outside scripts, as the text behind the replay digests.
 */
#include "automation/ScriptRunner.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <istream>
#include <nlohmann/json.hpp>
#include <numbers>
#include <optional>
#include <ostream>
#include <sstream>
#include <vector>

#include "core/GlobalDataJson.h"
#include "core/GlobalMgr.h"
#include "core/PlayUIForm.h"
#include "persistence/DataManagerHelper.h"
#include "persistence/DataManagerPool.h"
#include "platform/ads/AdSdk.h"
#include "platform/engine/Arrangement.h"
#include "platform/engine/Engine.h"
#include "platform/engine/UIManager.h"
#include "platform/services/Log.h"
#include "platform/services/NumberText.h"

namespace numerge::automation {

using Json = nlohmann::ordered_json;
using platform::Node;

namespace {

// The play screen's texts a script reads back, by node name.
constexpr const char* kPlayTexts[] = {
    "txt_level",        "txt_golaScore",         "txt_currentScore", "txt_timer",
    "txt_increamScore", "txt_fillNumberSolider", "txt_daluan",       "txt_killSomeNum",
    "txt_AddFive",      "txt_killRow",           "txt_killCol",      "txt_lastStep",
};

// Splitting at white space also drops a carriage return at the end of the line, so scripts with
// Windows line ends work.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The whole text has to be the number: "3x" fails because the parse stops before the end, and a
// value too large for an int fails through the error code. "-1" is read here and left to the
// caller's range check.
bool ParseInt(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

bool ParseDouble(const std::string& text, double& out) {
    return platform::ParseFloating(text, out);
}

core::PlayUIForm* OpenPlayScreen() {
    platform::UIFormLogic* form = platform::UIManager::GetUIForm("PlayUI");
    // A form that exists but is closed counts as no play screen. Commands then fail or print empty
    // values instead of reading a board that is not shown.
    if (!form || !form->IsOpen()) return nullptr;
    return dynamic_cast<core::PlayUIForm*>(form);
}

// The first shown button of the subtree, depth first in sibling order, named or handled by `name`.
Node* FindButton(Node* node, const std::string& name) {
    // A hidden or destroyed node ends the search of its whole branch, so a button inside a hidden
    // panel cannot be pressed.
    if (!node || !node->ActiveSelf() || node->IsDestroyed()) return nullptr;
    if (const auto* button = node->Button())
        if (node->Name() == name || button->handler == name) return node;
    for (const auto& child : node->Children())
        if (Node* found = FindButton(child.get(), name)) return found;
    return nullptr;
}

// [x, y, width, height] in design space of the part of the node's rectangle (turned as it is drawn)
// that lies on the 1080 x 1920 screen; [x, y, 0, 0] when none of it does.
Json DesignRect(const Node& node) {
    // Half sizes have to be positive for the edges to come out in order, so a negative scale,
    // which mirrors a node, is taken by its amount.
    const float s = std::fabs(node.WorldScale());
    const float halfW = node.Size().x * s * 0.5f;
    const float halfH = node.Size().y * s * 0.5f;
    const float turn = node.WorldRotation() * std::numbers::pi_v<float> / 180.0f;
    const float c = std::fabs(std::cos(turn)), sn = std::fabs(std::sin(turn));
    // Half the sides of the upright box around the turned rectangle. A 200 x 100 node turned by 90
    // degrees has halves 100 and 50, cosine 0 and sine 1, so the extents are 50 and 100 and the
    // box is 100 wide and 200 high.
    const float extentX = halfW * c + halfH * sn;
    const float extentY = halfW * sn + halfH * c;
    const platform::Vec2 centre = node.WorldPosition();
    const platform::Vec2 design = platform::Arrangements::DesignSize();
    // Cutting each edge to the screen trims the box: a centre at x 20 with extent 50 gives edges 0
    // and 70, a width of 70. When the box lies wholly past one side, both edges land on the same
    // border and the width or height is 0.
    const float left = std::clamp(centre.x - extentX, 0.0f, design.x);
    const float right = std::clamp(centre.x + extentX, 0.0f, design.x);
    const float top = std::clamp(centre.y - extentY, 0.0f, design.y);
    const float bottom = std::clamp(centre.y + extentY, 0.0f, design.y);
    // Two decimals keep the printed numbers short: 12.3456 becomes 12.35.
    auto round = [](float v) { return std::round(v * 100.0f) / 100.0f; };
    return Json::array({round(left), round(top), round(right - left), round(bottom - top)});
}

void CollectButtons(const Node* node, const Node* focused, Json& out) {
    if (!node || !node->ActiveSelf() || node->IsDestroyed()) return;
    if (const auto* button = node->Button())
        out.push_back(Json{{"name", node->Name()},
                           {"handler", button->handler},
                           {"interactable", button->interactable},
                           {"rect", DesignRect(*node)},
                           {"focused", node == focused}});
    // The walk goes on below a button as well, so buttons nested in one are listed after it.
    for (const auto& child : node->Children()) CollectButtons(child.get(), focused, out);
}

// Every shown text node of the subtree by node name; where names repeat, the first in drawing order.
void CollectTexts(const Node* node, Json& out) {
    if (!node || !node->ActiveSelf() || node->IsDestroyed()) return;
    if (node->Text() && !out.contains(node->Name())) out[node->Name()] = node->GetText();
    for (const auto& child : node->Children()) CollectTexts(child.get(), out);
}

// The script's lines are commands of a few words; anything this long is not one.
constexpr size_t kMaxLineBytes = 64 * 1024;

// End and Failed are kept apart because the first finishes a script normally while the second
// makes Run answer 1.
enum class LineRead { Line, End, TooLong, Failed };

// One line without its line break. A line longer than kMaxLineBytes is not kept.
LineRead ReadScriptLine(std::istream& in, std::string& line) {
    line.clear();
    // Cleared so that a value found after a failed read belongs to this read and not to an earlier
    // call; Run puts it into its message.
    errno = 0;
    bool any = false;
    for (char c; in.get(c);) {
        any = true;
        if (c == '\n') return LineRead::Line;
        // The line break is tested first, so a line of exactly kMaxLineBytes is still accepted and
        // one byte more is not. The rest of a long line stays unread in the stream, which is why
        // Run stops there.
        if (line.size() >= kMaxLineBytes) return LineRead::TooLong;
        line.push_back(c);
    }
    if (in.bad()) return LineRead::Failed;
    // A last line without a line break still counts as a line; only a read that got no byte at all
    // is the end.
    return any ? LineRead::Line : LineRead::End;
}

}  // namespace

ScriptRunner::ScriptRunner(std::ostream& out, std::ostream& err, Frame frame)
    : m_out(out), m_err(err), m_frame(std::move(frame)) {}

// Handlers return this directly: the message goes out with the current line number, and the Failed
// it answers makes Run stop with status 1.
ScriptRunner::Outcome ScriptRunner::Fail(const std::string& message) {
    m_err << "line " << m_line << ": " << message << std::endl;
    return Outcome::Failed;
}

ScriptRunner::Outcome ScriptRunner::Written() {
    // The stream's state tells of a failed write only once the data has been flushed, so callers
    // flush before they ask.
    if (m_out) return Outcome::Continue;
    // A closed or full standard output: nothing more can be answered.
    const int error = errno;
    return Fail(std::string("cannot write to standard output") +
                (error ? ": " + std::string(std::strerror(error)) : ""));
}

void ScriptRunner::RunFrames(long long count) {
    for (long long i = 0; i < count; ++i) m_frame();
}

const std::vector<ScriptRunner::Command>& ScriptRunner::Commands() {
    // One table serves the dispatch in RunLine, the error texts, the help and the manual, in this
    // order of rows. A row holds the name, the arguments as shown, their count, the wording for a
    // wrong count, the help, an addition for the manual and the method. The count has to agree
    // with the words the method reads, because the methods index them without checking.
    static const std::vector<Command> commands = {
        {"advance", "SECONDS", 1, "one argument: SECONDS", "run frames of 1/60 s for that long",
         "At least one frame; at most 86400 seconds.", &ScriptRunner::Advance},
        {"tap", "ROW COL", 2, "two arguments: ROW COL",
         "tap a board cell of the open play screen (0 to 6 each)", "Row 0 is at the top.",
         &ScriptRunner::Tap},
        {"click", "X Y", 2, "two arguments: X Y",
         "tap the point (X, Y) of the 1080 x 1920 screen (0 <= X < 1080, 0 <= Y < 1920),\n"
         "whatever lies there: a button, a dialog's backdrop, an ad",
         "", &ScriptRunner::Click},
        {"press", "NAME", 1, "one argument: NAME",
         "tap the button whose node is named NAME, or whose handler is the method NAME\n"
         "(StartGame, UseDaLuan, HideGuideMask, Buy(2)), on the topmost open form that has it",
         "", &ScriptRunner::Press},
        {"key", "NAME", 1, "one argument: NAME",
         "press a key: Left Right Up Down Return Space Tab Escape 1..7 P R H Q W A S D F1\n"
         "F11 M, with Ctrl+ or Shift+ before it (Ctrl+Q quits as closing the window does);\n"
         "a game controller's pad-up pad-down pad-left pad-right pad-a pad-b pad-start,\n"
         "and its shoulders pad-lb pad-rb (PropPrev PropNext: pick a prop of the bar)",
         "The keys are those of numerge(6): Left, Right, Up, Down, Return, Space, Tab, Escape, 1 to 7, P, R, "
         "H, Q, W, A, S, D, N, Z, F1, F10, F11, M, Menu, Slash, PageUp or PageDown, for example key "
         "Shift+Tab. The controller's buttons stand for the arrows (pad-up, pad-down, pad-left, pad-right), "
         "Return (pad-a), Escape (pad-b) and P (pad-start); the shoulders pick the previous or the next "
         "prop of the bar, which Return then uses.",
         &ScriptRunner::Key},
        {"focus", "lost|gained", 1, "one argument: lost or gained", "the application loses or gains focus",
         "", &ScriptRunner::Focus},
        {"save", "", 0, "",
         "save the game now (a save that cannot be written is an error: the script goes\n"
         "on, the reason goes to standard error, and the exit status is 1)",
         "", &ScriptRunner::Save},
        {"state", "", 0, "",
         "print the game's state as one line of JSON: the open forms (with their shown\n"
         "buttons, each with its \"rect\" [x, y, width, height] on the 1080 x 1920 screen,\n"
         "and their shown \"texts\" by node name), the record, board, queue, the play\n"
         "screen's texts, the busy flag, the error count and the ad \"overlays\" on screen",
         "", &ScriptRunner::State},
        {"hint", "", 0, "",
         "print the suggested tap as {\"hint\":[ROW,COL],\"score\":N,\"why\":TEXT} (N: what\n"
         "the move scores before any new cell arrives; TEXT: \"merge of 3\", \"chain of 2\" or\n"
         "\"sets up a merge\"), with \"armed\":\"Clear\" or \"+5\" while that prop is armed;\n"
         "{\"hint\":null,\"score\":0} when no tap scores now or later, while a move runs, with\n"
         "an empty queue, or while the board cannot take a tap (the first game's guide, the\n"
         "pause, the restart question, the fail dialog)",
         "", &ScriptRunner::HintCommand},
        {"quit", "", 0, "", "stop (the game saves as when it is closed)", "", &ScriptRunner::Quit},
    };
    return commands;
}

std::string ScriptRunner::CommandNames() {
    std::string names;
    const auto& commands = Commands();
    for (size_t i = 0; i < commands.size(); ++i) {
        // The last name is joined with " or " and the others with commas, as in "a, b or c".
        if (i > 0) names += i + 1 == commands.size() ? " or " : ", ";
        names += commands[i].name;
    }
    return names;
}

std::string ScriptRunner::CommandsHelp(size_t width) {
    std::string out;
    for (const Command& c : Commands()) {
        std::string head = std::string(c.name) + (*c.arguments ? std::string(" ") + c.arguments : "");
        // Pads the head to the column where the help begins. With a width of 20, "tap ROW COL"
        // gets 9 blanks; a head of 20 characters or more still gets one blank between it and its
        // help.
        head.resize(std::max(width, head.size() + 1), ' ');
        out += "  " + head;
        for (const char* p = c.help; *p; ++p) {
            out += *p;
            // Continued lines are set in by the two blanks at the start plus the width, so they
            // line up under the first.
            if (*p == '\n') out += std::string(width + 2, ' ');
        }
        out += '\n';
    }
    return out;
}

namespace {

// Text as a manual page shows it: the characters roff reads as its own escaped, one sentence run.
std::string Roff(const std::string& text) {
    std::string out;
    // Each character of the input is looked at once, so the backslashes added here are not escaped
    // again. "pad-up" becomes "pad\-up", and a line break in the help turns into a blank, since
    // roff fills the lines itself.
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else if (c == '\n')
            out += ' ';
        else
            out += c;
    }
    return out;
}

std::string Sentence(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a plain char may hold.
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
}

}  // namespace

std::string ScriptRunner::CommandsManual() {
    std::string out;
    for (const Command& c : Commands()) {
        out += ".TP\n";
        // .BI sets its arguments in bold and italic by turns. The quotes keep "ROW COL" together
        // as the one italic argument, and the blank inside them separates it from the command's
        // name.
        if (*c.arguments)
            out += std::string(".BI ") + c.name + " \" " + Roff(c.arguments) + "\"\n";
        else
            out += std::string(".B ") + c.name + "\n";
        // The sentence is formed before the escaping, so that its first letter and its full stop
        // are judged on the plain text.
        out += Roff(Sentence(c.help)) + "\n";
        if (*c.manual) out += Roff(c.manual) + "\n";
    }
    return out;
}

ScriptRunner::Outcome ScriptRunner::Advance(const std::vector<std::string>& words) {
    double seconds = 0;
    // RunLine has already checked the number of words, so words[1] exists. Infinite and
    // not-a-number values are refused by name, since the latter would pass both range comparisons.
    if (!ParseDouble(words[1], seconds) || !std::isfinite(seconds) || seconds < 0 ||
        seconds > kMaxAdvanceSeconds)
        return Fail("advance: '" + words[1] + "' is not a number of seconds from 0 to " +
                    std::to_string(static_cast<int>(kMaxAdvanceSeconds)));
    // Whole frames of 1/60 s, as the harness advances (at least one).
    long long frames = std::llround(seconds / kFrameSeconds);
    RunFrames(frames < 1 ? 1 : frames);
    return Outcome::Continue;
}

ScriptRunner::Outcome ScriptRunner::Tap(const std::vector<std::string>& words) {
    int row = 0, col = 0;
    if (!ParseInt(words[1], row) || !ParseInt(words[2], col) || row < 0 || row >= core::kBoardRows ||
        col < 0 || col >= core::kBoardCols)
        return Fail("tap: '" + words[1] + " " + words[2] + "' is not a board cell (ROW and COL from 0 to " +
                    std::to_string(core::kBoardRows - 1) + ")");
    core::PlayUIForm* play = OpenPlayScreen();
    if (!play) return Fail("tap: the play screen is not open");
    // The tap goes to the cell's anchor like any touch, and the frame that follows delivers it.
    // The command succeeds even when the game makes no move of it, and a move it starts needs
    // further frames, so a script has to advance before it reads the result.
    platform::Engine::PostTap(play->CellAnchor(core::BoardPos{row, col}));
    m_frame();
    return Outcome::Continue;
}

ScriptRunner::Outcome ScriptRunner::Press(const std::vector<std::string>& words) {
    // The first form in the order of OpenForms that has such a button gets the press; forms after
    // it are not looked at.
    for (platform::UIFormLogic* form : platform::UIManager::OpenForms()) {
        if (Node* button = FindButton(form->Root(), words[1])) {
            // The press is a tap on the button's position and not a call of its handler, so it
            // takes the same way through the engine as click does.
            platform::Engine::PostTap(button->WorldPosition());
            m_frame();
            // A button that closes the game (the day's puzzle's Close) ends it as Ctrl+Q does.
            if (platform::Engine::QuitRequested()) return Outcome::Quit;
            return Outcome::Continue;
        }
    }
    return Fail("press: no open form has a shown button named or handled by '" + words[1] + "'");
}

ScriptRunner::Outcome ScriptRunner::Key(const std::vector<std::string>& words) {
    // The name is read as a key together with its modifiers, and both are posted, so Shift+Tab
    // arrives as one key press.
    std::optional<platform::KeyChord> chord = platform::ParseKeyName(words[1]);
    if (!chord)
        return Fail("key: unknown key '" + words[1] +
                    "' (Left, Right, Up, Down, Return, Space, Tab, Escape, 1 to 7, P, R, H, Q, W, A, "
                    "S, D, N, Z, F1, F10, F11, M, Menu, Slash, PageUp or PageDown, with Ctrl+ or "
                    "Shift+ before it)");
    platform::Engine::PostKey(chord->key, chord->mods);
    m_frame();
    // Ctrl+Q ends the game as closing its window does: the script stops and the game saves.
    if (platform::Engine::QuitRequested()) return Outcome::Quit;
    return Outcome::Continue;
}

ScriptRunner::Outcome ScriptRunner::Click(const std::vector<std::string>& words) {
    double x = 0, y = 0;
    const platform::Vec2 design = platform::Arrangements::DesignSize();
    // The far edges are outside: on a screen 1080 wide, X 1079.5 is accepted and 1080 is not.
    if (!ParseDouble(words[1], x) || !ParseDouble(words[2], y) || !std::isfinite(x) || !std::isfinite(y) ||
        x < 0 || y < 0 || x >= design.x || y >= design.y)
        return Fail("click: '" + words[1] + " " + words[2] + "' is not a point of the screen (X from 0 to " +
                    std::to_string(static_cast<int>(design.x)) + ", Y from 0 to " +
                    std::to_string(static_cast<int>(design.y)) + ", both below the end)");
    platform::Engine::PostTap(platform::Vec2{static_cast<float>(x), static_cast<float>(y)});
    m_frame();
    return Outcome::Continue;
}

ScriptRunner::Outcome ScriptRunner::Focus(const std::vector<std::string>& words) {
    if (words[1] != "lost" && words[1] != "gained")
        return Fail("focus: '" + words[1] + "' is neither 'lost' nor 'gained'");
    // The one argument has been checked to be either word, so anything but "gained" means lost
    // here.
    platform::Engine::PostFocus(words[1] == "gained");
    m_frame();
    return Outcome::Continue;
}

ScriptRunner::Outcome ScriptRunner::Save(const std::vector<std::string>&) {
    // Both counters run for the whole process, so a failure of this save shows as a change against
    // the values taken before it. Failures from earlier saves do not count.
    const uint64_t failedBefore = persistence::DataManagerHelper::FailedSaveCount();
    const int errorsBefore = platform::Log::ErrorCount();
    persistence::DataManagerPool::Instance().SaveData();
    if (persistence::DataManagerHelper::FailedSaveCount() != failedBefore) {
        // The game plays on (its previous save is kept), but the script's run has failed.
        platform::Log::Error("line " + std::to_string(m_line) + ": save: the game could not be saved (" +
                             persistence::DataManagerHelper::LastSaveFailure() + ")");
        // Remembered rather than returned as Failed: the following lines still run, and Run
        // answers 1 at the end or at a quit.
        m_failedLater = true;
    } else if (platform::Log::ErrorCount() != errorsBefore) {
        m_failedLater = true;  // the save cycle has logged why
    }
    return Outcome::Continue;
}

ScriptRunner::Outcome ScriptRunner::State(const std::vector<std::string>&) {
    // Flushed, the line and its end in one write: another program may wait for the line.
    m_out << StateJson() + '\n' << std::flush;
    return Written();
}

ScriptRunner::Outcome ScriptRunner::HintCommand(const std::vector<std::string>&) {
    core::PlayUIForm* play = OpenPlayScreen();
    // Without an open play screen an empty Hint is printed, so a program waiting for an answer
    // still receives a line.
    m_out << HintJson(play ? play->FindHint() : core::Hint{}) << std::endl;
    return Written();
}

ScriptRunner::Outcome ScriptRunner::Quit(const std::vector<std::string>&) {
    // Only ends the script; saving is left to whoever closes the game after Run returns.
    return Outcome::Quit;
}

ScriptRunner::Outcome ScriptRunner::RunLine(const std::string& rawLine) {
    // Blank lines and comments are counted too, so that the number in a message is the line's
    // place in the script.
    ++m_line;
    std::vector<std::string> words = Words(rawLine);
    // A # makes a comment only at the start of the first word. In "tap 1 2 # corner" the extra
    // words count as arguments and the line fails.
    if (words.empty() || words[0][0] == '#') return Outcome::Continue;
    const std::string& name = words[0];
    for (const Command& c : Commands()) {
        if (name != c.name) continue;
        // The command's own name is the first word, hence one less. The check protects the
        // methods, which read words[1] and words[2] without testing the size.
        if (words.size() - 1 != c.argumentCount)
            return Fail("'" + name + "' takes " +
                        (c.argumentCount == 0 ? std::string("no arguments") : c.usage) + ", got '" + rawLine +
                        "'");
        try {
            // Exceptions thrown by the command, or by the game during the frames it runs, become a
            // failed line with the command's name, so they do not leave Run.
            return (this->*c.run)(words);
        } catch (const std::exception& e) {
            return Fail(name + ": " + e.what());
        }
    }
    return Fail("unknown command '" + name + "' (" + CommandNames() + ")");
}

int ScriptRunner::Run(std::istream& in) {
    std::string line;
    for (bool first = true;; first = false) {
        const LineRead read = ReadScriptLine(in, line);
        if (read == LineRead::End) break;
        if (read == LineRead::Failed) {
            // Taken before anything is written, since output may change errno.
            const int error = errno;
            m_err << "the script could not be read after line " << m_line
                  << (error ? std::string(": ") + std::strerror(error) : std::string()) << std::endl;
            return 1;
        }
        if (read == LineRead::TooLong) {
            // RunLine, which normally counts, is not reached for this line, so it is counted here
            // to make the number in the message right.
            ++m_line;
            Fail("the line is longer than " + std::to_string(kMaxLineBytes) + " bytes; it is not run");
            return 1;
        }
        // A byte-order mark some editors put before the first line.
        if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        switch (RunLine(line)) {
            case Outcome::Continue:
                break;
            case Outcome::Quit:
                // A quit does not hide an earlier save that failed: the status is still 1.
                return m_failedLater ? 1 : 0;
            case Outcome::Failed:
                return 1;
        }
    }
    return m_failedLater ? 1 : 0;
}

std::string ScriptRunner::HintJson(const core::Hint& hint) {
    Json out = Json::object();
    // The board position's x is the row and its y the column, the same order the tap command
    // takes, so the pair can be sent back as it is.
    out["hint"] = hint.tap ? Json::array({hint.tap->x, hint.tap->y}) : Json(nullptr);
    out["score"] = hint.tap ? hint.score : 0;
    // Added members: the prop the next tap plays with, when one is armed (with no tap: it waits),
    // and why the tap is good.
    if (hint.armed != core::TapMode::Normal)
        out["armed"] = hint.armed == core::TapMode::Clear ? "Clear" : "+5";
    if (hint.tap) out["why"] = core::ReasonText(hint);
    return out.dump();
}

std::string ScriptRunner::StateJson() {
    // ReplayStateText builds the replay digests from this object and erases only the error count
    // and the forms' texts. A member added, renamed or moved here therefore changes the digests
    // too, and they no longer match those in existing recordings.
    Json state = Json::object();

    Json forms = Json::array();
    // Looked up once and passed down, so that each button can tell by its address whether it holds
    // the focus.
    const Node* focused = platform::UIManager::FocusedButton();
    for (platform::UIFormLogic* form : platform::UIManager::OpenForms()) {
        Json buttons = Json::array();
        CollectButtons(form->Root(), focused, buttons);
        Json texts = Json::object();
        CollectTexts(form->Root(), texts);
        forms.push_back(Json{{"name", form->Name()},
                             {"group", form->GroupName()},
                             {"serial", form->SerialId()},
                             {"covered", form->IsCovered()},
                             {"paused", form->IsPaused()},
                             {"buttons", std::move(buttons)},
                             {"texts", std::move(texts)}});
    }
    state["forms"] = std::move(forms);

    core::GlobalMgr* mgr = persistence::DataManagerPool::Instance().GetModel<core::GlobalMgr>();
    // The record is written as text and parsed again so that it nests as an object rather than as
    // a quoted string. It is null when the pool has no model to give.
    state["record"] = mgr ? Json::parse(core::WriteGlobalDataJson(mgr->Data())) : Json(nullptr);

    core::PlayUIForm* play = OpenPlayScreen();
    Json board = Json::array();
    // The board has its full rows and columns in each state; a position without a cell is null,
    // and with the play screen closed all of them are.
    for (int r = 0; r < core::kBoardRows; ++r) {
        Json row = Json::array();
        for (int c = 0; c < core::kBoardCols; ++c) {
            Json cell = nullptr;
            if (play) {
                auto it = play->NodeMap().find(core::BoardPos{r, c});
                if (it != play->NodeMap().end() && it->second) cell = it->second->Value();
            }
            row.push_back(std::move(cell));
        }
        board.push_back(std::move(row));
    }
    state["board"] = std::move(board);

    Json queue = Json::array();
    // Unlike the board, the queue has no placeholders: it holds just the tiles present and is
    // empty when the play screen is closed.
    if (play)
        for (const auto& tile : play->NumberQueue())
            if (tile) queue.push_back(tile->Value());
    state["queue"] = std::move(queue);

    Json texts = Json::object();
    if (play)
        for (const char* name : kPlayTexts) {
            // A name without a node gives null, which a reader can tell from a node whose text is
            // empty. With the play screen closed the object has no members at all.
            Node* node = play->TryFind(name);
            texts[name] = node ? Json(node->GetText()) : Json(nullptr);
        }
    state["texts"] = std::move(texts);

    state["isHandleNode"] = play ? play->IsHandleNode() : false;
    // Stays null both without a play screen and while the play screen has no cursor.
    Json cursor = nullptr;
    if (play)
        if (auto at = play->Cursor()) cursor = Json::array({at->x, at->y});
    state["errors"] = platform::Log::ErrorCount();

    Json overlays = Json::array();
    // Ad overlays are not forms of the UIManager, so they are asked of the simulated network. When
    // none is active the list is empty.
    if (const auto* ads = platform::SimulatedAdNetwork::Active())
        for (const auto& [name, node] : ads->OverlaysOnScreen())
            overlays.push_back(Json{{"name", name}, {"rect", DesignRect(*node)}});
    state["overlays"] = std::move(overlays);
    state["cursor"] = std::move(cursor);
    // The indent of -1 keeps everything on one line, which the state command relies on. Bytes that
    // are not valid UTF-8 are replaced, because by default dump throws on them and one odd text
    // would cost the whole answer.
    return state.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace numerge::automation
