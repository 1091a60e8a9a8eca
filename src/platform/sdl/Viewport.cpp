/*
 * Converts between window pixels and design units: Fit derives one scale and two centring offsets,
 * and ToDesign inverts them.
 */
#include "platform/sdl/Viewport.h"

#include <algorithm>

namespace numerge::platform::sdl {

Viewport Viewport::Fit(int pixelWidth, int pixelHeight, Vec2 design) {
    Viewport v;
    v.design = design;
    v.pixelWidth = std::max(pixelWidth, 0);
    v.pixelHeight = std::max(pixelHeight, 0);
    // Scale stays 0 here, so Empty() holds and ToDesign never divides by it.
    if (v.pixelWidth == 0 || v.pixelHeight == 0) return v;
    const float w = static_cast<float>(v.pixelWidth);
    const float h = static_cast<float>(v.pixelHeight);
    const bool narrow = w / h <= design.x / design.y;
    // A 1080 x 1920 design in a 1920 x 1080 window takes the height: scale 0.5625, offsetX (1920 -
    // 607.5) / 2 = 656.25.
    v.scale = narrow ? w / design.x : h / design.y;
    v.offsetX = (w - design.x * v.scale) * 0.5f;
    v.offsetY = (h - design.y * v.scale) * 0.5f;
    return v;
}

std::optional<Vec2> Viewport::ToDesign(float pixelX, float pixelY) const {
    if (Empty()) return std::nullopt;
    Vec2 d{(pixelX - offsetX) / scale, (pixelY - offsetY) / scale};
    if (d.x < 0 || d.y < 0 || d.x >= design.x || d.y >= design.y) return std::nullopt;
    return d;
}

}  // namespace numerge::platform::sdl
