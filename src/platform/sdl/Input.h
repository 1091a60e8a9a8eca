#pragma once
// Turns SDL events into the engine's input: a mouse click or a finger tap becomes a tap at the design
// point where it was released (a press that slides away is no tap; taps in the letterbox are
// dropped), Escape / Android back, F11 and M become keys, focus changes are passed on, and a window
// that is minimised or hidden suspends game time until it is shown again.
#include <SDL.h>

#include <cstdint>
#include <map>

#include "platform/sdl/Viewport.h"

namespace numerge::platform::sdl {

class Input {
public:
    struct Result {
        bool quit = false;     // the window was closed: save and end
        bool redraw = false;   // the window's picture was lost or resized
        bool resized = false;  // the drawable size may have changed
        bool input = false;    // something reached the engine (a frame should run soon)
        bool texturesLost = false;
    };

    // `pointScale`: pixels per window point (high-DPI); `viewport` maps pixels to the design.
    Result Handle(const SDL_Event& event, const Viewport& viewport, float pointScaleX, float pointScaleY);

    ~Input();
    bool Suspended() const { return m_minimised || m_hidden || m_background; }
    // How far the left stick leans before it steps the cursor, and back before it steps again.
    static constexpr int kStickPress = 24000;
    static constexpr int kStickRelease = 12000;

    // A press travelling further than this (design units) before its release is not a tap.
    static constexpr float kTapSlop = 48.0f;

private:
    struct Press {
        float x, y;  // pixels
    };
    void UpdateSuspension();
    void Release(const Press& press, float x, float y, const Viewport& viewport, Result& r);
    void StickMoved(const SDL_ControllerAxisEvent& e, Result& r);

    bool m_mouseDown = false;
    Press m_mouse{0, 0};
    std::map<int64_t, Press> m_fingers;
    bool m_minimised = false;
    bool m_hidden = false;
    bool m_background = false;
    std::map<SDL_JoystickID, SDL_GameController*> m_controllers;  // opened as they come
    int m_stickLean[2] = {0, 0};                                  // -1, 0 or 1 on x and y
};

}  // namespace numerge::platform::sdl
