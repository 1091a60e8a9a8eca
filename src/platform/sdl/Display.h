#pragma once
// Where the game is drawn: a resizable portrait window with its renderer, or an offscreen picture
// (software renderer on a memory surface, no video driver needed) for screenshots and tests.
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

namespace numerge::platform::sdl {

struct WindowOptions {
    int width = 0;  // 0: fit a 9:16 window into the desktop
    int height = 0;
    bool fullscreen = false;
    std::string title = "Numerge";
    std::string iconPath;  // PNG; empty or unreadable: the system's default icon
    bool hidden = false;   // made hidden, shown by Show() (once its remembered place is restored)
};

// Where a window stands on the desktop: its windowed size and place (kept while it is fullscreen)
// and whether it is fullscreen.
struct WindowPlace {
    int x = 0, y = 0;
    int width = 0, height = 0;
    bool fullscreen = false;
};

// The desktop's usable area in the units windows are sized in, from an area reported in pixels
// (`reportedInPixels`) on an output of that many pixels per unit.
SDL_Rect UsableInWindowUnits(SDL_Rect usable, float pixelsPerUnit, bool reportedInPixels);

// A window size asked for, made to fit an area: when it is larger, both sides shrink alike, so the
// window keeps the shape asked for (a 9:16 window stays 9:16 on a short desktop).
void FitShape(int& width, int& height, int areaWidth, int areaHeight);

// The largest side of a window icon handed to the window system: an X server refuses a property as
// large as a 2048 x 2048 icon (BadLength), which ends the program.
constexpr int kMaxWindowIconSide = 256;
// The icon as the window system gets it: a picture larger than kMaxWindowIconSide on a side is
// scaled down (its shape kept) into a new surface; a smaller one is returned as it is. The caller
// frees what it gets when it is not `icon`; null when scaling fails.
SDL_Surface* WindowIcon(SDL_Surface* icon);

// True for the GL renderer strings of drivers that draw on the CPU (llvmpipe, softpipe, swrast).
bool IsSoftwareGl(const char* glRenderer);

class Display {
public:
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // A window on the current video driver. Null with a message in `error` when there is no display.
    static std::unique_ptr<Display> OpenWindow(const WindowOptions& options, std::string& error);
    // An offscreen picture of that many pixels.
    static std::unique_ptr<Display> Offscreen(int width, int height, std::string& error);

    SDL_Renderer* Renderer() const { return m_renderer; }
    SDL_Window* Window() const { return m_window; }
    bool IsOffscreen() const { return m_window == nullptr; }

    // Drawable size in pixels (larger than the window's size in points on high-DPI screens).
    void OutputSize(int& width, int& height) const;
    // Pixels per window point, to map mouse positions onto the drawable.
    void PointScale(float& x, float& y) const;
    void Present();
    // Shows only these areas of what was drawn since the last picture (the rest of the window
    // already shows it); renderers that do not keep their picture present all of it.
    void Present(const std::vector<SDL_Rect>& areas);
    void ToggleFullscreen();
    bool IsFullscreen() const;
    // Shows the window, with the picture drawn into it while it was hidden.
    void Show();
    // Shows, restores (when minimised) and raises the window, asking for the input focus.
    void Raise();
    // The window's place now (its windowed place when fullscreen).
    WindowPlace Place();
    // Puts the window at a remembered place, its size within the usable area of the desktop; a
    // place on no display is centred on the first one.
    void Restore(const WindowPlace& place);
    // A window size within the usable area of the first display (the whole size where SDL tells of
    // none), less the window's frame where the window system tells it, in the window system's
    // units; the shape asked for is kept.
    void ClampToUsable(int& width, int& height) const;
    // Once shown (when the window system has told the frame): a window whose frame would hang off
    // the usable area is made smaller, keeping its shape. True once the frame is known (a window
    // system may tell it only some events after the window appeared).
    bool FitFrame();
    // The usable area of a display in the window system's units (those of window sizes).
    bool UsableBounds(int index, SDL_Rect& usable) const;
    // Pixels drawn per unit of the window's size (2 on an output of scale 2; 1 offscreen).
    float PixelsPerUnit() const;
    // After a resize: true when the picture in memory had to be made again at the window's new
    // pixel size (the renderer is then a new one: whatever held its textures must drop them first,
    // see WillFollowWindowSize).
    bool FollowWindowSize();
    bool WillFollowWindowSize() const { return PictureSizeChanged(); }

    // Writes what was last drawn as a PNG. False with a message when it cannot.
    bool SavePng(const std::string& path, std::string& error) const;
    // The drawn picture when it is drawn in memory (offscreen, or a window shown through a texture);
    // null for a window that draws itself.
    SDL_Surface* Surface() const { return m_surface; }

    static constexpr int kMinWidth = 135;  // a window is never squeezed below a usable size
    static constexpr int kMinHeight = 240;

private:
    Display() = default;
    void DefaultWindowSize(int& w, int& h) const;
    bool MakeShownSurface(std::string& why);
    bool RemakeShownSurface();
    bool PictureSizeChanged() const;
    void ShowSurface(const SDL_Rect* areas, int count);

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;  // draws the picture (into m_surface when there is one)
    // Where a window shows a picture drawn in memory (Wayland without a GPU): a GL renderer and its
    // texture.
    SDL_Renderer* m_presenter = nullptr;
    SDL_Texture* m_texture = nullptr;
    SDL_Surface* m_surface = nullptr;
    bool m_videoStarted = false;
    WindowPlace m_windowed;  // the last windowed place, kept while fullscreen
};

}  // namespace numerge::platform::sdl
