// The window table and message queue: window classes, windows, posting,
// peeking and dispatch, window procedures, and the display's events turned
// into messages. The display itself is a window_backend (win_backend.h).

#include "platform/win/win_window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/posix/close_signals.h"
#include "platform/win/win_backend.h"
#include "platform/win/win_clipboard.h"
#include "platform/win/win_instance.h"
#include "platform/win/win_time.h"
#include "platform/win/win_title.h"

namespace platform {

struct window {
    std::string class_name;
    wndproc proc = nullptr;
    std::uint32_t class_style = 0;
    std::uint32_t style = 0;
    std::uint32_t ex_style = 0;
    void* user_data = nullptr;
    void* native = nullptr; // the backend's visible counterpart; null for a message-only window
    std::u16string title;
    point origin;       // client area's top-left corner, screen coordinates
    window_frame frame; // what the frame adds around the client area
    int client_w = 0;
    int client_h = 0;
    int show_state = SW_SHOWNORMAL; // SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED
    bool visible = false;
    bool enabled = true;
    rect normal_position;
    bool picture_lost = true; // uncovered, shown or resized since the last picture
};

struct cursor {
    void* native = nullptr; // the backend's cursor; null when the display shows none
    bool owned = false;
};

namespace {

struct window_class {
    std::uint32_t style = 0;
    wndproc proc = nullptr;
};

struct timer_rec {
    hwnd w = nullptr;
    std::uintptr_t id = 0;
    std::uint32_t interval = 0;
    std::uint32_t due = 0;
};

struct layer_state {
    std::recursive_mutex lock;
    std::map<std::string, window_class> classes;
    std::vector<std::unique_ptr<window>> windows; // creation order
    // Destroyed windows, kept so that their handles are never given to a
    // later window: a handle held on to names no window rather than a new
    // one.
    std::vector<std::unique_ptr<window>> retired;
    std::unique_ptr<window_backend> backend;
    std::deque<msg> queue;
    std::vector<timer_rec> timers;
    std::vector<hwnd> paint_pending;
    std::map<std::u16string, std::uint32_t> registered;
    hwnd active = nullptr;
    hwnd focus = nullptr;
    hwnd capture = nullptr;
    point cursor_pos;
    std::array<bool, 256> keys{};
    int cursor_counter = 0;
    cursor* current_cursor = nullptr;
    std::map<int, cursor> system_cursors;
    hwnd hover_window = nullptr;
    std::uint32_t hover_time = 0;
    std::uint32_t hover_start = 0;
    point hover_anchor;
    hwnd leave_window = nullptr;
    std::uint32_t default_hover_time = 400;
    bool display_override = false;
    int desktop_w = 0;
    int desktop_h = 0;
    rect work_area;
    // The frame the display gives framed windows, once it told one; asked
    // of it once.
    std::optional<window_frame> display_frame;
    bool display_frame_asked = false;
};

layer_state& g()
{
    static layer_state state;
    return state;
}

window g_broadcast_target;

using lock_t = std::unique_lock<std::recursive_mutex>;

// The display; the SDL one until another is selected. Called with the lock
// held.
window_backend& backend()
{
    layer_state& s = g();
    if (!s.backend)
        s.backend = make_sdl_window_backend();
    return *s.backend;
}

bool valid(hwnd w)
{
    if (!w)
        return false;
    for (const auto& p : g().windows)
        if (p.get() == w)
            return true;
    return false;
}

bool is_framed(std::uint32_t style) { return (style & (WS_DLGFRAME | WS_BORDER)) != 0; }

// The frame of a style where the display tells none.
window_frame guessed_frame(std::uint32_t style)
{
    if ((style & WS_DLGFRAME) != 0)
        return {3, 3 + 19, 3, 3}; // frame and caption
    if ((style & WS_BORDER) != 0)
        return {1, 1, 1, 1};
    return {};
}

// The frame a new window of the style gets. Called with the lock held.
window_frame frame_of_style(std::uint32_t style)
{
    layer_state& s = g();
    if (!is_framed(style))
        return {};
    if (!s.display_frame && !s.display_frame_asked && backend().start()) {
        s.display_frame_asked = true;
        if (window_frame f; backend().frame_extents(nullptr, f))
            s.display_frame = f;
    }
    return s.display_frame.value_or(guessed_frame(style));
}

rect outer_rect(const window& w)
{
    const window_frame& f = w.frame;
    return {w.origin.x - f.left, w.origin.y - f.top, w.origin.x + w.client_w + f.right, w.origin.y + w.client_h + f.bottom};
}

// The client area inside an outer rectangle.
rect client_inside(const rect& outer, const window_frame& f)
{
    return {outer.left + f.left, outer.top + f.top, outer.left + f.left + std::max(0, outer.width() - f.left - f.right),
            outer.top + f.top + std::max(0, outer.height() - f.top - f.bottom)};
}

// Takes the frame the display tells for a framed window. The window keeps
// its outer rectangle, which the program placed, and its client area takes
// what the frame leaves. Called with the lock held; the new client area, or
// none when the frame stays.
std::optional<rect> take_display_frame(window& w)
{
    layer_state& s = g();
    window_frame f;
    if (!w.native || !is_framed(w.style) || !backend().frame_extents(w.native, f))
        return std::nullopt;
    s.display_frame = f;
    if (f == w.frame)
        return std::nullopt;
    const rect outer = outer_rect(w);
    w.frame = f;
    // A minimized or maximized window keeps its client area.
    if (w.show_state != SW_SHOWNORMAL) {
        w.origin = {outer.left + f.left, outer.top + f.top};
        return rect{w.origin.x, w.origin.y, w.origin.x + w.client_w, w.origin.y + w.client_h};
    }
    const rect client = client_inside(outer, f);
    backend().set_client_area(w.native, client.left, client.top, std::max(1, client.width()), std::max(1, client.height()));
    return client;
}

std::uintptr_t mouse_key_flags()
{
    layer_state& s = g();
    std::uintptr_t flags = 0;
    if (s.keys[VK_LBUTTON])
        flags |= MK_LBUTTON;
    if (s.keys[VK_RBUTTON])
        flags |= MK_RBUTTON;
    if (s.keys[VK_MBUTTON])
        flags |= MK_MBUTTON;
    if (s.keys[VK_SHIFT])
        flags |= MK_SHIFT;
    if (s.keys[VK_CONTROL])
        flags |= MK_CONTROL;
    return flags;
}

// Calls a window procedure without holding the layer's lock.
lresult_t call_proc(hwnd w, std::uint32_t message, wparam_t wparam, lparam_t lparam)
{
    wndproc proc = nullptr;
    {
        lock_t l(g().lock);
        if (!valid(w))
            return 0;
        proc = w->proc;
    }
    return proc ? proc(w, message, wparam, lparam) : def_window_proc(w, message, wparam, lparam);
}

void enqueue(hwnd w, std::uint32_t message, wparam_t wparam, lparam_t lparam, bool front = false,
             std::optional<key_modifiers> modifiers = std::nullopt)
{
    layer_state& s = g();
    msg m;
    m.window = w;
    m.message = message;
    m.wparam = wparam;
    m.lparam = lparam;
    m.time = time_get_time();
    m.pt = s.cursor_pos;
    m.modifiers = modifiers;
    if (front)
        s.queue.push_front(m);
    else
        s.queue.push_back(m);
}

std::vector<hwnd> top_level_windows()
{
    std::vector<hwnd> out;
    for (const auto& p : g().windows)
        out.push_back(p.get());
    return out;
}

// Moves activation to w (null: to no window of this program), telling every
// window of the program when activation enters or leaves it.
void activate(hwnd w)
{
    hwnd old;
    std::vector<hwnd> all;
    {
        lock_t l(g().lock);
        if (w && !valid(w))
            return;
        old = g().active;
        if (old == w)
            return;
        g().active = w;
        g().focus = w;
        all = top_level_windows();
    }
    if ((old == nullptr) != (w == nullptr)) {
        const wparam_t state = w ? 1 : 0;
        for (hwnd t : all)
            if (is_window(t))
                call_proc(t, WM_ACTIVATEAPP, state, 0);
    }
}

void set_show_state(hwnd w, int state)
{
    int cw = 0, ch = 0;
    {
        lock_t l(g().lock);
        if (!valid(w) || w->show_state == state)
            return;
        w->show_state = state;
        cw = w->client_w;
        ch = w->client_h;
    }
    std::uintptr_t kind = SIZE_RESTORED;
    if (state == SW_SHOWMINIMIZED) {
        kind = SIZE_MINIMIZED;
        cw = ch = 0;
    } else if (state == SW_SHOWMAXIMIZED) {
        kind = SIZE_MAXIMIZED;
    }
    call_proc(w, WM_SIZE, kind, make_lparam(cw, ch));
}

void client_size_changed(hwnd w, int cw, int ch)
{
    std::uintptr_t kind;
    {
        lock_t l(g().lock);
        if (!valid(w) || (w->client_w == cw && w->client_h == ch))
            return;
        w->client_w = cw;
        w->client_h = ch;
        if (w->show_state == SW_SHOWNORMAL)
            w->normal_position = outer_rect(*w);
        kind = w->show_state == SW_SHOWMAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED;
        if (w->show_state == SW_SHOWMINIMIZED)
            return;
    }
    call_proc(w, WM_SIZE, kind, make_lparam(cw, ch));
}

void origin_changed(hwnd w, int x, int y)
{
    {
        lock_t l(g().lock);
        if (!valid(w) || (w->origin.x == x && w->origin.y == y))
            return;
        w->origin = {x, y};
        if (w->show_state == SW_SHOWNORMAL)
            w->normal_position = outer_rect(*w);
    }
    call_proc(w, WM_MOVE, 0, make_lparam(x, y));
}

// The window that receives keyboard input.
hwnd keyboard_target(hwnd source)
{
    layer_state& s = g();
    if (valid(s.focus))
        return s.focus;
    if (valid(s.active))
        return s.active;
    return source;
}

// The window that receives mouse input at a client position of the source
// window: the capture window when there is one.
hwnd mouse_target(hwnd source)
{
    layer_state& s = g();
    if (valid(s.capture))
        return s.capture;
    return source;
}

void mouse_moved_to(hwnd source, int cx, int cy)
{
    layer_state& s = g();
    s.cursor_pos = {source->origin.x + cx, source->origin.y + cy};
    if (s.hover_window) {
        const int dx = s.cursor_pos.x - s.hover_anchor.x;
        const int dy = s.cursor_pos.y - s.hover_anchor.y;
        if (dx > 2 || dx < -2 || dy > 2 || dy < -2) {
            s.hover_anchor = s.cursor_pos;
            s.hover_start = time_get_time();
        }
    }
}

point client_of(hwnd target, point screen) { return {screen.x - target->origin.x, screen.y - target->origin.y}; }

void mouse_button_event(const display_event& e, hwnd source)
{
    layer_state& s = g();
    if (source)
        mouse_moved_to(source, e.x, e.y);
    hwnd target = mouse_target(source);
    if (!target)
        return;
    int vk;
    std::uint32_t down_msg, up_msg, dbl_msg;
    switch (e.button) {
    case VK_LBUTTON:
        vk = VK_LBUTTON, down_msg = WM_LBUTTONDOWN, up_msg = WM_LBUTTONUP, dbl_msg = WM_LBUTTONDBLCLK;
        break;
    case VK_RBUTTON:
        vk = VK_RBUTTON, down_msg = WM_RBUTTONDOWN, up_msg = WM_RBUTTONUP, dbl_msg = WM_RBUTTONDBLCLK;
        break;
    case VK_MBUTTON:
        vk = VK_MBUTTON, down_msg = WM_MBUTTONDOWN, up_msg = WM_MBUTTONUP, dbl_msg = WM_MBUTTONDBLCLK;
        break;
    default:
        return;
    }
    s.keys[vk] = e.down;
    std::uint32_t message = up_msg;
    if (e.down) {
        const bool dbl = e.clicks >= 2 && e.clicks % 2 == 0 && (target->class_style & CS_DBLCLKS) != 0;
        message = dbl ? dbl_msg : down_msg;
    }
    const point c = client_of(target, s.cursor_pos);
    enqueue(target, message, mouse_key_flags(), make_lparam(c.x, c.y));
}

void post_chars(hwnd target, std::u16string_view units, bool sys)
{
    for (char16_t u : units)
        enqueue(target, sys ? WM_SYSCHAR : WM_CHAR, u, 1);
}

bool is_key_code(int vk) { return vk > 0 && vk < 256; }

void key_event(const display_event& e, hwnd source)
{
    layer_state& s = g();
    const int vk = e.vk;
    if (!is_key_code(vk))
        return;
    const bool down = e.down;
    const bool alt_before = s.keys[VK_MENU];
    s.keys[vk] = down;
    if (is_key_code(e.side_vk))
        s.keys[e.side_vk] = down;
    hwnd target = keyboard_target(source);
    if (!target)
        return;
    const bool alt = down ? s.keys[VK_MENU] : alt_before;
    const bool sys = (alt && !s.keys[VK_CONTROL]) || vk == VK_F10;
    std::uint32_t message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    std::uint32_t l = 1u | (static_cast<std::uint32_t>(e.scan_code) << 16);
    if (e.extended)
        l |= 1u << 24;
    if (alt)
        l |= 1u << 29;
    if (!down || e.repeat)
        l |= 1u << 30;
    if (!down)
        l |= 1u << 31;
    const key_modifiers held = e.modifiers.value_or(key_modifiers{s.keys[VK_CONTROL], s.keys[VK_MENU]});
    enqueue(target, message, static_cast<wparam_t>(vk), static_cast<lparam_t>(static_cast<std::int32_t>(l)), false, held);
}

// Window events call window procedures, so the lock is left before them.
void window_event(const display_event& e)
{
    layer_state& s = g();
    lock_t l(s.lock);
    hwnd w = e.window;
    if (!valid(w))
        return;
    using kind = display_event::kind;
    switch (e.type) {
    case kind::shown:
        w->visible = true;
        w->picture_lost = true;
        break;
    case kind::hidden:
        w->visible = false;
        break;
    case kind::exposed:
        w->picture_lost = true;
        if (std::find(s.paint_pending.begin(), s.paint_pending.end(), w) == s.paint_pending.end())
            s.paint_pending.push_back(w);
        break;
    case kind::moved:
        l.unlock();
        origin_changed(w, e.x, e.y);
        break;
    case kind::resized:
        l.unlock();
        client_size_changed(w, e.x, e.y);
        break;
    case kind::minimized:
        l.unlock();
        set_show_state(w, SW_SHOWMINIMIZED);
        break;
    case kind::maximized:
        l.unlock();
        set_show_state(w, SW_SHOWMAXIMIZED);
        break;
    case kind::restored:
        l.unlock();
        set_show_state(w, SW_SHOWNORMAL);
        break;
    case kind::mouse_left:
        if (s.leave_window == w) {
            s.leave_window = nullptr;
            enqueue(w, WM_MOUSELEAVE, 0, 0);
        }
        if (s.hover_window == w)
            s.hover_window = nullptr;
        break;
    case kind::focus_gained:
        l.unlock();
        activate(w);
        break;
    case kind::focus_lost:
        if (s.active == w) {
            l.unlock();
            activate(nullptr);
        }
        break;
    case kind::close: {
        const point p = s.cursor_pos;
        enqueue(w, WM_SYSCOMMAND, SC_CLOSE, make_lparam(p.x, p.y));
        break;
    }
    case kind::frame_changed:
        if (const std::optional<rect> client = take_display_frame(*w)) {
            l.unlock();
            origin_changed(w, client->left, client->top);
            client_size_changed(w, client->width(), client->height());
        }
        break;
    default:
        break;
    }
}

// Turns one event of the display into messages and state.
void handle(const display_event& e)
{
    using kind = display_event::kind;
    switch (e.type) {
    case kind::mouse_move:
    case kind::mouse_button:
    case kind::mouse_wheel:
    case kind::key:
    case kind::text:
        break;
    default:
        window_event(e);
        return;
    }
    layer_state& s = g();
    lock_t l(s.lock);
    hwnd source = valid(e.window) ? e.window : nullptr;
    switch (e.type) {
    case kind::mouse_move: {
        if (source)
            mouse_moved_to(source, e.x, e.y);
        hwnd target = mouse_target(source);
        if (target) {
            const point c = client_of(target, s.cursor_pos);
            enqueue(target, WM_MOUSEMOVE, mouse_key_flags(), make_lparam(c.x, c.y));
        }
        break;
    }
    case kind::mouse_button:
        mouse_button_event(e, source);
        break;
    case kind::mouse_wheel: {
        hwnd target = valid(s.focus) ? s.focus : mouse_target(source);
        if (!target)
            break;
        const int delta = static_cast<int>(std::lround(e.wheel * wheel_delta));
        if (delta == 0)
            break;
        enqueue(target, WM_MOUSEWHEEL, make_wparam(static_cast<int>(mouse_key_flags()), delta),
                make_lparam(s.cursor_pos.x, s.cursor_pos.y));
        break;
    }
    case kind::key:
        key_event(e, source);
        break;
    case kind::text: {
        hwnd target = keyboard_target(source);
        if (target)
            post_chars(target, e.text, s.keys[VK_MENU] && !s.keys[VK_CONTROL]);
        break;
    }
    default:
        break;
    }
}

bool next_display_event(display_event& out)
{
    lock_t l(g().lock);
    return backend().next_event(out);
}

void pump_display_events()
{
    display_event e;
    while (next_display_event(e))
        handle(e);
}

close_signal_observer& signal_observer()
{
    static close_signal_observer observer = nullptr;
    return observer;
}

// A signal that asks the program to end becomes the close that the close
// button of the first window on the display makes; while there is none, it
// waits.
void deliver_close_signal()
{
    if (close_signal_waiting() == 0)
        return;
    layer_state& s = g();
    int sig = 0;
    {
        lock_t l(s.lock);
        hwnd target = nullptr;
        for (const auto& p : s.windows)
            if (p->native && (!target || (p->visible && !target->visible)))
                target = p.get();
        if (!target || (sig = take_close_signal()) == 0)
            return;
        const point p = s.cursor_pos;
        enqueue(target, WM_SYSCOMMAND, SC_CLOSE, make_lparam(p.x, p.y));
    }
    tell_close_signal();
}

bool desktop_size(int& width, int& height)
{
    lock_t l(g().lock);
    return backend().desktop_size(width, height);
}

bool display_work_area(rect& out)
{
    lock_t l(g().lock);
    return backend().work_area(out);
}

bool matches(const msg& m, hwnd filter) { return filter == nullptr || m.window == filter; }

void apply_cursor_visibility()
{
    layer_state& s = g();
    const bool show = s.cursor_counter >= 0 && s.current_cursor != nullptr;
    backend().show_cursor(show ? s.current_cursor->native : nullptr, show);
}

// Passes a command to the window's visible counterpart, when it has one.
void command(hwnd w, native_command c)
{
    lock_t l(g().lock);
    if (valid(w) && w->native)
        backend().command(w->native, c);
}

// Brings a minimized or maximized counterpart back to its normal size.
void restore_native(hwnd w)
{
    lock_t l(g().lock);
    if (valid(w) && w->show_state != SW_SHOWNORMAL)
        command(w, native_command::restore);
}

} // namespace

hwnd hwnd_broadcast() { return &g_broadcast_target; }

bool select_window_backend(std::unique_ptr<window_backend> next)
{
    layer_state& s = g();
    lock_t l(s.lock);
    if (!s.windows.empty())
        return false;
    if (!next)
        next = make_sdl_window_backend();
    window_backend& old = backend();
    // System cursors get a counterpart of the new backend when next loaded.
    for (auto& entry : s.system_cursors) {
        cursor& c = entry.second;
        if (c.native)
            old.destroy_cursor(c.native);
        c.native = nullptr;
    }
    s.backend = std::move(next);
    s.display_frame.reset();
    s.display_frame_asked = false;
    return true;
}

bool ensure_video()
{
    lock_t l(g().lock);
    return backend().start();
}

bool set_clipboard_text(std::string_view utf8)
{
    if (!ensure_video())
        return false;
    lock_t l(g().lock);
    return backend().set_clipboard_text(std::string(utf8));
}

bool get_clipboard_text(std::string& utf8)
{
    if (!ensure_video())
        return false;
    lock_t l(g().lock);
    return backend().get_clipboard_text(utf8);
}

std::string video_failure()
{
    lock_t l(g().lock);
    return backend().start_failure();
}

bool video_is_headless()
{
    if (!ensure_video())
        return true;
    lock_t l(g().lock);
    return backend().headless();
}

bool register_class(const std::string& name, std::uint32_t class_style, wndproc proc)
{
    lock_t l(g().lock);
    if (name.empty() || g().classes.count(name) != 0)
        return false;
    g().classes[name] = {class_style, proc};
    return true;
}

bool unregister_class(const std::string& name)
{
    lock_t l(g().lock);
    for (const auto& w : g().windows)
        if (w->class_name == name)
            return false;
    return g().classes.erase(name) != 0;
}

hwnd create_window(std::uint32_t ex_style, const std::string& class_name, std::u16string_view title, std::uint32_t style,
                   int x, int y, int width, int height)
{
    layer_state& s = g();
    hwnd w;
    {
        lock_t l(s.lock);
        auto it = s.classes.find(class_name);
        if (it == s.classes.end())
            return nullptr;
        auto owned = std::make_unique<window>();
        w = owned.get();
        w->class_name = class_name;
        w->proc = it->second.proc;
        w->class_style = it->second.style;
        w->style = style;
        w->ex_style = ex_style;
        // A window that is never shown takes no frame of the display.
        w->frame = width > 0 && height > 0 ? frame_of_style(style) : guessed_frame(style);
        const rect client = client_inside({x, y, x + width, y + height}, w->frame);
        w->origin = {client.left, client.top};
        w->client_w = client.width();
        w->client_h = client.height();
        w->normal_position = {x, y, x + width, y + height};
        w->title = title;
        if (width > 0 && height > 0) {
            if (!ensure_video())
                return nullptr;
            native_window_params params;
            params.title = title;
            params.x = w->origin.x;
            params.y = w->origin.y;
            params.width = std::max(1, w->client_w);
            params.height = std::max(1, w->client_h);
            params.visible = (style & WS_VISIBLE) != 0;
            params.framed = is_framed(style);
            params.frame = w->frame;
            params.fullscreen = (style & WS_POPUP) != 0 && (style & WS_DLGFRAME) == 0 && x == 0 && y == 0 &&
                                width == get_system_metrics(SM_CXSCREEN) && height == get_system_metrics(SM_CYSCREEN);
            w->native = backend().create_window(w, params);
            if (!w->native)
                return nullptr;
            if (const std::optional<rect> client = take_display_frame(*w)) {
                w->origin = {client->left, client->top};
                w->client_w = client->width();
                w->client_h = client->height();
            }
        }
        s.windows.push_back(std::move(owned));
    }
    if (call_proc(w, WM_CREATE, 0, 0) == -1) {
        destroy_window(w);
        return nullptr;
    }
    if (!is_window(w))
        return nullptr;
    call_proc(w, WM_SIZE, SIZE_RESTORED, make_lparam(w->client_w, w->client_h));
    call_proc(w, WM_MOVE, 0, make_lparam(w->origin.x, w->origin.y));
    if ((style & WS_VISIBLE) != 0 && is_window(w)) {
        w->visible = true;
        activate(w);
    }
    return is_window(w) ? w : nullptr;
}

bool destroy_window(hwnd w)
{
    if (!is_window(w))
        return false;
    call_proc(w, WM_DESTROY, 0, 0);
    call_proc(w, WM_NCDESTROY, 0, 0);
    layer_state& s = g();
    lock_t l(s.lock);
    auto it = std::find_if(s.windows.begin(), s.windows.end(), [w](const auto& p) { return p.get() == w; });
    if (it == s.windows.end())
        return false;
    if (s.active == w)
        s.active = nullptr;
    if (s.focus == w)
        s.focus = nullptr;
    if (s.capture == w) {
        s.capture = nullptr;
        backend().capture_mouse(false);
    }
    if (s.hover_window == w)
        s.hover_window = nullptr;
    if (s.leave_window == w)
        s.leave_window = nullptr;
    std::erase_if(s.timers, [w](const timer_rec& t) { return t.w == w; });
    std::erase_if(s.queue, [w](const msg& m) { return m.window == w; });
    std::erase(s.paint_pending, w);
    if (w->native)
        backend().destroy_window(w->native);
    std::unique_ptr<window> gone = std::move(*it);
    s.windows.erase(it);
    *gone = window{};
    s.retired.push_back(std::move(gone));
    return true;
}

bool is_window(hwnd w)
{
    lock_t l(g().lock);
    return valid(w);
}

void set_window_user_data(hwnd w, void* data)
{
    lock_t l(g().lock);
    if (valid(w))
        w->user_data = data;
}

bool set_window_text(hwnd w, std::u16string_view text)
{
    lock_t l(g().lock);
    if (!valid(w))
        return false;
    w->title = text;
    if (w->native)
        backend().set_title(w->native, text);
    return true;
}

bool set_window_icon(hwnd w, int width, int height, const std::uint32_t* argb)
{
    lock_t l(g().lock);
    if (!valid(w) || width <= 0 || height <= 0 || !argb)
        return false;
    if (w->native)
        backend().set_icon(w->native, width, height, argb);
    return true;
}

std::u16string get_window_text(hwnd w)
{
    lock_t l(g().lock);
    return valid(w) ? w->title : std::u16string();
}

void* get_window_user_data(hwnd w)
{
    lock_t l(g().lock);
    return valid(w) ? w->user_data : nullptr;
}

bool show_window(hwnd w, int show_cmd)
{
    bool was_visible;
    {
        lock_t l(g().lock);
        if (!valid(w))
            return false;
        was_visible = w->visible;
        w->visible = show_cmd != SW_HIDE;
        command(w, show_cmd == SW_HIDE ? native_command::hide : native_command::show);
    }
    switch (show_cmd) {
    case SW_HIDE:
        if (get_active_window() == w)
            activate(nullptr);
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        restore_native(w);
        set_show_state(w, SW_SHOWNORMAL);
        activate(w);
        break;
    case SW_SHOWNOACTIVATE:
        restore_native(w);
        set_show_state(w, SW_SHOWNORMAL);
        break;
    case SW_SHOW:
        activate(w);
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        command(w, native_command::minimize);
        set_show_state(w, SW_SHOWMINIMIZED);
        if (show_cmd == SW_MINIMIZE && get_active_window() == w)
            activate(nullptr);
        break;
    case SW_SHOWMAXIMIZED:
        command(w, native_command::maximize);
        set_show_state(w, SW_SHOWMAXIMIZED);
        activate(w);
        break;
    default:
        break;
    }
    return was_visible;
}

bool is_window_visible(hwnd w)
{
    lock_t l(g().lock);
    return valid(w) && w->visible;
}

bool is_iconic(hwnd w)
{
    lock_t l(g().lock);
    return valid(w) && w->show_state == SW_SHOWMINIMIZED;
}

bool set_foreground_window(hwnd w)
{
    if (!is_window(w))
        return false;
    command(w, native_command::raise);
    activate(w);
    return true;
}

hwnd set_focus(hwnd w)
{
    lock_t l(g().lock);
    hwnd old = g().focus;
    if (w == nullptr || valid(w))
        g().focus = w;
    return old;
}

hwnd get_focus()
{
    lock_t l(g().lock);
    return g().focus;
}

hwnd get_active_window()
{
    lock_t l(g().lock);
    return g().active;
}

bool enable_window(hwnd w, bool enable)
{
    bool was_disabled;
    {
        lock_t l(g().lock);
        if (!valid(w))
            return false;
        was_disabled = !w->enabled;
        if (w->enabled == enable)
            return was_disabled;
        w->enabled = enable;
    }
    call_proc(w, WM_ENABLE, enable ? 1 : 0, 0);
    return was_disabled;
}

bool get_client_rect(hwnd w, rect& out)
{
    lock_t l(g().lock);
    if (!valid(w))
        return false;
    if (w->show_state == SW_SHOWMINIMIZED)
        out = {};
    else
        out = {0, 0, w->client_w, w->client_h};
    return true;
}

bool get_window_rect(hwnd w, rect& out)
{
    lock_t l(g().lock);
    if (!valid(w))
        return false;
    out = outer_rect(*w);
    return true;
}

bool set_window_pos(hwnd w, int x, int y, int width, int height)
{
    int cx, cy, cw, ch;
    {
        lock_t l(g().lock);
        if (!valid(w))
            return false;
        const rect client = client_inside({x, y, x + width, y + height}, w->frame);
        cx = client.left;
        cy = client.top;
        cw = client.width();
        ch = client.height();
        if (w->native)
            backend().set_client_area(w->native, cx, cy, std::max(1, cw), std::max(1, ch));
    }
    origin_changed(w, cx, cy);
    client_size_changed(w, cw, ch);
    return true;
}

rect adjust_window_rect(const rect& client, std::uint32_t style, std::uint32_t)
{
    window_frame f;
    {
        lock_t l(g().lock);
        f = frame_of_style(style);
    }
    return {client.left - f.left, client.top - f.top, client.right + f.right, client.bottom + f.bottom};
}

bool get_window_placement(hwnd w, window_placement& out)
{
    lock_t l(g().lock);
    if (!valid(w))
        return false;
    out.show_cmd = !w->visible ? SW_HIDE : w->show_state;
    out.normal_position = w->normal_position;
    return true;
}

bool client_to_screen(hwnd w, point& p)
{
    lock_t l(g().lock);
    if (!valid(w))
        return false;
    p.x += w->origin.x;
    p.y += w->origin.y;
    return true;
}

bool screen_to_client(hwnd w, point& p)
{
    lock_t l(g().lock);
    if (!valid(w))
        return false;
    p.x -= w->origin.x;
    p.y -= w->origin.y;
    return true;
}

hwnd window_from_point(point p)
{
    lock_t l(g().lock);
    layer_state& s = g();
    auto inside = [&p](const window& w) {
        const rect r = outer_rect(w);
        return w.visible && w.native && w.show_state != SW_SHOWMINIMIZED && p.x >= r.left && p.x < r.right && p.y >= r.top &&
               p.y < r.bottom;
    };
    if (valid(s.active) && inside(*s.active))
        return s.active;
    for (auto it = s.windows.rbegin(); it != s.windows.rend(); ++it)
        if (inside(**it))
            return it->get();
    return nullptr;
}

int get_system_metrics(int index)
{
    layer_state& s = g();
    if (index != SM_CXSCREEN && index != SM_CYSCREEN)
        return 0;
    {
        lock_t l(s.lock);
        if (s.display_override)
            return index == SM_CXSCREEN ? s.desktop_w : s.desktop_h;
    }
    int width = 0, height = 0;
    if (!ensure_video() || !desktop_size(width, height))
        return index == SM_CXSCREEN ? 1024 : 768;
    return index == SM_CXSCREEN ? width : height;
}

rect get_work_area()
{
    layer_state& s = g();
    {
        lock_t l(s.lock);
        if (s.display_override)
            return s.work_area;
    }
    if (rect r; ensure_video() && display_work_area(r))
        return r;
    return {0, 0, get_system_metrics(SM_CXSCREEN), get_system_metrics(SM_CYSCREEN)};
}

void get_display_modes(display_mode_info& desktop, std::vector<display_mode_info>& modes)
{
    modes.clear();
    bool overridden = false;
    {
        lock_t l(g().lock);
        overridden = g().display_override;
    }
    if (!overridden && ensure_video()) {
        lock_t l(g().lock);
        if (backend().display_modes(desktop, modes) && desktop.width > 0 && desktop.height > 0) {
            if (std::find(modes.begin(), modes.end(), desktop) == modes.end())
                modes.insert(modes.begin(), desktop);
            return;
        }
    }
    desktop = display_mode_info{get_system_metrics(SM_CXSCREEN), get_system_metrics(SM_CYSCREEN), 0, 32};
    modes.assign(1, desktop);
}

void set_display_override(int desktop_width, int desktop_height, const rect& work_area)
{
    lock_t l(g().lock);
    layer_state& s = g();
    s.display_override = desktop_width > 0 && desktop_height > 0;
    s.desktop_w = desktop_width;
    s.desktop_h = desktop_height;
    s.work_area = work_area;
}

bool get_cursor_pos(point& out)
{
    lock_t l(g().lock);
    out = g().cursor_pos;
    return true;
}

bool set_cursor_pos(point p)
{
    lock_t l(g().lock);
    layer_state& s = g();
    s.cursor_pos = p;
    backend().warp_mouse(p);
    return true;
}

hwnd set_capture(hwnd w)
{
    lock_t l(g().lock);
    layer_state& s = g();
    hwnd old = s.capture;
    if (!valid(w))
        return old;
    s.capture = w;
    backend().capture_mouse(true);
    return old;
}

bool release_capture()
{
    lock_t l(g().lock);
    g().capture = nullptr;
    backend().capture_mouse(false);
    return true;
}

hwnd get_capture()
{
    lock_t l(g().lock);
    return g().capture;
}

bool track_mouse_event(hwnd w, std::uint32_t flags, std::uint32_t hover_ms)
{
    lock_t l(g().lock);
    layer_state& s = g();
    if (!valid(w))
        return false;
    if ((flags & TME_CANCEL) != 0) {
        if ((flags & TME_HOVER) != 0 && s.hover_window == w)
            s.hover_window = nullptr;
        if ((flags & TME_LEAVE) != 0 && s.leave_window == w)
            s.leave_window = nullptr;
        return true;
    }
    if ((flags & TME_HOVER) != 0) {
        s.hover_window = w;
        s.hover_time = hover_ms == HOVER_DEFAULT ? s.default_hover_time : hover_ms;
        s.hover_start = time_get_time();
        s.hover_anchor = s.cursor_pos;
    }
    if ((flags & TME_LEAVE) != 0)
        s.leave_window = w;
    return true;
}

void set_mouse_hover_time(std::uint32_t ms)
{
    lock_t l(g().lock);
    g().default_hover_time = ms;
}

std::uint32_t get_mouse_hover_time()
{
    lock_t l(g().lock);
    return g().default_hover_time;
}

std::int16_t get_async_key_state(int vk)
{
    lock_t l(g().lock);
    if (vk < 0 || vk > 255)
        return 0;
    return g().keys[static_cast<std::size_t>(vk)] ? static_cast<std::int16_t>(0x8000) : 0;
}

int show_cursor(bool show)
{
    lock_t l(g().lock);
    g().cursor_counter += show ? 1 : -1;
    apply_cursor_visibility();
    return g().cursor_counter;
}

bool peek_message(msg& out, hwnd filter, bool remove)
{
    layer_state& s = g();
    pump_display_events();
    deliver_close_signal();
    poll_instance_notifications();
    lock_t l(s.lock);
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
        if (!matches(*it, filter))
            continue;
        out = *it;
        if (remove)
            s.queue.erase(it);
        return true;
    }
    for (auto it = s.paint_pending.begin(); it != s.paint_pending.end(); ++it) {
        if (filter && *it != filter)
            continue;
        out = msg{*it, WM_PAINT, 0, 0, time_get_time(), s.cursor_pos, std::nullopt};
        if (remove)
            s.paint_pending.erase(it);
        return true;
    }
    const std::uint32_t now = time_get_time();
    timer_rec* due = nullptr;
    for (timer_rec& t : s.timers) {
        if (filter && t.w != filter)
            continue;
        if (static_cast<std::int32_t>(now - t.due) >= 0 && (!due || static_cast<std::int32_t>(t.due - due->due) < 0))
            due = &t;
    }
    if (due) {
        out = msg{due->w, WM_TIMER, due->id, 0, now, s.cursor_pos, std::nullopt};
        if (remove)
            due->due = now + due->interval;
        return true;
    }
    if (s.hover_window && (!filter || s.hover_window == filter) && now - s.hover_start >= s.hover_time) {
        const point c = client_of(s.hover_window, s.cursor_pos);
        out = msg{s.hover_window, WM_MOUSEHOVER, mouse_key_flags(), make_lparam(c.x, c.y), now, s.cursor_pos, std::nullopt};
        if (remove)
            s.hover_window = nullptr;
        return true;
    }
    return false;
}

void wait_message(std::uint32_t ms)
{
    if (ms == 0 || close_signal_waiting() != 0)
        return;
    if (sleep_is_hooked()) {
        sleep_ms(ms);
        return;
    }
    layer_state& s = g();
    {
        lock_t l(s.lock);
        if (!s.queue.empty() || !s.paint_pending.empty())
            return;
        const std::uint32_t now = time_get_time();
        for (const timer_rec& t : s.timers) {
            const std::int32_t left = static_cast<std::int32_t>(t.due - now);
            if (left <= 0)
                return;
            ms = std::min(ms, static_cast<std::uint32_t>(left));
        }
        if (s.hover_window) {
            const std::int32_t left = static_cast<std::int32_t>(s.hover_start + s.hover_time - now);
            if (left <= 0)
                return;
            ms = std::min(ms, static_cast<std::uint32_t>(left));
        }
    }
    // The display is asked without the lock, so other threads can post.
    window_backend* display = nullptr;
    {
        lock_t l(s.lock);
        display = &backend();
    }
    if (!display->wait_event(ms))
        sleep_ms(ms);
}

bool translate_message(const msg& m)
{
    if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN)
        return false;
    lock_t l(g().lock);
    layer_state& s = g();
    const int vk = static_cast<int>(m.wparam & 0xFF);
    const bool sys = m.message == WM_SYSKEYDOWN;
    // The modifiers of the key's own event: a Ctrl released later in the
    // same batch of events must not turn Ctrl+C into a letter.
    const key_modifiers held = m.modifiers.value_or(key_modifiers{s.keys[VK_CONTROL], s.keys[VK_MENU]});
    char16_t c = 0;
    switch (vk) {
    case VK_RETURN:
        c = 13;
        break;
    case VK_BACK:
        c = 8;
        break;
    case VK_TAB:
        c = 9;
        break;
    case VK_ESCAPE:
        c = 27;
        break;
    default:
        if (vk >= 'A' && vk <= 'Z') {
            if (held.ctrl && !held.alt)
                c = static_cast<char16_t>(vk - 'A' + 1);
            else if (sys)
                c = static_cast<char16_t>(vk - 'A' + 'a');
        }
        break;
    }
    if (c == 0 || !valid(m.window))
        return false;
    enqueue(m.window, sys ? WM_SYSCHAR : WM_CHAR, c, m.lparam, true);
    return true;
}

lresult_t dispatch_message(const msg& m) { return call_proc(m.window, m.message, m.wparam, m.lparam); }

void post_message_to_own_windows(std::uint32_t message, wparam_t wparam, lparam_t lparam)
{
    lock_t l(g().lock);
    for (hwnd t : top_level_windows())
        enqueue(t, message, wparam, lparam);
}

bool post_message(hwnd w, std::uint32_t message, wparam_t wparam, lparam_t lparam)
{
    if (w == hwnd_broadcast()) {
        post_message_to_own_windows(message, wparam, lparam);
        const std::u16string name = registered_message_name(message);
        if (!name.empty())
            notify_other_instances(name, wparam, lparam);
        return true;
    }
    lock_t l(g().lock);
    if (w != nullptr && !valid(w))
        return false;
    enqueue(w, message, wparam, lparam);
    return true;
}

lresult_t send_message(hwnd w, std::uint32_t message, wparam_t wparam, lparam_t lparam)
{
    if (w == hwnd_broadcast()) {
        std::vector<hwnd> all;
        {
            lock_t l(g().lock);
            all = top_level_windows();
        }
        for (hwnd t : all)
            call_proc(t, message, wparam, lparam);
        return 0;
    }
    return call_proc(w, message, wparam, lparam);
}

lresult_t def_window_proc(hwnd w, std::uint32_t message, wparam_t wparam, lparam_t lparam)
{
    switch (message) {
    case WM_CLOSE:
        destroy_window(w);
        return 0;
    case WM_SYSKEYDOWN:
        if (wparam == static_cast<wparam_t>(VK_F4) && (static_cast<std::uint32_t>(lparam) & (1u << 29)) != 0)
            send_message(w, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        switch (wparam & 0xFFF0) {
        case SC_CLOSE:
            send_message(w, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            show_window(w, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            show_window(w, SW_SHOWMAXIMIZED);
            break;
        case SC_RESTORE:
            show_window(w, SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    case WM_QUERYOPEN:
    case WM_QUERYENDSESSION:
    case WM_NCACTIVATE:
        return 1;
    default:
        return 0;
    }
}

std::uint32_t register_window_message(std::u16string_view name)
{
    if (name.empty())
        return 0;
    lock_t l(g().lock);
    layer_state& s = g();
    auto it = s.registered.find(std::u16string(name));
    if (it != s.registered.end())
        return it->second;
    const auto next = static_cast<std::uint32_t>(first_registered_message + s.registered.size());
    if (next > last_registered_message)
        return 0;
    s.registered.emplace(std::u16string(name), next);
    return next;
}

std::u16string registered_message_name(std::uint32_t message)
{
    lock_t l(g().lock);
    for (const auto& [name, number] : g().registered)
        if (number == message)
            return name;
    return {};
}

std::size_t queued_message_count()
{
    lock_t l(g().lock);
    return g().queue.size();
}

bool set_timer(hwnd w, std::uintptr_t id, std::uint32_t interval_ms)
{
    lock_t l(g().lock);
    layer_state& s = g();
    if (!valid(w))
        return false;
    interval_ms = std::max<std::uint32_t>(interval_ms, 1);
    const std::uint32_t due = time_get_time() + interval_ms;
    for (timer_rec& t : s.timers) {
        if (t.w == w && t.id == id) {
            t.interval = interval_ms;
            t.due = due;
            return true;
        }
    }
    s.timers.push_back({w, id, interval_ms, due});
    return true;
}

bool kill_timer(hwnd w, std::uintptr_t id)
{
    lock_t l(g().lock);
    return std::erase_if(g().timers, [w, id](const timer_rec& t) { return t.w == w && t.id == id; }) != 0;
}

bool take_picture_lost(hwnd w)
{
    lock_t l(g().lock);
    if (!valid(w))
        return false;
    const bool lost = w->picture_lost;
    w->picture_lost = false;
    return lost;
}

void* sdl_window_of(hwnd w)
{
    lock_t l(g().lock);
    return valid(w) && w->native ? backend().sdl_window(w->native) : nullptr;
}

cursor* load_cursor(int idc)
{
    lock_t l(g().lock);
    layer_state& s = g();
    cursor& c = s.system_cursors[idc];
    if (!c.native)
        c.native = backend().create_system_cursor(idc);
    return &c;
}

cursor* create_cursor(int hot_x, int hot_y, int width, int height, const std::uint8_t* and_mask,
                      const std::uint8_t* xor_mask)
{
    if (width <= 0 || height <= 0 || width % 8 != 0 || !and_mask || !xor_mask)
        return nullptr;
    auto* c = new cursor;
    c->owned = true;
    lock_t l(g().lock);
    c->native = backend().create_cursor(hot_x, hot_y, width, height, and_mask, xor_mask);
    return c;
}

void destroy_cursor(cursor* c)
{
    if (!c || !c->owned)
        return;
    lock_t l(g().lock);
    if (g().current_cursor == c)
        g().current_cursor = nullptr;
    if (c->native)
        backend().destroy_cursor(c->native);
    delete c;
}

cursor* set_cursor(cursor* c)
{
    lock_t l(g().lock);
    cursor* old = g().current_cursor;
    g().current_cursor = c;
    apply_cursor_visibility();
    return old;
}

cursor* get_cursor()
{
    lock_t l(g().lock);
    return g().current_cursor;
}

void reset_window_system()
{
    std::vector<hwnd> all;
    {
        lock_t l(g().lock);
        all = top_level_windows();
    }
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        destroy_window(*it);
    lock_t l(g().lock);
    layer_state& s = g();
    s.classes.clear();
    s.queue.clear();
    s.timers.clear();
    s.paint_pending.clear();
    s.active = s.focus = s.capture = nullptr;
    s.hover_window = s.leave_window = nullptr;
    s.keys.fill(false);
    s.cursor_pos = {};
    s.cursor_counter = 0;
    s.current_cursor = nullptr;
    s.display_frame.reset();
    s.display_frame_asked = false;
    backend().discard_events();
}

void tell_close_signal()
{
    if (const int sig = note_close_signal())
        if (close_signal_observer observer = signal_observer())
            observer(sig);
}

close_signal_observer set_close_signal_observer(close_signal_observer observer)
{
    const close_signal_observer before = signal_observer();
    signal_observer() = observer;
    return before;
}

} // namespace platform
