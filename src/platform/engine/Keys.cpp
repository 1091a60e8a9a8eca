/*
 * Translates between key names and Key values through one table used in both directions.
 * ParseKeyName strips modifier prefixes, then looks up what is left; KeyName searches the same
 * table by key.
 */
#include "platform/engine/Keys.h"

#include <cctype>
#include <utility>

namespace numerge::platform {

namespace {

struct KeyNameEntry {
    const char* name;
    Key key;
};
// Order matters where a key has several names: KeyName returns the first match, so Key::Escape
// gives "Escape" and not "pad-b". New aliases go after the main name.
constexpr KeyNameEntry kKeyNames[] = {
    {"Escape", Key::Escape},
    {"F11", Key::F11},
    {"M", Key::M},
    {"Left", Key::Left},
    {"Right", Key::Right},
    {"Up", Key::Up},
    {"Down", Key::Down},
    {"Return", Key::Return},
    {"Space", Key::Space},
    {"Tab", Key::Tab},
    {"1", Key::Num1},
    {"2", Key::Num2},
    {"3", Key::Num3},
    {"4", Key::Num4},
    {"5", Key::Num5},
    {"6", Key::Num6},
    {"7", Key::Num7},
    {"P", Key::P},
    {"R", Key::R},
    {"H", Key::H},
    {"Q", Key::Q},
    {"W", Key::W},
    {"A", Key::A},
    {"S", Key::S},
    {"D", Key::D},
    {"F1", Key::F1},
    {"Menu", Key::Menu},
    {"N", Key::N},
    {"Z", Key::Z},
    {"F10", Key::F10},
    {"Slash", Key::Slash},
    {"PageUp", Key::PageUp},
    {"PageDown", Key::PageDown},
    {"PropPrev", Key::PropPrev},
    {"PropNext", Key::PropNext},
    // A game controller's buttons, named as the keys they are.
    {"pad-up", Key::Up},
    {"pad-down", Key::Down},
    {"pad-left", Key::Left},
    {"pad-right", Key::Right},
    {"pad-a", Key::Return},
    {"pad-b", Key::Escape},
    {"pad-start", Key::P},
    {"pad-lb", Key::PropPrev},
    {"pad-rb", Key::PropNext},
};

// The casts to unsigned char are needed because tolower is undefined for negative char values.
bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::optional<KeyChord> ParseKeyName(std::string_view name) {
    KeyChord chord;
    // Repeats until a pass strips nothing, so prefixes work in either order: "Shift+Ctrl+Q" loses
    // "Shift+" in the first pass and "Ctrl+" in the second.
    for (bool more = true; more;) {
        more = false;
        for (auto [prefix, flag] : {std::pair{std::string_view("Ctrl+"), &chord.mods.ctrl},
                                    std::pair{std::string_view("Shift+"), &chord.mods.shift}}) {
            // Strictly longer than the prefix, so a bare "Ctrl+" stays whole and then fails the
            // lookup.
            if (name.size() > prefix.size() && SameLetters(name.substr(0, prefix.size()), prefix)) {
                if (*flag) return std::nullopt;  // "Ctrl+Ctrl+Q"
                *flag = true;
                name.remove_prefix(prefix.size());
                more = true;
            }
        }
    }
    if (name == "Enter") name = "Return";
    for (const auto& e : kKeyNames)
        if (SameLetters(name, e.name)) {
            chord.key = e.key;
            return chord;
        }
    return std::nullopt;
}

std::string KeyName(Key key) {
    for (const auto& e : kKeyNames)
        if (e.key == key) return e.name;
    // Key::Other has no table entry, so this text does not parse back.
    return "Other";
}

}  // namespace numerge::platform
