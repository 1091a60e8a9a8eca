#include "platform/sdl/Input.h"

#include <cmath>

#include "platform/Engine.h"

namespace numerge::platform::sdl {

void Input::UpdateSuspension() {
    Engine::SetSuspended(Suspended());
}

void Input::Release(const Press& press, float x, float y, const Viewport& viewport, Result& r) {
    if (viewport.Empty()) return;
    const float travelled = std::hypot(x - press.x, y - press.y) / viewport.scale;
    if (travelled > kTapSlop) return;
    auto design = viewport.ToDesign(x, y);
    if (!design) return;
    Engine::PostTap(*design);
    r.input = true;
}

Input::Result Input::Handle(const SDL_Event& e, const Viewport& viewport, float sx, float sy) {
    Result r;
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            r.quit = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            m_mouseDown = true;
            m_mouse = {static_cast<float>(e.button.x) * sx, static_cast<float>(e.button.y) * sy};
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !m_mouseDown)
                break;
            m_mouseDown = false;
            Release(m_mouse, static_cast<float>(e.button.x) * sx, static_cast<float>(e.button.y) * sy,
                    viewport, r);
            break;
        case SDL_FINGERDOWN:
            m_fingers[static_cast<int64_t>(e.tfinger.fingerId)] = {
                e.tfinger.x * static_cast<float>(viewport.pixelWidth),
                e.tfinger.y * static_cast<float>(viewport.pixelHeight)};
            break;
        case SDL_FINGERUP: {
            auto it = m_fingers.find(static_cast<int64_t>(e.tfinger.fingerId));
            if (it == m_fingers.end()) break;
            const Press press = it->second;
            m_fingers.erase(it);
            Release(press, e.tfinger.x * static_cast<float>(viewport.pixelWidth),
                    e.tfinger.y * static_cast<float>(viewport.pixelHeight), viewport, r);
            break;
        }
        case SDL_KEYDOWN: {
            if (e.key.repeat) break;
            const SDL_Keycode k = e.key.keysym.sym;
            Key key = Key::Other;
            if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) key = Key::Escape;
            if (k == SDLK_F11) key = Key::F11;
            if (k == SDLK_m) key = Key::M;
            if (key == Key::Other) break;
            Engine::PostKey(key);
            r.input = true;
            break;
        }
        case SDL_APP_WILLENTERBACKGROUND:
            m_background = true;
            UpdateSuspension();
            Engine::PostFocus(false);
            r.input = true;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            m_background = false;
            UpdateSuspension();
            Engine::PostFocus(true);
            r.input = r.redraw = true;
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            r.texturesLost = r.redraw = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    Engine::PostFocus(true);
                    r.input = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    Engine::PostFocus(false);
                    r.input = true;
                    m_mouseDown = false;  // a press that left with the focus is no tap
                    m_fingers.clear();
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    m_minimised = true;
                    UpdateSuspension();
                    r.input = true;
                    break;
                case SDL_WINDOWEVENT_HIDDEN:
                    m_hidden = true;
                    UpdateSuspension();
                    r.input = true;
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                    m_hidden = false;
                    UpdateSuspension();
                    r.input = r.redraw = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    m_minimised = false;
                    UpdateSuspension();
                    r.input = r.redraw = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    r.resized = r.redraw = true;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    r.redraw = true;
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    r.quit = true;
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return r;
}

}  // namespace numerge::platform::sdl
