#pragma once
// The mixer inside the output: voices that add themselves into a float mix.
// Every voice's state is guarded by the mixer lock, which the output holds
// while it mixes.

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/audio/output.h"

namespace platform::audio {

class voice {
public:
    voice() = default;
    voice(const voice&) = delete;
    voice& operator=(const voice&) = delete;
    virtual ~voice() = default;

    // Adds frames of sound (interleaved floats, full scale 1.0, channels of
    // the format) into out and advances. Called with the mixer lock held.
    virtual void mix(float* out, std::size_t frames, const output_format& format) = 0;
};

// The lock of every voice and of the mix.
std::mutex& mixer_lock();

// Voices join and leave the mix (each takes the mixer lock).
void add_voice(voice* v);
void remove_voice(voice* v);

// Gains of a level in hundredths of a decibel (0 full, -10000 or less
// silent) and of a pan (left and right factors).
float level_gain(std::int32_t level);
void pan_gains(std::int32_t pan, float& left, float& right);

// Mixes frames of every voice into out (16-bit, channels of the format),
// scaled by the wave-out volume. Takes the mixer lock.
void render_mix(std::int16_t* out, std::size_t frames, const output_format& format);

} // namespace platform::audio
