#pragma once
// The range of every value of the game record, and sums that stay within int. A save can hold
// anything (an old build, a hand edit, a damaged disk); what the game reads back is brought into the
// range the game itself can make, so that no clock, level formula or score sum goes wrong later.
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "core/GlobalData.h"

namespace numerge::core {

// The level clock's full length in seconds.
constexpr float kMaxTimerSeconds = 180.0f;
// The highest level whose goal score (700 x level - 200) still fits an int.
constexpr int kMaxLevel = static_cast<int>((static_cast<long long>(INT_MAX) + 200) / 700);
// The highest queue value; the lowest is the level's negative task value.
constexpr int kMaxQueueValue = 5;

// Brings every member of a record read from a save into range. One line for each member changed,
// naming it, with the value found and the value kept. `beyondType` names members whose saved text
// was already held at the end of its type as it was read (member -> the text saved); they are
// named too, with that text.
std::vector<std::string> BringIntoRange(GlobalData& d,
                                        const std::map<std::string, std::string>& beyondType = {});

// a + b and a x b, held at INT_MAX / INT_MIN instead of overflowing.
int SaturatedAdd(int a, int b);
int SaturatedMul(int a, int b);

}  // namespace numerge::core
