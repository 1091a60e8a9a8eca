/*
 * Shows a goal's number on its tile and swaps it for a tick once the number reaches 0 or less. The
 * constructor looks up both widgets and throws if either is missing; SetNumber tests each
 * reference again before using it.
 */
#include "core/TaskNode.h"

#include <string>

#include "platform/engine/UIForm.h"

namespace numerge::core {

TaskNode::TaskNode(platform::Node* node) : NumberNode(node) {
    for (const char* name : {"txt_number", "img_complete"})
        if (node->Find(name) == nullptr)
            throw platform::FormError("goal tile '" + node->Name() + "': missing widget '" + name + "'");
    txt_number = node->Find("txt_number");
    img_complete = node->Find("img_complete");
}

// The number is stored as given, so Number() can return a negative value.
void TaskNode::SetNumber(int number) {
    m_number = number;
    platform::Node* text = txt_number.Get();
    if (number <= 0) {
        if (platform::Node* tick = img_complete.Get()) tick->SetActive(true);
        if (text != nullptr) text->SetActive(false);
        return;
    }
    if (text != nullptr) {
        if (!text->ActiveSelf()) text->SetActive(true);
        text->SetText(std::to_string(number));
    }
}

}  // namespace numerge::core
