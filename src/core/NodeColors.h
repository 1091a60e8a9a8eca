#pragma once
// The colour table shared by board cells and number tiles. The key is the value's remainder by 8
// with the value's sign, so every negative value that is not a multiple of 8 takes one colour.
#include <string>

#include "platform/Types.h"

namespace numerge::core {

// "#RRGGBB" of a value.
const char* NodeColorHex(int value);
platform::Color NodeColor(int value);

}  // namespace numerge::core
