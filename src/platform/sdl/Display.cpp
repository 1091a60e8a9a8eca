#include "platform/sdl/Display.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/sdl/Png.h"
#include "platform/sdl/WaylandProbe.h"
#include "platform/services/Log.h"

namespace numerge::platform::sdl {

namespace {

constexpr int kMaxSide = 16384;

bool IsDriver(const char* name) {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && SDL_strcasecmp(driver, name) == 0;
}

bool Set(const char* name) {
    const char* v = SDL_getenv(name);
    return v && *v;
}

// What SDL will open its window on: the driver asked for (SDL_VIDEODRIVER), else X11 where there is
// an X display, else Wayland.
struct VideoChoice {
    bool mayBeX11 = false;
    std::string error;
};

VideoChoice ChooseVideoDriver() {
    VideoChoice choice;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool askedWayland = asked && SDL_strncasecmp(asked, "wayland", 7) == 0;
    const bool askedOther = asked && *asked && !askedWayland;
    const bool x11 = Set("DISPLAY");
    choice.mayBeX11 = askedOther ? SDL_strncasecmp(asked, "x11", 3) == 0 : !askedWayland && x11;
    if (!askedWayland && (askedOther || x11)) return choice;
    if (!askedWayland && !Set("WAYLAND_DISPLAY") && !Set("XDG_RUNTIME_DIR")) return choice;
    const WaylandProbe probe = ProbeWayland();
    if (!probe.reached || probe.missing.empty()) return choice;
    std::string lacks;
    for (const std::string& m : probe.missing) lacks += (lacks.empty() ? "" : ", ") + m;
    const std::string why = "the Wayland compositor offers no " + lacks + ", which the window needs";
    if (x11) {
        Log::Warning("The game window opens through X11: " + why);
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
        choice.mayBeX11 = true;
    } else {
        choice.error = "no display to open the window on (" + why + ")";
    }
    return choice;
}

}  // namespace

SDL_Rect UsableInWindowUnits(SDL_Rect usable, float pixelsPerUnit, bool reportedInPixels) {
    if (!reportedInPixels || pixelsPerUnit <= 1.0f) return usable;
    auto unit = [pixelsPerUnit](int v) { return static_cast<int>(static_cast<float>(v) / pixelsPerUnit); };
    return {unit(usable.x), unit(usable.y), unit(usable.w), unit(usable.h)};
}

float Display::PixelsPerUnit() const {
    if (!m_window) return 1;
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(m_window, &ww, &wh);
    SDL_GetWindowSizeInPixels(m_window, &pw, &ph);
    return ww > 0 && ph > 0 && pw > ww ? static_cast<float>(pw) / static_cast<float>(ww) : 1.0f;
}

// SDL 2.26 on Wayland tells the desktop in the output's own pixels where the compositor does not
// give its size in scaled units, while window sizes are scaled units: the desktop mode is then the
// output's native mode, the first of its list, although the window is drawn at more than a pixel
// per unit.
bool Display::UsableBounds(int index, SDL_Rect& usable) const {
    usable = {0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(index, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return false;
    const float ratio = PixelsPerUnit();
    bool inPixels = false;
    SDL_DisplayMode desktop{}, native{};
    if (ratio > 1.0f && IsDriver("wayland") && SDL_GetDesktopDisplayMode(index, &desktop) == 0 &&
        SDL_GetDisplayMode(index, 0, &native) == 0)
        inPixels = desktop.w == native.w && desktop.h == native.h && usable.w <= desktop.w;
    usable = UsableInWindowUnits(usable, ratio, inPixels);
    return usable.w > 0 && usable.h > 0;
}

void Display::DefaultWindowSize(int& w, int& h) const {
    SDL_Rect usable{0, 0, 0, 0};
    int height = 960;
    if (UsableBounds(0, usable)) height = std::min(height, usable.h * 9 / 10);
    height = std::max(height, Display::kMinHeight);
    h = height;
    w = height * 9 / 16;
}

Display::~Display() {
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_texture) SDL_DestroyTexture(m_texture);
    if (m_presenter) SDL_DestroyRenderer(m_presenter);
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_surface) SDL_FreeSurface(m_surface);
    if (m_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Wayland takes a window's pixels only through GL: the software renderer draws into a picture in
// memory of the window's size in pixels (as sharp as the output at any scale), and a GL renderer
// shows it, one texture a picture, so whatever GL there is has next to nothing to do.
bool Display::MakeShownSurface(std::string& why) {
    if (!m_presenter) {
        for (int i = 0; i < SDL_GetNumRenderDrivers() && !m_presenter; ++i) {
            SDL_RendererInfo info;
            if (SDL_GetRenderDriverInfo(i, &info) != 0 || SDL_strcasecmp(info.name, "software") == 0)
                continue;
            m_presenter = SDL_CreateRenderer(m_window, i, 0);
        }
        if (!m_presenter) return false;
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(m_presenter, &info) == 0)
            why += std::string(why.empty() ? "" : "; ") + "shown through " + info.name;
    }
    return RemakeShownSurface();
}

bool Display::RemakeShownSurface() {
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_texture) SDL_DestroyTexture(m_texture);
    if (m_surface) SDL_FreeSurface(m_surface);
    m_renderer = nullptr;
    m_texture = nullptr;
    m_surface = nullptr;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(m_presenter, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    w = std::min(w, kMaxSide);
    h = std::min(h, kMaxSide);
    m_surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    m_texture = SDL_CreateTexture(m_presenter, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (m_surface && m_texture) m_renderer = SDL_CreateSoftwareRenderer(m_surface);
    return m_renderer != nullptr;
}

bool Display::PictureSizeChanged() const {
    if (!m_presenter || !m_surface) return false;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(m_presenter, &w, &h) != 0) return false;
    return std::min(w, kMaxSide) != m_surface->w || std::min(h, kMaxSide) != m_surface->h;
}

bool Display::FollowWindowSize() {
    if (!PictureSizeChanged()) return false;
    if (!RemakeShownSurface())
        Log::Error(std::string("The window's picture could not be made at its new size (") + SDL_GetError() +
                   ")");
    return true;
}

void Display::ShowSurface(const SDL_Rect* areas, int count) {
    const SDL_Rect whole{0, 0, m_surface->w, m_surface->h};
    if (count == 0) {
        areas = &whole;
        count = 1;
    }
    SDL_RenderFlush(m_renderer);
    for (int i = 0; i < count; ++i) {
        SDL_Rect r;
        if (!SDL_IntersectRect(&areas[i], &whole, &r)) continue;
        const auto* pixels = static_cast<const Uint8*>(m_surface->pixels) +
                             static_cast<ptrdiff_t>(r.y) * m_surface->pitch + static_cast<ptrdiff_t>(r.x) * 4;
        SDL_UpdateTexture(m_texture, &r, pixels, m_surface->pitch);
    }
    SDL_RenderCopy(m_presenter, m_texture, nullptr, nullptr);
    SDL_RenderPresent(m_presenter);
}

// A graphics device the GL driver may drive in hardware (a DRM render node, or the proprietary
// driver's device). Without one, GL would run on the CPU (llvmpipe), slower than the software
// renderer and many times its memory.
static bool GraphicsDevicePresent() {
    for (const char* dev : {"/dev/dri/renderD128", "/dev/dri/renderD129", "/dev/dri/card0", "/dev/nvidiactl"})
        if (access(dev, R_OK | W_OK) == 0) return true;
    return false;
}

// Chooses the renderer before the window is made: what SDL_RENDER_DRIVER asks for, else the GPU
// when there is a graphics device, else the software one. True for the software renderer.
static bool SoftwareRendering(bool& asked) {
    const char* wanted = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    asked = wanted && *wanted;
#ifdef __EMSCRIPTEN__
    // In a browser the graphics card is reached through WebGL, where the browser has it.
    if (!asked || SDL_strcasecmp(wanted, "software") != 0) return false;
#endif
    if (asked ? SDL_strcasecmp(wanted, "software") != 0 : GraphicsDevicePresent()) return false;
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    return true;
}

// On X11 the software renderer's pixels go to the display directly (shared memory), not through
// GL. Wayland has no such way: there SDL must hand them over through a texture, so the hint stays
// unset (at 0 it would leave the window no renderer at all).
static void DirectFramebufferOnX11() {
    if (IsDriver("x11")) SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
}

SDL_Surface* WindowIcon(SDL_Surface* icon) {
    if (!icon || (icon->w <= kMaxWindowIconSide && icon->h <= kMaxWindowIconSide)) return icon;
    const double scale = static_cast<double>(kMaxWindowIconSide) / std::max(icon->w, icon->h);
    const int w = std::max(1, static_cast<int>(icon->w * scale + 0.5));
    const int h = std::max(1, static_cast<int>(icon->h * scale + 0.5));
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_Surface* source = SDL_ConvertSurfaceFormat(icon, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Rect to{0, 0, w, h};
    const bool scaled = source && SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE) == 0 &&
                        SDL_SoftStretchLinear(source, nullptr, out, &to) == 0;
    if (source) SDL_FreeSurface(source);
    if (!scaled) {
        SDL_FreeSurface(out);
        return nullptr;
    }
    return out;
}

bool IsSoftwareGl(const char* glRenderer) {
    if (!glRenderer) return false;
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (SDL_strcasestr(glRenderer, name)) return true;
    return false;
}

// The GL renderer string of an SDL renderer drawing through GL (its context is current), or null.
static const char* GlRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || SDL_strncasecmp(info.name, "opengl", 6) != 0)
        return nullptr;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    return getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
}

std::unique_ptr<Display> Display::OpenWindow(const WindowOptions& options, std::string& error) {
    std::unique_ptr<Display> d(new Display);
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    const VideoChoice choice = ChooseVideoDriver();
    if (!choice.error.empty()) {
        error = choice.error;
        return nullptr;
    }
    // The game reads keys, never typed text, but SDL's X11 driver opens the X input method all the
    // same, and that parses the locale's whole compose table (some 5,700 lines for UTF-8 locales, about
    // 10 ms of every start). An empty table costs nothing; a table the player named is kept. Only for
    // X11: on Wayland the keyboard's own library would report the empty table as an error.
    const bool emptyCompose = choice.mayBeX11 && !SDL_getenv("XCOMPOSEFILE");
    if (emptyCompose) ::setenv("XCOMPOSEFILE", "/dev/null", 0);
    bool askedRenderer = false;
    bool software = SoftwareRendering(askedRenderer);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (emptyCompose) ::unsetenv("XCOMPOSEFILE");
        error = std::string("no display to open the window on (") + SDL_GetError() + ")";
        return nullptr;
    }
    if (emptyCompose && !IsDriver("x11")) ::unsetenv("XCOMPOSEFILE");
    d->m_videoStarted = true;
    DirectFramebufferOnX11();
    // Without a display SDL falls back to a driver that shows nothing; the game would run unseen.
    // Those drivers are used only when asked for by name (SDL_VIDEODRIVER=offscreen for checks).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0) &&
        !(asked && SDL_strcasecmp(asked, driver) == 0)) {
        error = "no display to open the window on (SDL found only its '" + std::string(driver) + "' driver)";
        return nullptr;
    }
    // Made hidden at the smallest size first: its pixels per unit (an output scale of 2 on Wayland)
    // tell how the desktop's size reads in the units windows are sized in.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    d->m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   kMinWidth, kMinHeight, flags);
    if (!d->m_window) {
        error = std::string("the window could not be made (") + SDL_GetError() + ")";
        return nullptr;
    }
    SDL_SetWindowMinimumSize(d->m_window, kMinWidth, kMinHeight);
    int w = options.width, h = options.height;
    if (w <= 0 || h <= 0) d->DefaultWindowSize(w, h);
    const int askedW = w, askedH = h;
    d->ClampToUsable(w, h);
    if (w != askedW || h != askedH)
        Log::Info("Window " + std::to_string(askedW) + "x" + std::to_string(askedH) +
                  " is larger than the desktop; made " + std::to_string(w) + "x" + std::to_string(h));
    if (!options.fullscreen) {
        SDL_SetWindowSize(d->m_window, w, h);
        SDL_SetWindowPosition(d->m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    if (!options.iconPath.empty()) {
        std::string why;
        if (SDL_Surface* icon = LoadPng(options.iconPath, why)) {
            if (SDL_Surface* shown = WindowIcon(icon)) {
                SDL_SetWindowIcon(d->m_window, shown);
                if (shown != icon) SDL_FreeSurface(shown);
            }
            SDL_FreeSurface(icon);
        } else {
            Log::Warning("The window icon " + options.iconPath + " could not be loaded (" + why +
                         "); the system's default icon stands in");
        }
    }
    // The GPU where there is one (unless SDL_RENDER_DRIVER asks for another renderer); else the
    // software renderer, which repaints only what changed: a GL stack running on the CPU would cost
    // far more time, memory and threads than the game itself.
    std::string why = askedRenderer ? "asked for by SDL_RENDER_DRIVER" : software ? "no graphics device" : "";
    const bool wayland = IsDriver("wayland");
    if (software && wayland)
        d->MakeShownSurface(why);
    else
        d->m_renderer = SDL_CreateRenderer(
            d->m_window, -1,
            software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (d->m_renderer && !software && !askedRenderer) {
        const char* gl = GlRendererName(d->m_renderer);
        if (IsSoftwareGl(gl)) {
            why = std::string("the GL driver (") + gl + ") runs on the CPU";
            SDL_DestroyRenderer(d->m_renderer);
            d->m_renderer = nullptr;
        } else if (gl) {
            why = std::string("GL on ") + gl;
        }
    }
    if (!d->m_renderer && !(software && wayland)) {
#ifdef __EMSCRIPTEN__
        // A browser without WebGL: the software renderer's picture is put on the canvas as it is,
        // one pixel to one CSS pixel, so the canvas must not be sized in device pixels (the
        // picture would fill only its top-left part). The browser scales it to the screen.
        SDL_DestroyWindow(d->m_window);
        d->m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       w, h, flags & ~static_cast<Uint32>(SDL_WINDOW_ALLOW_HIGHDPI));
        if (!d->m_window) {
            error = std::string("the window could not be made (") + SDL_GetError() + ")";
            return nullptr;
        }
#endif
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        DirectFramebufferOnX11();
        if (why.empty()) why = "no accelerated renderer";
        if (wayland)
            d->MakeShownSurface(why);
        else
            d->m_renderer = SDL_CreateRenderer(d->m_window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!d->m_renderer) {
        error = std::string("no renderer for the window (") + SDL_GetError() + ")";
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(d->m_renderer, &info) == 0)
        Log::Info(std::string("Window ") + std::to_string(w) + "x" + std::to_string(h) + " on " +
                  (driver ? driver : "?") + ", renderer " + info.name +
                  (why.empty() ? "" : " (" + why + ")"));
    d->m_windowed = {0, 0, w, h, false};
    SDL_GetWindowPosition(d->m_window, &d->m_windowed.x, &d->m_windowed.y);
    if (!options.hidden) {
        SDL_ShowWindow(d->m_window);
        d->FitFrame();
    }
    return d;
}

void FitShape(int& width, int& height, int areaWidth, int areaHeight) {
    if (width <= 0 || height <= 0 || areaWidth <= 0 || areaHeight <= 0) return;
    if (width <= areaWidth && height <= areaHeight) return;
    // The side that runs out first takes the area's length; the other follows in whole units.
    const long long w = width, h = height;
    if (w * areaHeight >= h * areaWidth) {
        width = areaWidth;
        height = static_cast<int>(std::max(1LL, h * areaWidth / w));
    } else {
        height = areaHeight;
        width = static_cast<int>(std::max(1LL, w * areaHeight / h));
    }
}

void Display::ClampToUsable(int& width, int& height) const {
    SDL_Rect usable{0, 0, 0, 0};
    if (UsableBounds(0, usable)) {
        // The frame (title bar and borders) stands around the size asked for: it must fit too.
        int top = 0, left = 0, bottom = 0, right = 0;
        if (!m_window || SDL_GetWindowBordersSize(m_window, &top, &left, &bottom, &right) != 0)
            top = left = bottom = right = 0;
        FitShape(width, height, usable.w - left - right, usable.h - top - bottom);
    }
    width = std::clamp(width, kMinWidth, kMaxSide);
    height = std::clamp(height, kMinHeight, kMaxSide);
}

bool Display::FitFrame() {
    if (!m_window || IsFullscreen()) return true;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(m_window, &top, &left, &bottom, &right) != 0) return true;  // never told
    if (top + left + bottom + right == 0) return false;                                      // not told yet
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    int fitW = w, fitH = h;
    ClampToUsable(fitW, fitH);
    if (fitW == w && fitH == h) return true;
    Log::Info("Window " + std::to_string(w) + "x" + std::to_string(h) +
              " with its frame is larger than the desktop; made " + std::to_string(fitW) + "x" +
              std::to_string(fitH));
    SDL_SetWindowSize(m_window, fitW, fitH);
    // Centred with its frame: the title bar on the desktop, not above it.
    SDL_Rect usable{0, 0, 0, 0};
    if (UsableBounds(0, usable))
        SDL_SetWindowPosition(m_window, usable.x + left + (usable.w - left - right - fitW) / 2,
                              usable.y + top + (usable.h - top - bottom - fitH) / 2);
    m_windowed.width = fitW;
    m_windowed.height = fitH;
    return true;
}

void Display::Show() {
    if (!m_window) return;
    SDL_ShowWindow(m_window);
    FitFrame();
    // What the software renderer drew while the window was hidden is in the window's surface: it
    // appears with the window, not a frame later.
    if (m_presenter) {
        if (m_renderer) ShowSurface(nullptr, 0);
        return;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(m_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0)
        SDL_UpdateWindowSurface(m_window);
}

void Display::Raise() {
    if (!m_window) return;
    SDL_ShowWindow(m_window);
    if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(m_window);
    SDL_RaiseWindow(m_window);
}

WindowPlace Display::Place() {
    if (!m_window) return m_windowed;
    if (!IsFullscreen()) {
        SDL_GetWindowPosition(m_window, &m_windowed.x, &m_windowed.y);
        SDL_GetWindowSize(m_window, &m_windowed.width, &m_windowed.height);
    }
    WindowPlace p = m_windowed;
    p.fullscreen = IsFullscreen();
    return p;
}

void Display::Restore(const WindowPlace& place) {
    if (!m_window || place.width <= 0 || place.height <= 0) return;
    int w = place.width, h = place.height;
    ClampToUsable(w, h);
    // The place must lie on a display (one may have gone since): else centred on the first.
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
        SDL_Rect usable{0, 0, 0, 0};
        if (!UsableBounds(i, usable)) continue;
        if (place.x >= usable.x && place.y >= usable.y && place.x + w <= usable.x + usable.w &&
            place.y + h <= usable.y + usable.h) {
            x = place.x;
            y = place.y;
            break;
        }
    }
    SDL_SetWindowSize(m_window, w, h);
    SDL_SetWindowPosition(m_window, x, y);
    m_windowed = {x, y, w, h, false};
    SDL_GetWindowPosition(m_window, &m_windowed.x, &m_windowed.y);
    if (place.fullscreen && !IsFullscreen()) ToggleFullscreen();
}

std::unique_ptr<Display> Display::Offscreen(int width, int height, std::string& error) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        error = "an offscreen picture must be 1 to " + std::to_string(kMaxSide) + " pixels on each side";
        return nullptr;
    }
    std::unique_ptr<Display> d(new Display);
    d->m_surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!d->m_surface) {
        error = std::string("no memory for the offscreen picture (") + SDL_GetError() + ")";
        return nullptr;
    }
    d->m_renderer = SDL_CreateSoftwareRenderer(d->m_surface);
    if (!d->m_renderer) {
        error = std::string("no software renderer (") + SDL_GetError() + ")";
        return nullptr;
    }
    return d;
}

void Display::OutputSize(int& width, int& height) const {
    width = height = 0;
    if (m_surface) {
        width = m_surface->w;
        height = m_surface->h;
        return;
    }
    if (SDL_GetRendererOutputSize(m_renderer, &width, &height) != 0) width = height = 0;
}

void Display::PointScale(float& x, float& y) const {
    x = y = 1;
    if (!m_window) return;
    int pw = 0, ph = 0, ww = 0, wh = 0;
    OutputSize(pw, ph);
    SDL_GetWindowSize(m_window, &ww, &wh);
    if (ww > 0 && wh > 0 && pw > 0 && ph > 0) {
        x = static_cast<float>(pw) / static_cast<float>(ww);
        y = static_cast<float>(ph) / static_cast<float>(wh);
    }
}

void Display::Present() {
    if (m_presenter)
        ShowSurface(nullptr, 0);
    else
        SDL_RenderPresent(m_renderer);
}

void Display::Present(const std::vector<SDL_Rect>& areas) {
    if (m_presenter) {
        ShowSurface(areas.data(), static_cast<int>(areas.size()));
        return;
    }
    SDL_RendererInfo info;
    const bool software =
        m_window && SDL_GetRendererInfo(m_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (!software) {
        SDL_RenderPresent(m_renderer);
        return;
    }
    // The software renderer draws into the window's surface: hand over only what was repainted.
    SDL_RenderFlush(m_renderer);
    if (SDL_UpdateWindowSurfaceRects(m_window, areas.data(), static_cast<int>(areas.size())) != 0)
        SDL_RenderPresent(m_renderer);
}

void Display::ToggleFullscreen() {
    if (!m_window) return;
    if (!IsFullscreen()) Place();  // its windowed place, to come back to and to remember
    const Uint32 want = IsFullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (SDL_SetWindowFullscreen(m_window, want) != 0)
        Log::Warning(std::string("Fullscreen could not be changed (") + SDL_GetError() + ")");
}

bool Display::IsFullscreen() const {
    return m_window &&
           (SDL_GetWindowFlags(m_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP));
}

bool Display::SavePng(const std::string& path, std::string& error) const {
    int w = 0, h = 0;
    OutputSize(w, h);
    if (w <= 0 || h <= 0) {
        error = "nothing to save: the picture is empty";
        return false;
    }
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot) {
        error = SDL_GetError();
        return false;
    }
    bool ok =
        SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0;
    if (!ok) error = std::string("the picture could not be read back (") + SDL_GetError() + ")";
    std::string why;
    if (ok && !sdl::SavePng(shot, path, why)) {
        ok = false;
        error = "'" + path + "' could not be written (" + why + ")";
    }
    SDL_FreeSurface(shot);
    return ok;
}

}  // namespace numerge::platform::sdl
