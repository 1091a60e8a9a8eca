#pragma once
// Puts the localized text of a key into a text widget once, when it starts.
#include <string>

#include "platform/engine/Node.h"

namespace numerge::screens {

class LangText {
public:
    std::string key;

    LangText(platform::Node* textNode, std::string key);
    // The first call sets the text; later calls do nothing.
    void Start();

private:
    platform::NodeRef m_node;
    bool m_started = false;
};

}  // namespace numerge::screens
