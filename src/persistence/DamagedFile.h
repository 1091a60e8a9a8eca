#pragma once
// Keeping a save that could not be read: it is put beside the save as
// "<save>.damaged-YYYYMMDD-HHMMSS" (UTC; "-2", "-3"... when that name is taken), never replacing a
// copy kept earlier, so a later save cannot overwrite what the player had.
#include <string>

namespace numerge::persistence {

// Renames the file aside; returns the new path. Throws when the file cannot be moved.
std::string KeepDamagedFile(const std::string& path);
// Writes `text` into a new file beside `path` (for a damaged text that did not come from the file);
// returns its path. Throws when it cannot be written.
std::string KeepDamagedText(const std::string& path, const std::string& text);

}  // namespace numerge::persistence
