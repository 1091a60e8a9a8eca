#pragma once
// Text for the renderer: one font family (the bundled one, or a system font when it is missing),
// opened once and set to each pixel size and style as a text needs it (one face holds the font's
// tables once, whatever the number of sizes on screen), and a cache of rendered strings in their colour
// (opacity is applied when drawn; untinted textures take the software renderer's fast blits). A steady frame
// finds every string in the cache and allocates nothing; the least recently used strings go when the cache is
// full.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/engine/TextFit.h"

namespace numerge::platform::sdl {

class TextCache {
public:
    struct Entry {
        SDL_Texture* texture = nullptr;  // null when the string could not be rendered
        int width = 0;
        int height = 0;
    };

    // At most `capacity` strings and `byteBudget` bytes of texture pixels.
    explicit TextCache(SDL_Renderer* renderer, size_t capacity = 384, size_t byteBudget = 6u << 20);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Takes the first candidate that opens as a font. False (and a warning naming the candidates)
    // when none does: texts are then not drawn.
    bool LoadFont(const std::vector<std::string>& candidates);
    bool HasFont() const { return !m_fontPath.empty(); }
    const std::string& FontPath() const { return m_fontPath; }

    // The rendered string fitted to its box: wrapWidth > 0 breaks lines between words to stay
    // within that many pixels, boxHeight > 0 keeps the lines within that height, and a text that
    // does not fit so is drawn smaller. Null without a font or for an empty string.
    const Entry* Get(std::string_view text, int pixelSize, bool bold, int wrapWidth, TextAlign align,
                     Color color, int boxHeight = 0);
    // How a text is fitted to a box of that many pixels (0: no limit on that side).
    FittedText Fit(std::string_view text, int pixelSize, bool bold, int boxWidth, int boxHeight);

    size_t Size() const { return m_entries.size(); }
    // A new budget of texture bytes; the least recently used strings go until the cache fits it.
    void SetByteBudget(size_t bytes);
    size_t ByteBudget() const { return m_byteBudget; }
    size_t TextureBytes() const { return m_bytes; }
    // Textures made since start: a steady frame adds none.
    uint64_t TexturesMade() const { return m_texturesMade; }
    // Strings dropped since start (entries handed out before stay valid while this stays the same).
    uint64_t Dropped() const { return m_dropped; }
    void Clear();

    // Candidate font files: the bundled font under the assets root, then common system fonts.
    static std::vector<std::string> DefaultFontCandidates();

private:
    struct Key {
        std::string_view text;
        int pixelSize = 0;
        bool bold = false;
        int wrapWidth = 0;
        int boxHeight = 0;
        TextAlign align = TextAlign::Center;
        uint32_t rgb = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Slot {
        std::string text;  // owns the characters the map's key points at
        Key key;
        Entry entry;
    };
    using Lru = std::list<Slot>;

    // The font set to that size and style; null without one.
    TTF_Font* FontAt(int pixelSize, bool bold);
    void CloseFont();

    static size_t Bytes(const Entry& e);
    void DropOldest();
    Entry Render(std::string_view text, const Key& key);

    SDL_Renderer* m_renderer;
    size_t m_capacity;
    size_t m_byteBudget;
    size_t m_bytes = 0;
    std::string m_fontPath;
    TTF_Font* m_font = nullptr;  // at m_fontSize, bold or not
    int m_fontSize = 0;
    bool m_fontBold = false;
    Lru m_lru;  // most recently used first
    std::unordered_map<Key, Lru::iterator, KeyHash> m_entries;
    std::string m_scratch;  // null-terminated copy of a string being rendered
    std::string m_measure;  // null-terminated copy of a line being measured
    uint64_t m_texturesMade = 0;
    uint64_t m_dropped = 0;
    bool m_ttfStarted = false;
    bool m_warnedRender = false;
};

}  // namespace numerge::platform::sdl
