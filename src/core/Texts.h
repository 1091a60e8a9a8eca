#pragma once
// Dictionary texts with their places filled: "{0}", "{1}" ... in the player's language.
#include <string>
#include <vector>

namespace numerge::core {

// The text of `key` with each "{i}" replaced by args[i] (places without an argument stay as written).
std::string Localized(const std::string& key, const std::vector<std::string>& args = {});
// The same filling on a text already looked up.
std::string FillPlaces(std::string text, const std::vector<std::string>& args);

}  // namespace numerge::core
