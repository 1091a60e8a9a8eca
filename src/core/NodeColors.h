#pragma once
// The colour table shared by board cells and number tiles. The key is the value's remainder by 8
// with the value's sign, so every negative value that is not a multiple of 8 takes one colour.
// Three palettes hold the table: the game's own colours (with digits dark enough to read on every
// tile), one told apart under the common colour-vision deficiencies, and one of high contrast.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Types.h"

namespace numerge::core {

enum class Palette { Default, Colorblind, Contrast };
inline constexpr std::array<Palette, 3> kPalettes = {Palette::Default, Palette::Colorblind,
                                                     Palette::Contrast};

// One palette: the tile colour of each remainder 0 to 7 and of the negative values (index 8), and
// the digit colour drawn on each.
struct PaletteTable {
    std::array<const char*, 9> tiles;
    std::array<const char*, 9> digits;
};

const PaletteTable& PaletteTableOf(Palette palette);
// "default", "colorblind", "contrast".
const char* PaletteName(Palette palette);
// Nothing for a name that is none of those (case is ignored).
std::optional<Palette> PaletteFromName(std::string_view name);

// The palette the game draws with (the default until one is chosen).
Palette CurrentPalette();
void SetCurrentPalette(Palette palette);

// Index 0 to 8 of a value in a palette table.
int ColorIndex(int value);
// "#RRGGBB" of a value in the current palette, or in a given one.
const char* NodeColorHex(int value);
const char* NodeColorHex(int value, Palette palette);
platform::Color NodeColor(int value);
// The colour of the digits drawn on a value's tile.
platform::Color NodeDigitColor(int value);

}  // namespace numerge::core
