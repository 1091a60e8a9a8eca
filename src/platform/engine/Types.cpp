/*
 * Converts colours to and from # hex text: either letter case is read, upper case is written, and
 * an opaque alpha is dropped.
 */
#include "platform/engine/Types.h"

#include <cstdio>

namespace numerge::platform {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<Color> Color::Parse(std::string_view hex) {
    // Also keeps the index reads below inside the string, empty input included.
    if (hex.size() != 7 && hex.size() != 9) return std::nullopt;
    if (hex[0] != '#') return std::nullopt;
    // Six digits leave alpha at 255.
    uint8_t parts[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < (hex.size() - 1) / 2; ++i) {
        // For "#FF8000", i = 1 reads '8' and '0', giving 8 * 16 + 0 = 128.
        int hi = HexDigit(hex[1 + 2 * i]);
        int lo = HexDigit(hex[2 + 2 * i]);
        if (hi < 0 || lo < 0) return std::nullopt;
        parts[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return Color{parts[0], parts[1], parts[2], parts[3]};
}

std::string Color::ToHex() const {
    char buf[16];
    if (a == 255)
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X", r, g, b);
    else
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", r, g, b, a);
    return buf;
}

}  // namespace numerge::platform
