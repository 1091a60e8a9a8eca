/*
 * Checks the node once at construction, then looks the key up anew at each OnEnable.
 */
#include "screens/LocalizeText.h"

#include "platform/engine/UIManager.h"

namespace numerge::screens {

LocalizeText::LocalizeText(platform::Node* node, std::string dictionaryKey)
    : dictionaryKey(std::move(dictionaryKey)) {
    // A null node is refused too, and named "?" in the error.
    if (!node || !node->Text())
        throw platform::FormError("LocalizeText: the node '" + (node ? node->Name() : std::string("?")) +
                                  "' has no text widget.");
    text = node;
}

void LocalizeText::OnEnable() {
    if (platform::Node* node = text.Get()) node->SetText(platform::UIManager::Localize(dictionaryKey));
}

}  // namespace numerge::screens
