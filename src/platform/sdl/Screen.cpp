#include "platform/sdl/Screen.h"

#include <algorithm>
#include <cstring>

#include "platform/engine/Arrangement.h"
#include "platform/engine/Engine.h"
#include "platform/engine/UIManager.h"
#include "platform/sdl/Digest.h"

namespace numerge::platform::sdl {

Screen::Screen(std::unique_ptr<Display> display) : m_display(std::move(display)) {
    m_text = std::make_unique<TextCache>(m_display->Renderer());
    m_text->LoadFont(TextCache::DefaultFontCandidates());
    m_renderer = std::make_unique<Renderer>(m_display->Renderer(), *m_text);
    m_renderer->SetSurface(m_display->Surface());
    // Comes last because it sets the text cache's budget and reads the display's size.
    UpdateSize();
}

Screen::~Screen() {
    // The caches hold textures of the display's renderer: they go first.
    m_renderer.reset();
    // Goes after the Renderer, which holds a reference to this cache.
    m_text.reset();
    m_display.reset();
}

void Screen::UpdateSize() {
    // A window shown through a texture makes its picture again at the new size, with a new
    // renderer: the caches of the old one go first.
    if (m_display->WillFollowWindowSize()) {
        m_renderer.reset();
        m_text.reset();
        m_display->FollowWindowSize();
        m_text = std::make_unique<TextCache>(m_display->Renderer());
        m_text->LoadFont(TextCache::DefaultFontCandidates());
        m_renderer = std::make_unique<Renderer>(m_display->Renderer(), *m_text);
        m_renderer->SetSurface(m_display->Surface());
        m_redraw = true;
    }
    int w = 0, h = 0;
    m_display->OutputSize(w, h);
    // Strings in the cache take at most half the bytes of the window's picture (1 MB at least).
    const size_t picture = static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)) * 4;
    m_text->SetByteBudget(std::max<size_t>(picture / 2, 1u << 20));
    // The game may turn to landscape for this shape: the arrangement first, then the fit.
    if (w > 0 && h > 0) Engine::SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
    Viewport v = Viewport::Fit(w, h, Arrangements::DesignSize());
    if (v.pixelWidth != m_viewport.pixelWidth || v.pixelHeight != m_viewport.pixelHeight) m_redraw = true;
    if (!(v.design == m_viewport.design)) m_redraw = true;
    m_viewport = v;
}

void Screen::TexturesLost() {
    m_text->Clear();
    // The old Renderer's disc and sprite textures go with it. Colours set through SetColors live
    // in that object too, so the new one starts with the defaults.
    auto renderer = std::make_unique<Renderer>(m_display->Renderer(), *m_text);
    renderer->SetSurface(m_display->Surface());
    m_renderer = std::move(renderer);
    m_redraw = true;
}

namespace {

void Visit(const Node& n, Digest& h) {
    if (!n.ActiveSelf() || n.IsDestroyed()) {
        // A hidden subtree adds a single 0, so changes inside it leave the digest alone while
        // showing it changes the digest.
        h.U(0);
        return;
    }
    h.F(n.LocalPosition().x);
    h.F(n.LocalPosition().y);
    h.F(n.Scale());
    h.F(n.Rotation());
    h.F(n.Size().x);
    h.F(n.Size().y);
    if (const ImageWidget* i = n.Image()) {
        h.C(i->color);
        h.F(i->cornerRadius);
        h.S(i->sprite);
    }
    if (const TextWidget* t = n.Text()) {
        h.S(t->text);
        h.F(t->fontSize);
        h.C(t->color);
        // Alignment and weight share one number without clashing: an align value of 1 gives 2 in
        // regular and 3 in bold.
        h.U(static_cast<uint64_t>(t->align) * 2 + (t->bold ? 1 : 0));
    }
    if (const ButtonWidget* b = n.Button()) h.U(b->interactable ? 3 : 4);
    h.U(n.ChildCount());
    for (const auto& c : n.Children()) Visit(*c, h);
}

}  // namespace

uint64_t Screen::Fingerprint(const Node* root) {
    Digest h;
    if (root) Visit(*root, h);
    return h.h;
}

bool Screen::DrawIfChanged() {
    if (!(m_viewport.design == Arrangements::DesignSize())) {  // the game turned the screen
        m_viewport = Viewport::Fit(m_viewport.pixelWidth, m_viewport.pixelHeight, Arrangements::DesignSize());
        m_redraw = true;
    }
    const uint64_t version = SceneGraph::Version();
    if (!m_redraw && version == m_drawnVersion) return false;
    if (m_redraw) m_renderer->Invalidate();
    // The bars beside the design frame the screen shown in its own colour.
    m_renderer->SetLetterbox(
        Renderer::BackdropColor(UIManager::UIRoot(), m_viewport.design, Renderer::kDefaultLetterbox));
    m_renderer->DrawChanges(UIManager::UIRoot(), m_viewport, m_areas);
    m_drawnVersion = version;
    m_redraw = false;
    if (m_areas.empty()) return false;  // touched, but it shows the same
    m_display->Present(m_areas);
    ++m_pictures;
    for (const SDL_Rect& r : m_areas)
        m_pixelsDrawn += static_cast<uint64_t>(r.w) * static_cast<uint64_t>(r.h);
    return true;
}

void Screen::Draw(const Node* root) {
    if (!(m_viewport.design == Arrangements::DesignSize())) {  // the game turned the screen
        m_viewport = Viewport::Fit(m_viewport.pixelWidth, m_viewport.pixelHeight, Arrangements::DesignSize());
        m_redraw = true;
    }
    if (!root) root = UIManager::UIRoot();
    m_renderer->SetLetterbox(Renderer::BackdropColor(root == UIManager::UIRoot() ? root : nullptr,
                                                     m_viewport.design, Renderer::kDefaultLetterbox));
    m_renderer->Draw(root, m_viewport);
    m_display->Present();
    m_drawnVersion = SceneGraph::Version();
    m_redraw = false;
    ++m_pictures;
    m_pixelsDrawn +=
        static_cast<uint64_t>(m_viewport.pixelWidth) * static_cast<uint64_t>(m_viewport.pixelHeight);
}

}  // namespace numerge::platform::sdl
