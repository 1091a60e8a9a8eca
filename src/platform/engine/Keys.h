#pragma once
// The keys the game reacts to and their names.
#include <optional>
#include <string>
#include <string_view>

namespace numerge::platform {

// Keys the game reacts to; everything else arrives as Other.
enum class Key {
    Escape,
    F11,
    M,
    Other,
    Left,
    Right,
    Up,
    Down,
    Return,
    Space,
    Tab,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    P,
    R,
    H,
    Q,
    W,
    A,
    S,
    D,
    F1,
    Menu,
    N,
    Z,
    F10,
    Slash,  // with Shift, the question mark
    PageUp,
    PageDown,
    PropPrev,  // a game controller's shoulders: the previous and the next prop of the bar
    PropNext,
};

struct KeyMods {
    bool ctrl = false;
    bool shift = false;
};

struct KeyChord {
    Key key = Key::Other;
    KeyMods mods;
};

// Key names as the desktop's keyboard layer writes them ("Left", "Return", "Space", "1", "P"), with
// "Ctrl+" and "Shift+" prefixes ("Ctrl+Q", "Shift+Tab"); letters in either case. Null when unknown.
std::optional<KeyChord> ParseKeyName(std::string_view name);
std::string KeyName(Key key);

}  // namespace numerge::platform
