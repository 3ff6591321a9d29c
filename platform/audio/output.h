#pragma once
// The process output: one mixer of our own into which every playing buffer
// and stream mixes, and the place the mix goes. The first user opens the
// output and the last one closes it. With the device kind the mix goes to
// SDL audio (the driver SDL picks; "dummy" headless); with the pulled kind
// nothing plays by itself and tests pull mixed samples, so every position
// moves only as far as they pull.

#include <cstddef>
#include <cstdint>

namespace platform::audio {

enum class output_kind {
    device, // SDL audio
    pulled, // no device; pull_output mixes on demand
    none,   // no output can be opened (as on a machine without sound)
};

// The kind the next opening uses (the device kind unless set).
void set_output_kind(output_kind kind);
output_kind get_output_kind();

struct output_format {
    std::uint32_t rate = 44100;
    std::uint16_t channels = 2;
    std::uint16_t bits = 16;
};

// One reference on the output; false (and no reference) when it cannot be
// opened.
bool acquire_output();
void release_output();
bool output_is_open();

output_format current_output_format();
// Changes the format of the mix (reopening the device); false when the
// format is not one the mixer makes (1 or 2 channels, 8 or 16 bits, 100 to
// 200000 Hz) or the device refuses it.
bool set_output_format(const output_format& format);

// The pulled kind: mixes frames (interleaved 16-bit samples, channels of
// the output format) and advances everything that plays. False, and out
// untouched, when no pulled output is open.
bool pull_output(std::int16_t* out, std::size_t frames);

// The system's wave-out volume, 0 to 65535: a process value that scales
// our own output only.
std::uint32_t get_wave_out_volume();
void set_wave_out_volume(std::uint32_t value);

} // namespace platform::audio
