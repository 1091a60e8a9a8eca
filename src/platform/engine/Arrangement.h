#pragma once
// The two arrangements of the screen: portrait (the 1080 x 1920 design) and landscape (1920 x 1080)
// for windows wider than tall. Both have the same forms, nodes and names; a form's landscape
// arrangement only moves and resizes nodes, as its file "Assets/Pellago/UI/Landscape/<Form>.json"
// says:
//   {"nodes": {"path/of/node": {"pos": [x, y], "size": [w, h], "scale": s}, ...}}
// (paths from the form's root, as Find takes them; members left out keep their portrait value).
// Backgrounds and backdrops as large as the portrait screen, at its centre, cover the landscape
// screen by themselves.
// The game follows the window's shape once it asks to; until then the portrait design stays.
#include <functional>
#include <string>

#include "platform/engine/Types.h"

namespace numerge::platform {

class Node;

enum class Arrangement { Portrait, Landscape };

class Arrangements {
public:
    static Arrangement Current();
    static Vec2 DesignSize();  // of the current arrangement
    static Vec2 DesignSizeOf(Arrangement arrangement);
    // Landscape for a screen wider than tall, else portrait.
    static Arrangement ForScreen(Vec2 pixels);

    // Whether the screen's shape chooses the arrangement (the game asks for it; tools and plain
    // platform scenes keep the portrait design).
    static void SetFollowScreen(bool follow);
    static bool FollowsScreen();
    // Called with every screen size the backend reports.
    static void OnScreenSize(Vec2 pixels);
    // Arranges the UI root and every form (open or pooled) so; forms hear OnArrangementChanged.
    static void Set(Arrangement arrangement);

    // A form's nodes to the arrangement: landscape geometry from its file, or the portrait geometry
    // it had before (kept when landscape was first applied, so the way back is exact). A broken
    // landscape file is logged once and leaves the form in portrait geometry.
    static void ApplyToForm(const std::string& formName, Node* root, Arrangement arrangement);
    // Places a strip along the bottom of the screen (the ad banner): centred, or where the
    // landscape file of `formName` puts its root ("pos" is the offset from the bottom centre).
    static void PlaceAtBottom(const std::string& formName, Node* strip);

    // Back to portrait, not following the screen (a new process).
    static void Reset();
};

}  // namespace numerge::platform
