// WAV files and the sound cache files (the same reader): arbitrary bytes
// through a file into one sound id of the sound manager. A loaded sound is
// never longer than the file it came from.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/core/sound/DSoundManager.h"
#include "framework/core/sound/SoundFiles.h"
#include "fuzz_entry.h"
#include "fuzz_sound.h"
#include "fuzz_support.h"

namespace fuzz_sound_wav {

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_sound_wav)(const std::uint8_t* data, std::size_t size)
{
    Kiln::DSoundManager& manager = fuzz::sound_manager();
    const std::string path = fuzz::write_scratch_file("input.wav", data, size);
    if (Kiln::LoadWavFile(&manager, 1, path)) {
        const std::uint32_t length = manager.GetSoundByteLength(1);
        if (length == 0 || length > size || manager.GetSoundBuffer(1)->size_bytes() != length)
            std::abort();
    } else if (manager.GetSoundBuffer(1)) {
        std::abort(); // a failed read leaves no buffer
    }
    manager.ReleaseSound(1);
    return 0;
}

} // namespace fuzz_sound_wav
