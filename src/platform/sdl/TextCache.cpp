/*
 * Turns strings into SDL textures through one open font and keeps them in a list ordered by last
 * use, with a hash map for finding them. A request that misses goes from Get to Render, which has
 * Fit choose the lines and the size before it rasterises and uploads the text. The map's keys are
 * views into text owned by the list's slots, so a slot has to outlive its map entry. m_bytes
 * tracks the textures held by the list, and slots leave from its back when the count or the byte
 * budget is exceeded. Get returns null until LoadFont has succeeded.
 */
#include "platform/sdl/TextCache.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/services/Assets.h"
#include "platform/services/Log.h"

namespace numerge::platform::sdl {

namespace {

constexpr int kMinPixelSize = 2;
constexpr int kMaxPixelSize = 400;  // larger sizes would make textures beyond any screen
constexpr int kMaxTextureSide = 8192;

int WrappedAlign(TextAlign a) {
    switch (a) {
        case TextAlign::Left:
            return TTF_WRAPPED_ALIGN_LEFT;
        case TextAlign::Right:
            return TTF_WRAPPED_ALIGN_RIGHT;
        // Center leaves the switch, so the final return also covers a value outside the enum.
        case TextAlign::Center:
            break;
    }
    return TTF_WRAPPED_ALIGN_CENTER;
}

}  // namespace

// The text is hashed by its characters, so a key viewing the caller's string finds the one viewing
// a slot's copy. A field mixed in here must also take part in Key's equality, or equal keys could
// land in different buckets.
size_t TextCache::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<std::string_view>{}(k.text);
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(static_cast<size_t>(k.pixelSize));
    mix(static_cast<size_t>(k.wrapWidth));
    mix(static_cast<size_t>(k.boxHeight));
    // Bold adds 0 or 2 and the alignment a multiple of 4, so the two cannot overlap: bold with an
    // alignment value of 1 gives 6.
    mix(static_cast<size_t>(k.bold) * 2 + static_cast<size_t>(k.align) * 4);
    mix(k.rgb);
    return h;
}

TextCache::TextCache(SDL_Renderer* renderer, size_t capacity, size_t byteBudget)
    : m_renderer(renderer), m_capacity(std::max<size_t>(capacity, 8)), m_byteBudget(byteBudget) {
    if (TTF_Init() != 0) {  // counted: each cache starts and stops the library once
        Log::Warning(std::string("Text drawing is off: the font library did not start (") + TTF_GetError() +
                     ")");
        return;
    }
    m_ttfStarted = true;
    // Get makes room before it inserts, so the map stays within this reservation and does not
    // rehash while drawing.
    m_entries.reserve(m_capacity + 1);
}

TextCache::~TextCache() {
    // Textures go first and the font is closed before the library stops. The renderer must still
    // exist here, since the textures belong to it.
    Clear();
    CloseFont();
    if (m_ttfStarted) TTF_Quit();
}

std::vector<std::string> TextCache::DefaultFontCandidates() {
    return {
        Assets::PathOf("Assets/Pellago/Fonts/wqy-microhei.ttc"),
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
        "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
    };
}

bool TextCache::LoadFont(const std::vector<std::string>& candidates) {
    if (!m_ttfStarted) return false;
    std::string tried;
    for (const auto& path : candidates) {
        if (path.empty()) continue;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            tried += "\n  " + path + " (missing)";
            continue;
        }
        // Opened beside the current font, which stays in use until a candidate has opened.
        TTF_Font* probe = TTF_OpenFontIndex(path.c_str(), 32, 0);
        if (!probe) {
            tried += "\n  " + path + " (" + TTF_GetError() + ")";
            continue;
        }
        // The cached textures show the old font's glyphs, so they go together with it.
        Clear();
        CloseFont();
        m_font = probe;
        m_fontSize = 32;
        m_fontBold = false;
        m_fontPath = path;
        if (path != candidates.front())
            Log::Warning("The bundled font is missing; texts use " + path + tried);
        return true;
    }
    Clear();
    CloseFont();
    // HasFont looks at the path, not at m_font, so an empty path is what switches drawing off.
    m_fontPath.clear();
    Log::Warning("No usable font found; texts are not drawn. Tried:" + tried);
    return false;
}

void TextCache::CloseFont() {
    if (m_font) TTF_CloseFont(m_font);
    m_font = nullptr;
    m_fontSize = 0;
    m_fontBold = false;
}

// Size and style are changed only when they differ from the last ones set, so m_fontSize and
// m_fontBold must mirror the state of m_font.
TTF_Font* TextCache::FontAt(int pixelSize, bool bold) {
    if (!m_font) return nullptr;
    if (pixelSize != m_fontSize) {
        if (TTF_SetFontSize(m_font, pixelSize) != 0) {
            // Zero differs from any size of at least kMinPixelSize, so the next such request sets
            // the size again.
            m_fontSize = 0;  // unknown now: set again next time
            return nullptr;
        }
        m_fontSize = pixelSize;
    }
    if (bold != m_fontBold) {
        TTF_SetFontStyle(m_font, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
        m_fontBold = bold;
    }
    return m_font;
}

FittedText TextCache::Fit(std::string_view text, int pixelSize, bool bold, int boxWidth, int boxHeight) {
    pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
    if (!HasFont()) return {};
    // Text that cannot be measured counts as 0 wide. The copy is needed because a string_view need
    // not end in a null character; the member string keeps its storage between calls.
    auto width = [&](std::string_view line, int size) {
        TTF_Font* font = FontAt(size, bold);
        if (!font) return 0;
        m_measure.assign(line);
        int w = 0, h = 0;
        return TTF_SizeUTF8(font, m_measure.c_str(), &w, &h) == 0 ? w : 0;
    };
    auto lineHeight = [&](int size) {
        TTF_Font* font = FontAt(size, bold);
        return font ? TTF_FontLineSkip(font) : size;
    };
    // The callbacks switch the shared font to whatever size they are asked about, so afterwards it
    // may stand at another size than the one chosen.
    FittedText fit = FitText(text, pixelSize, boxWidth, boxHeight, width, lineHeight);
    fit.pixelSize = std::max(fit.pixelSize, kMinPixelSize);
    return fit;
}

TextCache::Entry TextCache::Render(std::string_view text, const Key& key) {
    Entry e;
    const FittedText fit = Fit(text, key.pixelSize, key.bold, key.wrapWidth, key.boxHeight);
    // Sets the size again, as measuring in Fit may have left the font at a different one.
    TTF_Font* font = FontAt(fit.pixelSize, key.bold);
    if (!font) return e;
    m_scratch = fit.Joined();
    SDL_Surface* surface = nullptr;
    // Each cast keeps the lowest byte: for 0x336699, the shift by 8 leaves 0x3366 and the green
    // becomes 0x66.
    const SDL_Color ink{static_cast<Uint8>(key.rgb >> 16), static_cast<Uint8>(key.rgb >> 8),
                        static_cast<Uint8>(key.rgb), 255};
    if (fit.lines.size() > 1) {
        // The lines are broken already; the font library only stacks them.
        TTF_SetFontWrappedAlign(font, WrappedAlign(key.align));
        // A wrap length of 0 breaks at newlines only.
        surface = TTF_RenderUTF8_Blended_Wrapped(font, m_scratch.c_str(), ink, 0);
    } else {
        // SDL_ttf refuses text of zero width, so a space takes the place of an empty string.
        surface = TTF_RenderUTF8_Blended(font, m_scratch.empty() ? " " : m_scratch.c_str(), ink);
    }
    if (surface && (surface->w > kMaxTextureSide || surface->h > kMaxTextureSide)) {
        SDL_FreeSurface(surface);
        surface = nullptr;
        // Sets the error text that the warning below reads, so both kinds of failure share one
        // report.
        SDL_SetError("the text is larger than %d pixels", kMaxTextureSide);
    }
    if (!surface) {
        // One warning in the cache's lifetime, however many strings fail.
        if (!m_warnedRender) {
            m_warnedRender = true;
            Log::Warning("A text could not be drawn (" + std::string(SDL_GetError()) + "): \"" +
                         std::string(text.substr(0, 40)) + "\"");
        }
        return e;
    }
    e.texture = SDL_CreateTextureFromSurface(m_renderer, surface);
    e.width = surface->w;
    e.height = surface->h;
    SDL_FreeSurface(surface);
    if (e.texture) {
        SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
        ++m_texturesMade;
    }
    return e;
}

// The returned pointer stays good until its slot is dropped, because list nodes do not move. A
// string that failed to render is cached too, with a null texture, so it is not tried again on
// every frame.
const TextCache::Entry* TextCache::Get(std::string_view text, int pixelSize, bool bold, int wrapWidth,
                                       TextAlign align, Color color, int boxHeight) {
    if (text.empty() || !HasFont()) return nullptr;
    // Clamped before the key is built, so requests for 400 and 500 pixels share one entry.
    pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
    wrapWidth = std::clamp(wrapWidth, 0, kMaxTextureSide);
    boxHeight = std::clamp(boxHeight, 0, kMaxTextureSide);
    const uint32_t rgb =
        (static_cast<uint32_t>(color.r) << 16) | (static_cast<uint32_t>(color.g) << 8) | color.b;
    // This key views the caller's text, so a hit copies no string.
    Key key{text, pixelSize, bold, wrapWidth, boxHeight, align, rgb};
    auto found = m_entries.find(key);
    if (found != m_entries.end()) {
        // Splicing relinks the node without moving it, so the iterators in the map and the entries
        // handed out stay valid.
        if (found->second != m_lru.begin()) m_lru.splice(m_lru.begin(), m_lru, found->second);
        return &found->second->entry;
    }
    if (m_entries.size() >= m_capacity) DropOldest();
    m_lru.emplace_front();
    Slot& slot = m_lru.front();
    slot.text.assign(text);
    // The stored key has to view the slot's own copy, as the caller's text may be gone after this
    // call.
    slot.key = Key{slot.text, pixelSize, bold, wrapWidth, boxHeight, align, rgb};
    slot.entry = Render(text, slot.key);
    m_bytes += Bytes(slot.entry);
    m_entries.emplace(slot.key, m_lru.begin());
    // Strings that changed (a clock's every second) age out; the new one always stays.
    while (m_bytes > m_byteBudget && m_lru.size() > 1) DropOldest();
    return &slot.entry;
}

size_t TextCache::Bytes(const Entry& e) {
    // Counts four bytes for a pixel: 200 x 50 takes 40000. An entry without a texture counts as 0,
    // whatever its width and height say.
    return e.texture ? static_cast<size_t>(e.width) * static_cast<size_t>(e.height) * 4 : 0;
}

void TextCache::SetByteBudget(size_t bytes) {
    m_byteBudget = bytes;
    while (m_bytes > m_byteBudget && !m_lru.empty()) DropOldest();
}

void TextCache::DropOldest() {
    Slot& old = m_lru.back();
    // The map entry goes while the slot is alive, because hashing and comparing the key read the
    // slot's text. The list must not be empty here.
    m_entries.erase(old.key);
    m_bytes -= Bytes(old.entry);
    if (old.entry.texture) SDL_DestroyTexture(old.entry.texture);
    m_lru.pop_back();
    ++m_dropped;
}

void TextCache::Clear() {
    // Counted before the list is emptied, so holders of entries can see from Dropped() that theirs
    // are gone.
    m_dropped += m_lru.size();
    m_entries.clear();
    for (auto& slot : m_lru)
        if (slot.entry.texture) SDL_DestroyTexture(slot.entry.texture);
    m_lru.clear();
    m_bytes = 0;
}

}  // namespace numerge::platform::sdl
