#pragma once
// The keys that mean the same on every screen, asked before the screen on top hears a key:
//   F1            how to play (the play screen beneath stands still)
//   Ctrl+? or /   the keyboard shortcuts, as key caps
//   F10, Menu     the menu (again: closes it)
//   M             the sound on or off (the engine switches it; here it is said and remembered)
//   Ctrl+N        a new game: on the play screen the restart question, after a lost run the fail
//                 dialog's restart, on the start screen a new run (asked first when one is under way)
//   Ctrl+Z        the Undo prop on the play screen, as its button (the same counts and lock)
#include "platform/engine/Engine.h"

namespace numerge::flow {

bool HandleShortcut(platform::Key key, platform::KeyMods mods);
void InstallShortcuts();

}  // namespace numerge::flow
