#include <SDL2/SDL.h>

#include <unordered_map>
#include <utility>

#include "platform/d3d9/present.h"

namespace platform::d3d9 {

// The renderer and streaming texture kept for one window.
struct window_output {
    std::uint32_t window_id = 0;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::uint32_t width = 0, height = 0;
    // The renderer's output size at the last present.
    int shown_width = 0, shown_height = 0;
    // The renderer was made here (not found on the window).
    bool owned = false;
};

namespace {

void keep_place(SDL_Window* w, int x, int y, int width, int height)
{
    // Full screen windows are placed by the display.
    if ((SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) != 0)
        return;
    int now_x = 0, now_y = 0, now_width = 0, now_height = 0;
    SDL_GetWindowPosition(w, &now_x, &now_y);
    SDL_GetWindowSize(w, &now_width, &now_height);
    if (now_width != width || now_height != height)
        SDL_SetWindowSize(w, width, height);
    if (now_x != x || now_y != y)
        SDL_SetWindowPosition(w, x, y);
}

} // namespace

struct window_presenter::impl {
    window_lookup lookup;
    picture_lost_query lost;
    std::unordered_map<SDL_Window*, window_output> outputs;
    std::vector<std::uint32_t> converted;
    std::uint64_t shown = 0, dropped = 0, kept = 0;
    std::string error;

    // The output of a window, dropped when its window or renderer went away.
    window_output* output_for(SDL_Window* w)
    {
        auto it = outputs.find(w);
        if (it != outputs.end()) {
            const window_output& o = it->second;
            if (SDL_GetWindowFromID(o.window_id) == w && SDL_GetRenderer(w) == o.renderer)
                return &it->second;
            // The window was destroyed with its renderer; forget both.
            outputs.erase(it);
        }
        window_output o;
        o.window_id = SDL_GetWindowID(w);
        o.renderer = SDL_GetRenderer(w);
        if (!o.renderer) {
            // A renderer that needs another kind of window remakes the
            // window, at the place it was made at rather than where it was
            // moved since (until the display's move notice is read): the
            // window goes back to where it stood.
            int x = 0, y = 0, width = 0, height = 0;
            SDL_GetWindowPosition(w, &x, &y);
            SDL_GetWindowSize(w, &width, &height);
            o.renderer = SDL_CreateRenderer(w, -1, 0);
            if (!o.renderer)
                o.renderer = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
            o.owned = o.renderer != nullptr;
            keep_place(w, x, y, width, height);
        }
        if (!o.renderer) {
            error = SDL_GetError();
            return nullptr;
        }
        return &outputs.emplace(w, o).first->second;
    }

    void release(window_output& o)
    {
        if (o.texture)
            SDL_DestroyTexture(o.texture);
        o.texture = nullptr;
    }
};

window_presenter::window_presenter(window_lookup lookup, picture_lost_query lost) : impl_(std::make_unique<impl>())
{
    impl_->lookup = std::move(lookup);
    impl_->lost = std::move(lost);
}

window_presenter::~window_presenter()
{
    // Outputs of windows that are gone went with their windows.
    for (auto& [w, o] : impl_->outputs) {
        if (SDL_GetWindowFromID(o.window_id) != w || SDL_GetRenderer(w) != o.renderer)
            continue;
        impl_->release(o);
        if (o.owned)
            SDL_DestroyRenderer(o.renderer);
    }
}

void window_presenter::present(const surface& back_buffer, window_handle window)
{
    impl& m = *impl_;
    SDL_Window* w = m.lookup ? static_cast<SDL_Window*>(m.lookup(window)) : nullptr;
    const texels& t = back_buffer.pixels();
    window_output* o = w ? m.output_for(w) : nullptr;
    if (!o || t.width == 0 || t.height == 0) {
        ++m.dropped;
        return;
    }
    if (!o->texture || o->width != t.width || o->height != t.height) {
        m.release(*o);
        o->texture = SDL_CreateTexture(o->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, int(t.width),
                                       int(t.height));
        if (!o->texture) {
            m.error = SDL_GetError();
            ++m.dropped;
            return;
        }
        SDL_SetTextureBlendMode(o->texture, SDL_BLENDMODE_NONE);
        o->width = t.width;
        o->height = t.height;
    }
    const void* pixels = t.bytes.data();
    int pitch = t.pitch;
    if (t.fmt != fmt_a8r8g8b8 && t.fmt != fmt_x8r8g8b8) {
        m.converted = to_argb(t);
        if (m.converted.empty()) {
            ++m.dropped;
            return;
        }
        pixels = m.converted.data();
        pitch = int(t.width * 4);
    }
    if (SDL_UpdateTexture(o->texture, nullptr, pixels, pitch) != 0 || SDL_RenderClear(o->renderer) != 0 ||
        SDL_RenderCopy(o->renderer, o->texture, nullptr, nullptr) != 0) {
        m.error = SDL_GetError();
        ++m.dropped;
        return;
    }
    SDL_RenderPresent(o->renderer);
    SDL_GetRendererOutputSize(o->renderer, &o->shown_width, &o->shown_height);
    if (m.lost)
        m.lost(window);
    ++m.shown;
}

void window_presenter::present_unchanged(const surface& back_buffer, window_handle window)
{
    impl& m = *impl_;
    SDL_Window* w = m.lookup ? static_cast<SDL_Window*>(m.lookup(window)) : nullptr;
    window_output* o = w ? m.output_for(w) : nullptr;
    if (o && o->texture) {
        int width = 0, height = 0;
        SDL_GetRendererOutputSize(o->renderer, &width, &height);
        const bool lost = m.lost && m.lost(window);
        if (!lost && width == o->shown_width && height == o->shown_height) {
            ++m.kept;
            return;
        }
    }
    present(back_buffer, window);
}

std::uint64_t window_presenter::frames_shown() const { return impl_->shown; }
std::uint64_t window_presenter::frames_dropped() const { return impl_->dropped; }
std::uint64_t window_presenter::frames_kept() const { return impl_->kept; }
const std::string& window_presenter::last_error() const { return impl_->error; }

} // namespace platform::d3d9
