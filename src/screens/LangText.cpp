/*
 * Looks the key up at the first Start, not at construction, and a node that is gone still uses up
 * that one call.
 */
#include "screens/LangText.h"

#include "platform/engine/UIManager.h"

namespace numerge::screens {

LangText::LangText(platform::Node* textNode, std::string key) : key(std::move(key)), m_node(textNode) {}

void LangText::Start() {
    if (m_started) return;
    m_started = true;
    if (platform::Node* node = m_node.Get()) node->SetText(platform::UIManager::Localize(key));
}

}  // namespace numerge::screens
