// The SDL2 display of the window layer: SDL windows and cursors, the
// desktop's display mode, and SDL events translated into display events.

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/posix/close_signals.h"
#include "platform/win/win_backend.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_keys.h"
#include "platform/win/win_text.h"
#include "platform/win/win_window.h"
#include "platform/win/win_x11.h"

namespace platform {

namespace {

SDL_SystemCursor sdl_system_cursor(int idc)
{
    switch (idc) {
    case IDC_IBEAM:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case IDC_WAIT:
        return SDL_SYSTEM_CURSOR_WAIT;
    case IDC_CROSS:
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case IDC_SIZENWSE:
        return SDL_SYSTEM_CURSOR_SIZENWSE;
    case IDC_SIZENESW:
        return SDL_SYSTEM_CURSOR_SIZENESW;
    case IDC_SIZEWE:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case IDC_SIZENS:
        return SDL_SYSTEM_CURSOR_SIZENS;
    case IDC_SIZEALL:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case IDC_NO:
        return SDL_SYSTEM_CURSOR_NO;
    case IDC_HAND:
        return SDL_SYSTEM_CURSOR_HAND;
    default:
        return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// The virtual key of an SDL mouse button; 0 for the others.
int button_vk(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return VK_LBUTTON;
    case SDL_BUTTON_RIGHT:
        return VK_RBUTTON;
    case SDL_BUTTON_MIDDLE:
        return VK_MBUTTON;
    default:
        return 0;
    }
}

// The side-specific virtual key of a modifier key; 0 for the others.
int side_vk(SDL_Keycode sym)
{
    switch (sym) {
    case SDLK_LSHIFT:
        return VK_LSHIFT;
    case SDLK_RSHIFT:
        return VK_RSHIFT;
    case SDLK_LCTRL:
        return VK_LCONTROL;
    case SDLK_RCTRL:
        return VK_RCONTROL;
    case SDLK_LALT:
        return VK_LMENU;
    case SDLK_RALT:
        return VK_RMENU;
    default:
        return 0;
    }
}

bool headless_screen_size(int& width, int& height)
{
    const char* text = std::getenv("ORVELLE_SCREEN_SIZE");
    if (!text)
        return false;
    const std::string_view size(text);
    const std::size_t x = size.find('x');
    if (x == std::string_view::npos)
        return false;
    int w = 0;
    int h = 0;
    const auto [w_end, w_error] = std::from_chars(size.data(), size.data() + x, w);
    const auto [h_end, h_error] = std::from_chars(size.data() + x + 1, size.data() + size.size(), h);
    if (w_error != std::errc() || h_error != std::errc() || w_end != size.data() + x || h_end != size.data() + size.size() ||
        w <= 0 || h <= 0)
        return false;
    width = w;
    height = h;
    return true;
}

display_mode_info info_of(const SDL_DisplayMode& mode)
{
    const int bits = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    return {mode.w, mode.h, mode.refresh_rate > 0 ? mode.refresh_rate : 0, bits > 0 ? bits : 32};
}

class sdl_window_backend final : public window_backend {
public:
    bool start() override
    {
        if (started_)
            return true;
        // Tried once: the display does not come later.
        if (!failure_.empty())
            return false;
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // Before SDL's X driver starts, which passes errors on to the
        // handler it finds.
        take_x_errors();
        // No fallback to the "dummy" driver: a program that cannot be seen
        // must not run as if it could. Runs without a screen name it.
        const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        const bool chosen = named && *named;
        const auto refuse = [&](const std::string& why) {
            failure_ = "no display could be opened (" + why + ")";
            if (!chosen)
                failure_ += "; without a screen, SDL_VIDEODRIVER=dummy runs the program unseen";
            std::fprintf(stderr, "video: %s\n", failure_.c_str());
            return false;
        };
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return refuse(SDL_GetError());
        const char* driver = SDL_GetCurrentVideoDriver();
        headless_ = driver == nullptr || std::string_view(driver) == "dummy" || std::string_view(driver) == "offscreen";
        // SDL takes a driver without a screen by itself when it finds no
        // display; only one named on purpose runs unseen.
        if (headless_ && !chosen) {
            const std::string found = driver ? driver : "none";
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return refuse("only the \"" + found + "\" driver, which shows nothing, could start");
        }
        failure_.clear();
        started_ = true;
        // On X the window manager's notices about frames come as system
        // events.
        x11_ = driver != nullptr && std::string_view(driver) == "x11";
        if (x11_)
            SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        return true;
    }

    bool headless() const override { return headless_; }
    std::string start_failure() const override { return failure_; }

    void* create_window(hwnd w, const native_window_params& params) override
    {
        if (x_connection_lost()) {
            std::fprintf(stderr, "create_window: the X server is gone\n");
            return nullptr;
        }
        // A framed window is made hidden and shown once its frame is known,
        // so that the window manager places it as asked.
        std::uint32_t flags = 0;
        if (!params.visible || params.framed)
            flags |= SDL_WINDOW_HIDDEN;
        if (!params.framed)
            flags |= SDL_WINDOW_BORDERLESS;
        if (params.fullscreen)
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        const std::string utf8 = utf8_from_utf16(params.title);
        // The window manager puts the frame's corner where the window is
        // made.
        const window_frame assumed = params.framed && x11_ ? params.frame : window_frame{};
        // The renderer SDL takes first on X draws with OpenGL and remakes a
        // window made without it when it first draws, where SDL last heard
        // the client was; the window manager puts the new frame's corner
        // there, a frame lower and to the right than placed once the window's
        // move was read. Made for OpenGL at once, the window is never remade.
        if (x11_)
            flags |= SDL_WINDOW_OPENGL;
        SDL_Window* sdl = SDL_CreateWindow(utf8.c_str(), params.x - assumed.left, params.y - assumed.top, params.width,
                                           params.height, flags);
        if (!sdl && (flags & SDL_WINDOW_OPENGL) != 0) {
            // No OpenGL on this display: the renderer draws without it.
            flags &= ~static_cast<std::uint32_t>(SDL_WINDOW_OPENGL);
            sdl = SDL_CreateWindow(utf8.c_str(), params.x - assumed.left, params.y - assumed.top, params.width,
                                   params.height, flags);
        }
        if (!sdl) {
            std::fprintf(stderr, "create_window: %s\n", SDL_GetError());
            return nullptr;
        }
        native_record record;
        record.w = w;
        record.framed = params.framed;
        record.frame = assumed;
        if (params.framed)
            record.frame_known = learn_frame(sdl, record.frame);
        record.x_window = x11_ ? x_window_of(sdl) : 0;
        by_id_[SDL_GetWindowID(sdl)] = record;
        // The connection's loss is taken from the first window on.
        x_display();
        if (params.framed && params.visible)
            SDL_ShowWindow(sdl);
        return sdl;
    }

    bool frame_extents(void* native, window_frame& out) override
    {
        if (native) {
            auto it = by_id_.find(SDL_GetWindowID(static_cast<SDL_Window*>(native)));
            if (it == by_id_.end() || !it->second.frame_known)
                return false;
            out = it->second.frame;
            return true;
        }
        if (!start() || !x11_ || x_connection_lost())
            return false;
        // Asked once, of a window made for the question alone.
        if (!display_frame_asked_) {
            display_frame_asked_ = true;
            if (SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN)) {
                display_frame_known_ = learn_frame(probe, display_frame_);
                SDL_DestroyWindow(probe);
            }
        }
        if (display_frame_known_)
            out = display_frame_;
        return display_frame_known_;
    }

    void destroy_window(void* native) override
    {
        auto* sdl = static_cast<SDL_Window*>(native);
        by_id_.erase(SDL_GetWindowID(sdl));
        // SDL hides a window before destroying it and waits for the
        // server to say so, which a server that is gone never does.
        if (x_connection_lost())
            return;
        SDL_DestroyWindow(sdl);
    }

    void command(void* native, native_command c) override
    {
        if (x_connection_lost())
            return;
        auto* sdl = static_cast<SDL_Window*>(native);
        switch (c) {
        case native_command::show:
            SDL_ShowWindow(sdl);
            break;
        case native_command::hide:
            SDL_HideWindow(sdl);
            break;
        case native_command::restore:
            SDL_RestoreWindow(sdl);
            break;
        case native_command::minimize:
            SDL_MinimizeWindow(sdl);
            break;
        case native_command::maximize:
            SDL_MaximizeWindow(sdl);
            break;
        case native_command::raise:
            SDL_RaiseWindow(sdl);
            break;
        }
    }

    void set_client_area(void* native, int x, int y, int width, int height) override
    {
        if (x_connection_lost())
            return;
        auto* sdl = static_cast<SDL_Window*>(native);
        SDL_SetWindowSize(sdl, width, height);
        // SDL moves the frame by the borders it has heard of, none before
        // the window shows; the frame's corner goes where the frame known
        // here puts it.
        window_frame frame;
        auto it = by_id_.find(SDL_GetWindowID(sdl));
        if (x11_ && it != by_id_.end())
            frame = it->second.frame;
        int top = 0, left = 0, bottom = 0, right = 0;
        if (frame != window_frame{} && SDL_GetWindowBordersSize(sdl, &top, &left, &bottom, &right) != 0)
            top = left = 0;
        SDL_SetWindowPosition(sdl, x - frame.left + left, y - frame.top + top);
    }

    void set_title(void* native, std::u16string_view title) override
    {
        if (x_connection_lost())
            return;
        SDL_SetWindowTitle(static_cast<SDL_Window*>(native), utf8_from_utf16(title).c_str());
    }

    void set_icon(void* native, int width, int height, const std::uint32_t* argb) override
    {
        if (x_connection_lost())
            return;
        // SDL copies the pixels; the surface only borrows them.
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(argb), width, height, 32,
                                                               width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!icon) {
            std::fprintf(stderr, "window: cannot make the icon: %s\n", SDL_GetError());
            return;
        }
        SDL_SetWindowIcon(static_cast<SDL_Window*>(native), icon);
        SDL_FreeSurface(icon);
    }

    void* sdl_window(void* native) const override { return native; }

    bool next_event(display_event& out) override
    {
        if (!started_)
            return false;
        // A display that is gone closes the program's windows, once.
        if (x_connection_lost() && !by_id_.empty() && !closed_on_loss_) {
            closed_on_loss_ = true;
            out = display_event::of_window(by_id_.begin()->second.w, display_event::kind::close);
            return true;
        }
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (translate(e, out))
                return true;
        return false;
    }

    bool wait_event(std::uint32_t ms) override
    {
        if (!started_ || headless_ || x_connection_lost())
            return false;
        ms = std::min<std::uint32_t>(ms, 1000);
        // SDL's own wait has itself woken by an event it sends to its newest
        // window over a second connection; a window replaced meanwhile (a
        // full-screen switch) makes the server refuse that request. On X
        // the wait watches the connection and sends nothing; a close signal
        // ends it too, on whichever thread the signal came.
        if (void* display = x_display()) {
            SDL_PumpEvents();
            if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
                wait_x_events(display, close_signal_descriptor(), ms);
            return true;
        }
        SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
        return true;
    }

    void discard_events() override
    {
        if (!started_)
            return;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
    }

    bool desktop_size(int& width, int& height) override
    {
        if (!start())
            return false;
        // Without a display the screen is what ORVELLE_SCREEN_SIZE says
        // ("1920x1080"), else the dummy driver's 4:3 mode.
        if (headless_ && headless_screen_size(width, height))
            return true;
        SDL_DisplayMode mode{};
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
            return false;
        width = mode.w;
        height = mode.h;
        return true;
    }

    bool display_modes(display_mode_info& desktop, std::vector<display_mode_info>& modes) override
    {
        if (!start())
            return false;
        int width = 0, height = 0;
        if (headless_ && headless_screen_size(width, height)) {
            desktop = {width, height, 0, 32};
            modes.assign(1, desktop);
            return true;
        }
        SDL_DisplayMode mode{};
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
            return false;
        desktop = info_of(mode);
        modes.clear();
        const int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i)
            if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w > 0 && mode.h > 0) {
                const display_mode_info m = info_of(mode);
                if (std::find(modes.begin(), modes.end(), m) == modes.end())
                    modes.push_back(m);
            }
        return true;
    }

    bool work_area(rect& out) override
    {
        if (!start())
            return false;
        int width = 0, height = 0;
        if (headless_ && headless_screen_size(width, height)) {
            out = {0, 0, width, height};
            return true;
        }
        SDL_Rect r{};
        if (SDL_GetDisplayUsableBounds(0, &r) != 0 || r.w <= 0 || r.h <= 0)
            return false;
        out = {r.x, r.y, r.x + r.w, r.y + r.h};
        return true;
    }

    void warp_mouse(point p) override
    {
        if (started_ && !headless_ && !x_connection_lost())
            SDL_WarpMouseGlobal(p.x, p.y);
    }

    void capture_mouse(bool capture) override
    {
        if (started_ && !x_connection_lost())
            SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
    }

    void* create_system_cursor(int idc) override
    {
        if (!start() || headless_)
            return nullptr;
        return SDL_CreateSystemCursor(sdl_system_cursor(idc));
    }

    void* create_cursor(int hot_x, int hot_y, int width, int height, const std::uint8_t* and_mask,
                        const std::uint8_t* xor_mask) override
    {
        if (!start() || headless_)
            return nullptr;
        const std::size_t n = static_cast<std::size_t>(width / 8) * static_cast<std::size_t>(height);
        std::vector<Uint8> data(n), mask(n);
        for (std::size_t i = 0; i < n; ++i) {
            data[i] = static_cast<Uint8>(~(and_mask[i] ^ xor_mask[i]));
            mask[i] = static_cast<Uint8>(~and_mask[i]);
        }
        return SDL_CreateCursor(data.data(), mask.data(), width, height, hot_x, hot_y);
    }

    void destroy_cursor(void* native) override { SDL_FreeCursor(static_cast<SDL_Cursor*>(native)); }

    void show_cursor(void* native, bool show) override
    {
        if (!started_ || x_connection_lost())
            return;
        if (show && native)
            SDL_SetCursor(static_cast<SDL_Cursor*>(native));
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    }

    // The display's clipboard; SDL keeps its own in the process where the
    // driver has none (the dummy driver).
    bool set_clipboard_text(const std::string& utf8) override
    {
        if (!start() || x_connection_lost())
            return false;
        if (SDL_SetClipboardText(utf8.c_str()) != 0) {
            std::fprintf(stderr, "clipboard: %s\n", SDL_GetError());
            return false;
        }
        return true;
    }

    bool get_clipboard_text(std::string& utf8) override
    {
        if (!start() || x_connection_lost() || !SDL_HasClipboardText())
            return false;
        char* text = SDL_GetClipboardText();
        if (!text)
            return false;
        utf8 = text;
        SDL_free(text);
        return true;
    }

private:
    // The X connection of the windows; null on another display or while
    // there is no window to ask.
    void* x_display()
    {
        if (!x_display_)
            for (const auto& [id, w] : by_id_)
                if ((x_display_ = x_display_of(SDL_GetWindowFromID(id)))) {
                    keep_process_on_x_loss(x_display_);
                    break;
                }
        return x_display_;
    }

    hwnd window_of(std::uint32_t id) const
    {
        auto it = by_id_.find(id);
        return it == by_id_.end() ? nullptr : it->second.w;
    }

    // The frame the window manager gives a window not shown yet, asked of
    // it; an empty one without a window manager. False without an answer.
    bool learn_frame(SDL_Window* sdl, window_frame& out) const
    {
        if (!x11_)
            return false;
        if (!x_window_manager_runs(x_display_of(sdl))) {
            out = {};
            return true;
        }
        return x_ask_frame_extents(sdl, kFrameAnswerMs, out);
    }

    // A window manager's notice that a framed window's frame changed.
    bool frame_change(const SDL_SysWMmsg* m, display_event& out)
    {
        const unsigned long x_window = x_frame_change_of(m);
        if (x_window == 0)
            return false;
        for (auto& [id, record] : by_id_) {
            if (record.x_window != x_window || !record.framed)
                continue;
            window_frame frame;
            if (!x_frame_extents(SDL_GetWindowFromID(id), frame) || (record.frame_known && frame == record.frame))
                return false;
            record.frame = frame;
            record.frame_known = true;
            out = display_event::of_window(record.w, display_event::kind::frame_changed);
            return true;
        }
        return false;
    }

    // False for events that carry nothing for the window layer.
    bool translate(const SDL_Event& e, display_event& out)
    {
        switch (e.type) {
        case SDL_SYSWMEVENT:
            return frame_change(e.syswm.msg, out);
        case SDL_WINDOWEVENT:
            return translate_window_event(e.window, out);
        case SDL_MOUSEMOTION:
            out = display_event::mouse_move(window_of(e.motion.windowID), e.motion.x, e.motion.y);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            out = display_event::mouse_button(window_of(e.button.windowID), button_vk(e.button.button),
                                              e.type == SDL_MOUSEBUTTONDOWN, e.button.x, e.button.y, e.button.clicks);
            return true;
        case SDL_MOUSEWHEEL: {
            float amount = e.wheel.preciseY != 0.0f ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
                amount = -amount;
            out = display_event::mouse_wheel(window_of(e.wheel.windowID), amount);
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Keysym& k = e.key.keysym;
            const int vk = vk_from_sdl_key(k.sym);
            if (vk == 0)
                return false;
            out = display_event::key(window_of(e.key.windowID), vk, e.type == SDL_KEYDOWN, e.key.repeat != 0);
            out.side_vk = side_vk(k.sym);
            out.scan_code = static_cast<std::uint8_t>(static_cast<std::uint32_t>(k.scancode) & 0xFF);
            out.extended = is_extended_sdl_key(k.sym);
            out.modifiers = key_modifiers{(k.mod & KMOD_CTRL) != 0, (k.mod & KMOD_ALT) != 0};
            return true;
        }
        case SDL_TEXTINPUT:
            out = display_event::typed(window_of(e.text.windowID), utf16_from_utf8(e.text.text));
            return true;
        default:
            return false;
        }
    }

    bool translate_window_event(const SDL_WindowEvent& e, display_event& out) const
    {
        hwnd w = window_of(e.windowID);
        if (!w)
            return false;
        using kind = display_event::kind;
        switch (e.event) {
        case SDL_WINDOWEVENT_SHOWN:
            out = display_event::of_window(w, kind::shown);
            return true;
        case SDL_WINDOWEVENT_HIDDEN:
            out = display_event::of_window(w, kind::hidden);
            return true;
        case SDL_WINDOWEVENT_EXPOSED:
            out = display_event::of_window(w, kind::exposed);
            return true;
        case SDL_WINDOWEVENT_MOVED:
            out = display_event::moved(w, e.data1, e.data2);
            return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            out = display_event::resized(w, e.data1, e.data2);
            return true;
        case SDL_WINDOWEVENT_MINIMIZED:
            out = display_event::of_window(w, kind::minimized);
            return true;
        case SDL_WINDOWEVENT_MAXIMIZED:
            out = display_event::of_window(w, kind::maximized);
            return true;
        case SDL_WINDOWEVENT_RESTORED:
            out = display_event::of_window(w, kind::restored);
            return true;
        case SDL_WINDOWEVENT_LEAVE:
            out = display_event::of_window(w, kind::mouse_left);
            return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out = display_event::of_window(w, kind::focus_gained);
            return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            out = display_event::of_window(w, kind::focus_lost);
            return true;
        case SDL_WINDOWEVENT_CLOSE:
            out = display_event::of_window(w, kind::close);
            return true;
        default:
            return false;
        }
    }

    // How long a window manager may take to tell a new window's frame.
    static constexpr std::uint32_t kFrameAnswerMs = 250;

    struct native_record {
        hwnd w = nullptr;
        bool framed = false;
        // The window manager's frame once it told it, else the one assumed.
        window_frame frame;
        bool frame_known = false;
        unsigned long x_window = 0;
    };

    bool started_ = false;
    bool headless_ = false;
    bool x11_ = false;
    std::string failure_;
    std::unordered_map<std::uint32_t, native_record> by_id_;
    bool display_frame_asked_ = false;
    bool display_frame_known_ = false;
    window_frame display_frame_;
    void* x_display_ = nullptr;
    bool closed_on_loss_ = false;
};

} // namespace

std::unique_ptr<window_backend> make_sdl_window_backend() { return std::make_unique<sdl_window_backend>(); }

} // namespace platform
