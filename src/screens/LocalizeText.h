#pragma once
// Puts the localized text of a key into the text widget of its node each time it becomes active, so it
// follows the language every time its form is shown again.
#include <string>

#include "platform/engine/Node.h"

namespace numerge::screens {

class LocalizeText {
public:
    platform::NodeRef text;
    std::string dictionaryKey;

    // Finds the text widget on the node; throws platform::FormError when it has none.
    LocalizeText(platform::Node* node, std::string dictionaryKey);
    void OnEnable();
};

}  // namespace numerge::screens
