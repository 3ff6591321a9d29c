#pragma once

// Call-stack capture and symbol names (backtrace and dladdr). Only functions
// that the dynamic symbol tables export can be named: those of shared
// libraries, and those of executables linked with -rdynamic.

#include <string>

namespace platform {

// Return addresses of the calling thread's stack, innermost first, starting
// with the caller of capture_stack; at most max entries. Returns the count.
int capture_stack(void** frames, int max);

// The program counter saved in a signal handler's context (a ucontext_t),
// or null.
const void* context_pc(const void* context);

// The name of the function that contains the address: demangled, without
// its parameter list; empty when no exported symbol covers the address.
// A return address points after its call, so it is looked up one byte back.
std::string symbol_name(const void* address, bool return_address);

// Tests: replaces symbol_name (for example to make it slow); null restores.
using symbol_name_hook = std::string (*)(const void* address, bool return_address);
symbol_name_hook set_symbol_name_hook(symbol_name_hook hook);

// The readable form of a mangled name, without the parameter list of a
// function; other names come back as they are.
std::string demangle(const char* name);

} // namespace platform
