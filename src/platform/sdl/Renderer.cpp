#include "platform/sdl/Renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/Assets.h"
#include "platform/Log.h"

namespace numerge::platform::sdl {

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr size_t kMaxDiscs = 96;
constexpr int kMaxDiscDiameter = 1024;
// The software renderer fills rows wider than this with streaming stores, which are slow for the
// widths of cells and panels; opaque fills go in columns this wide instead (never slower, up to ten
// times faster for a board of cells).
constexpr int kSoftwareStrip = 15;

// Clockwise on screen (y grows downwards), as the scene graph turns its nodes.
Vec2 Rotate(Vec2 v, float degrees) {
    if (degrees == 0) return v;
    const float r = degrees * kDegToRad;
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

uint8_t Mul(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((static_cast<unsigned>(a) * b + 127) / 255);
}

Color Tint(Color c, Color t) {
    return {Mul(c.r, t.r), Mul(c.g, t.g), Mul(c.b, t.b), Mul(c.a, t.a)};
}

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer, TextCache& text) : m_renderer(renderer), m_text(text) {
    m_vertices.reserve(16);
    m_indices.reserve(54);
    SDL_RendererInfo info;
    m_software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    m_strips.reserve(160);
}

void Renderer::Fill(const SDL_Rect& rect, bool opaque) {
    if (rect.w <= 0 || rect.h <= 0) return;
    if (!m_software || !opaque || rect.w <= kSoftwareStrip) {
        SDL_RenderFillRect(m_renderer, &rect);
        return;
    }
    m_strips.clear();
    for (int x = 0; x < rect.w; x += kSoftwareStrip)
        m_strips.push_back({rect.x + x, rect.y, std::min(kSoftwareStrip, rect.w - x), rect.h});
    SDL_RenderFillRects(m_renderer, m_strips.data(), static_cast<int>(m_strips.size()));
}

Renderer::~Renderer() {
    for (auto& d : m_discs) SDL_DestroyTexture(d.texture);
    for (auto& [name, texture] : m_sprites)
        if (texture) SDL_DestroyTexture(texture);
}

void Renderer::SetColors(Color letterbox, Color designBackground) {
    m_letterbox = letterbox;
    m_background = designBackground;
}

void Renderer::Draw(const Node* root, const Viewport& viewport) {
    m_stats = {};
    m_viewport = viewport;
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, m_letterbox.r, m_letterbox.g, m_letterbox.b, 255);
    SDL_Rect design{0, 0, 0, 0};
    if (!viewport.Empty()) {
        const Vec2 topLeft = viewport.ToPixels({0, 0});
        const Vec2 bottomRight = viewport.ToPixels({kDesignWidth, kDesignHeight});
        design = {static_cast<int>(std::lround(topLeft.x)), static_cast<int>(std::lround(topLeft.y)), 0, 0};
        design.w = static_cast<int>(std::lround(bottomRight.x)) - design.x;
        design.h = static_cast<int>(std::lround(bottomRight.y)) - design.y;
    }
    if (design.w <= 0 || design.h <= 0) {
        SDL_RenderClear(m_renderer);
        return;
    }
    if (m_software) {
        // Only the letterbox: the design area is filled next (a full clear would cost a third more).
        const int pw = viewport.pixelWidth, ph = viewport.pixelHeight;
        Fill({0, 0, pw, design.y}, true);
        Fill({0, design.y + design.h, pw, ph - design.y - design.h}, true);
        Fill({0, design.y, design.x, design.h}, true);
        Fill({design.x + design.w, design.y, pw - design.x - design.w, design.h}, true);
    } else {
        SDL_RenderClear(m_renderer);
    }
    SDL_SetRenderDrawColor(m_renderer, m_background.r, m_background.g, m_background.b, 255);
    Fill(design, true);
    SDL_RenderSetClipRect(m_renderer, &design);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    if (root) {
        // The root's own transform is its local one.
        Xform none;
        none.pos = {0, 0};
        if (const Node* parent = root->Parent()) {
            none.pos = parent->WorldPosition();
            none.scale = parent->WorldScale();
            none.rotation = parent->WorldRotation();
        }
        DrawNode(*root, none);
    }
    SDL_RenderSetClipRect(m_renderer, nullptr);
}

void Renderer::DrawNode(const Node& node, const Xform& parent) {
    if (!node.ActiveSelf() || node.IsDestroyed()) return;
    ++m_stats.nodes;
    Xform x;
    x.pos = parent.pos + Rotate(node.LocalPosition() * parent.scale, parent.rotation);
    x.scale = parent.scale * node.Scale();
    x.rotation = parent.rotation + node.Rotation();

    if (const ImageWidget* image = node.Image()) {
        Color c = image->color;
        if (const ButtonWidget* b = node.Button(); b && !b->interactable) c = Tint(c, kDisabledTint);
        if (c.a > 0) DrawBlock(x, node.Size(), image->cornerRadius, c, image->sprite);
    }
    if (const TextWidget* text = node.Text(); text && !text->text.empty() && text->color.a > 0)
        DrawText(x, node.Size(), *text);
    for (const auto& child : node.Children()) DrawNode(*child, x);
}

void Renderer::DrawBlock(const Xform& x, Vec2 size, float radius, Color color, const std::string& sprite) {
    const float k = std::fabs(x.scale) * m_viewport.scale;
    const Vec2 half{std::fabs(size.x) * k * 0.5f, std::fabs(size.y) * k * 0.5f};
    if (half.x < 0.25f || half.y < 0.25f) return;
    const Vec2 centre = m_viewport.ToPixels(x.pos);
    ++m_stats.blocks;
    m_stats.blockPixels += 4.0 * half.x * half.y;
    if (!sprite.empty()) {
        if (SDL_Texture* picture = Sprite(sprite)) {
            SDL_SetTextureColorMod(picture, color.r, color.g, color.b);
            SDL_SetTextureAlphaMod(picture, color.a);
            SDL_FRect dst{centre.x - half.x, centre.y - half.y, half.x * 2, half.y * 2};
            SDL_RenderCopyExF(m_renderer, picture, nullptr, &dst, x.rotation, nullptr, SDL_FLIP_NONE);
            return;
        }
    }
    const float r = std::clamp(radius * k, 0.0f, std::min(half.x, half.y));
    // A block turned by a quarter is the same block with its sides swapped, and is tiled on whole
    // pixels (some renderers also mis-sample textured triangles that are exactly axis-aligned).
    float turn = std::fmod(x.rotation, 90.0f);
    if (turn < 0) turn += 90.0f;
    if (turn < 0.01f || turn > 89.99f) {
        const bool swapped = static_cast<long>(std::lround(x.rotation / 90.0f)) % 2 != 0;
        const Vec2 h = swapped ? Vec2{half.y, half.x} : half;
        DrawAxisAlignedBlock({centre.x - h.x, centre.y - h.y, h.x * 2, h.y * 2}, r, color);
        return;
    }
    Xform px = x;
    px.pos = centre;
    DrawRotatedBlock(px, half, r, color);
}

// Pixel-exact tiling: a middle column, two side bands and four quarter discs, all on whole pixels, so
// a translucent block is blended once everywhere.
void Renderer::DrawAxisAlignedBlock(const SDL_FRect& f, float radius, Color color) {
    const int x0 = static_cast<int>(std::lround(f.x));
    const int y0 = static_cast<int>(std::lround(f.y));
    const int x1 = static_cast<int>(std::lround(f.x + f.w));
    const int y1 = static_cast<int>(std::lround(f.y + f.h));
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) return;
    int r = std::min({static_cast<int>(std::lround(radius)), w / 2, h / 2});
    // Opaque fills need no blending (a plain fill is many times faster on the software renderer).
    SDL_SetRenderDrawBlendMode(m_renderer, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(m_renderer, color.r, color.g, color.b, color.a);
    const bool opaque = color.a == 255;
    SDL_Texture* disc = r > 0 ? Disc(2 * r, color) : nullptr;
    if (!disc) {
        Fill({x0, y0, w, h}, opaque);
        return;
    }
    Fill({x0 + r, y0, w - 2 * r, h}, opaque);
    if (h - 2 * r > 0) {
        Fill({x0, y0 + r, r, h - 2 * r}, opaque);
        Fill({x1 - r, y0 + r, r, h - 2 * r}, opaque);
    }
    SDL_SetTextureAlphaMod(disc, color.a);
    const SDL_Rect src[4] = {{0, 0, r, r}, {r, 0, r, r}, {0, r, r, r}, {r, r, r, r}};
    const SDL_Rect dst[4] = {{x0, y0, r, r}, {x1 - r, y0, r, r}, {x0, y1 - r, r, r}, {x1 - r, y1 - r, r, r}};
    for (int i = 0; i < 4; ++i) SDL_RenderCopy(m_renderer, disc, &src[i], &dst[i]);
}

// A turned block: a 4 x 4 grid of vertices whose corner cells sample the quarter discs and whose
// other cells sample the disc's opaque middle and edges.
void Renderer::DrawRotatedBlock(const Xform& x, Vec2 half, float radius, Color color) {
    const int diameter = std::max(2, static_cast<int>(std::lround(radius * 2)));
    SDL_Texture* disc = radius >= 0.5f ? Disc(diameter, color) : nullptr;
    if (disc) SDL_SetTextureAlphaMod(disc, 255);  // the vertices carry the opacity
    // The disc is already in the block's colour; a plain quad takes it from its vertices.
    const SDL_Color c =
        disc ? SDL_Color{255, 255, 255, color.a} : SDL_Color{color.r, color.g, color.b, color.a};
    m_vertices.clear();
    m_indices.clear();
    auto vertex = [&](float lx, float ly, float u, float v) {
        Vec2 p = x.pos + Rotate({lx, ly}, x.rotation);
        m_vertices.push_back(SDL_Vertex{{p.x, p.y}, c, {u, v}});
    };
    if (!disc) {
        vertex(-half.x, -half.y, 0, 0);
        vertex(half.x, -half.y, 1, 0);
        vertex(-half.x, half.y, 0, 1);
        vertex(half.x, half.y, 1, 1);
        m_indices.insert(m_indices.end(), {0, 1, 2, 1, 3, 2});
    } else {
        const float xs[4] = {-half.x, -half.x + radius, half.x - radius, half.x};
        const float ys[4] = {-half.y, -half.y + radius, half.y - radius, half.y};
        const float uv[4] = {0, 0.5f, 0.5f, 1};
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) vertex(xs[i], ys[j], uv[i], uv[j]);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                const int a = j * 4 + i, b = a + 1, cc = a + 4, d = a + 5;
                m_indices.insert(m_indices.end(), {a, b, cc, b, d, cc});
            }
    }
    SDL_RenderGeometry(m_renderer, disc, m_vertices.data(), static_cast<int>(m_vertices.size()),
                       m_indices.data(), static_cast<int>(m_indices.size()));
}

void Renderer::DrawText(const Xform& x, Vec2 size, const TextWidget& text) {
    const float k = std::fabs(x.scale);
    if (k < 1e-3f) return;
    // Strings are rendered at the node's size at rest and scaled while a node is scaled, so a
    // scaling animation does not render a new texture every frame.
    const int pixelSize = static_cast<int>(std::lround(text.fontSize * m_viewport.scale));
    const int wrap = size.x > 0 ? static_cast<int>(std::lround(size.x * m_viewport.scale)) : 0;
    const int boxHeight = size.y > 0 ? static_cast<int>(std::lround(size.y * m_viewport.scale)) : 0;
    const TextCache::Entry* e =
        m_text.Get(text.text, pixelSize, text.bold, wrap, text.align, text.color, boxHeight);
    if (!e || !e->texture) return;
    ++m_stats.texts;
    const float w = static_cast<float>(e->width) * k;
    const float h = static_cast<float>(e->height) * k;
    m_stats.textPixels += static_cast<double>(w) * h;
    const float boxHalf = std::fabs(size.x) * k * m_viewport.scale * 0.5f;
    float along = 0;
    if (text.align == TextAlign::Left) along = -boxHalf + w * 0.5f;
    if (text.align == TextAlign::Right) along = boxHalf - w * 0.5f;
    const Vec2 centre = m_viewport.ToPixels(x.pos) + Rotate({along, 0}, x.rotation);
    SDL_SetTextureAlphaMod(e->texture, text.color.a);
    const float turn = std::fmod(x.rotation, 360.0f);
    if (turn == 0 && std::fabs(k - 1) < 1e-4f) {
        SDL_Rect dst{static_cast<int>(std::lround(centre.x - w * 0.5f)),
                     static_cast<int>(std::lround(centre.y - h * 0.5f)), e->width, e->height};
        SDL_RenderCopy(m_renderer, e->texture, nullptr, &dst);
        return;
    }
    ++m_stats.scaledTexts;
    SDL_FRect dst{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
    SDL_RenderCopyExF(m_renderer, e->texture, nullptr, &dst, x.rotation, nullptr, SDL_FLIP_NONE);
}

SDL_Texture* Renderer::Disc(int diameter, Color color) {
    diameter = std::clamp(diameter, 2, kMaxDiscDiameter);
    const uint32_t rgb =
        (static_cast<uint32_t>(color.r) << 16) | (static_cast<uint32_t>(color.g) << 8) | color.b;
    for (auto it = m_discs.begin(); it != m_discs.end(); ++it) {
        if (it->diameter != diameter || it->rgb != rgb) continue;
        if (it != m_discs.begin()) m_discs.splice(m_discs.begin(), m_discs, it);
        return m_discs.front().texture;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, diameter, diameter, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    const float rr = static_cast<float>(diameter) * 0.5f;
    for (int y = 0; y < diameter; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < diameter; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - rr, dy = static_cast<float>(y) + 0.5f - rr;
            const float coverage = std::clamp(rr - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
            row[x] = (static_cast<Uint32>(std::lround(coverage * 255)) << 24) | rgb;
        }
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(m_renderer, s);
    SDL_FreeSurface(s);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    if (m_discs.size() >= kMaxDiscs) {
        SDL_DestroyTexture(m_discs.back().texture);
        m_discs.pop_back();
    }
    m_discs.push_front({diameter, rgb, t});
    return t;
}

SDL_Texture* Renderer::Sprite(const std::string& name) {
    auto it = m_sprites.find(name);
    if (it != m_sprites.end()) return it->second;
    const std::string asset = "Assets/Pellago/Sprites/" + name + ".png";
    const std::string path = Assets::PathOf(asset);
    SDL_Texture* t = path.empty() ? nullptr : IMG_LoadTexture(m_renderer, path.c_str());
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    } else {
        Log::Warning("Picture '" + name + "' (" + asset + ") could not be loaded; a plain block stands in");
    }
    m_sprites.emplace(name, t);
    return t;
}

}  // namespace numerge::platform::sdl
