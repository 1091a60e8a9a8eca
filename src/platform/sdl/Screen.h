#pragma once
// The picture of the game on a display: the open forms drawn through the renderer, fitted into the
// display with letterboxing, redrawn only where what is shown changed since the last picture (all of
// it when the display asks: resized, uncovered, textures lost) and presented only there. Forms often
// set a widget to the value it already has (a clock text each frame): a change of the scene graph's
// counter is confirmed against the look of everything visible before anything is painted.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sdl/Display.h"
#include "platform/sdl/Renderer.h"
#include "platform/sdl/TextCache.h"
#include "platform/sdl/Viewport.h"

namespace numerge::platform::sdl {

class Screen {
public:
    explicit Screen(std::unique_ptr<Display> display);
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Repaints and presents the parts of the forms' picture that changed since the last picture (all
    // of it when a redraw is pending); true when it drew.
    bool DrawIfChanged();
    // Draws and presents the subtree of root (the forms' root when null), whatever changed.
    void Draw(const Node* root = nullptr);
    void RequestRedraw() { m_redraw = true; }
    // The renderer's textures are gone (device reset): drop the caches and draw again.
    void TexturesLost();
    // Reads the display's size again and tells the engine (the forms fit themselves to it).
    void UpdateSize();

    Viewport CurrentViewport() const { return m_viewport; }
    Display& GetDisplay() { return *m_display; }
    Renderer& GetRenderer() { return *m_renderer; }
    TextCache& Text() { return *m_text; }
    uint64_t PicturesDrawn() const { return m_pictures; }
    // Pixels painted and presented since start (a full picture counts all of the window).
    uint64_t PixelsDrawn() const { return m_pixelsDrawn; }

    // A fingerprint of what the subtree shows: transforms, sizes, widgets of the visible nodes.
    static uint64_t Fingerprint(const Node* root);

private:
    std::unique_ptr<Display> m_display;
    std::unique_ptr<TextCache> m_text;
    std::unique_ptr<Renderer> m_renderer;
    Viewport m_viewport;
    uint64_t m_drawnVersion = 0;
    uint64_t m_pictures = 0;
    uint64_t m_pixelsDrawn = 0;
    std::vector<SDL_Rect> m_areas;
    bool m_redraw = true;
};

}  // namespace numerge::platform::sdl
