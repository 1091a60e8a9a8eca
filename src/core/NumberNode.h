#pragma once
// A number tile view: a value (negative ones included) on a coloured backing. Used by the number
// queue and the start screen's board preview. A thin view over a scene node.
#include "platform/engine/Node.h"

namespace numerge::core {

class NumberNode {
public:
    // The node holds a text "txt_value" and an image (a child "backImage", else its own image).
    explicit NumberNode(platform::Node* node);
    virtual ~NumberNode() = default;

    platform::Node* GetNode() const { return m_node.Get(); }
    const platform::NodeRef& NodeRefOf() const { return m_node; }

    int Value() const { return m_value; }
    // Shows the number in decimal (with its minus sign) and colours the backing from the table.
    void SetValue(int value);

protected:
    platform::NodeRef m_node;
    platform::NodeRef backImage;
    platform::NodeRef txt_value;
    int m_value = 0;
};

}  // namespace numerge::core
