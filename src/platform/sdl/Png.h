#pragma once
// PNG pictures to and from SDL surfaces, read and written by libpng: the sprites, the window icon and
// the screenshots are the game's only pictures, so no other image format is linked.
#include <SDL.h>

#include <string>

namespace numerge::platform::sdl {

// The picture in the PNG file at `path` as a 32-bit surface with straight alpha, bytes R, G, B, A
// (SDL_PIXELFORMAT_RGBA32); every PNG colour type and depth is expanded to it, 16-bit channels cut to
// 8, with no gamma conversion. Null, with `error` saying why, for a missing, unreadable, damaged or
// non-PNG file. The caller frees the surface.
SDL_Surface* LoadPng(const std::string& path, std::string& error);

// Writes `surface` to `path` as an 8-bit PNG: RGBA when its format has alpha, else RGB. False, with
// `error` saying why, when the file cannot be written.
bool SavePng(SDL_Surface* surface, const std::string& path, std::string& error);

}  // namespace numerge::platform::sdl
