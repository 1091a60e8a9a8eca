#pragma once
// A board cell view: its position, its value shown on a coloured block, and the tap that hands it
// to the play screen (the rules of the board, neighbours included, live in core/BoardRules.h). A thin view
// over a scene node; the view outlives its node safely (it then only keeps the numbers).
#include <functional>

#include "core/BoardPos.h"
#include "platform/engine/Node.h"

namespace numerge::core {

class NodeLogic {
public:
    // The node holds a text "txt_num" and an image (a child "blockImage", else its own image).
    explicit NodeLogic(platform::Node* node);

    platform::Node* GetNode() const { return m_node.Get(); }
    const platform::NodeRef& NodeRefOf() const { return m_node; }

    int Value() const { return m_value; }
    // 1 or more: the block takes the table colour and the text shows the number. 0 or less changes
    // neither (such a cell is removed at once).
    void SetValue(int value);

    BoardPos Pos() const { return m_pos; }
    void SetPos(BoardPos pos);

    // The tap on the cell.
    void SetOnClick(std::function<void()> onClick);

private:
    platform::NodeRef m_node;
    platform::NodeRef txt_num;
    platform::NodeRef blockImage;
    BoardPos m_pos;
    int m_value = 0;
};

}  // namespace numerge::core
