#pragma once
// One entry of the preference store: a string, an int and a float slot under one key.
#include <optional>
#include <string>

namespace numerge::persistence {

struct UserVariable {
    std::string Key;
    std::optional<std::string> StrVar;  // absent until a string is set
    int IntVar = 0;
    float FloatVar = 0;

    static UserVariable BuildVariable(const std::string& key, const std::string& value) {
        return UserVariable{key, value, 0, 0};
    }
    static UserVariable BuildVariable(const std::string& key, int value) {
        return UserVariable{key, std::nullopt, value, 0};
    }
    static UserVariable BuildVariable(const std::string& key, float value) {
        return UserVariable{key, std::nullopt, 0, value};
    }
    static UserVariable BuildVariable(const std::string& key, const std::string& s, int i, float f) {
        return UserVariable{key, s, i, f};
    }

    bool operator==(const UserVariable&) const = default;
};

}  // namespace numerge::persistence
