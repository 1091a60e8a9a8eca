#pragma once
// A board position: x is the row, y the column. Ordered row by row, column by column.
#include <compare>
#include <string>

namespace numerge::core {

struct BoardPos {
    int x = 0;
    int y = 0;
    auto operator<=>(const BoardPos&) const = default;
    std::string ToString() const { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }
};

}  // namespace numerge::core
