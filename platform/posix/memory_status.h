#pragma once
// Memory figures of the process and of the system, from /proc.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

struct process_memory {
    std::uint64_t resident_bytes = 0; // VmRSS: memory the process holds now
    std::uint64_t peak_bytes = 0;     // VmHWM: the most it has held
};

// False when /proc cannot tell.
bool read_process_memory(process_memory& out);
// Memory available to new work without swapping (MemAvailable); false
// when /proc cannot tell.
bool read_available_memory(std::uint64_t& bytes);
// The machine's physical memory (MemTotal); false when /proc cannot tell.
bool read_total_memory(std::uint64_t& bytes);

// The value in bytes of a "Name:   123 kB" line of a /proc status text;
// false when the name is missing or its value is not a number.
bool proc_field_bytes(std::string_view text, std::string_view name, std::uint64_t& bytes);

// The C library's heap: blocks from mmap_bytes up are mapped on their own,
// and free memory at the top of the heap goes back to the system only
// above trim_bytes. False when the library refuses a value.
bool set_heap_thresholds(std::size_t mmap_bytes, std::size_t trim_bytes);

} // namespace platform
