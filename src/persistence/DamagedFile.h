#pragma once
// Keeping a save that could not be read: it is put beside the save as "<save>.damaged-1" (then
// "-2", "-3"... when that name is taken), never replacing a copy kept earlier, so a later save cannot
// overwrite what the player had.
#include <string>

namespace numerge::persistence {

// Renames the file aside; returns the new path. Throws when the file cannot be moved.
std::string KeepDamagedFile(const std::string& path);

}  // namespace numerge::persistence
