/*
 * Drives the game from a text script, one command per line, and reports its state as JSON. Run
 * reads lines and hands each to RunLine, which checks the arguments, posts input to the engine and
 * runs frames through the supplied callback, so the game moves only when a command asks for it.
 * Input goes through the engine's own tap, key and focus entry points, not straight to the
 * handlers. The first failed line ends the script with a message that carries its line number.
 */
#include "flow/ScriptRunner.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sstream>
#include <vector>

#include "core/GlobalMgr.h"
#include "core/PlayUIForm.h"
#include "persistence/DataManagerPool.h"
#include "persistence/GlobalDataJson.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/UIForm.h"

namespace numerge::flow {

using Json = nlohmann::ordered_json;
using platform::Node;

namespace {

// The play screen's texts a script reads back, by node name.
constexpr const char* kPlayTexts[] = {
    "txt_level",        "txt_golaScore",         "txt_currentScore", "txt_timer",
    "txt_increamScore", "txt_fillNumberSolider", "txt_daluan",       "txt_killSomeNum",
    "txt_AddFive",      "txt_killRow",           "txt_killCol",      "txt_lastStep",
};

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The whole word has to be a number: "5x", "+5" and an empty text fail, while "-5" parses and is
// left to the caller's range check.
bool ParseInt(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Follows the same whole-word rule. It also accepts "inf" and "nan", so callers have to test for a
// finite value.
bool ParseDouble(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Null when the form is missing, closed or of another type; the callers treat these cases alike.
core::PlayUIForm* OpenPlayScreen() {
    platform::UIFormLogic* form = platform::UIManager::GetUIForm("PlayUI");
    if (!form || !form->IsOpen()) return nullptr;
    return dynamic_cast<core::PlayUIForm*>(form);
}

// The first shown button of the subtree, depth first in sibling order, named or handled by `name`.
Node* FindButton(Node* node, const std::string& name) {
    // A hidden or destroyed node ends the search below it too, so a button under a hidden panel is
    // not found.
    if (!node || !node->ActiveSelf() || node->IsDestroyed()) return nullptr;
    if (const auto* button = node->Button())
        if (node->Name() == name || button->handler == name) return node;
    for (const auto& child : node->Children())
        if (Node* found = FindButton(child.get(), name)) return found;
    return nullptr;
}

// Flattens the shown buttons into one list, each parent before its children, with the same pruning
// of hidden branches as FindButton.
void CollectButtons(const Node* node, const Node* focused, Json& out) {
    if (!node || !node->ActiveSelf() || node->IsDestroyed()) return;
    if (const auto* button = node->Button())
        out.push_back(Json{{"name", node->Name()},
                           {"handler", button->handler},
                           {"interactable", button->interactable},
                           {"focused", node == focused}});
    for (const auto& child : node->Children()) CollectButtons(child.get(), focused, out);
}

}  // namespace

// The streams are held by reference and must outlive the runner; the frame callback is moved in.
ScriptRunner::ScriptRunner(std::ostream& out, std::ostream& err, Frame frame)
    : m_out(out), m_err(err), m_frame(std::move(frame)) {}

// Returns Failed so that a command can report and leave in one statement.
ScriptRunner::Outcome ScriptRunner::Fail(const std::string& message) {
    m_err << "line " << m_line << ": " << message << std::endl;
    return Outcome::Failed;
}

void ScriptRunner::RunFrames(long long count) {
    for (long long i = 0; i < count; ++i) m_frame();
}

ScriptRunner::Outcome ScriptRunner::RunLine(const std::string& rawLine) {
    // Counted before blank lines and comments are skipped, so the number in an error matches the
    // line in the script.
    ++m_line;
    std::vector<std::string> words = Words(rawLine);
    if (words.empty() || words[0][0] == '#') return Outcome::Continue;
    const std::string& command = words[0];
    const size_t args = words.size() - 1;
    // Writes the error itself when the count is wrong, so callers only return Failed.
    auto wantArgs = [&](size_t n, const char* usage) -> bool {
        if (args == n) return true;
        Fail("'" + command + "' takes " + (n == 0 ? std::string("no arguments") : usage) + ", got '" +
             rawLine + "'");
        return false;
    };

    try {
        if (command == "advance") {
            if (!wantArgs(1, "one argument: SECONDS")) return Outcome::Failed;
            double seconds = 0;
            // The finite test comes before the comparisons because "nan" would pass both of them.
            // The upper limit also keeps the frame count within range.
            if (!ParseDouble(words[1], seconds) || !std::isfinite(seconds) || seconds < 0 ||
                seconds > kMaxAdvanceSeconds)
                return Fail("advance: '" + words[1] + "' is not a number of seconds from 0 to " +
                            std::to_string(static_cast<int>(kMaxAdvanceSeconds)));
            // Whole frames of 1/60 s, as the harness advances (at least one).
            long long frames = std::llround(seconds / kFrameSeconds);
            // Half a second gives 30 frames. Both 0 and 0.001 round to no frames and are raised to
            // one.
            RunFrames(frames < 1 ? 1 : frames);
            return Outcome::Continue;
        }
        if (command == "tap") {
            if (!wantArgs(2, "two arguments: ROW COL")) return Outcome::Failed;
            int row = 0, col = 0;
            // The bounds are tested before the cell is used, so CellAnchor receives only positions
            // on the board.
            if (!ParseInt(words[1], row) || !ParseInt(words[2], col) || row < 0 || row >= core::kBoardRows ||
                col < 0 || col >= core::kBoardCols)
                return Fail("tap: '" + words[1] + " " + words[2] +
                            "' is not a board cell (ROW and COL from 0 to " +
                            std::to_string(core::kBoardRows - 1) + ")");
            core::PlayUIForm* play = OpenPlayScreen();
            if (!play) return Fail("tap: the play screen is not open");
            platform::Engine::PostTap(play->CellAnchor(core::BoardPos{row, col}));
            // One frame is run so that the game can take in the posted tap before the next
            // command.
            m_frame();
            return Outcome::Continue;
        }
        if (command == "press") {
            if (!wantArgs(1, "one argument: NAME")) return Outcome::Failed;
            // The first match wins, in the order OpenForms gives. The tap is posted at the
            // button's position and its interactable flag is not consulted, so pressing a disabled
            // button is not a script error.
            for (platform::UIFormLogic* form : platform::UIManager::OpenForms()) {
                if (Node* button = FindButton(form->Root(), words[1])) {
                    platform::Engine::PostTap(button->WorldPosition());
                    m_frame();
                    return Outcome::Continue;
                }
            }
            return Fail("press: no open form has a shown button named or handled by '" + words[1] + "'");
        }
        if (command == "key") {
            if (!wantArgs(1, "one argument: NAME")) return Outcome::Failed;
            std::optional<platform::KeyChord> chord = platform::ParseKeyName(words[1]);
            if (!chord)
                return Fail("key: unknown key '" + words[1] +
                            "' (Left, Right, Up, Down, Return, Space, Tab, Escape, 1 to 7, P, R, H, Q, W, A, "
                            "S, D, F1, F11 or M, with Ctrl+ or Shift+ before it)");
            platform::Engine::PostKey(chord->key, chord->mods);
            m_frame();
            // Ctrl+Q ends the game as closing its window does: the script stops and the game saves.
            if (platform::Engine::QuitRequested()) return Outcome::Quit;
            return Outcome::Continue;
        }
        if (command == "focus") {
            if (!wantArgs(1, "one argument: lost or gained")) return Outcome::Failed;
            if (words[1] != "lost" && words[1] != "gained")
                return Fail("focus: '" + words[1] + "' is neither 'lost' nor 'gained'");
            platform::Engine::PostFocus(words[1] == "gained");
            m_frame();
            return Outcome::Continue;
        }
        if (command == "save") {
            if (!wantArgs(0, "")) return Outcome::Failed;
            persistence::DataManagerPool::Instance().SaveData();
            return Outcome::Continue;
        }
        if (command == "state") {
            if (!wantArgs(0, "")) return Outcome::Failed;
            m_out << StateJson() << std::endl;  // flushed: another program may wait for the line
            return Outcome::Continue;
        }
        if (command == "quit") {
            if (!wantArgs(0, "")) return Outcome::Failed;
            return Outcome::Quit;
        }
    } catch (const std::exception& e) {
        return Fail(command + ": " + e.what());
    }
    return Fail("unknown command '" + command + "' (advance, tap, press, key, focus, save, state or quit)");
}

// Gives 0 at the end of input or on quit, and 1 at the first failed line; the lines after it are
// not read.
int ScriptRunner::Run(std::istream& in) {
    for (std::string line; std::getline(in, line);) {
        switch (RunLine(line)) {
            case Outcome::Continue:
                break;
            case Outcome::Quit:
                return 0;
            case Outcome::Failed:
                return 1;
        }
    }
    return 0;
}

// Takes a snapshot without running a frame. The same top-level keys appear whichever forms are
// open, so a reader can rely on them; what is absent shows as null, false or an empty list or
// object.
std::string ScriptRunner::StateJson() {
    Json state = Json::object();

    Json forms = Json::array();
    const Node* focused = platform::UIManager::FocusedButton();
    for (platform::UIFormLogic* form : platform::UIManager::OpenForms()) {
        Json buttons = Json::array();
        CollectButtons(form->Root(), focused, buttons);
        forms.push_back(Json{{"name", form->Name()},
                             {"group", form->GroupName()},
                             {"serial", form->SerialId()},
                             {"covered", form->IsCovered()},
                             {"paused", form->IsPaused()},
                             {"buttons", std::move(buttons)}});
    }
    state["forms"] = std::move(forms);

    core::GlobalMgr* mgr = persistence::DataManagerPool::Instance().GetModel<core::GlobalMgr>();
    // The written text is parsed again so that the record is nested as JSON and not as a quoted
    // string.
    state["record"] = mgr ? Json::parse(persistence::WriteGlobalDataJson(mgr->Data())) : Json(nullptr);

    core::PlayUIForm* play = OpenPlayScreen();
    Json board = Json::array();
    // The grid keeps its full size even without a play screen. A cell is null where the map has no
    // entry or holds an empty one.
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
    // Empty slots are left out, so the list can be shorter than the queue and an index need not
    // match a slot.
    if (play)
        for (const auto& tile : play->NumberQueue())
            if (tile) queue.push_back(tile->Value());
    state["queue"] = std::move(queue);

    Json texts = Json::object();
    if (play)
        for (const char* name : kPlayTexts) {
            Node* node = play->TryFind(name);
            // Null marks a node that was not found, which sets it apart from a node with empty
            // text.
            texts[name] = node ? Json(node->GetText()) : Json(nullptr);
        }
    state["texts"] = std::move(texts);

    state["isHandleNode"] = play ? play->IsHandleNode() : false;
    Json cursor = nullptr;
    if (play)
        if (auto at = play->Cursor()) cursor = Json::array({at->x, at->y});
    state["errors"] = platform::Log::ErrorCount();
    state["cursor"] = std::move(cursor);
    // Written without indentation, so the state fits on one line as the state command needs.
    // Invalid UTF-8 in a text is replaced, where the default setting would throw and fail the
    // command.
    return state.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace numerge::flow
