#pragma once
// A compact JSON writer for texts whose exact form is fixed by the save format: no whitespace,
// members in the order written, bare null/true/false, and single-precision numbers in round-trip form.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace numerge::persistence {

class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    JsonWriter& Key(std::string_view name);
    JsonWriter& Int(int64_t value);
    JsonWriter& Float(float value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();
    JsonWriter& String(std::string_view value);

    const std::string& Text() const { return m_out; }

    // A single-precision number in round-trip form: the general decimal form with 7 significant
    // digits when that reads back to the same value, else with 9; ".0" appended when the text holds
    // no ".", "E" or "e" (180 -> "180.0", 1e-05 -> "1E-05"). NaN and the infinities become the JSON
    // strings "NaN", "Infinity" and "-Infinity" (quotes included in the result).
    static std::string FormatFloat(float value);
    // The general decimal form with `precision` significant digits: fixed notation when the decimal
    // exponent is above -5 and below the precision, otherwise d.dddE+XX with at least two exponent
    // digits; trailing zeros dropped.
    static std::string GeneralForm(float value, int precision);
    // "NaN", "Infinity" or "-Infinity" (unquoted) to its value; false for any other text.
    static bool ParseSpecialFloat(std::string_view text, float& out);

private:
    void BeforeValue();

    std::string m_out;
    std::vector<bool> m_hasItem;  // one entry per open container
    bool m_afterKey = false;
};

}  // namespace numerge::persistence
