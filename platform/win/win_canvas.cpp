/*
 * Keeps a 32-bit pixel store per window that outlives a single paint. begin_window_canvas sizes
 * the store to the window's SDL surface and lends it out, end_window_canvas converts it into that
 * surface and shows it, and drop_window_canvas frees it.
 */
#include "platform/win/win_canvas.h"

#include <SDL.h>

#include <map>
#include <vector>

#include "platform/win/win_window.h"

namespace platform {
namespace {

struct canvas_store {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

std::map<hwnd, canvas_store>& canvases()
{
    static std::map<hwnd, canvas_store> all;
    return all;
}

SDL_Surface* surface_of(hwnd w)
{
    auto* sdl = static_cast<SDL_Window*>(sdl_window_of(w));
    return sdl ? SDL_GetWindowSurface(sdl) : nullptr;
}

} // namespace

bool begin_window_canvas(hwnd w, window_canvas& out)
{
    out = window_canvas{};
    SDL_Surface* surface = surface_of(w);
    if (!surface || surface->w <= 0 || surface->h <= 0)
        return false;
    canvas_store& c = canvases()[w];
    // Only a size change zeroes the pixels; otherwise the last drawing is still there. Refilling
    // may move the buffer, so pointers from an earlier begin go stale.
    if (c.width != surface->w || c.height != surface->h) {
        c.width = surface->w;
        c.height = surface->h;
        c.pixels.assign(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height), 0);
    }
    out.pixels = c.pixels.data();
    out.width = c.width;
    out.height = c.height;
    // Counted in pixels, not bytes: 640 for a 640-wide surface, where SDL_ConvertPixels gets 2560.
    out.pitch = c.width;
    return true;
}

void end_window_canvas(hwnd w)
{
    auto it = canvases().find(w);
    SDL_Surface* surface = surface_of(w);
    // After a resize since begin, nothing is shown; the next begin refits the store.
    if (it == canvases().end() || !surface || surface->w != it->second.width || surface->h != it->second.height)
        return;
    // The surface may have any pixel format the display chose.
    SDL_ConvertPixels(it->second.width, it->second.height, SDL_PIXELFORMAT_RGB888, it->second.pixels.data(),
                      it->second.width * 4, surface->format->format, surface->pixels, surface->pitch);
    SDL_UpdateWindowSurface(static_cast<SDL_Window*>(sdl_window_of(w)));
}

void drop_window_canvas(hwnd w) { canvases().erase(w); }

} // namespace platform
