/*
 * Shows a number on a tile, negative values included; the constructor finds the nodes and SetValue
 * draws through references that may have gone empty.
 */
#include "core/NumberNode.h"

#include <string>

#include "core/NodeColors.h"
#include "platform/engine/UIForm.h"

namespace numerge::core {

NumberNode::NumberNode(platform::Node* node) {
    if (node == nullptr) throw platform::FormError("number tile: no node");
    m_node = node;
    platform::Node* text = node->Find("txt_value");
    if (text == nullptr)
        throw platform::FormError("number tile '" + node->Name() + "': missing widget 'txt_value'");
    txt_value = text;
    platform::Node* back = node->Find("backImage");
    backImage = back != nullptr ? back : node;
}

void NumberNode::SetValue(int value) {
    m_value = value;
    if (platform::Node* text = txt_value.Get()) {
        text->SetText(std::to_string(value));
        text->SetTextColor(NodeDigitColor(value));
    }
    // No value is refused here: -3 takes colour index 8, shared by negatives, while -8 leaves
    // remainder 0 and takes index 0.
    if (platform::Node* back = backImage.Get()) back->SetImageColor(NodeColor(value));
}

}  // namespace numerge::core
