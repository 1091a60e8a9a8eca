#pragma once
// Small value types shared by the whole platform layer: points in design coordinates and colours.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace numerge::platform {

// A point or size in design coordinates (1080 x 1920, origin top-left, y grows downwards).
struct Vec2 {
    float x = 0;
    float y = 0;
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const Vec2&) const = default;
};

// An opaque-by-default RGBA colour.
struct Color {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    // Parses "#RRGGBB" or "#RRGGBBAA"; nothing for anything else.
    static std::optional<Color> Parse(std::string_view hex);
    // "#RRGGBB" (alpha left out when opaque, else "#RRGGBBAA").
    std::string ToHex() const;
    bool operator==(const Color&) const = default;
};

constexpr float kDesignWidth = 1080.0f;
constexpr float kDesignHeight = 1920.0f;

}  // namespace numerge::platform
