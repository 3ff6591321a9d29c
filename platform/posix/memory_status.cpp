/*
 * Reads a whole /proc text into a string, lets proc_field_bytes pick one line from it and scale
 * the value to bytes, and separately sets two malloc thresholds. The readers open the file again
 * on each call, so the figures are current.
 */
#include "platform/posix/memory_status.h"

#include <malloc.h>

#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace platform {

namespace {

bool read_text(const char* path, std::string& out)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::ostringstream s;
    // Files in /proc report a size of 0, so the text is read up to its end and not sized
    // beforehand.
    s << in.rdbuf();
    out = s.str();
    return true;
}

} // namespace

bool proc_field_bytes(std::string_view text, std::string_view name, std::uint64_t& bytes)
{
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // The length test comes first so that line[name.size()] is in range. The colon makes the
        // whole name match: "Vm" does not find "VmRSS:".
        if (line.size() <= name.size() || line.substr(0, name.size()) != name || line[name.size()] != ':')
            continue;
        std::size_t p = name.size() + 1;
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t'))
            ++p;
        std::uint64_t value = 0;
        const auto [rest, ec] = std::from_chars(line.data() + p, line.data() + line.size(), value);
        // from_chars skips no blanks, hence the loop above; a number too large for 64 bits sets ec
        // and fails here.
        if (ec != std::errc() || rest == line.data() + p)
            return false;
        std::string_view unit(rest, static_cast<std::size_t>(line.data() + line.size() - rest));
        while (!unit.empty() && unit.front() == ' ')
            unit.remove_prefix(1);
        std::uint64_t scale = 1;
        if (unit == "kB")
            scale = 1024;
        else if (!unit.empty())
            return false;
        // Checked before multiplying, which would wrap silently. "VmRSS:  123 kB" gives 123 * 1024
        // = 125952; a value without a unit is taken as bytes.
        if (value > std::numeric_limits<std::uint64_t>::max() / scale)
            return false;
        bytes = value * scale;
        return true;
    }
    return false;
}

bool read_process_memory(process_memory& out)
{
    std::string text;
    if (!read_text("/proc/self/status", text))
        return false;
    // Filled locally so that out stays untouched unless both fields were read.
    process_memory m;
    if (!proc_field_bytes(text, "VmRSS", m.resident_bytes) || !proc_field_bytes(text, "VmHWM", m.peak_bytes))
        return false;
    out = m;
    return true;
}

bool read_available_memory(std::uint64_t& bytes)
{
    std::string text;
    return read_text("/proc/meminfo", text) && proc_field_bytes(text, "MemAvailable", bytes);
}

bool read_total_memory(std::uint64_t& bytes)
{
    std::string text;
    return read_text("/proc/meminfo", text) && proc_field_bytes(text, "MemTotal", bytes);
}

bool set_heap_thresholds(std::size_t mmap_bytes, std::size_t trim_bytes)
{
    // mallopt takes int, so a larger value would be altered by the cast. Both are checked before
    // either is set.
    if (mmap_bytes > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        trim_bytes > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return false;
    // Both calls run even when the first is refused, so a false result can still leave one
    // threshold changed.
    const bool mmap_set = mallopt(M_MMAP_THRESHOLD, static_cast<int>(mmap_bytes)) == 1;
    const bool trim_set = mallopt(M_TRIM_THRESHOLD, static_cast<int>(trim_bytes)) == 1;
    return mmap_set && trim_set;
}

} // namespace platform
