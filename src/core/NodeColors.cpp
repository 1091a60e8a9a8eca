#include "core/NodeColors.h"

#include <array>
#include <cctype>

#include "platform/engine/Engine.h"

namespace numerge::core {

namespace {

constexpr const char* kInk = "#111111";
constexpr const char* kPaper = "#FFFFFF";

// The game's own tile colours; near-black digits read at 5:1 or better on every one of them.
constexpr PaletteTable kDefault{
    {"#F94144", "#E97015", "#F8961E", "#FA835D", "#F9C74F", "#90BE6D", "#43AA8B", "#4D908E", "#8E7DBE"},
    {kInk, kInk, kInk, kInk, kInk, kInk, kInk, kInk, kInk}};

// Colours chosen apart in lightness as well as hue, so that they stay apart when red, green or blue
// vision is missing.
constexpr PaletteTable kColorblind{
    {"#8D1305", "#81BBFC", "#0B6A54", "#EFAEA5", "#C2C804", "#640EA2", "#CC5E87", "#838610", "#7867F7"},
    {kPaper, kInk, kPaper, kInk, kInk, kPaper, kInk, kInk, kInk}};

// Strong colours with digits at 7:1 or better.
constexpr PaletteTable kContrast{
    {"#000000", "#FFE500", "#0033CC", "#00E5FF", "#A0001C", "#FF9EDB", "#005C00", "#FFFFFF", "#5A0096"},
    {kPaper, kInk, kPaper, kInk, kPaper, kInk, kPaper, kInk, kPaper}};

Palette& Current() {
    static Palette palette = Palette::Default;
    return palette;
}

}  // namespace

const PaletteTable& PaletteTableOf(Palette palette) {
    switch (palette) {
        case Palette::Colorblind:
            return kColorblind;
        case Palette::Contrast:
            return kContrast;
        case Palette::Default:
            break;
    }
    return kDefault;
}

const char* PaletteName(Palette palette) {
    switch (palette) {
        case Palette::Colorblind:
            return "colorblind";
        case Palette::Contrast:
            return "contrast";
        case Palette::Default:
            break;
    }
    return "default";
}

std::optional<Palette> PaletteFromName(std::string_view name) {
    std::string lower;
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (Palette p : kPalettes)
        if (lower == PaletteName(p)) return p;
    return std::nullopt;
}

Palette CurrentPalette() {
    return Current();
}

void SetCurrentPalette(Palette palette) {
    static bool registered = false;
    if (palette != Palette::Default && !registered) {
        registered = true;
        platform::ProcessReset::Register([] {
            Current() = Palette::Default;
            registered = false;
        });
    }
    Current() = palette;
}

int ColorIndex(int value) {
    const int key = value % 8;  // C++ keeps the sign of the value, as the table wants
    return key < 0 ? 8 : key;
}

const char* NodeColorHex(int value, Palette palette) {
    return PaletteTableOf(palette).tiles[static_cast<size_t>(ColorIndex(value))];
}

const char* NodeColorHex(int value) {
    return NodeColorHex(value, Current());
}

namespace {
// Every palette's tile and digit colours, read from their hex text once.
struct ParsedPalette {
    std::array<platform::Color, 9> tiles;
    std::array<platform::Color, 9> digits;
};
const ParsedPalette& Parsed(Palette palette) {
    static const std::array<ParsedPalette, 3> parsed = [] {
        std::array<ParsedPalette, 3> all{};
        for (Palette p : kPalettes) {
            const PaletteTable& table = PaletteTableOf(p);
            ParsedPalette& out = all[static_cast<size_t>(p)];
            for (size_t i = 0; i < out.tiles.size(); ++i) {
                out.tiles[i] = *platform::Color::Parse(table.tiles[i]);
                out.digits[i] = *platform::Color::Parse(table.digits[i]);
            }
        }
        return all;
    }();
    const auto i = static_cast<size_t>(palette);
    return i < parsed.size() ? parsed[i] : parsed[static_cast<size_t>(Palette::Default)];
}
}  // namespace

platform::Color NodeColor(int value) {
    return Parsed(Current()).tiles[static_cast<size_t>(ColorIndex(value))];
}

platform::Color NodeDigitColor(int value) {
    return Parsed(Current()).digits[static_cast<size_t>(ColorIndex(value))];
}

}  // namespace numerge::core
