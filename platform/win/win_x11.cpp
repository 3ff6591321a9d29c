// Xlib is used here alone: its macros (None, Bool, Status...) stay out of
// the window layer's other sources.

#include "platform/win/win_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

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
