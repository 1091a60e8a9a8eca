#pragma once
// Draws the scene graph into an SDL renderer: rounded colour blocks (or tinted pictures), text, the
// nodes' scale and rotation, children in sibling order over their parent, hidden and destroyed
// subtrees skipped, everything clipped to the letterboxed design area. Buttons that are not usable
// have their own block dimmed, as a disabled button is shown.
#include <SDL.h>

#include <list>
#include <map>
#include <string>
#include <vector>

#include "platform/Node.h"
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
    };

    // Neither the SDL renderer nor the text cache is owned; both must outlive this.
    Renderer(SDL_Renderer* renderer, TextCache& text);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the target to the letterbox colour, fills the design area and draws the subtree of root
    // (root included). A null root draws only the background.
    void Draw(const Node* root, const Viewport& viewport);

    void SetColors(Color letterbox, Color designBackground);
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

    void DrawNode(const Node& node, const Xform& parent);
    void DrawBlock(const Xform& x, Vec2 size, float radius, Color color, const std::string& sprite);
    void DrawAxisAlignedBlock(const SDL_FRect& r, float radius, Color color);
    void DrawRotatedBlock(const Xform& x, Vec2 halfSize, float radius, Color color);
    void DrawText(const Xform& x, Vec2 size, const TextWidget& text);
    SDL_Texture* Disc(int diameter, Color color);
    void Fill(const SDL_Rect& rect, bool opaque);
    SDL_Texture* Sprite(const std::string& name);

    SDL_Renderer* m_renderer;
    TextCache& m_text;
    Viewport m_viewport;
    Color m_letterbox{46, 52, 64, 255};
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
    std::vector<SDL_Rect> m_strips;
    std::vector<SDL_Vertex> m_vertices;
    std::vector<int> m_indices;
};

}  // namespace numerge::platform::sdl
