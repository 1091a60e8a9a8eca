#pragma once
#include <memory>
#include <string>

#include "platform/engine/Node.h"

namespace numerge::platform {

// Reads a layout: a JSON tree of named nodes. Errors name the form and what is wrong.
//   {"name": "...", "pos": [x, y], "size": [w, h], "scale": 1, "rotation": 0, "active": true,
//    "blocker": false,
//    "image": {"color": "#RRGGBB", "radius": 12, "sprite": ""},
//    "text": {"value": "", "key": "", "size": 48, "color": "#RRGGBB", "align": "center", "bold": false},
//    "button": {"handler": "", "interactable": true},
//    "children": [ ... ]}
class LayoutLoader {
public:
    static std::unique_ptr<Node> Parse(const std::string& formName, const std::string& jsonText);
    static std::unique_ptr<Node> Load(const std::string& formName);  // "Assets/Pellago/UI/<form>.json"
};

}  // namespace numerge::platform
