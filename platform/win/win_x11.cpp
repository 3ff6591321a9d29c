// Xlib is used here alone: its macros (None, Bool, Status...) stay out of
// the window layer's other sources.

#include "platform/win/win_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace platform {

namespace {

std::atomic<x_error_reporter> g_reporter{nullptr};
std::atomic<std::uint64_t> g_taken{0};
std::atomic<bool> g_lost{false};

void report(const char* line)
{
    if (const x_error_reporter reporter = g_reporter.load())
        reporter(line);
    else
        std::fprintf(stderr, "%s\n", line);
}

// The kinds of error reported so far: code, request, minor request.
using error_kind = std::tuple<int, int, int>;

std::mutex& kinds_lock()
{
    static std::mutex lock;
    return lock;
}

std::vector<error_kind>& reported_kinds()
{
    static std::vector<error_kind> kinds;
    return kinds;
}

// Xlib calls it with the error's event; only local look-ups happen here (a
// request from inside the handler would deadlock the connection).
int on_x_error(Display* display, XErrorEvent* e)
{
    g_taken.fetch_add(1);
    const error_kind kind{e->error_code, e->request_code, e->minor_code};
    {
        std::lock_guard l(kinds_lock());
        std::vector<error_kind>& kinds = reported_kinds();
        if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end())
            return 0;
        kinds.push_back(kind);
    }
    char error_text[160] = "";
    XGetErrorText(display, e->error_code, error_text, sizeof error_text);
    char number[16];
    std::snprintf(number, sizeof number, "%d", e->request_code);
    char request_text[160] = "";
    XGetErrorDatabaseText(display, "XRequest", number, "", request_text, sizeof request_text);
    char line[512];
    std::snprintf(line, sizeof line,
                  "X error: %s (code %d) in request %d.%d%s%s%s, resource 0x%lx, serial %lu; the program goes on",
                  error_text, e->error_code, e->request_code, e->minor_code, *request_text ? " (" : "", request_text,
                  *request_text ? ")" : "", static_cast<unsigned long>(e->resourceid), e->serial);
    report(line);
    return 0;
}

// Xlib calls it first when the connection breaks; the exit handler follows.
int on_x_io_error(Display*) { return 0; }

// Returning from it keeps the process; every later call on the connection
// does nothing.
void on_x_connection_lost(Display*, void*)
{
    if (!g_lost.exchange(true))
        report("X error: the connection to the X server is lost; the program closes as its window's close does");
}

bool wm_info(void* sdl_window, SDL_SysWMinfo& info)
{
    if (!sdl_window)
        return false;
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdl_window), &info) && info.subsystem == SDL_SYSWM_X11;
}

// A property of 32-bit items; false when the window lacks it or holds
// fewer items.
bool read_cardinals(Display* d, Window w, Atom property, Atom type, long* out, int count)
{
    Atom got_type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, property, 0, count, False, type, &got_type, &format, &items, &left, &data) != Success)
        return false;
    const bool ok = data && got_type == type && format == 32 && items >= static_cast<unsigned long>(count);
    if (ok)
        for (int i = 0; i < count; ++i)
            out[i] = reinterpret_cast<long*>(data)[i];
    if (data)
        XFree(data);
    return ok;
}

bool read_frame(Display* d, Window w, window_frame& out)
{
    long v[4];
    if (!read_cardinals(d, w, XInternAtom(d, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, v, 4))
        return false;
    // Left, right, top, bottom; a frame never reaches half a screen.
    for (long& side : v)
        side = std::clamp(side, 0L, 4096L);
    out = {static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]), static_cast<int>(v[3])};
    return true;
}

std::uint64_t now_ms()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1000 + static_cast<std::uint64_t>(t.tv_nsec) / 1000000;
}

} // namespace

void take_x_errors()
{
    XSetErrorHandler(&on_x_error);
    XSetIOErrorHandler(&on_x_io_error);
}

void keep_process_on_x_loss(void* display)
{
    XSetIOErrorExitHandler(static_cast<Display*>(display), &on_x_connection_lost, nullptr);
}

bool x_connection_lost() { return g_lost.load(); }

x_error_reporter set_x_error_reporter(x_error_reporter reporter) { return g_reporter.exchange(reporter); }

std::uint64_t x_errors_taken() { return g_taken.load(); }

void* x_display_of(void* sdl_window)
{
    if (!sdl_window)
        return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdl_window), &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return info.info.x11.display;
}

bool x_window_manager_runs(void* display)
{
    auto* d = static_cast<Display*>(display);
    if (!d || x_connection_lost())
        return false;
    // The manager names a window of its own on the root, which names itself.
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    long root_says = 0;
    if (!read_cardinals(d, DefaultRootWindow(d), check, XA_WINDOW, &root_says, 1) || root_says == 0)
        return false;
    long child_says = 0;
    return read_cardinals(d, static_cast<Window>(root_says), check, XA_WINDOW, &child_says, 1) && child_says == root_says;
}

bool x_frame_extents(void* sdl_window, window_frame& out)
{
    SDL_SysWMinfo info;
    if (x_connection_lost() || !wm_info(sdl_window, info))
        return false;
    return read_frame(info.info.x11.display, info.info.x11.window, out);
}

bool x_ask_frame_extents(void* sdl_window, std::uint32_t ms, window_frame& out)
{
    SDL_SysWMinfo info;
    if (x_connection_lost() || !wm_info(sdl_window, info))
        return false;
    Display* d = info.info.x11.display;
    const Window w = info.info.x11.window;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
    e.xclient.format = 32;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(d);
    // The answer is a property of the window: reading it leaves the
    // connection's events, its notice among them, to SDL.
    const std::uint64_t end = now_ms() + ms;
    for (;;) {
        if (read_frame(d, w, out))
            return true;
        if (x_connection_lost() || now_ms() >= end)
            return false;
        const timespec pause{0, 2 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

unsigned long x_frame_change_of(const void* sdl_syswm_msg)
{
    const auto* m = static_cast<const SDL_SysWMmsg*>(sdl_syswm_msg);
    if (!m || m->subsystem != SDL_SYSWM_X11 || m->msg.x11.event.type != PropertyNotify)
        return 0;
    const XPropertyEvent& p = m->msg.x11.event.xproperty;
    // Only looks up an atom the connection knows already.
    const Atom extents = XInternAtom(p.display, "_NET_FRAME_EXTENTS", True);
    return extents != 0 && p.atom == extents ? p.window : 0;
}

unsigned long x_window_of(void* sdl_window)
{
    SDL_SysWMinfo info;
    return wm_info(sdl_window, info) ? info.info.x11.window : 0;
}

void wait_x_events(void* display, int also_watched, std::uint32_t ms)
{
    auto* d = static_cast<Display*>(display);
    // Sends what is buffered and takes what has come; events already read
    // from the connection do not make it readable again.
    if (XPending(d) > 0)
        return;
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {also_watched, POLLIN, 0}};
    ::poll(fds, also_watched >= 0 ? 2 : 1, static_cast<int>(std::min<std::uint32_t>(ms, 1000)));
}

} // namespace platform
