// Music files: arbitrary bytes decoded whole as the sample library decodes
// them (WAV, Ogg Vorbis, MPEG audio), and read as a stream as the music
// streams are. What decodes is whole frames of a playable format.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz_entry.h"
#include "platform/audio/decoders.h"
#include "platform/audio/sources.h"

namespace fuzz_music_sample {

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_music_sample)(const std::uint8_t* data, std::size_t size)
{
    platform::audio::decoded_sound sound;
    std::string error;
    if (platform::audio::decode_sound_file(data, size, sound, error, std::size_t{1} << 24)) {
        if (!platform::audio::is_playable(sound.format) || sound.data.empty() ||
            sound.data.size() % sound.format.block_align != 0)
            std::abort();
    }
    if (std::unique_ptr<platform::audio::pcm_source> stream = platform::audio::open_stream(data, size, error)) {
        float frames[2 * 512];
        for (int i = 0; i < 64 && stream->read(frames, 512) > 0; ++i) {
        }
        stream->seek(0);
        stream->read(frames, 16);
    }
    return 0;
}

} // namespace fuzz_music_sample
