/*
 * Shares one sound output among its users by counting references: the first acquire_output opens
 * it and the last release_output closes it. One control lock guards the count, the format and the
 * open state, and stays held through device calls and pulled mixing. A device is driven by
 * sdl_output, while a pulled output is mixed when pull_output is called.
 */
#include "platform/audio/output.h"

#include <atomic>
#include <mutex>

#include "platform/audio/mixer.h"
#include "platform/audio/sdl_output.h"

namespace platform::audio {

namespace {

// Opening, closing and the format; taken before the mixer lock, never
// while holding it (closing the device waits for its callback, which takes
// the mixer lock).
struct output_control {
    std::mutex lock;
    output_kind kind = output_kind::device;
    int references = 0;
    bool open = false;
    // The kind that was opened. set_output_kind may change kind meanwhile, which counts only at
    // the next opening, so closing and pulling go by this one.
    output_kind open_kind = output_kind::none;
    output_format format;
};

output_control& control()
{
    static output_control c;
    return c;
}

// Atomic rather than under the control lock: render_mix reads it, and a device thread waiting for
// that lock would deadlock with a close that waits for the thread.
std::atomic<std::uint32_t> wave_out_volume{65535};

bool valid(const output_format& f)
{
    return (f.channels == 1 || f.channels == 2) && (f.bits == 8 || f.bits == 16) && f.rate >= 100 && f.rate <= 200000;
}

bool open_locked(output_control& c)
{
    switch (c.kind) {
    case output_kind::none:
        return false;
    case output_kind::device:
        if (!sdl_output_open(c.format))
            return false;
        break;
    case output_kind::pulled:
        break;
    }
    c.open = true;
    c.open_kind = c.kind;
    return true;
}

void close_locked(output_control& c)
{
    // After set_output_format loses the device, open is already false while references remain; the
    // last release then doesn't close it again.
    if (c.open && c.open_kind == output_kind::device)
        sdl_output_close();
    c.open = false;
    c.open_kind = output_kind::none;
}

} // namespace

void set_output_kind(output_kind kind)
{
    output_control& c = control();
    std::lock_guard hold(c.lock);
    c.kind = kind;
}

output_kind get_output_kind()
{
    output_control& c = control();
    std::lock_guard hold(c.lock);
    return c.kind;
}

bool acquire_output()
{
    output_control& c = control();
    std::lock_guard hold(c.lock);
    if (c.references == 0) {
        // Every opening starts from the default format; one left from an earlier opening does not
        // carry over.
        c.format = output_format{};
        if (!open_locked(c))
            return false;
    }
    ++c.references;
    return true;
}

void release_output()
{
    output_control& c = control();
    std::lock_guard hold(c.lock);
    if (c.references <= 0)
        return;
    if (--c.references == 0)
        close_locked(c);
}

bool output_is_open()
{
    output_control& c = control();
    std::lock_guard hold(c.lock);
    return c.open;
}

output_format current_output_format()
{
    output_control& c = control();
    std::lock_guard hold(c.lock);
    return c.format;
}

bool set_output_format(const output_format& format)
{
    if (!valid(format))
        return false;
    output_control& c = control();
    std::lock_guard hold(c.lock);
    if (!c.open) {
        c.format = format;
        return true;
    }
    if (c.open_kind == output_kind::device) {
        const output_format previous = c.format;
        // The device is closed before it is reopened, so a refused format means opening the
        // previous one anew. c.format changes only on success.
        sdl_output_close();
        if (!sdl_output_open(format)) {
            // Back to what played before; without it the output is gone.
            if (!sdl_output_open(previous)) {
                c.open = false;
                c.open_kind = output_kind::none;
            }
            return false;
        }
    }
    c.format = format;
    return true;
}

bool pull_output(std::int16_t* out, std::size_t frames)
{
    output_control& c = control();
    std::lock_guard hold(c.lock);
    if (!c.open || c.open_kind != output_kind::pulled)
        return false;
    // Takes the mixer lock inside the control lock, the permitted order. It does not wait for
    // sound, so silence comes back at once as zeros.
    render_mix(out, frames, c.format);
    return true;
}

std::uint32_t get_wave_out_volume() { return wave_out_volume.load(); }

void set_wave_out_volume(std::uint32_t value) { wave_out_volume.store(value > 65535 ? 65535 : value); }

} // namespace platform::audio
