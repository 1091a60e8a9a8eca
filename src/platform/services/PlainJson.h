#pragma once
// A quick reader for plain JSON, as the game's own files are written: strings of well-formed UTF-8
// without \u escapes, integers that fit 64 bits, finite numbers. It gives a handler the events the
// JSON parser's event interface gives (nlohmann::json::sax_parse), in the same order, and stops when
// the handler says so. Anything else, an error included, it leaves to the JSON parser, which accepts
// it or words the error: the reader only ever takes a subset of what the parser takes, and reads it
// the same way, several times faster.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/services/NumberText.h"
#include "platform/services/Utf8.h"

namespace numerge::platform {

enum class PlainJsonRead {
    Done,     // the whole text was read, and the handler took every event
    Stopped,  // the handler said no to an event (as the parser would have stopped there)
    NotPlain  // not plain JSON: nothing is settled, the handler must start again with the parser
};

template <class Handler>
PlainJsonRead ReadPlainJson(std::string_view text, Handler& out) {
    using R = PlainJsonRead;
    const char* p = text.data();
    const char* const end = p + text.size();
    auto skipSpace = [&] {
        while (p != end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
    };
    // p on the opening quote; false when the string is not plain.
    auto readString = [&](std::string& s) {
        ++p;
        for (;;) {
            const char* run = p;
            while (p != end && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20 &&
                   static_cast<unsigned char>(*p) < 0x80)
                ++p;
            s.append(run, p);
            if (p == end) return false;
            if (*p == '"') {
                ++p;
                return true;
            }
            if (static_cast<unsigned char>(*p) >= 0x80) {
                const size_t n = Utf8Sequence(p, end);
                if (n == 0) return false;
                s.append(p, n);
                p += n;
                continue;
            }
            if (*p != '\\' || ++p == end) return false;  // a control character, or a cut escape
            switch (*p++) {
                case '"':
                    s.push_back('"');
                    break;
                case '\\':
                    s.push_back('\\');
                    break;
                case '/':
                    s.push_back('/');
                    break;
                case 'b':
                    s.push_back('\b');
                    break;
                case 'f':
                    s.push_back('\f');
                    break;
                case 'n':
                    s.push_back('\n');
                    break;
                case 'r':
                    s.push_back('\r');
                    break;
                case 't':
                    s.push_back('\t');
                    break;
                default:
                    return false;
            }
        }
    };
    auto digits = [&] {
        const char* from = p;
        while (p != end && *p >= '0' && *p <= '9') ++p;
        return p != from;
    };
    // The events of a number; NotPlain for one that is not plain.
    auto readNumber = [&]() -> R {
        const char* from = p;
        if (*p == '-') ++p;
        if (p == end) return R::NotPlain;
        if (*p == '0') {
            ++p;
        } else if (!digits()) {
            return R::NotPlain;
        }
        bool integer = true;
        if (p != end && *p == '.') {
            ++p;
            if (!digits()) return R::NotPlain;
            integer = false;
        }
        if (p != end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p != end && (*p == '+' || *p == '-')) ++p;
            if (!digits()) return R::NotPlain;
            integer = false;
        }
        // Each kind as the parser gives it: negative and other integers, and the rest as doubles.
        if (integer && *from == '-') {
            int64_t v = 0;
            const auto r = std::from_chars(from, p, v);
            if (r.ec != std::errc() || r.ptr != p) return R::NotPlain;
            return out.number_integer(v) ? R::Done : R::Stopped;
        }
        if (integer) {
            uint64_t v = 0;
            const auto r = std::from_chars(from, p, v);
            if (r.ec != std::errc() || r.ptr != p) return R::NotPlain;
            return out.number_unsigned(v) ? R::Done : R::Stopped;
        }
        double v = 0;
        if (!ParseFloating(std::string_view(from, static_cast<size_t>(p - from)), v) || !std::isfinite(v))
            return R::NotPlain;
        std::string token(from, p);
        return out.number_float(v, token) ? R::Done : R::Stopped;
    };
    auto word = [&](std::string_view w) {
        if (static_cast<size_t>(end - p) < w.size() || std::string_view(p, w.size()) != w) return false;
        p += w.size();
        return true;
    };

    std::vector<char> open;  // '{' or '[' for each container not yet closed
    std::string s;
    enum class Next { Value, FirstValue, Key, FirstKey, AfterValue } next = Next::Value;
    for (;;) {
        skipSpace();
        if (next == Next::AfterValue) {
            if (open.empty()) return p == end ? R::Done : R::NotPlain;
            if (p == end) return R::NotPlain;
            const char c = *p++;
            if (c == ',') {
                next = open.back() == '{' ? Next::Key : Next::Value;
            } else if (c == '}' && open.back() == '{') {
                open.pop_back();
                if (!out.end_object()) return R::Stopped;
            } else if (c == ']' && open.back() == '[') {
                open.pop_back();
                if (!out.end_array()) return R::Stopped;
            } else {
                return R::NotPlain;
            }
            continue;
        }
        if (p == end) return R::NotPlain;
        if (next == Next::Key || next == Next::FirstKey) {
            if (next == Next::FirstKey && *p == '}') {
                ++p;
                open.pop_back();
                if (!out.end_object()) return R::Stopped;
                next = Next::AfterValue;
                continue;
            }
            s.clear();
            if (*p != '"' || !readString(s)) return R::NotPlain;
            if (!out.key(s)) return R::Stopped;
            skipSpace();
            if (p == end || *p++ != ':') return R::NotPlain;
            next = Next::Value;
            continue;
        }
        if (next == Next::FirstValue && *p == ']') {
            ++p;
            open.pop_back();
            if (!out.end_array()) return R::Stopped;
            next = Next::AfterValue;
            continue;
        }
        next = Next::AfterValue;
        bool taken = true;
        switch (*p) {
            case '{':
                ++p;
                open.push_back('{');
                taken = out.start_object(static_cast<size_t>(-1));
                next = Next::FirstKey;
                break;
            case '[':
                ++p;
                open.push_back('[');
                taken = out.start_array(static_cast<size_t>(-1));
                next = Next::FirstValue;
                break;
            case '"':
                s.clear();
                if (!readString(s)) return R::NotPlain;
                taken = out.string(s);
                break;
            case 't':
                if (!word("true")) return R::NotPlain;
                taken = out.boolean(true);
                break;
            case 'f':
                if (!word("false")) return R::NotPlain;
                taken = out.boolean(false);
                break;
            case 'n':
                if (!word("null")) return R::NotPlain;
                taken = out.null();
                break;
            default: {
                if (*p != '-' && (*p < '0' || *p > '9')) return R::NotPlain;
                const R r = readNumber();
                if (r != R::Done) return r;
            }
        }
        if (!taken) return R::Stopped;
    }
}

}  // namespace numerge::platform
