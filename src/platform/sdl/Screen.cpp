#include "platform/sdl/Screen.h"

#include "platform/Engine.h"
#include "platform/UIForm.h"

namespace numerge::platform::sdl {

Screen::Screen(std::unique_ptr<Display> display) : m_display(std::move(display)) {
    m_text = std::make_unique<TextCache>(m_display->Renderer());
    m_text->LoadFont(TextCache::DefaultFontCandidates());
    m_renderer = std::make_unique<Renderer>(m_display->Renderer(), *m_text);
    UpdateSize();
}

Screen::~Screen() {
    // The caches hold textures of the display's renderer: they go first.
    m_renderer.reset();
    m_text.reset();
    m_display.reset();
}

void Screen::UpdateSize() {
    int w = 0, h = 0;
    m_display->OutputSize(w, h);
    Viewport v = Viewport::Fit(w, h);
    if (v.pixelWidth != m_viewport.pixelWidth || v.pixelHeight != m_viewport.pixelHeight) m_redraw = true;
    m_viewport = v;
    if (w > 0 && h > 0) Engine::SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
}

void Screen::TexturesLost() {
    m_text->Clear();
    auto renderer = std::make_unique<Renderer>(m_display->Renderer(), *m_text);
    m_renderer = std::move(renderer);
    m_redraw = true;
}

bool Screen::DrawIfChanged() {
    if (!m_redraw && SceneGraph::Version() == m_drawnVersion) return false;
    Draw(nullptr);
    return true;
}

void Screen::Draw(const Node* root) {
    m_renderer->Draw(root ? root : UIManager::UIRoot(), m_viewport);
    m_display->Present();
    m_drawnVersion = SceneGraph::Version();
    m_redraw = false;
    ++m_pictures;
}

}  // namespace numerge::platform::sdl
