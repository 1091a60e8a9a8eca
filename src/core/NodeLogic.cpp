/*
 * Puts a cell's value on screen through a scene node the view does not own. The constructor looks
 * up the text and image nodes and throws FormError if the text is missing; the setters then go
 * through the stored references, skipping a node that is gone.
 */
#include "core/NodeLogic.h"

#include <string>

#include "core/NodeColors.h"
#include "platform/engine/UIForm.h"

namespace numerge::core {

namespace {
platform::Node* RequireChild(platform::Node* node, const char* what, const char* name) {
    platform::Node* found = node->Find(name);
    if (found == nullptr)
        throw platform::FormError(std::string(what) + " '" + node->Name() + "': missing widget '" + name +
                                  "'");
    return found;
}
}  // namespace

NodeLogic::NodeLogic(platform::Node* node) {
    if (node == nullptr) throw platform::FormError("cell view: no node");
    m_node = node;
    txt_num = RequireChild(node, "cell view", "txt_num");
    platform::Node* block = node->Find("blockImage");
    blockImage = block != nullptr ? block : node;
}

void NodeLogic::SetValue(int value) {
    m_value = value;
    // The number is stored even when it is not drawn, so after SetValue(0) Value() gives 0 while
    // the node still shows the previous number.
    if (value < 1) return;
    if (platform::Node* block = blockImage.Get()) block->SetImageColor(NodeColor(value));
    if (platform::Node* text = txt_num.Get()) {
        text->SetText(std::to_string(value));
        text->SetTextColor(NodeDigitColor(value));
    }
}

void NodeLogic::SetPos(BoardPos pos) {
    m_pos = pos;
}

void NodeLogic::SetOnClick(std::function<void()> onClick) {
    if (platform::Node* node = m_node.Get()) {
        // SetOnClick needs a button on the node, so one is added when there is none.
        if (node->Button() == nullptr) node->AddButton();
        node->SetOnClick(std::move(onClick), "ClickNode");
    }
}

}  // namespace numerge::core
