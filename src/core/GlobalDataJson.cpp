/*
 * Turns a game record into JSON text and back, refusing text that would give a malformed record.
 * Writing goes through JsonWriter member by member. Reading parses the whole text first, dropping
 * unknown members on the way, then fills a default record through one Read helper per type. A
 * wrong type or shape ends in SaveFormatError, while a number too large for its field is held at
 * the limit and noted through a thread-local pointer that is set only during the read.
 */
#include "core/GlobalDataJson.h"

#include <array>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "persistence/JsonWriter.h"

namespace numerge::core {

using nlohmann::json;
using persistence::JsonWriter;

namespace {

// The record nests three levels deep; anything deeper is not a save (and is not worth parsing).
constexpr int kMaxDepth = 4;

// An absent board is written as null, which ReadBoard turns back into an absent one, so "no board
// yet" survives a save and is not mistaken for a board of zeros.
void WriteBoard(JsonWriter& w, const std::optional<Board>& board) {
    if (!board) {
        w.Null();
        return;
    }
    w.BeginArray();
    for (const auto& row : *board) {
        w.BeginArray();
        for (int v : row) w.Int(v);
        w.EndArray();
    }
    w.EndArray();
}

void WriteQueue(JsonWriter& w, const std::optional<Queue>& queue) {
    if (!queue) {
        w.Null();
        return;
    }
    w.BeginArray();
    for (int v : *queue) w.Int(v);
    w.EndArray();
}

[[noreturn]] void Bad(const std::string& member, const std::string& expected) {
    throw SaveFormatError("the member \"" + member + "\" is not " + expected);
}

// Members whose values were held at the end of their type's range, with the text they held.
thread_local std::map<std::string, std::string>* t_beyondType = nullptr;

// Does nothing when the caller gave no map. emplace keeps the first entry of a name, so a board
// with several oversized cells is noted once, with the text of the first.
void Note(const std::string& member, const std::string& found) {
    if (t_beyondType) t_beyondType->emplace(member, found);
}

// A whole number (written as an integer or, like 1e30, in exponent form); beyond 32 bits it is held
// at the nearest end.
bool ToInt(const json& v, int& out, const char* member) {
    // The value is compared in a wide type before it is narrowed, so the range test sees the real
    // size: 3000000000 becomes 2147483647 and is noted, 5.0 becomes 5, and 5.5 is refused.
    long double whole = 0;
    std::string found;
    // The unsigned test must come first, because the library also answers true to
    // is_number_integer for unsigned numbers, and one above the signed 64-bit range would then be
    // read as negative.
    if (v.is_number_unsigned()) {
        whole = static_cast<long double>(v.get<uint64_t>());
        found = std::to_string(v.get<uint64_t>());
    } else if (v.is_number_integer()) {
        whole = static_cast<long double>(v.get<int64_t>());
        found = std::to_string(v.get<int64_t>());
    } else if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::trunc(d) != d) return false;
        whole = d;
        found = v.dump();
    } else {
        return false;
    }
    const long double low = std::numeric_limits<int>::min(), high = std::numeric_limits<int>::max();
    if (whole < low || whole > high) {
        out = whole < low ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
        Note(member, found);
        return true;
    }
    out = static_cast<int>(whole);
    return true;
}

// An absent member leaves the field untouched, which is how the defaults of a new record stay in
// place; the other Read helpers do the same.
void ReadInt(const json& obj, const char* name, int& field) {
    const auto it = obj.find(name);
    if (it == obj.end()) return;
    if (!ToInt(*it, field, name)) Bad(name, "a whole number");
}

void ReadBool(const json& obj, const char* name, bool& field) {
    const auto it = obj.find(name);
    if (it == obj.end()) return;
    if (!it->is_boolean()) Bad(name, "true or false");
    field = it->get<bool>();
}

// The length is checked before any element is read, so a short row is refused and not indexed past
// its end. On failure `out` may be partly filled, so callers pass a local array and throw it away.
template <size_t N>
bool ToIntRow(const json& v, std::array<int, N>& out, const char* member) {
    if (!v.is_array() || v.size() != N) return false;
    for (size_t i = 0; i < N; ++i)
        if (!ToInt(v[i], out[i], member)) return false;
    return true;
}

void ReadBoard(const json& obj, const char* name, std::optional<Board>& field) {
    const auto it = obj.find(name);
    if (it == obj.end()) return;
    if (it->is_null()) {
        field.reset();
        return;
    }
    Board board{};
    bool ok = it->is_array() && it->size() == board.size();
    // The loop stops at the first bad row. All cells share the board's name, so notes and errors
    // point to the member and not to a cell.
    for (size_t r = 0; ok && r < board.size(); ++r) ok = ToIntRow((*it)[r], board[r], name);
    if (!ok) Bad(name, "null or an array of 7 rows of 7 integers");
    field = board;
}

void ReadQueue(const json& obj, const char* name, std::optional<Queue>& field) {
    const auto it = obj.find(name);
    if (it == obj.end()) return;
    if (it->is_null()) {
        field.reset();
        return;
    }
    Queue queue{};
    if (!ToIntRow(*it, queue, name)) Bad(name, "null or an array of 5 integers");
    field = queue;
}

void ReadFloat(const json& obj, const char* name, float& field) {
    const auto it = obj.find(name);
    if (it == obj.end()) return;
    // JSON has no literal for NaN or the infinities, so they come as strings; such an infinity is
    // a legal value and is not noted.
    if (it->is_string()) {
        if (!JsonWriter::ParseSpecialFloat(it->get_ref<const std::string&>(), field))
            Bad(name, "a number, \"NaN\", \"Infinity\" or \"-Infinity\"");
        return;
    }
    if (!it->is_number()) Bad(name, "a number");
    const double d = it->get<double>();
    auto f = static_cast<float>(d);
    // Only a finite number that became infinite in single precision is noted: 1e300 is held at
    // Infinity, -1e300 at -Infinity.
    if (std::isinf(f) && !std::isinf(d)) {
        f = d < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
        Note(name, it->dump());
    }
    field = f;
}

}  // namespace

// Each name here has to match the one in IsMember and in ReadGlobalDataJson, letter for letter,
// since saves are read back by name.
std::string WriteGlobalDataJson(const GlobalData& d) {
    JsonWriter w;
    w.BeginObject();
    w.Key("score").Int(d.score);
    w.Key("maxMergeNum").Int(d.maxMergeNum);
    w.Key("topScore").Int(d.topScore);
    w.Key("boradData");
    WriteBoard(w, d.boradData);
    w.Key("lastBoradData");
    WriteBoard(w, d.lastBoradData);
    w.Key("numberSolider");
    WriteQueue(w, d.numberSolider);
    w.Key("lastNumberSolider");
    WriteQueue(w, d.lastNumberSolider);
    w.Key("isFail").Bool(d.isFail);
    w.Key("level").Int(d.level);
    w.Key("fillNumSoliderDaoJu").Int(d.fillNumSoliderDaoJu);
    w.Key("daluanDaoJu").Int(d.daluanDaoJu);
    w.Key("killSomeNumDaoJu").Int(d.killSomeNumDaoJu);
    w.Key("addFiveDaoJu").Int(d.addFiveDaoJu);
    w.Key("killRowDaoJu").Int(d.killRowDaoJu);
    w.Key("killColDaoJu").Int(d.killColDaoJu);
    w.Key("lastStepDaoJu").Int(d.lastStepDaoJu);
    w.Key("canLastStep").Bool(d.canLastStep);
    w.Key("isFirstGame").Bool(d.isFirstGame);
    w.Key("timer").Float(d.timer);
    w.Key("currentGolaScore").Int(d.currentGolaScore);
    w.Key("hintsUsed").Int(d.hintsUsed);
    w.Key("hintDaoJu").Int(d.hintDaoJu);
    w.EndObject();
    return w.Text();
}

namespace {

// The members of the record; whatever else an object holds is skipped unread.
bool IsMember(const std::string& name) {
    // A new field must be listed here as well as written and read: a name missing from this list
    // is dropped during parsing, so its Read call finds nothing and silently keeps the default.
    static const char* const kMembers[] = {
        "score",         "maxMergeNum",       "topScore",     "boradData",    "lastBoradData",
        "numberSolider", "lastNumberSolider", "isFail",       "level",        "fillNumSoliderDaoJu",
        "daluanDaoJu",   "killSomeNumDaoJu",  "addFiveDaoJu", "killRowDaoJu", "killColDaoJu",
        "lastStepDaoJu", "canLastStep",       "isFirstGame",  "timer",        "currentGolaScore",
        "hintsUsed",     "hintDaoJu"};
    for (const char* m : kMembers)
        if (name == m) return true;
    return false;
}

}  // namespace

std::optional<GlobalData> ReadGlobalDataJson(const std::string& text,
                                             std::map<std::string, std::string>* beyondType) {
    json root;
    try {
        // An unknown member of the record is dropped as it is read (however deep it nests); the
        // record's own members nest three levels at most, so anything deeper is not a save.
        bool inUnknown = false;
        // Depth counts the containers already open: the record's own keys come at depth 1 and a
        // board's cells at depth 3. Returning false for a key discards its value, yet the callback
        // still runs for what lies inside it, hence the flag.
        root = json::parse(text, [&inUnknown](int depth, json::parse_event_t event, json& parsed) {
            // Only keys at depth 1 change the flag, so it holds through everything nested in an
            // unknown member until the record's next key.
            if (depth == 1 && event == json::parse_event_t::key) {
                inUnknown = !(parsed.is_string() && IsMember(parsed.get_ref<const std::string&>()));
                return !inUnknown;
            }
            // In {"score":[[[[1]]]]} the 1 stands at depth 5 and is refused here; with one bracket
            // pair less the text parses, and ReadInt refuses the array.
            if (depth > kMaxDepth && !inUnknown)
                throw SaveFormatError("the text nests deeper than a game record");
            return true;
        });
    } catch (const json::exception& e) {
        // Parser errors are rethrown as SaveFormatError, so callers meet the same type for broken
        // JSON as for a member of the wrong shape.
        throw SaveFormatError(std::string("the text is not JSON: ") + e.what());
    }
    if (root.is_null()) return std::nullopt;
    if (!root.is_object()) throw SaveFormatError("the text is not a JSON object");

    // The destructor clears the pointer even when a Read helper throws, so later notes cannot
    // reach a map of the caller's that is gone. It must be set before the first read. It resets to
    // null and not to an earlier value, so reads are not meant to nest on one thread.
    struct NotesScope {
        explicit NotesScope(std::map<std::string, std::string>* n) { t_beyondType = n; }
        ~NotesScope() { t_beyondType = nullptr; }
    } scope(beyondType);
    // Filled locally and returned only when every member was read, so a throw halfway leaves the
    // caller's record untouched. Values are checked for type and shape only; GlobalMgr passes the
    // result to BringIntoRange afterwards.
    GlobalData d;
    ReadInt(root, "score", d.score);
    ReadInt(root, "maxMergeNum", d.maxMergeNum);
    ReadInt(root, "topScore", d.topScore);
    ReadBoard(root, "boradData", d.boradData);
    ReadBoard(root, "lastBoradData", d.lastBoradData);
    ReadQueue(root, "numberSolider", d.numberSolider);
    ReadQueue(root, "lastNumberSolider", d.lastNumberSolider);
    ReadBool(root, "isFail", d.isFail);
    ReadInt(root, "level", d.level);
    ReadInt(root, "fillNumSoliderDaoJu", d.fillNumSoliderDaoJu);
    ReadInt(root, "daluanDaoJu", d.daluanDaoJu);
    ReadInt(root, "killSomeNumDaoJu", d.killSomeNumDaoJu);
    ReadInt(root, "addFiveDaoJu", d.addFiveDaoJu);
    ReadInt(root, "killRowDaoJu", d.killRowDaoJu);
    ReadInt(root, "killColDaoJu", d.killColDaoJu);
    ReadInt(root, "lastStepDaoJu", d.lastStepDaoJu);
    ReadBool(root, "canLastStep", d.canLastStep);
    ReadBool(root, "isFirstGame", d.isFirstGame);
    ReadFloat(root, "timer", d.timer);
    ReadInt(root, "currentGolaScore", d.currentGolaScore);
    // Saves of before the hint allowance hold neither: a level's hints all left, none bought.
    ReadInt(root, "hintsUsed", d.hintsUsed);
    ReadInt(root, "hintDaoJu", d.hintDaoJu);
    return d;
}

}  // namespace numerge::core
