#pragma once
// Whole-file decoders of the sound stand-ins.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace platform::audio {

// Little-endian fields of the sound files.
inline std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t le32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }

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

// Where a PCM WAV file keeps its samples: the format of the first "fmt "
// chunk and the first "data" chunk after it (whole frames only; odd chunks
// are skipped with their pad byte). False, with a reason, when the bytes are
// no WAV file, a chunk runs past the end, or the format cannot be played.
struct wav_layout {
    wave_format format;
    const std::uint8_t* data = nullptr;
    std::size_t bytes = 0;
};
bool find_wav_data(const std::uint8_t* bytes, std::size_t size, wav_layout& out, std::string& error);

// A WAV file (its own 8 or 16 bits), an Ogg Vorbis stream or MPEG audio
// (16 bits), told apart by their first bytes. False, with a reason, when
// the bytes are none of them, hold no samples or decode to more than
// max_bytes.
bool decode_sound_file(const std::uint8_t* bytes, std::size_t size, decoded_sound& out, std::string& error,
                       std::size_t max_bytes = buffer_bytes_max);

} // namespace platform::audio
