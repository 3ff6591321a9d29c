#pragma once
// Whole-file decoders of the sound stand-ins.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace platform::audio {

// A sound decoded to PCM.
struct decoded_sound {
    wave_format format;
    std::vector<std::uint8_t> data;
};

// MPEG audio (layers 1 to 3) to 16-bit PCM. False, with a reason, when the
// bytes hold no MPEG audio, change format midway, or decode to more than
// max_bytes.
bool decode_mpeg_audio(const std::uint8_t* bytes, std::size_t size, decoded_sound& out, std::string& error,
                       std::size_t max_bytes = buffer_bytes_max);

} // namespace platform::audio
