/*
 * Turns SDL events into taps, keys and focus changes posted to the engine, and hands back in
 * Result what the caller has to do itself: quit, resize, deal with lost textures, redraw or bring
 * a frame forward. Mouse and finger presses are remembered in window pixels and judged only when
 * they are released, so a release without its press does nothing. The keyboard, a controller's
 * buttons and its stick all end in Engine::PostKey. Background, minimised and hidden are separate
 * flags that reach the engine as one suspended state.
 */
#include "platform/sdl/Input.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/services/Log.h"

namespace numerge::platform::sdl {

// Has to run after each change of m_background, m_minimised or m_hidden; otherwise the engine
// would keep the state from before the event.
void Input::UpdateSuspension() {
    Engine::SetSuspended(Suspended());
}

// Makes a tap of a press and its release, both in pixels. The distance is divided by the scale, so
// the slop is the same in design units at any window size: a release 18 pixels across and 24 down
// from its press is 30 pixels away, which at scale 2 counts as 15. The tap lands where the pointer
// was released, not where it was pressed.
void Input::Release(const Press& press, float x, float y, const Viewport& viewport, Result& r) {
    if (viewport.Empty()) return;
    const float travelled = std::hypot(x - press.x, y - press.y) / viewport.scale;
    if (travelled > kTapSlop) return;
    auto design = viewport.ToDesign(x, y);
    // A point that has no place in the design gives no tap, and r.input stays as it was.
    if (!design) return;
    Engine::PostTap(*design);
    r.input = true;
}

namespace {

// Works on keycodes, which follow the keyboard layout, not on key positions. Several codes may
// share one Key, and Key::Other tells Handle to drop the press.
Key KeyOf(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_F11:
            return Key::F11;
        case SDLK_F1:
        case SDLK_HELP:
            return Key::F1;
        case SDLK_F10:
            return Key::F10;
        case SDLK_n:
            return Key::N;
        case SDLK_z:
            return Key::Z;
        case SDLK_SLASH:
        case SDLK_KP_DIVIDE:
        case SDLK_QUESTION:
            return Key::Slash;
        case SDLK_PAGEUP:
            return Key::PageUp;
        case SDLK_PAGEDOWN:
            return Key::PageDown;
        case SDLK_MENU:
        case SDLK_APPLICATION:
            return Key::Menu;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_1:
            return Key::Num1;
        case SDLK_2:
            return Key::Num2;
        case SDLK_3:
            return Key::Num3;
        case SDLK_4:
            return Key::Num4;
        case SDLK_5:
            return Key::Num5;
        case SDLK_6:
            return Key::Num6;
        case SDLK_7:
            return Key::Num7;
        case SDLK_m:
            return Key::M;
        case SDLK_p:
            return Key::P;
        case SDLK_r:
            return Key::R;
        case SDLK_h:
            return Key::H;
        case SDLK_q:
            return Key::Q;
        case SDLK_w:
            return Key::W;
        case SDLK_a:
            return Key::A;
        case SDLK_s:
            return Key::S;
        case SDLK_d:
            return Key::D;
        default:
            return Key::Other;
    }
}

// A game controller's buttons are the keys a desk player presses: the D-pad the arrows (the cursor
// and the focus ring), A Return (tap or press), B Escape (back), Start P (pause), the shoulders the
// previous and next prop.
Key KeyOfButton(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return Key::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return Key::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return Key::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return Key::Right;
        case SDL_CONTROLLER_BUTTON_A:
            return Key::Return;
        case SDL_CONTROLLER_BUTTON_B:
            return Key::Escape;
        case SDL_CONTROLLER_BUTTON_START:
            return Key::P;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return Key::PropPrev;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return Key::PropNext;
        default:
            return Key::Other;
    }
}

// SDL may know no name for a controller and return null; null and empty both give the general
// words, so the log lines never build a string from a null pointer.
std::string ControllerName(SDL_GameController* c) {
    const char* name = c ? SDL_GameControllerName(c) : nullptr;
    return name && *name ? name : "game controller";
}

}  // namespace

Input::~Input() {
    for (auto& [id, controller] : m_controllers) SDL_GameControllerClose(controller);
}

void Input::StickMoved(const SDL_ControllerAxisEvent& e, Result& r) {
    // The left stick leans as the D-pad presses: one step each time it leaves the middle.
    if (e.axis != SDL_CONTROLLER_AXIS_LEFTX && e.axis != SDL_CONTROLLER_AXIS_LEFTY) return;
    // A reference, so the assignment below is remembered for the next event. The two axes are kept
    // apart: a stick pushed into a corner can send one key for each.
    int& lean = m_stickLean[e.axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 1];
    const int v = e.value;
    // Starts from the old lean, so a value between the release and press thresholds changes
    // nothing. A stick trembling around the press threshold therefore sends one key and not a
    // stream of them.
    int now = lean;
    if (v > kStickPress)
        now = 1;
    else if (v < -kStickPress)
        now = -1;
    else if (v > -kStickRelease && v < kStickRelease)
        now = 0;
    // A held stick keeps sending slightly different values; only a change of lean goes on. A jump
    // from one side straight to the other is a change too and sends the opposite key.
    if (now == lean) return;
    lean = now;
    // The return to the middle is stored but sends no key; storing it is what lets the next lean
    // count.
    if (now == 0) return;
    // SDL's vertical axis grows downwards, so a positive value is Down.
    const Key key = e.axis == SDL_CONTROLLER_AXIS_LEFTX ? (now > 0 ? Key::Right : Key::Left)
                                                        : (now > 0 ? Key::Down : Key::Up);
    Engine::PostKey(key, {});
    r.input = true;
}

// Mouse positions come in window points and are multiplied by sx and sy to get pixels; finger
// positions come as shares of the window and are multiplied by its pixel size. Both then meet in
// Release in the same unit.
Input::Result Input::Handle(const SDL_Event& e, const Viewport& viewport, float sx, float sy) {
    Result r;
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            r.quit = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL also reports touches as mouse events under this id. The finger events handle
            // them already, so without this test one touch could tap twice.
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
            // Each finger has its own entry, so several can be down at once. At a width of 800
            // pixels an x of 0.5 is stored as 400.
            m_fingers[static_cast<int64_t>(e.tfinger.fingerId)] = {
                e.tfinger.x * static_cast<float>(viewport.pixelWidth),
                e.tfinger.y * static_cast<float>(viewport.pixelHeight)};
            break;
        case SDL_FINGERUP: {
            auto it = m_fingers.find(static_cast<int64_t>(e.tfinger.fingerId));
            // The press may have been forgotten when the focus was lost.
            if (it == m_fingers.end()) break;
            // Copied first, because erasing the entry ends the life of what the iterator points
            // to.
            const Press press = it->second;
            m_fingers.erase(it);
            Release(press, e.tfinger.x * static_cast<float>(viewport.pixelWidth),
                    e.tfinger.y * static_cast<float>(viewport.pixelHeight), viewport, r);
            break;
        }
        case SDL_KEYDOWN: {
            const Key key = KeyOf(e.key.keysym.sym);
            // Leaves r.input unset, so a key without a meaning here does not bring the next frame
            // forward.
            if (key == Key::Other) break;
            // Held arrows and Tab repeat (the cursor and the ring glide); other keys act once.
            const bool repeats = key == Key::Left || key == Key::Right || key == Key::Up ||
                                 key == Key::Down || key == Key::Tab;
            if (e.key.repeat && !repeats) break;
            KeyMods mods;
            mods.ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
            mods.shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
            Engine::PostKey(key, mods);
            r.input = true;
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // For this event `which` is a device index, but for a removal it is the instance id.
            // The map is keyed by the instance id so that the removal finds its entry. A
            // controller that fails to open is passed over.
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
                if (m_controllers.count(id)) {
                    // SDL counts the opens of a controller, so this close undoes only the second
                    // one and the handle in the map stays open.
                    SDL_GameControllerClose(c);  // told twice (at start and as it was found)
                } else {
                    m_controllers[id] = c;
                    Log::Info("Game controller '" + ControllerName(c) + "' connected");
                }
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = m_controllers.find(e.cdevice.which);
            if (it == m_controllers.end()) break;
            // The name is read before the close, which may free the controller it belongs to.
            Log::Warning("The game controller '" + ControllerName(it->second) +
                         "' was disconnected; the keyboard and the mouse play on");
            SDL_GameControllerClose(it->second);
            m_controllers.erase(it);
            // The leans are shared by all controllers. One unplugged while leaning never reports
            // the middle, and the next lean the same way would be taken for no change.
            m_stickLean[0] = m_stickLean[1] = 0;
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN: {
            const Key key = KeyOfButton(e.cbutton.button);
            if (key == Key::Other) break;
            Engine::PostKey(key, {});
            r.input = true;
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            StickMoved(e.caxis, r);
            break;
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
            // Both are needed: the lost textures have to be dealt with, and the picture has to be
            // drawn again even if nothing in the game changed.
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
                    // Counts as input so that a frame runs soon; at its end the window's loop sees
                    // the suspension and picks the slower pace.
                    r.input = true;
                    break;
                case SDL_WINDOWEVENT_HIDDEN:
                    m_hidden = true;
                    UpdateSuspension();
                    r.input = true;
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                    // Clears only its own flag: being shown does not end a minimised state, which
                    // waits for the restore or maximise below.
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
                // SDL can send both size events for one resize; they set the same flags, so the
                // second adds nothing new.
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
