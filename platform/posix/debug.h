#pragma once

// Debugger detection and debugger output.

#include <string_view>

namespace platform {

// True when a tracer is attached (TracerPid in /proc/self/status).
bool debugger_present();
// Passes text to an attached debugger (stderr here); callers check first.
void debug_output(std::string_view text);
// Raises a breakpoint trap.
void debug_break();

// Tests: replaces the answer of debugger_present(); -1 restores the real one.
void set_debugger_present_override(int present);
// Tests: sends debug_output() text to sink instead of stderr; null restores.
using debug_output_sink = void (*)(std::string_view text);
debug_output_sink set_debug_output_sink(debug_output_sink sink);

} // namespace platform
