#pragma once
// A small key/value store for player preferences, kept as JSON in UserData/UserData.txt.
// The table does not exist until Init() makes it (and loads the file); before that HasKey is false,
// reads give their defaults, and setters, deletes, OnSave and ReadData do nothing. Nothing saves by
// itself: OnSave writes the file.
#include <optional>
#include <string>
#include <variant>

#include "persistence/UserVariable.h"

namespace numerge::persistence {

class UserDataPrefs {
public:
    // A value handed to SetVariable; monostate stands for an absent value or one of another kind.
    using Value = std::variant<std::monostate, int, float, std::string>;
    enum class VarType { Float, Int, String, Other };

    static constexpr VarType fixationFloat = VarType::Float;
    static constexpr VarType fixationInt = VarType::Int;
    static constexpr VarType fixationStr = VarType::String;

    // Makes an empty table, then loads the file into it. Calling it again starts over from the file.
    static void Init();
    static bool IsInit();

    static bool HasKey(const std::string& key);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    // The entry's slot of that kind; nothing without a table or entry, for another kind, or for an
    // absent string slot.
    static std::optional<Value> GetVariable(const std::string& key, VarType varType);
    static void SetVariable(const std::string& key, const Value& var);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes every entry, in table order, as the whole file (UTF-8 without mark); a file error goes to
    // the caller, and the previous file stays as it was.
    static void OnSave();
    // Loads the file: entries with an empty key are skipped, a later entry wins over an earlier one
    // with the same key. A file that cannot be parsed is kept aside (an error line names it) and
    // nothing is loaded from it.
    static void ReadData();

    static std::string FilePath();

    std::string DataKey = "UserData";  // carried by each instance; the static operations do not use it
};

}  // namespace numerge::persistence
