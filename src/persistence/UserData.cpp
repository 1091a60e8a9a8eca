/*
 * Turns the preference record into JSON text and back. Writing goes through JsonWriter, which
 * fixes the member order and the form of floats; reading parses the text into a tree and lets
 * ReadEntry check the entries one by one. Text that does not parse or has the wrong shape ends in
 * a SaveFormatError, so a caller has one type to expect for bad content. One bad entry rejects the
 * whole text.
 */
#include "persistence/UserData.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "persistence/JsonWriter.h"
#include "persistence/SaveFormatError.h"

namespace numerge::persistence {

using nlohmann::json;

std::string UserData::ToJson() const {
    JsonWriter w;
    w.BeginObject().Key("UserDataList");
    // A missing list is written as null and an empty one as [], and FromJson keeps the two apart.
    if (!UserDataList) {
        w.Null();
    } else {
        w.BeginArray();
        for (const UserVariable& v : *UserDataList) {
            w.BeginObject();
            w.Key("Key").String(v.Key);
            w.Key("StrVar");
            if (v.StrVar)
                w.String(*v.StrVar);
            else
                w.Null();
            w.Key("IntVar").Int(v.IntVar);
            w.Key("FloatVar").Float(v.FloatVar);
            w.EndObject();
        }
        w.EndArray();
    }
    w.EndObject();
    return w.Text();
}

namespace {

[[noreturn]] void Bad(const std::string& what) {
    throw SaveFormatError("the preference file: " + what);
}

UserVariable ReadEntry(const json& e) {
    if (!e.is_object()) Bad("an entry is not an object");
    UserVariable v;
    if (auto it = e.find("Key"); it != e.end() && !it->is_null()) {
        if (!it->is_string()) Bad("\"Key\" is not a string");
        v.Key = it->get<std::string>();
    }
    // A null leaves StrVar without a value, which is not the same as an empty string.
    if (auto it = e.find("StrVar"); it != e.end() && !it->is_null()) {
        if (!it->is_string()) Bad("\"StrVar\" is not a string");
        v.StrVar = it->get<std::string>();
    }
    if (auto it = e.find("IntVar"); it != e.end()) {
        // The range is tested before narrowing, so 4294967296 is refused instead of becoming 0.
        // Unsigned values are compared in their own type, since one above the int64_t range could
        // turn negative in the signed test. Null and 5.0 are refused too.
        const bool fits =
            (it->is_number_unsigned() && it->get<uint64_t>() <= std::numeric_limits<int>::max()) ||
            (it->is_number_integer() && !it->is_number_unsigned() &&
             it->get<int64_t>() >= std::numeric_limits<int>::min() &&
             it->get<int64_t>() <= std::numeric_limits<int>::max());
        if (!fits) Bad("\"IntVar\" is not a 32-bit integer");
        v.IntVar = static_cast<int>(it->get<int64_t>());
    }
    if (auto it = e.find("FloatVar"); it != e.end()) {
        // FormatFloat writes NaN and the infinities as strings, so a string is accepted here if it
        // is one of those.
        if (it->is_string()) {
            if (!JsonWriter::ParseSpecialFloat(it->get_ref<const std::string&>(), v.FloatVar))
                Bad("\"FloatVar\" is not a number");
        } else if (it->is_number()) {
            v.FloatVar = static_cast<float>(it->get<double>());
        } else {
            Bad("\"FloatVar\" is not a number");
        }
    }
    return v;
}

}  // namespace

std::optional<UserData> UserData::FromJson(const std::string& text) {
    json root;
    try {
        // The root is at depth 0, the list at 1, an entry at 2 and its members at 3, so a valid
        // record stays within the limit. Throwing from the callback stops the parse early, and the
        // error passes the catch below because it is not a json::exception.
        root = json::parse(text, [](int depth, json::parse_event_t, json&) {
            if (depth > 4) throw SaveFormatError("the preference file nests too deep");
            return true;
        });
    } catch (const json::exception& e) {
        Bad(std::string("not JSON: ") + e.what());
    }
    if (root.is_null()) return std::nullopt;
    if (!root.is_object()) Bad("not a JSON object");
    UserData data;
    const auto it = root.find("UserDataList");
    if (it == root.end() || it->is_null()) return data;
    if (!it->is_array()) Bad("\"UserDataList\" is not an array");
    // Created before the loop so that [] gives an empty list and not a missing one.
    data.UserDataList.emplace();
    for (const json& e : *it) data.UserDataList->push_back(ReadEntry(e));
    return data;
}

}  // namespace numerge::persistence
