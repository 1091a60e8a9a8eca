#pragma once
// The preference file's record and its JSON text:
//   {"UserDataList":[{"Key":"k","StrVar":null,"IntVar":5,"FloatVar":0.0}, ...]}
#include <optional>
#include <string>
#include <vector>

#include "persistence/UserVariable.h"

namespace numerge::persistence {

struct UserData {
    std::optional<std::vector<UserVariable>> UserDataList;

    std::string ToJson() const;
    // "null" gives no record. Throws SaveFormatError (SaveFormatError.h) on anything else that is not
    // a record of this shape; members absent from an entry keep their initial values.
    static std::optional<UserData> FromJson(const std::string& text);
};

}  // namespace numerge::persistence
