#pragma once
// The mixer inside the output: voices that add themselves into a float mix.
// Every voice's state is guarded by the mixer lock, which the output holds
// while it mixes.

#include <condition_variable>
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
    // Whether mixing would add or advance anything now. Called with the
    // mixer lock held.
    virtual bool sounding() const = 0;
};

// The lock of every voice and of the mix. Whatever a thread changes under it
// may start a sound, so letting it go wakes a mix that waits for one.
class mix_lock {
public:
    void lock() { mutex_.lock(); }
    bool try_lock() { return mutex_.try_lock(); }
    void unlock()
    {
        mutex_.unlock();
        changed_.notify_all();
    }

private:
    friend void render_mix(std::int16_t*, std::size_t, const output_format&, bool);
    friend void allow_mix_waits(bool);
    std::mutex mutex_;
    std::condition_variable changed_;
};

mix_lock& mixer_lock();

// Voices join and leave the mix (each takes the mixer lock).
void add_voice(voice* v);
void remove_voice(voice* v);

// Gains of a level in hundredths of a decibel (0 full, -10000 or less
// silent) and of a pan (left and right factors).
float level_gain(std::int32_t level);
void pan_gains(std::int32_t pan, float& left, float& right);

// Mixes frames of every voice into out (16-bit, channels of the format),
// scaled by the wave-out volume. Takes the mixer lock. With wait_for_sound,
// while waits are allowed, it first waits until a voice sounds: a device's
// thread then sleeps while nothing plays.
void render_mix(std::int16_t* out, std::size_t frames, const output_format& format, bool wait_for_sound = false);

// Allows waits for sound (a device opened) or ends them and lets no new one
// begin (before a device closes, which waits for its thread).
void allow_mix_waits(bool allowed);

} // namespace platform::audio
