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
// The highest queue value; the lowest is the level's negative task value.
constexpr int kMaxQueueValue = 5;
// The highest level on which every formula of a level is defined: its goal score is worked out as
// 700 x level - 200, so 700 x level itself must fit an int (the cell and task values, 3 x level + 4,
// and the shop's price are far inside it).
constexpr int kMaxLevel = INT_MAX / 700;
static_assert(700LL * kMaxLevel <= INT_MAX && 3LL * kMaxLevel + 4 + kMaxQueueValue + 1 <= INT_MAX);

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
