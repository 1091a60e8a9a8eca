// The quick reader of plain JSON against the JSON parser, event by event. First byte: the event the
// handler says no to (0 to 15), or 0xFF for none. The rest is the text. Whatever the quick reader
// takes (it reads it to the end, or stops where the handler says no), the parser must give the same
// events in the same order, with the same values and number kinds, and end the same way.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "platform/services/PlainJson.h"

namespace {

// Every event written down as a line; the handler refuses the event numbered `refuse`.
struct Recorder {
    std::string events;
    int refuse = -1;
    int count = 0;

    bool Event(const std::string& e) {
        events += e;
        events += '\n';
        return count++ != refuse;
    }
    bool null() { return Event("null"); }
    bool boolean(bool b) { return Event(b ? "true" : "false"); }
    bool number_integer(nlohmann::json::number_integer_t v) { return Event("int " + std::to_string(v)); }
    bool number_unsigned(nlohmann::json::number_unsigned_t v) {
        return Event("unsigned " + std::to_string(v));
    }
    bool number_float(nlohmann::json::number_float_t v, const std::string& token) {
        char bits[40];
        std::snprintf(bits, sizeof bits, "%a", v);
        return Event("float " + std::string(bits) + " " + token);
    }
    bool string(std::string& s) { return Event("string " + s); }
    bool binary(nlohmann::json::binary_t&) { return Event("binary"); }
    bool start_object(size_t n) { return Event("object " + std::to_string(n)); }
    bool key(std::string& k) { return Event("key " + k); }
    bool end_object() { return Event("end object"); }
    bool start_array(size_t n) { return Event("array " + std::to_string(n)); }
    bool end_array() { return Event("end array"); }
    template <class Exception>
    bool parse_error(size_t, const std::string&, const Exception&) {
        events += "error\n";
        return false;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using numerge::platform::PlainJsonRead;
    numerge::fuzz::Bytes in(data, size);
    const uint8_t head = in.Next();
    const int refuse = head == 0xFF ? -1 : head % 16;
    const std::string text = in.Rest();

    Recorder quick;
    quick.refuse = refuse;
    const PlainJsonRead read = numerge::platform::ReadPlainJson(text, quick);
    if (read == PlainJsonRead::NotPlain) return 0;  // the parser's alone
    Recorder parser;
    parser.refuse = refuse;
    const bool whole = nlohmann::json::sax_parse(text, &parser);
    if (parser.events != quick.events || whole != (read == PlainJsonRead::Done)) numerge::fuzz::Finding();
    return 0;
}
