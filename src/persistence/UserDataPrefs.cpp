/*
 * Keeps player preferences in one process-wide table and moves them to and from a JSON file.
 * Init() makes the table and calls ReadData() to fill it; the typed getters and setters all go
 * through GetVariable() and SetVariable(), and OnSave() writes the whole table, so unsaved changes
 * are lost at a process reset or the next Init(). An entry has separate int, float and string
 * slots under one key, and reading one kind does not convert from another. The shared state is
 * reached through S() without a lock, so callers must not use it from several threads at once.
 */
#include "persistence/UserDataPrefs.h"

#include <unordered_map>
#include <vector>

#include "persistence/DamagedFile.h"
#include "persistence/FileManager.h"
#include "persistence/GamePath.h"
#include "persistence/TextEncoding.h"
#include "persistence/UserData.h"
#include "platform/engine/Engine.h"
#include "platform/services/Log.h"

namespace numerge::persistence {

namespace {

// The table keeps its entries in insertion order, which is the order they are saved in.
struct Table {
    std::vector<UserVariable> entries;
    // Maps a key to its position in `entries`. Positions stay right when push_back() moves the
    // vector's storage, where pointers would not.
    std::unordered_map<std::string, size_t> index;

    // The pointer holds only until the next Put() or Erase(), either of which may move the
    // entries.
    UserVariable* Find(const std::string& key) {
        const auto it = index.find(key);
        return it == index.end() ? nullptr : &entries[it->second];
    }
    void Put(UserVariable v) {
        // A known key has its whole entry replaced in place, so it keeps its position in the saved
        // order.
        if (UserVariable* existing = Find(v.Key)) {
            *existing = std::move(v);
            return;
        }
        // Done before the push, while entries.size() is still the position the new entry will take
        // and v.Key has not been moved from.
        index.emplace(v.Key, entries.size());
        entries.push_back(std::move(v));
    }
    void Erase(const std::string& key) {
        const auto it = index.find(key);
        if (it == index.end()) return;
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(it->second));
        // Erasing shifts the later entries down, so their positions are worked out again: without
        // "b", "c" in a, b, c goes from 2 to 1.
        index.clear();
        for (size_t i = 0; i < entries.size(); ++i) index.emplace(entries[i].Key, i);
    }
};

struct State {
    // Absent until Init(). An absent table is not the same as an empty one: OnSave() skips the
    // first but writes the second.
    std::optional<Table> m_UserDataDic;
    bool IsInit = false;
    int m_TickTimeId = 0;
    bool resetRegistered = false;
};

State& S() {
    static State state;
    return state;
}

}  // namespace

std::string UserDataPrefs::FilePath() {
    return GamePath::Instance().UserDataPath() + "UserData.txt";
}

void UserDataPrefs::Init() {
    State& s = S();
    if (!s.resetRegistered) {
        s.resetRegistered = true;
        // Replaces the whole State, resetRegistered included, so the first Init() after a reset
        // registers again.
        platform::ProcessReset::Register([] { S() = State{}; });
    }
    // Drops the entries of an earlier Init(). It has to come before ReadData(), which returns at
    // once when there is no table.
    s.m_UserDataDic.emplace();
    s.IsInit = true;
    ReadData();
}

bool UserDataPrefs::IsInit() {
    return S().IsInit;
}

bool UserDataPrefs::HasKey(const std::string& key) {
    auto& dic = S().m_UserDataDic;
    return dic && dic->Find(key) != nullptr;
}

int UserDataPrefs::GetInt(const std::string& key, int defaultValue) {
    // The default covers only a missing table or entry. A key set only as a string still has an
    // int slot, and that slot's value is returned.
    auto v = GetVariable(key, fixationInt);
    return v ? std::get<int>(*v) : defaultValue;
}

float UserDataPrefs::GetFloat(const std::string& key, float defaultValue) {
    auto v = GetVariable(key, fixationFloat);
    return v ? std::get<float>(*v) : defaultValue;
}

std::string UserDataPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    auto v = GetVariable(key, fixationStr);
    return v ? std::get<std::string>(*v) : defaultValue;
}

void UserDataPrefs::SetInt(const std::string& key, int value) {
    SetVariable(key, Value(value));
}
void UserDataPrefs::SetFloat(const std::string& key, float value) {
    SetVariable(key, Value(value));
}
void UserDataPrefs::SetString(const std::string& key, const std::string& value) {
    SetVariable(key, Value(value));
}

std::optional<UserDataPrefs::Value> UserDataPrefs::GetVariable(const std::string& key, VarType varType) {
    auto& dic = S().m_UserDataDic;
    if (!dic) return std::nullopt;
    const UserVariable* v = dic->Find(key);
    if (!v) return std::nullopt;
    switch (varType) {
        case VarType::Float:
            return Value(v->FloatVar);
        case VarType::Int:
            return Value(v->IntVar);
        case VarType::String:
            // The string slot alone can be absent, so GetString() gives its default for a key that
            // was set only as a number.
            if (!v->StrVar) return std::nullopt;
            return Value(*v->StrVar);
        case VarType::Other:
            break;
    }
    return std::nullopt;
}

void UserDataPrefs::SetVariable(const std::string& key, const Value& var) {
    auto& dic = S().m_UserDataDic;
    if (!dic || key.empty() || std::holds_alternative<std::monostate>(var)) return;
    // The file is UTF-8 JSON: a text that is not UTF-8 could be written but never read back, and would
    // make the whole file unreadable.
    const std::string* str = std::get_if<std::string>(&var);
    if (!IsUtf8(key) || (str && !IsUtf8(*str))) {
        // The key is quoted only when it is itself UTF-8; otherwise the message names the key, not
        // the text, as the cause.
        platform::Log::Warning(std::string("The preference ") + (IsUtf8(key) ? "'" + key + "'" : "key") +
                               " is not stored: its " + (IsUtf8(key) ? "text" : "key") + " is not UTF-8");
        return;
    }
    // With an existing entry only the slot of the given kind changes: SetInt("k", 5) and then
    // SetString("k", "a") leave one entry that holds both.
    UserVariable* entry = dic->Find(key);
    if (const float* f = std::get_if<float>(&var)) {
        if (entry)
            entry->FloatVar = *f;
        else
            dic->Put(UserVariable::BuildVariable(key, *f));
    } else if (const int* i = std::get_if<int>(&var)) {
        if (entry)
            entry->IntVar = *i;
        else
            dic->Put(UserVariable::BuildVariable(key, *i));
    } else if (str) {
        if (entry)
            entry->StrVar = *str;
        else
            dic->Put(UserVariable::BuildVariable(key, *str));
    }
}

void UserDataPrefs::DeleteKey(const std::string& key) {
    if (auto& dic = S().m_UserDataDic) dic->Erase(key);
}

void UserDataPrefs::DeleteAll() {
    // Leaves an empty table in place, so setters go on working. The file keeps its old entries
    // until the next OnSave().
    if (auto& dic = S().m_UserDataDic) *dic = Table{};
}

void UserDataPrefs::OnSave() {
    const auto& dic = S().m_UserDataDic;
    if (!dic) return;
    UserData data;
    // Set even when there are no entries, so a save after DeleteAll() carries an empty list, not
    // an absent one.
    data.UserDataList = dic->entries;
    FileManager::Instance().SaveFile(FilePath(), data.ToJson(), true);
}

void UserDataPrefs::ReadData() {
    auto& dic = S().m_UserDataDic;
    if (!dic) return;
    const std::string path = FilePath();
    FileManager& files = FileManager::Instance();
    // With no file, as before the first save, the table is left as it is and nothing is logged.
    if (!files.IsFileExists(path)) return;
    std::optional<UserData> data;
    try {
        data = UserData::FromJson(files.ReadFileText(path, true));
    } catch (const std::exception& e) {
        // Kept aside, so the next OnSave cannot overwrite what the player had.
        try {
            // KeepDamagedFile() runs inside its own try, so a failure to keep the file is logged
            // along with the first error and ReadData() still returns normally.
            platform::Log::Error(std::string("The preference file could not be read (") + e.what() +
                                 "); it is kept as " + KeepDamagedFile(path));
        } catch (const std::exception& keepError) {
            platform::Log::Error(std::string("The preference file could not be read (") + e.what() +
                                 ") nor kept aside: " + keepError.what());
        }
        return;
    }
    if (!data || !data->UserDataList) return;
    // Entries are merged through Put(): when ReadData() is called on its own, keys found in the
    // file replace those in the table and the others stay.
    for (const UserVariable& v : *data->UserDataList)
        if (!v.Key.empty()) dic->Put(v);
}

}  // namespace numerge::persistence
