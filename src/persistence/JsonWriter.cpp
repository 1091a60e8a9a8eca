/*
 * Builds JSON by appending to one string, with commas placed by BeforeValue() from a stack that
 * holds one flag per open container. Value methods call it before they write, and Key() goes
 * through String(), so a member name gets the comma and the value after its colon gets none. The
 * writer relies on its callers to balance Begin and End calls and to follow each Key() with one
 * value.
 */
#include "persistence/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/services/NumberText.h"

namespace numerge::persistence {

void JsonWriter::BeforeValue() {
    // The comma, if one was due, already stands before the member's name, so the value only clears
    // the flag.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    // At top level the stack is empty and no comma is written. For [1,2] the first Int() finds
    // false and sets it to true; the second finds true and writes the comma first.
    if (!m_hasItem.empty()) {
        if (m_hasItem.back()) m_out.push_back(',');
        m_hasItem.back() = true;
    }
}

JsonWriter& JsonWriter::BeginObject() {
    BeforeValue();
    m_out.push_back('{');
    // Pushed after BeforeValue(), which has to mark the item in the parent's entry, not in the new
    // container's.
    m_hasItem.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::EndObject() {
    m_out.push_back('}');
    // Uncovers the parent's flag, already true, so a following sibling gets its comma. A container
    // must be open, since pop_back() on an empty vector is undefined.
    m_hasItem.pop_back();
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    BeforeValue();
    m_out.push_back('[');
    m_hasItem.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    m_out.push_back(']');
    m_hasItem.pop_back();
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view name) {
    String(name);
    m_out.push_back(':');
    // Set after String(), whose own BeforeValue() would otherwise take the name for the value and
    // clear the flag.
    m_afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::Int(int64_t value) {
    BeforeValue();
    m_out += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::Float(float value) {
    BeforeValue();
    m_out += FormatFloat(value);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    BeforeValue();
    m_out += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    m_out += "null";
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view value) {
    BeforeValue();
    m_out.push_back('"');
    for (const char ch : value) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the < 0x20
        // test; as unsigned they are copied through unchanged.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                m_out += "\\\"";
                break;
            case '\\':
                m_out += "\\\\";
                break;
            case '\b':
                m_out += "\\b";
                break;
            case '\f':
                m_out += "\\f";
                break;
            case '\n':
                m_out += "\\n";
                break;
            case '\r':
                m_out += "\\r";
                break;
            case '\t':
                m_out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    m_out += buf;
                } else {
                    m_out.push_back(ch);
                }
        }
    }
    m_out.push_back('"');
    return *this;
}

std::string JsonWriter::GeneralForm(float value, int precision) {
    // One digit stands before the point, so precision - 1 after it makes `precision` significant
    // digits: 180 at 7 comes as 1.800000e+02, then digits "18" and exponent 2.
    const std::string text = platform::ScientificText(value, precision - 1);
    std::string_view sci(text);  // [-]d.ddde[+-]XX
    std::string sign;
    if (!sci.empty() && sci.front() == '-') {
        sign = "-";
        sci.remove_prefix(1);
    }
    const size_t ePos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, ePos))
        if (c != '.') digits.push_back(c);
    int exponent = 0;
    // from_chars takes a leading minus but not a plus, so a plus is stepped over.
    std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                    exponent);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    if (digits == "0") exponent = 0;

    std::string out = sign;
    // Fixed notation: digits "18" with exponent 2 are padded to "180", "15" with exponent 0 gives
    // "1.5", and "5" with exponent -3 gets two zeros after the point, "0.005".
    if (exponent > -5 && exponent < precision) {
        if (exponent >= 0) {
            const size_t intDigits = static_cast<size_t>(exponent) + 1;
            if (digits.size() <= intDigits) {
                out += digits + std::string(intDigits - digits.size(), '0');
            } else {
                out += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
            }
        } else {
            out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
        }
    } else {
        out += digits.substr(0, 1);
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        const int absExp = std::abs(exponent);
        out += exponent < 0 ? "E-" : "E+";
        if (absExp < 10) out.push_back('0');
        out += std::to_string(absExp);
    }
    return out;
}

std::string JsonWriter::FormatFloat(float value) {
    if (std::isnan(value)) return "\"NaN\"";
    if (std::isinf(value)) return value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    std::string text = GeneralForm(value, 7);
    float back = 0;
    // Nine significant digits tell any two floats apart; seven may not. 16777216 gives
    // "1.677722E+07", which reads back as 16777220, so the second pass writes "16777216".
    if (!platform::ParseFloating(text, back) || back != value) text = GeneralForm(value, 9);
    if (text.find_first_of(".Ee") == std::string::npos) text += ".0";
    return text;
}

// Reads back the words FormatFloat() writes, without their quotes. Matching is case-sensitive, and
// `out` is left untouched when the result is false.
bool JsonWriter::ParseSpecialFloat(std::string_view text, float& out) {
    if (text == "NaN") {
        out = std::nanf("");
        return true;
    }
    if (text == "Infinity") {
        out = INFINITY;
        return true;
    }
    if (text == "-Infinity") {
        out = -INFINITY;
        return true;
    }
    return false;
}

}  // namespace numerge::persistence
