/*
 * Turns the bytes of a sound file into PCM, choosing the decoder by the first four bytes. WAV
 * samples are located by a walk over the chunks and then copied unchanged, Ogg Vorbis is read as
 * floats and converted to 16 bits, and other data goes to the MPEG decoder. Each path respects the
 * caller's size limit, and a decode that yields no samples counts as a failure.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/audio/decoders.h"
#include "platform/audio/sources.h"

namespace platform::audio {

namespace {

// A decoded Ogg Vorbis stream as 16-bit samples of its own channels.
bool decode_vorbis(const std::uint8_t* bytes, std::size_t size, decoded_sound& out, std::string& error,
                   std::size_t max_bytes)
{
    std::unique_ptr<pcm_source> source = open_stream(bytes, size, error);
    if (!source)
        return false;
    const std::uint16_t channels = source->channels();
    out.format = pcm_format(channels, source->rate(), 16);
    // Room for 1024 frames of two floats each. The pairs are indexed with a stride of 2 even for a
    // mono source, where only the first of each pair is kept.
    float frames[2 * 1024];
    for (;;) {
        const std::size_t n = source->read(frames, 1024);
        if (n == 0)
            break;
        if (out.data.size() + n * channels * 2 > max_bytes) {
            error = "the Ogg Vorbis stream is too long";
            return false;
        }
        for (std::size_t i = 0; i < n; ++i) {
            for (std::uint16_t c = 0; c < channels; ++c) {
                // A full-scale 1.0 would become 32768, one more than 16 bits can hold, hence the
                // clamp to 32767. A value of 0.5 becomes 16384 (0x4000) and is stored low byte
                // first as 00 40.
                const float v = std::clamp(frames[2 * i + c] * 32768.0f, -32768.0f, 32767.0f);
                const auto sample = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lrint(v)));
                out.data.push_back(static_cast<std::uint8_t>(sample));
                out.data.push_back(static_cast<std::uint8_t>(sample >> 8));
            }
        }
    }
    return true;
}

} // namespace

bool find_wav_data(const std::uint8_t* b, std::size_t size, wav_layout& out, std::string& error)
{
    out = {};
    if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
        error = "not a WAV file";
        return false;
    }
    bool have_format = false;
    std::size_t at = 12;
    // The position never passes size, because each chunk is checked against the bytes left; the
    // unsigned subtraction therefore cannot wrap.
    while (size - at >= 8) {
        const std::uint32_t length = le32(b + at + 4);
        const std::size_t body = at + 8;
        if (length > size - body) {
            error = "a WAV chunk runs past the end";
            return false;
        }
        if (std::memcmp(b + at, "fmt ", 4) == 0 && length >= 16 && !have_format) {
            if (le16(b + body) != format_pcm) {
                error = "not PCM";
                return false;
            }
            // Only channels, rate and bits are taken from the chunk; the frame size used below
            // comes from pcm_format.
            out.format = pcm_format(le16(b + body + 2), le32(b + body + 4), le16(b + body + 14));
            have_format = true;
        } else if (std::memcmp(b + at, "data", 4) == 0) {
            if (!have_format || !is_playable(out.format)) {
                error = "a WAV format that cannot be played";
                return false;
            }
            // This points into the caller's bytes, which must outlive the layout.
            out.data = b + body;
            // A partial last frame is cut: 10 bytes of 4-byte frames give 8.
            out.bytes = length / out.format.block_align * out.format.block_align;
            return true;
        }
        // Odd chunks carry a pad byte (which the last chunk may lack).
        if (length % 2 == 1 && size - body - length >= 1)
            at = body + length + 1;
        else
            at = body + length;
    }
    error = "no WAV data";
    return false;
}

bool decode_sound_file(const std::uint8_t* bytes, std::size_t size, decoded_sound& out, std::string& error,
                       std::size_t max_bytes)
{
    out = {};
    if (!bytes || size == 0) {
        error = "no data";
        return false;
    }
    bool decoded = false;
    if (size >= 4 && std::memcmp(bytes, "RIFF", 4) == 0) {
        wav_layout wav;
        decoded = find_wav_data(bytes, size, wav, error);
        // The limit is tested before the copy, so an overlong file costs no allocation.
        if (decoded && wav.bytes > max_bytes) {
            error = "the WAV data is too long";
            return false;
        }
        if (decoded) {
            out.format = wav.format;
            out.data.assign(wav.data, wav.data + wav.bytes);
        }
    } else if (size >= 4 && std::memcmp(bytes, "OggS", 4) == 0) {
        decoded = decode_vorbis(bytes, size, out, error, max_bytes);
    } else {
        decoded = decode_mpeg_audio(bytes, size, out, error, max_bytes);
    }
    // A WAV file with an empty data chunk gets this far as a success and is turned down here.
    if (decoded && out.data.empty()) {
        error = "no samples";
        return false;
    }
    return decoded;
}

} // namespace platform::audio
