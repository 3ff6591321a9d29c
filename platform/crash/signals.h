#pragma once
// Crash catching: handlers for the fatal signals (segmentation fault, bus
// error, arithmetic error, illegal instruction, abort) that run on an
// alternate stack, so that a stack overflow is caught as well. The handler
// gathers the facts of the crash with async-signal-safe means only (the
// registers of the signal context, the return addresses of the stack, the
// system's name) and hands them to the installed callback, which runs in
// the signal handler too and must keep to the same rules. Afterwards the
// previous handlers come back and the signal takes its course.

#include <cstddef>
#include <cstdint>

namespace platform::crash {

inline constexpr int max_frames = 128;
inline constexpr int max_registers = 32;
inline constexpr std::uint32_t facts_magic = 0x5243524Fu; // "ORCR"

// What the handler learned; plain data, sent as it is to the reporter.
struct facts {
    std::uint32_t magic = facts_magic;
    std::uint32_t size = sizeof(facts);
    std::int32_t signal = 0;
    std::int32_t code = 0; // si_code
    std::int32_t process_id = 0;
    std::int32_t thread_id = 0;
    std::uint64_t fault_address = 0; // si_addr
    std::uint64_t pc = 0;
    std::uint64_t sp = 0;
    std::uint64_t fp = 0;
    std::int32_t stack_overflow = 0;
    std::int32_t register_count = 0;
    std::uint64_t registers[max_registers] = {}; // named by register_name()
    // Return addresses from the unwinder, innermost first, starting at pc.
    std::int32_t unwound_count = 0;
    std::uint64_t unwound[max_frames] = {};
    // The frame-pointer chain: program counter and frame of each frame.
    std::int32_t walked_count = 0;
    std::uint64_t walked_pc[max_frames] = {};
    std::uint64_t walked_frame[max_frames] = {};
    // The system (uname).
    char system_name[65] = {};
    char release[65] = {};
    char version[65] = {};
    char machine[65] = {};
};

// The name of register i of facts::registers on this processor, or null.
const char* register_name(int index);

// The exception code Windows would give the crash: 0xC0000005
// for a segmentation fault, 0xC00000FD for a stack overflow, 0xC0000094 for
// an integer division by zero and so on; 0xE0000000 + the signal number
// where it has no equal (an abort, say).
std::uint32_t exception_code(const facts& f);

// Called on the faulting thread inside the signal handler.
using crash_callback = void (*)(const facts& f);

// Installs the handlers, with an alternate stack for the calling thread.
// A second call replaces the callback. False when a handler could not be
// installed.
bool install_handlers(crash_callback callback);
// Puts the previous handlers back.
void remove_handlers();
bool handlers_installed();

// An alternate signal stack for the calling thread for its lifetime, so a
// stack overflow on that thread reaches the handler too (threads do not
// inherit the stack of the thread that made them).
class thread_stack {
public:
    thread_stack();
    ~thread_stack();
    thread_stack(const thread_stack&) = delete;
    thread_stack& operator=(const thread_stack&) = delete;

private:
    void* memory_ = nullptr;
    std::size_t size_ = 0;
    bool installed_ = false;
};

// Copies count bytes from address into out without faulting: false when
// the memory cannot be read. Safe in the handler once handlers are
// installed.
bool safe_read(const void* address, void* out, std::size_t count);

// Starts program with the argument vector (no shell); its standard input
// reads what is written to input_fd, and descriptor 3 is a pipe whose other
// end is ack_fd. Every other descriptor is closed in the new process.
// Async-signal-safe. False when the process could not be made; a program
// that cannot be run ends at once and closes both pipes.
bool start_process(const char* program, char* const argv[], int& pid, int& input_fd, int& ack_fd);
// Waits up to timeout_ms for one byte on fd; true when one came.
bool wait_for_byte(int fd, int timeout_ms);
// Closes a descriptor (async-signal-safe).
void close_fd(int fd);

// Copies the file at path to writer_fd in chunks through fn (a callback that
// takes a chunk); used for /proc/self/maps. Async-signal-safe.
using chunk_sink = void (*)(void* context, const char* data, std::size_t size);
bool copy_file(const char* path, chunk_sink sink, void* context);

} // namespace platform::crash
