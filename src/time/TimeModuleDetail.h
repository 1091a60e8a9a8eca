#pragma once
// Small helpers shared by the timer service's source files.

namespace numerge::time::detail {

// Truncates toward zero into an int, saturating at the ends of the range (0 for NaN).
int TruncToInt(double v);

}  // namespace numerge::time::detail
