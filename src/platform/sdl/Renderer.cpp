#include "platform/sdl/Renderer.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/engine/Tween.h"
#include "platform/sdl/Digest.h"
#include "platform/sdl/Png.h"
#include "platform/services/Assets.h"
#include "platform/services/Log.h"

namespace numerge::platform::sdl {

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr size_t kMaxDiscs = 96;
constexpr int kMaxDiscDiameter = 1024;
// Areas of a picture repainted on their own; more are merged into their bounding box.
constexpr size_t kMaxAreas = 64;
// Changes over more than this share of the window repaint all of it.
constexpr double kFullRepaintShare = 0.6;
// A scaled or turned copy may reach this far past its rectangle (rounding, smoothing).
constexpr int kSpill = 2;
// A fill split around what hides it stops splitting at this many pieces.
constexpr size_t kMaxPieces = 512;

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

bool Intersects(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return outer.w > 0 && outer.h > 0 && inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.w <= outer.x + outer.w && inner.y + inner.h <= outer.y + outer.h;
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

SDL_Rect Intersection(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

// The whole pixels a rectangle of that centre and half size, turned by `degrees`, may touch.
SDL_Rect TurnedBounds(Vec2 centre, Vec2 half, float degrees) {
    float ex = half.x, ey = half.y;
    if (degrees != 0) {
        const float r = degrees * kDegToRad;
        const float c = std::fabs(std::cos(r)), s = std::fabs(std::sin(r));
        ex = half.x * c + half.y * s;
        ey = half.x * s + half.y * c;
    }
    const int x0 = static_cast<int>(std::floor(centre.x - ex)) - kSpill;
    const int y0 = static_cast<int>(std::floor(centre.y - ey)) - kSpill;
    const int x1 = static_cast<int>(std::ceil(centre.x + ex)) + kSpill;
    const int y1 = static_cast<int>(std::ceil(centre.y + ey)) + kSpill;
    return {x0, y0, x1 - x0, y1 - y0};
}

// A block turned by a whole number of quarters (within a hair) is drawn upright.
bool QuarterTurned(float degrees) {
    float turn = std::fmod(degrees, 90.0f);
    if (turn < 0) turn += 90.0f;
    return turn < 0.01f || turn > 89.99f;
}

// The half sides of such a block as it stands upright: swapped for an odd number of quarters.
Vec2 UprightHalf(Vec2 half, float degrees) {
    const bool swapped = static_cast<long>(std::lround(degrees / 90.0f)) % 2 != 0;
    return swapped ? Vec2{half.y, half.x} : half;
}

// The whole pixels an upright block of that centre and half size covers (its edges rounded).
SDL_Rect UprightPixels(Vec2 centre, Vec2 half) {
    const float left = centre.x - half.x, top = centre.y - half.y;
    const int x0 = static_cast<int>(std::lround(left));
    const int y0 = static_cast<int>(std::lround(top));
    const int x1 = static_cast<int>(std::lround(left + half.x * 2));
    const int y1 = static_cast<int>(std::lround(top + half.y * 2));
    return {x0, y0, x1 - x0, y1 - y0};
}

// The corner radius in whole pixels of an upright block of w x h pixels.
int CornerPixels(float radius, int w, int h) {
    return std::min({static_cast<int>(std::lround(radius)), w / 2, h / 2});
}

// Whether a node stands upright (not turned): its strings are then drawn at their final size.
bool Upright(float rotation) {
    return std::fmod(rotation, 360.0f) == 0;
}

// A string's rendering: an upright node's string at rest is rendered at the size it is shown and
// copied pixel for pixel (sharp, and no stretched copy each time it is drawn). While its scale changes
// (a zoom, a bounce) and when turned, the rendering at the node's size at rest is scaled as it is
// copied, so an animation renders no string at every size it passes through. Null when the string is
// too small to show.
bool DrawnAtSize(float rotation, bool moving) {
    return Upright(rotation) && !moving;
}

const TextCache::Entry* TextRendering(TextCache& cache, const Viewport& viewport, Vec2 size,
                                      const TextWidget& text, float scale, float rotation, bool moving) {
    const float k = DrawnAtSize(rotation, moving) ? std::fabs(scale) * viewport.scale : viewport.scale;
    const int pixelSize = static_cast<int>(std::lround(text.fontSize * k));
    if (pixelSize < 1) return nullptr;
    const int wrap = size.x > 0 ? std::max(1, static_cast<int>(std::lround(size.x * k))) : 0;
    const int boxHeight = size.y > 0 ? std::max(1, static_cast<int>(std::lround(size.y * k))) : 0;
    return cache.Get(text.text, pixelSize, text.bold, wrap, text.align, text.color, boxHeight);
}

// Where a string's rendering lands: its centre in pixels and its drawn size; when it is copied pixel
// for pixel (upright), the pixels it covers.
struct TextPlace {
    Vec2 centre;
    float w = 0, h = 0;
    bool unscaled = false;
    SDL_Rect straight{0, 0, 0, 0};
};

TextPlace PlaceText(const Viewport& viewport, Vec2 pos, float scale, float rotation, bool moving, Vec2 size,
                    TextAlign align, const TextCache::Entry& e) {
    TextPlace p;
    const float box = std::fabs(scale);                             // the node's box, as shown
    const float copy = DrawnAtSize(rotation, moving) ? 1.0f : box;  // what the copy scales the rendering by
    p.w = static_cast<float>(e.width) * copy;
    p.h = static_cast<float>(e.height) * copy;
    const float boxHalf = std::fabs(size.x) * box * viewport.scale * 0.5f;
    float along = 0;
    if (align == TextAlign::Left) along = -boxHalf + p.w * 0.5f;
    if (align == TextAlign::Right) along = boxHalf - p.w * 0.5f;
    p.centre = viewport.ToPixels(pos) + Rotate({along, 0}, rotation);
    p.unscaled = Upright(rotation) && std::fabs(copy - 1) < 1e-4f;
    if (p.unscaled)
        p.straight = {static_cast<int>(std::lround(p.centre.x - p.w * 0.5f)),
                      static_cast<int>(std::lround(p.centre.y - p.h * 0.5f)), e.width, e.height};
    return p;
}

// The software renderer's translucent fill of a row, as it computes it: each byte of the pixel
// times the share that shows through (255 - opacity), divided by 255 and truncated, plus the colour
// premultiplied by its opacity (`add`); `keep` masks the bytes the surface holds (a surface without
// opacity gets 0 there). (x + 1 + (x >> 8)) >> 8 is x / 255 for every product of two bytes.
void BlendRow(Uint32* p, int n, unsigned showing, Uint32 add, Uint32 keep) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i share = _mm_set1_epi16(static_cast<short>(showing));
    const __m128i one = _mm_set1_epi16(1);
    const __m128i plus = _mm_set1_epi32(static_cast<int>(add));
    const __m128i mask = _mm_set1_epi32(static_cast<int>(keep));
    const auto div255 = [&](__m128i v) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
    };
    for (; x + 4 <= n; x += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
        const __m128i lo = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), share));
        const __m128i hi = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), share));
        const __m128i out = _mm_and_si128(_mm_add_epi8(_mm_packus_epi16(lo, hi), plus), mask);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x), out);
    }
#endif
    for (; x < n; ++x) {
        const Uint32 d = p[x];
        Uint32 out = 0;
        for (int shift = 0; shift < 32; shift += 8)
            out |= (showing * ((d >> shift) & 0xFFu) / 255 + ((add >> shift) & 0xFFu)) << shift;
        p[x] = out & keep;
    }
}

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer, TextCache& text) : m_renderer(renderer), m_text(text) {
    m_vertices.reserve(16);
    m_indices.reserve(54);
    SDL_RendererInfo info;
    m_software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    m_items.reserve(256);
    m_drawn.reserve(256);
    m_current.reserve(256);
    m_matched.reserve(256);
    m_areas.reserve(4 * kMaxAreas);
}

// Fills what shows of `rect` in the area being painted. On the software renderer's surface the
// pixels are written here, row by row, as the renderer would write them: its own opaque fill
// streams past the cache, so the corners, blocks and strings drawn next over the same pixels waited
// on memory, and its translucent fill goes pixel by pixel through a general loop.
void Renderer::Fill(const SDL_Rect& rect, Color color) {
    const SDL_Rect r = Intersection(rect, m_clip);
    if (r.w <= 0) return;
    m_pieces.clear();
    if (m_occluders.empty())
        m_pieces.push_back(r);
    else
        VisiblePieces(r, 0);
    if (m_pieces.empty()) return;
    if (m_target) {
        ++m_stats.directFills;
        SDL_RenderFlush(m_renderer);  // what the renderer holds queued (batching) lies beneath
        auto* base = static_cast<Uint8*>(m_target->pixels);
        const auto row = [&](int y) {
            return reinterpret_cast<Uint32*>(base + static_cast<ptrdiff_t>(y) * m_target->pitch);
        };
        if (color.a == 255) {
            const Uint32 pixel = SDL_MapRGBA(m_target->format, color.r, color.g, color.b, 255);
            for (const SDL_Rect& piece : m_pieces)
                for (int y = piece.y; y < piece.y + piece.h; ++y)
                    std::fill_n(row(y) + piece.x, piece.w, pixel);
        } else {
            const unsigned a = color.a;
            const Uint32 add = (m_target->format->Amask ? a << 24 : 0u) | (color.r * a / 255) << 16 |
                               (color.g * a / 255) << 8 | (color.b * a / 255);
            const Uint32 keepBytes = m_target->format->Amask ? 0xFFFFFFFFu : 0x00FFFFFFu;
            for (const SDL_Rect& piece : m_pieces)
                for (int y = piece.y; y < piece.y + piece.h; ++y)
                    BlendRow(row(y) + piece.x, piece.w, 255 - a, add, keepBytes);
        }
        return;
    }
    SDL_SetRenderDrawBlendMode(m_renderer, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(m_renderer, color.r, color.g, color.b, color.a);
    SDL_RenderFillRects(m_renderer, m_pieces.data(), static_cast<int>(m_pieces.size()));
}

// The surface the software renderer draws into, when this renderer may write to it itself: 32-bit
// pixels in the layouts written here, no locking, the whole surface as the renderer's output.
SDL_Surface* Renderer::DirectTarget() const {
    if (!m_software) return nullptr;
    SDL_Surface* s = m_surface;
    if (!s)
        if (SDL_Window* window = SDL_RenderGetWindow(m_renderer)) s = SDL_GetWindowSurface(window);
    if (!s || !s->pixels || SDL_MUSTLOCK(s)) return nullptr;
    // 8 bits of red, green and blue from the top (and opacity above them, or nothing).
    const SDL_PixelFormat& f = *s->format;
    if (f.BitsPerPixel != 32 || f.Rmask != 0x00FF0000u || f.Gmask != 0x0000FF00u || f.Bmask != 0x000000FFu ||
        (f.Amask != 0 && f.Amask != 0xFF000000u))
        return nullptr;
    if (s->w != m_viewport.pixelWidth || s->h != m_viewport.pixelHeight) return nullptr;
    // Whatever the renderer still holds queued is drawn first.
    SDL_RenderFlush(m_renderer);
    return s;
}

// Disjoint pieces (a translucent fill blends once everywhere): what lies above and below an
// occluder, then what lies beside it within its rows.
void Renderer::VisiblePieces(const SDL_Rect& r, size_t k) {
    for (; k < m_occluders.size(); ++k) {
        const SDL_Rect& o = m_occluders[k];
        if (!Intersects(r, o)) continue;
        if (Contains(o, r)) return;
        if (m_pieces.size() >= kMaxPieces) break;  // painting some hidden pixels costs less than more pieces
        const int y0 = std::max(r.y, o.y), y1 = std::min(r.y + r.h, o.y + o.h);
        if (o.y > r.y) VisiblePieces({r.x, r.y, r.w, o.y - r.y}, k + 1);
        if (r.y + r.h > y1) VisiblePieces({r.x, y1, r.w, r.y + r.h - y1}, k + 1);
        if (o.x > r.x) VisiblePieces({r.x, y0, o.x - r.x, y1 - y0}, k + 1);
        if (r.x + r.w > o.x + o.w) VisiblePieces({o.x + o.w, y0, r.x + r.w - (o.x + o.w), y1 - y0}, k + 1);
        return;
    }
    m_pieces.push_back(r);
}

bool Renderer::Hidden(const SDL_Rect& r) const {
    const SDL_Rect shown = Intersection(r, m_clip);
    if (shown.w <= 0) return true;
    for (const SDL_Rect& o : m_occluders)
        if (Contains(o, shown)) return true;
    return false;
}

Renderer::~Renderer() {
    for (auto& d : m_discs) SDL_DestroyTexture(d.texture);
    for (auto& [name, texture] : m_sprites)
        if (texture) SDL_DestroyTexture(texture);
}

Color Renderer::BackdropColor(const Node* root, Vec2 design, Color fallback) {
    double r = fallback.r, g = fallback.g, b = fallback.b;
    auto covers = [&](const Node& n) {
        const ImageWidget* image = n.Image();
        if (!image || image->color.a == 0 || !n.ActiveInHierarchy()) return false;
        const Vec2 at = n.WorldPosition();
        const float scale = n.WorldScale();
        const float halfW = n.Size().x * scale / 2, halfH = n.Size().y * scale / 2;
        return at.x - halfW <= 0.5f && at.y - halfH <= 0.5f && at.x + halfW >= design.x - 0.5f &&
               at.y + halfH >= design.y - 0.5f;
    };
    auto over = [&](const Color& c) {
        const double a = c.a / 255.0;
        r = c.r * a + r * (1 - a);
        g = c.g * a + g * (1 - a);
        b = c.b * a + b * (1 - a);
    };
    if (root && root->ActiveSelf())
        for (const auto& group : root->Children()) {
            if (!group->ActiveSelf()) continue;
            for (const auto& form : group->Children()) {
                if (!form->ActiveSelf()) continue;
                if (covers(*form)) over(form->Image()->color);
                for (const auto& child : form->Children())
                    if (covers(*child)) over(child->Image()->color);
            }
        }
    auto byte = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
    return Color{byte(r), byte(g), byte(b), 255};
}

void Renderer::SetColors(Color letterbox, Color designBackground) {
    m_letterbox = letterbox;
    m_background = designBackground;
}

SDL_Rect Renderer::DesignRect(const Viewport& viewport) const {
    SDL_Rect design{0, 0, 0, 0};
    if (viewport.Empty()) return design;
    const Vec2 topLeft = viewport.ToPixels({0, 0});
    const Vec2 bottomRight = viewport.ToPixels(viewport.design);
    design = {static_cast<int>(std::lround(topLeft.x)), static_cast<int>(std::lround(topLeft.y)), 0, 0};
    design.w = static_cast<int>(std::lround(bottomRight.x)) - design.x;
    design.h = static_cast<int>(std::lround(bottomRight.y)) - design.y;
    if (design.w <= 0 || design.h <= 0) design = {0, 0, 0, 0};
    return design;
}

void Renderer::Draw(const Node* root, const Viewport& viewport) {
    m_stats = {};
    m_viewport = viewport;
    m_design = DesignRect(viewport);
    List(root);
    m_target = DirectTarget();
    Paint({0, 0, viewport.pixelWidth, viewport.pixelHeight});
    Remember();
}

void Renderer::DrawChanges(const Node* root, const Viewport& viewport, std::vector<SDL_Rect>& areas) {
    areas.clear();
    m_stats = {};
    m_viewport = viewport;
    m_design = DesignRect(viewport);
    List(root);
    const SDL_Rect window{0, 0, viewport.pixelWidth, viewport.pixelHeight};
    const bool full =
        !m_valid || !m_software || viewport.pixelWidth != m_drawnViewport.pixelWidth ||
        viewport.pixelHeight != m_drawnViewport.pixelHeight || viewport.scale != m_drawnViewport.scale ||
        viewport.offsetX != m_drawnViewport.offsetX || viewport.offsetY != m_drawnViewport.offsetY ||
        !(m_letterbox == m_drawnLetterbox) || !(m_background == m_drawnBackground);
    m_areas.clear();
    bool reordered = false;
    if (!full) {
        // This picture's items by key, matched against the last picture's.
        ListByKey(m_current);
        m_currentListed = true;
        m_matched.assign(m_items.size(), -1);
        size_t i = 0, j = 0;
        while (i < m_current.size() || j < m_drawn.size()) {
            if (j == m_drawn.size() || (i < m_current.size() && m_current[i].key < m_drawn[j].key)) {
                AddArea(m_current[i++].bounds);  // appeared
            } else if (i == m_current.size() || m_drawn[j].key < m_current[i].key) {
                AddArea(m_drawn[j++].bounds);  // went
            } else {
                const Drawn& now = m_current[i++];
                const Drawn& was = m_drawn[j++];
                m_matched[static_cast<size_t>(now.index)] = was.index;
                const SDL_Rect& a = now.bounds;
                const SDL_Rect& b = was.bounds;
                if (now.look != was.look || a.x != b.x || a.y != b.y || a.w != b.w || a.h != b.h) {
                    AddArea(a);
                    AddArea(b);
                }
            }
        }
        // Items that kept their look but changed places in the order: everything again.
        int last = -1;
        for (int was : m_matched) {
            if (was < 0) continue;
            if (was < last) {
                reordered = true;
                break;
            }
            last = was;
        }
    }
    if (full || reordered) {
        m_areas.assign(1, window);
    } else {
        MergeAreas();
        double changed = 0;
        for (const SDL_Rect& r : m_areas) changed += static_cast<double>(r.w) * r.h;
        if (changed > kFullRepaintShare * static_cast<double>(window.w) * window.h) m_areas.assign(1, window);
    }
    m_target = m_areas.empty() ? nullptr : DirectTarget();
    for (const SDL_Rect& r : m_areas) {
        Paint(r);
        areas.push_back(r);
    }
    Remember();
}

void Renderer::AddArea(const SDL_Rect& r) {
    if (r.w > 0 && r.h > 0) m_areas.push_back(r);
}

// Makes the areas disjoint (a translucent block painted twice would blend twice), grows each to take
// whole every scaled or turned item that reaches into it, and keeps their number small: while there
// are too many, the two whose union adds the fewest pixels become one.
void Renderer::MergeAreas() {
    const SDL_Rect window{0, 0, m_viewport.pixelWidth, m_viewport.pixelHeight};
    for (SDL_Rect& r : m_areas) r = Intersection(r, window);
    m_areas.erase(std::remove_if(m_areas.begin(), m_areas.end(), [](const SDL_Rect& r) { return r.w <= 0; }),
                  m_areas.end());
    m_wholeItems.clear();
    for (const Item& item : m_items)
        if (item.whole) m_wholeItems.push_back(item.bounds);
    for (bool changed = true; changed;) {
        changed = false;
        for (SDL_Rect& r : m_areas)
            for (const SDL_Rect& whole : m_wholeItems)
                if (Intersects(whole, r) && !Contains(r, whole)) {
                    r = Union(r, whole);
                    changed = true;
                }
        for (size_t i = 0; i < m_areas.size(); ++i)
            for (size_t j = i + 1; j < m_areas.size();) {
                if (Intersects(m_areas[i], m_areas[j])) {
                    m_areas[i] = Union(m_areas[i], m_areas[j]);
                    m_areas.erase(m_areas.begin() + static_cast<long>(j));
                    j = i + 1;  // the grown area may now reach areas already passed
                    changed = true;
                } else {
                    ++j;
                }
            }
        if (changed || m_areas.size() <= kMaxAreas) continue;
        size_t bi = 0, bj = 1;
        double best = -1;
        for (size_t i = 0; i < m_areas.size(); ++i)
            for (size_t j = i + 1; j < m_areas.size(); ++j) {
                const SDL_Rect u = Union(m_areas[i], m_areas[j]);
                const double added = static_cast<double>(u.w) * u.h -
                                     static_cast<double>(m_areas[i].w) * m_areas[i].h -
                                     static_cast<double>(m_areas[j].w) * m_areas[j].h;
                if (best < 0 || added < best) best = added, bi = i, bj = j;
            }
        m_areas[bi] = Union(m_areas[bi], m_areas[bj]);
        m_areas.erase(m_areas.begin() + static_cast<long>(bj));
        changed = true;
    }
}

void Renderer::ListByKey(std::vector<Drawn>& out) const {
    out.clear();
    for (size_t i = 0; i < m_items.size(); ++i)
        out.push_back({m_items[i].key, m_items[i].look, m_items[i].bounds, static_cast<int>(i)});
    std::sort(out.begin(), out.end(), [](const Drawn& a, const Drawn& b) { return a.key < b.key; });
}

void Renderer::Remember() {
    if (m_currentListed)  // this picture by key, as compared with the last one
        std::swap(m_drawn, m_current);
    else
        ListByKey(m_drawn);
    m_drawnViewport = m_viewport;
    m_drawnLetterbox = m_letterbox;
    m_drawnBackground = m_background;
    m_valid = true;
}

void Renderer::List(const Node* root) {
    m_items.clear();
    m_currentListed = false;
    m_entriesKept = false;
    if (!root || m_design.w <= 0) return;
    // A string rendered while listing may have pushed out one listed before it.
    const uint64_t dropped = m_text.Dropped();
    // The root's own transform is its local one.
    Xform none;
    none.pos = {0, 0};
    if (const Node* parent = root->Parent()) {
        none.pos = parent->WorldPosition();
        none.scale = parent->WorldScale();
        none.rotation = parent->WorldRotation();
    }
    ListNode(*root, none);
    m_entriesKept = m_text.Dropped() == dropped;
}

void Renderer::ListNode(const Node& node, const Xform& parent) {
    if (!node.ActiveSelf() || node.IsDestroyed()) return;
    ++m_stats.nodes;
    Xform x;
    x.pos = parent.pos + Rotate(node.LocalPosition() * parent.scale, parent.rotation);
    x.scale = parent.scale * node.Scale();
    x.rotation = parent.rotation + node.Rotation();

    if (const ImageWidget* image = node.Image()) {
        Color c = image->color;
        if (const ButtonWidget* b = node.Button(); b && (!b->interactable || b->held))
            c = Tint(c, kDisabledTint);
        if (c.a > 0) ListBlock(node, x, c);
    }
    if (const TextWidget* text = node.Text(); text && !text->text.empty() && text->color.a > 0)
        ListText(node, x, *text);
    for (const auto& child : node.Children()) ListNode(*child, x);
}

// The same geometry as DrawBlock, without drawing.
Digest Renderer::PlaceDigest(const Xform& x, float width) {
    Digest d;
    d.F(x.pos.x);
    d.F(x.pos.y);
    d.F(x.scale);
    d.F(x.rotation);
    d.F(width);
    return d;
}

void Renderer::ListBlock(const Node& node, const Xform& x, Color color) {
    const ImageWidget& image = *node.Image();
    const Vec2 size = node.Size();
    const float k = std::fabs(x.scale) * m_viewport.scale;
    const Vec2 half{std::fabs(size.x) * k * 0.5f, std::fabs(size.y) * k * 0.5f};
    if (half.x < 0.25f || half.y < 0.25f) return;
    const Vec2 centre = m_viewport.ToPixels(x.pos);
    Item item{&node, x,   reinterpret_cast<uintptr_t>(&node) * 2, 0, {}, {0, 0, 0, 0}, {0, 0, 0, 0},
              false, true};
    Digest d = PlaceDigest(x, size.x);
    d.F(size.y);
    d.F(image.cornerRadius);
    d.C(color);
    d.S(image.sprite);
    if (!image.sprite.empty() && Sprite(image.sprite)) {
        item.bounds = TurnedBounds(centre, half, x.rotation);
    } else {
        if (QuarterTurned(x.rotation)) {
            item.bounds = UprightPixels(centre, UprightHalf(half, x.rotation));
            const int x0 = item.bounds.x, y0 = item.bounds.y, w = item.bounds.w, hh = item.bounds.h;
            if (w <= 0 || hh <= 0) return;
            item.whole = false;
            if (color.a == 255) {
                const float rf = std::clamp(image.cornerRadius * k, 0.0f, std::min(half.x, half.y));
                const int r = CornerPixels(rf, w, hh);
                // The block's middle band and middle column, both painted opaque (the larger first).
                const SDL_Rect band{x0, y0 + r, w, hh - 2 * r}, column{x0 + r, y0, w - 2 * r, hh};
                item.cover = w >= hh ? band : column;
                if (r > 0) item.cover2 = w >= hh ? column : band;
            }
        } else {
            item.bounds = TurnedBounds(centre, half, x.rotation);
        }
    }
    item.bounds = Intersection(item.bounds, m_design);
    if (item.bounds.w <= 0) return;
    item.cover = Intersection(item.cover, m_design);
    item.cover2 = Intersection(item.cover2, m_design);
    item.look = d.h;
    m_items.push_back(item);
}

// The same geometry as DrawText, without drawing.
void Renderer::ListText(const Node& node, const Xform& x, const TextWidget& text) {
    const Vec2 size = node.Size();
    if (std::fabs(x.scale) < 1e-3f) return;
    const bool moving = TweenEngine::IsScaling(&node);
    const TextCache::Entry* e = TextRendering(m_text, m_viewport, size, text, x.scale, x.rotation, moving);
    if (!e || !e->texture) return;
    const TextPlace p = PlaceText(m_viewport, x.pos, x.scale, x.rotation, moving, size, text.align, *e);
    Item item{&node, x,   reinterpret_cast<uintptr_t>(&node) * 2 + 1, 0, {}, {0, 0, 0, 0}, {0, 0, 0, 0},
              true,  true};
    item.entry = e;
    item.moving = moving;
    if (p.unscaled) {
        item.bounds = p.straight;
        item.whole = false;
    } else {
        item.bounds = TurnedBounds(p.centre, {p.w * 0.5f, p.h * 0.5f}, x.rotation);
    }
    item.bounds = Intersection(item.bounds, m_design);
    if (item.bounds.w <= 0) return;
    Digest d = PlaceDigest(x, size.x);
    d.S(text.text);
    d.F(text.fontSize);
    d.C(text.color);
    d.U(static_cast<uint64_t>(text.align) * 4 + (text.bold ? 2 : 0) + (moving ? 1 : 0));
    item.look = d.h;
    m_items.push_back(item);
}

// Paints one area of the window: letterbox, the design's page where nothing opaque covers it, and
// every item reaching into the area, in order.
void Renderer::Paint(const SDL_Rect& area) {
    SDL_RenderSetClipRect(m_renderer, nullptr);
    m_occluders.clear();
    m_clip = area;
    const Color letterbox{m_letterbox.r, m_letterbox.g, m_letterbox.b, 255};
    const SDL_Rect& design = m_design;
    if (design.w <= 0 || design.h <= 0) {
        Fill(area, letterbox);
        return;
    }
    const int pw = m_viewport.pixelWidth, ph = m_viewport.pixelHeight;
    const SDL_Rect bands[4] = {{0, 0, pw, design.y},
                               {0, design.y + design.h, pw, ph - design.y - design.h},
                               {0, design.y, design.x, design.h},
                               {design.x + design.w, design.y, pw - design.x - design.w, design.h}};
    for (const SDL_Rect& band : bands) Fill(band, letterbox);
    const SDL_Rect clip = Intersection(design, area);
    if (clip.w <= 0) return;
    size_t first = 0;
    bool covered = false;
    if (m_skipHidden)
        for (size_t i = m_items.size(); i-- > 0;)
            if (Contains(m_items[i].cover, clip)) {
                first = i;
                covered = true;
                break;
            }
    // What each item paints opaque in the area hides whatever is painted before it there.
    m_covers.clear();
    if (m_skipHidden)
        for (size_t i = first; i < m_items.size(); ++i)
            for (const SDL_Rect* c : {&m_items[i].cover, &m_items[i].cover2})
                if (c->w > 0 && Intersects(*c, clip)) m_covers.push_back({i, Intersection(*c, clip)});
    m_clip = clip;
    if (!covered) {
        m_occluders.clear();
        for (const Cover& c : m_covers) m_occluders.push_back(c.rect);
        Fill(clip, {m_background.r, m_background.g, m_background.b, 255});
    }
    SDL_RenderSetClipRect(m_renderer, &clip);
    size_t later = 0;  // the first cover of an item after the one being painted
    for (size_t i = first; i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        if (!Intersects(item.bounds, clip)) continue;
        while (later < m_covers.size() && m_covers[later].index <= i) ++later;
        m_occluders.clear();
        const SDL_Rect reach = Intersection(item.bounds, clip);
        for (size_t c = later; c < m_covers.size(); ++c)
            if (Intersects(m_covers[c].rect, reach))
                m_occluders.push_back(Intersection(m_covers[c].rect, reach));
        if (Hidden(item.bounds)) continue;
        PaintItem(item);
    }
    m_occluders.clear();
    SDL_RenderSetClipRect(m_renderer, nullptr);
}

void Renderer::PaintItem(const Item& item) {
    const Node& node = *item.node;
    if (item.text) {
        DrawText(item.x, node.Size(), *node.Text(), m_entriesKept ? item.entry : nullptr, item.moving);
        return;
    }
    const ImageWidget& image = *node.Image();
    Color c = image.color;
    if (const ButtonWidget* b = node.Button(); b && (!b->interactable || b->held)) c = Tint(c, kDisabledTint);
    DrawBlock(item.x, node.Size(), image.cornerRadius, c, image.sprite);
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
    if (QuarterTurned(x.rotation)) {
        DrawAxisAlignedBlock(UprightPixels(centre, UprightHalf(half, x.rotation)), r, color);
        return;
    }
    Xform px = x;
    px.pos = centre;
    DrawRotatedBlock(px, half, r, color);
}

// Pixel-exact tiling: a middle column, two side bands and four quarter discs, all on whole pixels, so
// a translucent block is blended once everywhere.
void Renderer::DrawAxisAlignedBlock(const SDL_Rect& pixels, float radius, Color color) {
    const int x0 = pixels.x, y0 = pixels.y, w = pixels.w, h = pixels.h;
    const int x1 = x0 + w, y1 = y0 + h;
    if (w <= 0 || h <= 0) return;
    const int r = CornerPixels(radius, w, h);
    // Opaque fills need no blending (a plain fill is many times faster on the software renderer).
    SDL_Texture* disc = r > 0 ? Disc(2 * r, color) : nullptr;
    if (!disc) {
        Fill({x0, y0, w, h}, color);
        return;
    }
    Fill({x0 + r, y0, w - 2 * r, h}, color);
    if (h - 2 * r > 0) {
        Fill({x0, y0 + r, r, h - 2 * r}, color);
        Fill({x1 - r, y0 + r, r, h - 2 * r}, color);
    }
    SDL_SetTextureAlphaMod(disc, color.a);
    const SDL_Rect src[4] = {{0, 0, r, r}, {r, 0, r, r}, {0, r, r, r}, {r, r, r, r}};
    const SDL_Rect dst[4] = {{x0, y0, r, r}, {x1 - r, y0, r, r}, {x0, y1 - r, r, r}, {x1 - r, y1 - r, r, r}};
    for (int i = 0; i < 4; ++i)
        if (!Hidden(dst[i])) SDL_RenderCopy(m_renderer, disc, &src[i], &dst[i]);
}

// A turned block: a 4 x 4 grid of vertices whose corner cells sample the quarter discs and whose
// other cells sample the disc's opaque middle and edges.
void Renderer::DrawRotatedBlock(const Xform& x, Vec2 half, float radius, Color color) {
    const int diameter = std::max(2, static_cast<int>(std::lround(radius * 2)));
    SDL_Texture* disc = radius >= 0.5f ? Disc(diameter, color) : nullptr;
    if (disc) SDL_SetTextureAlphaMod(disc, 255);  // the vertices carry the opacity
    // A plain quad blends by the draw mode: set here, not left from whatever was drawn before.
    SDL_SetRenderDrawBlendMode(m_renderer, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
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

void Renderer::DrawText(const Xform& x, Vec2 size, const TextWidget& text, const TextCache::Entry* e,
                        bool moving) {
    if (std::fabs(x.scale) < 1e-3f) return;
    if (!e) e = TextRendering(m_text, m_viewport, size, text, x.scale, x.rotation, moving);
    if (!e || !e->texture) return;
    ++m_stats.texts;
    const TextPlace p = PlaceText(m_viewport, x.pos, x.scale, x.rotation, moving, size, text.align, *e);
    m_stats.textPixels += static_cast<double>(p.w) * p.h;
    SDL_SetTextureAlphaMod(e->texture, text.color.a);
    if (p.unscaled) {
        SDL_RenderCopy(m_renderer, e->texture, nullptr, &p.straight);
        return;
    }
    ++m_stats.scaledTexts;
    SDL_FRect dst{p.centre.x - p.w * 0.5f, p.centre.y - p.h * 0.5f, p.w, p.h};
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
    std::string why = "missing";
    SDL_Texture* t = nullptr;
    if (!path.empty()) {
        if (SDL_Surface* picture = LoadPng(path, why)) {
            t = SDL_CreateTextureFromSurface(m_renderer, picture);
            if (!t) why = SDL_GetError();
            SDL_FreeSurface(picture);
        }
    }
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    } else {
        Log::Warning("Picture '" + name + "' (" + asset + ") could not be loaded (" + why +
                     "); a plain block stands in");
    }
    m_sprites.emplace(name, t);
    return t;
}

}  // namespace numerge::platform::sdl
