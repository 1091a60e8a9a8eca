#pragma once
// A running FNV-1a digest of what a node shows, for telling whether a picture changed without
// keeping the picture itself: the window's redraw check and the renderer's repaint list share it.

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/engine/Types.h"

namespace numerge::platform::sdl {

struct Digest {
    uint64_t h = 1469598103934665603ULL;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ULL;
    }
    void F(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        Bytes(&bits, sizeof bits);
    }
    void U(uint64_t v) { Bytes(&v, sizeof v); }
    void C(Color c) {
        const uint8_t v[4] = {c.r, c.g, c.b, c.a};
        Bytes(v, 4);
    }
    void S(const std::string& s) {
        U(s.size());
        Bytes(s.data(), s.size());
    }
};

}  // namespace numerge::platform::sdl
