/*
 * Tells whether a tracer is attached and writes debug text, each with an atomic override that is
 * looked at before the system is used. Without one, the answer comes from /proc/self/status and
 * the text goes to stderr.
 */
#include "platform/posix/debug.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

std::atomic<int> present_override{-1};
std::atomic<debug_output_sink> output_sink{nullptr};

} // namespace

bool debugger_present()
{
    const int forced = present_override.load();
    if (forced >= 0)
        return forced != 0;
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[4096];
    std::size_t used = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer + used, sizeof buffer - 1 - used);
        if (n <= 0)
            break;
        used += static_cast<std::size_t>(n);
        // One byte stays free for the terminator that strstr needs, so at most 4095 bytes are
        // read.
        if (used == sizeof buffer - 1)
            break;
    }
    ::close(fd);
    buffer[used] = '\0';
    const char* line = std::strstr(buffer, "\nTracerPid:");
    if (!line)
        return false;
    // The 11 skipped characters are the newline, the word TracerPid and the colon; strtol passes
    // over the blank that follows, and 0 means no tracer.
    return std::strtol(line + 11, nullptr, 10) != 0;
}

void debug_output(std::string_view text)
{
    if (debug_output_sink sink = output_sink.load()) {
        sink(text);
        return;
    }
    const char* p = text.data();
    std::size_t left = text.size();
    // A write may take only part of the text, so the loop goes on from where it stopped.
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void debug_break() { ::raise(SIGTRAP); }

void set_debugger_present_override(int present) { present_override.store(present < 0 ? -1 : present != 0); }

debug_output_sink set_debug_output_sink(debug_output_sink sink) { return output_sink.exchange(sink); }

} // namespace platform
