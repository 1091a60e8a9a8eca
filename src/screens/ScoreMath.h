#pragma once
// Score arithmetic of the screens. The shop's price and the victory reward are both
// 100 x 2^(level div 3); from level 75 on that no longer fits an int and is held at INT_MAX, and
// adding such a reward to a score is held there too.
#include <cstddef>
#include <string>

namespace numerge::screens {

int PriceForLevel(int level);
// a + b, held at INT_MAX / INT_MIN instead of overflowing.
int AddSaturated(int a, int b);
// An amount for a small box: in full up to `maxDigits` digits, beyond that shortened with the
// big-number text ("1.63M", "13.1M", "2.14B").
std::string AmountText(int value, size_t maxDigits);

}  // namespace numerge::screens
