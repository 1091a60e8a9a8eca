#pragma once
// The player's colour palette: chosen with --set palette=NAME or in the menu, remembered in the
// settings (beside the save, never in it) and drawn at once on the open forms.
#include "core/NodeColors.h"

namespace numerge::flow {

inline constexpr const char* kPaletteSetting = "Display.Palette";
inline constexpr const char* kPaletteConfigKey = "palette";

// At start: a palette named on the command line wins and is remembered; otherwise the remembered
// one. A name that is no palette gives a warning and the default.
void InitPalette();
// The player's choice: drawn at once on the board, the queue and the start screen, and remembered.
void ChoosePalette(core::Palette palette);

}  // namespace numerge::flow
