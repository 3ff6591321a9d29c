#pragma once
// The sound device: static PCM buffers played through a mixer of our own.
// A buffer holds a whole sound (8 or 16 bit, 1 or 2 channels, any rate);
// duplicates share its data but keep their own position, volume, pan and
// frequency. Every device and buffer plays into the one process output
// (output.h), which is SDL audio or, for tests, an output they pull mixed
// samples from.
//
// Results are 32-bit codes, negative on failure, with the numbers callers
// name in their messages.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/win/win_types.h"

namespace platform::audio {

using result = std::int32_t;
inline constexpr result ok = 0;
inline constexpr result err_invalid_param = static_cast<result>(0x80070057u);
inline constexpr result err_out_of_memory = static_cast<result>(0x8007000Eu);
inline constexpr result err_allocated = static_cast<result>(0x8878000Au);
inline constexpr result err_control_unavailable = static_cast<result>(0x8878001Eu);
inline constexpr result err_invalid_call = static_cast<result>(0x88780032u);
inline constexpr result err_priority_needed = static_cast<result>(0x88780046u);
inline constexpr result err_uninitialized = static_cast<result>(0x887800AAu);
inline constexpr result err_no_driver = static_cast<result>(0x88780078u);
inline bool failed(result r) { return r < 0; }
// A short description of a code with its number, for logs.
std::string result_text(result r);

// Capabilities of a buffer description.
inline constexpr std::uint32_t caps_primary = 0x1;
inline constexpr std::uint32_t caps_static = 0x2;
inline constexpr std::uint32_t caps_software = 0x8;
inline constexpr std::uint32_t caps_ctrl_frequency = 0x20;
inline constexpr std::uint32_t caps_ctrl_pan = 0x40;
inline constexpr std::uint32_t caps_ctrl_volume = 0x80;
inline constexpr std::uint32_t caps_global_focus = 0x8000;

// Play flags and status bits.
inline constexpr std::uint32_t play_looping = 0x1;
inline constexpr std::uint32_t status_playing = 0x1;
inline constexpr std::uint32_t status_looping = 0x4;

// Cooperative levels.
inline constexpr std::uint32_t level_normal = 1;
inline constexpr std::uint32_t level_priority = 2;

// Volume in hundredths of a decibel (0 full, -10000 silent); pan the same
// units of attenuation of the other side (negative: left).
inline constexpr std::int32_t volume_max = 0;
inline constexpr std::int32_t volume_min = -10000;
inline constexpr std::int32_t pan_left = -10000;
inline constexpr std::int32_t pan_right = 10000;
inline constexpr std::uint32_t frequency_original = 0;
inline constexpr std::uint32_t frequency_min = 100;
inline constexpr std::uint32_t frequency_max = 200000;
// Largest and smallest data of a secondary buffer, in bytes.
inline constexpr std::uint32_t buffer_bytes_min = 4;
inline constexpr std::uint32_t buffer_bytes_max = 0x0FFFFFFF;

inline constexpr std::uint16_t format_pcm = 1;

// A wave format as files store it (18 bytes with the extra size).
struct wave_format {
    std::uint16_t format_tag = format_pcm;
    std::uint16_t channels = 0;
    std::uint32_t samples_per_sec = 0;
    std::uint32_t avg_bytes_per_sec = 0;
    std::uint16_t block_align = 0;
    std::uint16_t bits_per_sample = 0;
    std::uint16_t extra_size = 0;
};
inline constexpr std::uint32_t wave_format_size = 18;

// A PCM format with block align and bytes per second computed.
wave_format pcm_format(std::uint16_t channels, std::uint32_t samples_per_sec, std::uint16_t bits);
// Whether the format can be played: PCM, 1 or 2 channels, 8 or 16 bits, a
// rate in frequency_min..frequency_max and consistent block align.
bool is_playable(const wave_format& format);

struct buffer_desc {
    std::uint32_t size = 20;
    std::uint32_t flags = 0;
    std::uint32_t buffer_bytes = 0;
    std::uint32_t reserved = 0;
    const wave_format* format = nullptr; // null for the primary buffer
};

class buffer_state;
class device_state;

// One buffer: the primary buffer (the output's format) or a static sound.
class sound_buffer {
public:
    ~sound_buffer();
    sound_buffer(const sound_buffer&) = delete;
    sound_buffer& operator=(const sound_buffer&) = delete;

    // Gives the bytes from offset (wrapping round to the start for the second
    // region). Until unlock the buffer plays silence.
    result lock(std::uint32_t offset, std::uint32_t bytes, void** first, std::uint32_t* first_bytes, void** second,
                std::uint32_t* second_bytes, std::uint32_t flags);
    result unlock(void* first, std::uint32_t first_bytes, void* second, std::uint32_t second_bytes);

    // Starts playing from the current position; play_looping repeats.
    result play(std::uint32_t flags);
    result stop();
    result get_current_position(std::uint32_t* play, std::uint32_t* write) const;
    result set_current_position(std::uint32_t bytes);
    result get_status(std::uint32_t* status) const;

    result set_volume(std::int32_t level);
    result get_volume(std::int32_t* level) const;
    result set_pan(std::int32_t pan);
    result get_pan(std::int32_t* pan) const;
    // frequency_original goes back to the data's own rate.
    result set_frequency(std::uint32_t hz);
    result get_frequency(std::uint32_t* hz) const;

    // With a null format, the size needed goes to written.
    result get_format(wave_format* format, std::uint32_t size, std::uint32_t* written) const;
    // Primary buffer only, at the priority level: the output's format.
    result set_format(const wave_format& format);

    std::uint32_t size_bytes() const;

private:
    friend class sound_device;
    explicit sound_buffer(std::unique_ptr<buffer_state> state);
    std::unique_ptr<buffer_state> state_;
};

class sound_device {
public:
    ~sound_device();
    sound_device(const sound_device&) = delete;
    sound_device& operator=(const sound_device&) = delete;

    result set_cooperative_level(hwnd window, std::uint32_t level);
    result create_sound_buffer(const buffer_desc& desc, std::unique_ptr<sound_buffer>& out);
    // A buffer over the same data with its own position, volume, pan and
    // frequency (volume, pan and frequency start as the source's).
    result duplicate_sound_buffer(const sound_buffer& source, std::unique_ptr<sound_buffer>& out);

private:
    friend result create_sound_device(std::unique_ptr<sound_device>& out);
    explicit sound_device(std::unique_ptr<device_state> state);
    std::unique_ptr<device_state> state_;
};

// Opens the process output (output.h) for a new device; fails with
// err_no_driver when no output can be opened.
result create_sound_device(std::unique_ptr<sound_device>& out);

// Tests: makes every later call of one kind fail with the code (ok stops it).
enum class failing_call { create_device, create_buffer, duplicate_buffer, lock };
void set_failure_for_tests(failing_call call, result code);

} // namespace platform::audio
