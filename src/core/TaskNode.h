#pragma once
// A goal tile: a number tile with a second number and a completion tick.
#include "core/NumberNode.h"

namespace numerge::core {

class TaskNode : public NumberNode {
public:
    // Besides the tile's widgets the node holds "txt_number" and "img_complete".
    explicit TaskNode(platform::Node* node);

    int Number() const { return m_number; }
    // 0 or less: the tick shows and the number text hides. Otherwise the text shows the number
    // (shown again if it was hidden); the tick is not hidden again.
    void SetNumber(int number);

private:
    platform::NodeRef txt_number;
    platform::NodeRef img_complete;
    int m_number = 0;
};

}  // namespace numerge::core
