#pragma once
// A short note over the form on top ("Not enough score", "No video available right now"), shown for
// two seconds where today nothing would happen. It takes no taps.
#include <string>

namespace numerge::screens {

inline constexpr float kToastSeconds = 2.0f;

// Shows the dictionary text of `key`; a new toast replaces the one still showing.
void ShowToast(const std::string& key);
// Shows a text as it stands (already in the player's language).
void ShowToastText(const std::string& text);

}  // namespace numerge::screens
