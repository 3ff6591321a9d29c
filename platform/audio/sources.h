#pragma once
// Decoders that deliver sound bit by bit as float frames: WAV, Ogg Vorbis and
// MPEG audio streams from memory, and tracker modules.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::audio {

class pcm_source {
public:
    virtual ~pcm_source() = default;
    // Frames per second, and the channels of the data (for byte positions).
    virtual std::uint32_t rate() const = 0;
    virtual std::uint16_t channels() const = 0;
    // Up to frames stereo frames (two floats each); 0 at the end.
    virtual std::size_t read(float* out, std::size_t frames) = 0;
    // Goes to a frame; false when it cannot.
    virtual bool seek(std::uint64_t frame) = 0;
};

// A WAV (PCM), Ogg Vorbis or MPEG audio stream over bytes that stay valid
// while it exists; null, with the reason, when the bytes are none of them.
std::unique_ptr<pcm_source> open_stream(const std::uint8_t* bytes, std::size_t size, std::string& error);

// A tracker module (its bytes are copied), rendered at the rate.
class module_source : public pcm_source {
public:
    virtual ~module_source() = default;
    // Repeat for ever, or end at the song's end.
    virtual void set_looping(bool loop) = 0;
    // Order and row to play from.
    virtual void set_order_row(std::int32_t order, std::int32_t row) = 0;
    virtual void set_seconds(double seconds) = 0;
    // Linear gain of the output (1.0 unchanged).
    virtual void set_gain(double gain) = 0;
    virtual void set_ramping(bool ramping) = 0;
    virtual std::int32_t order_count() const = 0;
};

std::unique_ptr<module_source> open_module(const std::uint8_t* bytes, std::size_t size, std::uint32_t rate,
                                           std::string& error);

} // namespace platform::audio
