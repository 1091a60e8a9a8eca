#include "core/NodeColors.h"

namespace numerge::core {

const char* NodeColorHex(int value) {
    static const char* const kTable[8] = {"#F94144", "#F3722C", "#F8961E", "#F9844A",
                                          "#F9C74F", "#90BE6D", "#43AA8B", "#4D908E"};
    int key = value % 8;  // C++ keeps the sign of the value, as the table wants
    if (key < 0) return "#8E7DBE";
    return kTable[key];
}

platform::Color NodeColor(int value) {
    return *platform::Color::Parse(NodeColorHex(value));
}

}  // namespace numerge::core
