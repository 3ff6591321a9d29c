#pragma once
// The X display under SDL: its protocol errors and the wait for its events.
// Xlib's own error handler ends the process at the first error the server
// reports; the handler here reports each kind of error once, with the
// request that caused it, and lets the program go on.

#include <cstdint>
#include <string_view>

#include "platform/win/win_types.h"

namespace platform {

// Takes the X errors from now on, also those of connections made later
// (SDL's). Installed before SDL starts its X driver, which then passes
// errors on to it.
void take_x_errors();

// Where an X error's report goes: the program's log; null sends it to
// stderr. Called on the thread that read the error, once per kind of error
// (its code and request); the previous reporter is returned.
using x_error_reporter = void (*)(std::string_view line);
x_error_reporter set_x_error_reporter(x_error_reporter reporter);

// X errors taken since the start, reported or not.
std::uint64_t x_errors_taken();

// Keeps the process when the connection to the X server is lost: Xlib's
// default ends it there. The loss is reported once and noted; the display
// then asks the program to close, as the window's close button does.
void keep_process_on_x_loss(void* display);
// Whether a connection to the X server was lost.
bool x_connection_lost();

// The X connection behind an SDL window; null when the window is on
// another display or none.
void* x_display_of(void* sdl_window);

// Whether a window manager that follows the desktop conventions runs on the
// X connection.
bool x_window_manager_runs(void* display);

// The frame the window manager puts around an SDL window, as it published
// it on the window; false while it has not.
bool x_frame_extents(void* sdl_window, window_frame& out);

// Asks the window manager for the frame it will give an SDL window that is
// not shown yet, and waits up to ms for its answer; false without one. The
// events of the connection stay for SDL.
bool x_ask_frame_extents(void* sdl_window, std::uint32_t ms, window_frame& out);

// The X window whose frame the window manager changed, for an event SDL
// passes on as a system event (SDL_SysWMmsg); 0 for any other event.
unsigned long x_frame_change_of(const void* sdl_syswm_msg);

// The X window of an SDL window; 0 when it has none.
unsigned long x_window_of(void* sdl_window);

// Blocks until an event of the X connection waits, the descriptor also
// watched turns readable (-1: none), a signal comes or ms pass. It sends no
// request of its own, so it never names a window.
void wait_x_events(void* display, int also_watched, std::uint32_t ms);

} // namespace platform
