#pragma once
// Fitting the design area (1080 x 1920, or 1920 x 1080 in landscape) into a window of any shape: the design
// keeps its aspect and is scaled by width on screens as narrow as the design or narrower, by height on wider
// ones (the same choice the canvas fitting of the forms makes), and centred; the rest of the window is
// letterbox.
#include <optional>

#include "platform/engine/Types.h"

namespace numerge::platform::sdl {

struct Viewport {
    int pixelWidth = 0;
    int pixelHeight = 0;
    float scale = 0;  // pixels per design unit
    float offsetX = 0;
    float offsetY = 0;
    Vec2 design{kDesignWidth, kDesignHeight};  // the design area fitted (portrait or landscape)

    static Viewport Fit(int pixelWidth, int pixelHeight, Vec2 design = {kDesignWidth, kDesignHeight});

    bool Empty() const { return pixelWidth <= 0 || pixelHeight <= 0 || !(scale > 0); }
    Vec2 ToPixels(Vec2 design) const { return {offsetX + design.x * scale, offsetY + design.y * scale}; }
    // The design point under a pixel; nothing in the letterbox or outside the window.
    std::optional<Vec2> ToDesign(float pixelX, float pixelY) const;
};

}  // namespace numerge::platform::sdl
