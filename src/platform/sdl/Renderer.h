#pragma once
// Draws the scene graph into an SDL renderer: rounded colour blocks (or tinted pictures), text, the
// nodes' scale and rotation, children in sibling order over their parent, hidden and destroyed
// subtrees skipped, everything clipped to the letterboxed design area. Buttons that are not usable
// have their own block dimmed, as a disabled button is shown.
//
// A picture is first listed (every block and string with the pixels it may touch and a digest of its
// look), then painted. DrawChanges compares the list with the last picture's and repaints only the
// areas where something appeared, went, moved or changed its look; within an area everything that
// reaches it is painted again in order, so the picture is the same as a full repaint. Whatever lies
// under what a later opaque block paints (its middle band and column) is not painted: the page under
// the board, the board under its cells. On the software renderer the fills are written into its
// surface directly, in the pixels its own fills would make.
#include <SDL.h>

#include <list>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/sdl/Digest.h"
#include "platform/sdl/TextCache.h"
#include "platform/sdl/Viewport.h"

namespace numerge::platform::sdl {

class Renderer {
public:
    struct Stats {
        int nodes = 0;           // visible nodes visited
        int blocks = 0;          // blocks and pictures drawn
        int texts = 0;           // strings drawn
        double blockPixels = 0;  // area covered by blocks and pictures
        double textPixels = 0;   // area covered by strings
        int scaledTexts = 0;     // strings drawn scaled or turned (the slower path)
        int directFills = 0;     // fills written into the software renderer's surface
    };

    // Neither the SDL renderer nor the text cache is owned; both must outlive this.
    Renderer(SDL_Renderer* renderer, TextCache& text);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the target to the letterbox colour, fills the design area and draws the subtree of root
    // (root included). A null root draws only the background.
    void Draw(const Node* root, const Viewport& viewport);
    // Repaints what changed since the last picture drawn on this target and puts the repainted areas
    // in `areas` (empty: nothing changed). Everything is painted on the first call, after a change of
    // the viewport or colours, after Invalidate(), on renderers that do not keep their picture
    // (GPU back buffers) and when the changes cover most of the window.
    void DrawChanges(const Node* root, const Viewport& viewport, std::vector<SDL_Rect>& areas);
    // The next DrawChanges paints everything (the target's pixels were lost or replaced).
    void Invalidate() { m_valid = false; }
    // Off: what opaque blocks hide is painted as well (the reference picture of the tests).
    void SetHiddenSkipping(bool on) { m_skipHidden = on; }
    // The memory surface a software renderer draws into, for drawing into it directly (a window's
    // surface is found through its window).
    void SetSurface(SDL_Surface* surface) { m_surface = surface; }
    bool KeepsPicture() const { return m_software; }

    void SetColors(Color letterbox, Color designBackground);
    void SetLetterbox(Color letterbox) { m_letterbox = letterbox; }
    // The colour the bars beside the design take: the screens' own backdrops, bottom to top (each
    // form's root and its first level of nodes with an image covering the whole design), each laid
    // over the ones beneath as its opacity says; `fallback` beneath them all.
    static Color BackdropColor(const Node* root, Vec2 design, Color fallback);
    static constexpr Color kDefaultLetterbox{46, 52, 64, 255};
    const Stats& LastStats() const { return m_stats; }
    TextCache& Text() { return m_text; }
    SDL_Renderer* Target() const { return m_renderer; }

    // Tint of a button's own block while it is not interactable (multiplied into its colour).
    static constexpr Color kDisabledTint{200, 200, 200, 128};

private:
    struct Xform {
        Vec2 pos;  // design coordinates
        float scale = 1;
        float rotation = 0;  // degrees, clockwise
    };

    // A block or string of the picture.
    struct Item {
        const Node* node;
        Xform x;
        uint64_t key;     // the node and what of it is drawn
        uint64_t look;    // digest of everything its pixels depend on
        SDL_Rect bounds;  // the pixels it may touch, within the design area
        SDL_Rect cover;   // pixels it paints opaque whatever lies beneath (may be empty)
        SDL_Rect cover2;  // more of them (a rounded block's middle column beside its middle band)
        bool text;
        bool whole;  // scaled or turned: repainted only whole (a clipped scaled copy samples otherwise)
        const TextCache::Entry* entry = nullptr;  // a string's rendering, while m_entriesKept
        bool moving = false;                      // a string whose scale changed since the last picture
    };
    struct Drawn {
        uint64_t key;
        uint64_t look;
        SDL_Rect bounds;
        int index;  // place in the picture's order
    };

    SDL_Rect DesignRect(const Viewport& viewport) const;
    void List(const Node* root);
    void ListNode(const Node& node, const Xform& parent);
    // Where an item stands and how wide it is: the start of every item's look.
    static Digest PlaceDigest(const Xform& x, float width);
    void ListBlock(const Node& node, const Xform& x, Color color);
    void ListText(const Node& node, const Xform& x, const TextWidget& text);
    void Paint(const SDL_Rect& area);
    void PaintItem(const Item& item);
    // True when nothing of `r` shows in the area being painted: outside it, or under what later
    // items paint opaque.
    bool Hidden(const SDL_Rect& r) const;
    // The parts of `r` that no occluder from the k-th on hides, into m_pieces.
    void VisiblePieces(const SDL_Rect& r, size_t k);
    // This picture's items sorted by key, for the comparison with the next one.
    void ListByKey(std::vector<Drawn>& out) const;
    void Remember();
    void AddArea(const SDL_Rect& r);
    void MergeAreas();
    void DrawBlock(const Xform& x, Vec2 size, float radius, Color color, const std::string& sprite);
    void DrawAxisAlignedBlock(const SDL_Rect& pixels, float radius, Color color);
    void DrawRotatedBlock(const Xform& x, Vec2 halfSize, float radius, Color color);
    // `e`: the string's rendering when known (else it is looked up).
    void DrawText(const Xform& x, Vec2 size, const TextWidget& text, const TextCache::Entry* e, bool moving);
    SDL_Texture* Disc(int diameter, Color color);
    void Fill(const SDL_Rect& rect, Color color);
    SDL_Surface* DirectTarget() const;
    SDL_Texture* Sprite(const std::string& name);

    SDL_Renderer* m_renderer;
    TextCache& m_text;
    Viewport m_viewport;
    Color m_letterbox = kDefaultLetterbox;
    Color m_background{242, 239, 233, 255};
    Stats m_stats;

    struct DiscSlot {
        int diameter;
        uint32_t rgb;
        SDL_Texture* texture;
    };
    std::list<DiscSlot> m_discs;  // discs in the blocks' colours, most recently used first
    std::map<std::string, SDL_Texture*, std::less<>> m_sprites;
    bool m_software = false;
    bool m_skipHidden = true;
    bool m_valid = false;  // the target holds the last picture listed in m_drawn
    // No string was dropped from the cache while the picture was listed: every listed rendering is held.
    bool m_entriesKept = false;
    SDL_Rect m_design{0, 0, 0, 0};
    Viewport m_drawnViewport;
    Color m_drawnLetterbox{0, 0, 0, 0};
    Color m_drawnBackground{0, 0, 0, 0};
    std::vector<Item> m_items;
    std::vector<Drawn> m_drawn;    // the last picture, by key
    std::vector<Drawn> m_current;  // this picture, by key
    bool m_currentListed = false;  // m_current holds this picture (it was compared with the last)
    std::vector<int> m_matched;    // per item: its place in the last picture, or -1
    std::vector<SDL_Rect> m_areas;
    std::vector<SDL_Rect> m_wholeItems;  // bounds of the scaled or turned items of this picture
    // While an area is painted: what later items paint opaque there (by the painter's order), the
    // part of them over the item being painted, and the pieces of a fill left to paint.
    struct Cover {
        size_t index;
        SDL_Rect rect;
    };
    std::vector<Cover> m_covers;
    std::vector<SDL_Rect> m_occluders;
    std::vector<SDL_Rect> m_pieces;
    SDL_Rect m_clip{0, 0, 0, 0};
    SDL_Surface* m_surface = nullptr;  // an offscreen renderer's surface
    SDL_Surface* m_target = nullptr;   // where opaque fills are written directly (this picture)
    std::vector<SDL_Vertex> m_vertices;
    std::vector<int> m_indices;
};

}  // namespace numerge::platform::sdl
