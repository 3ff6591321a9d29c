// AU files: arbitrary bytes through a file into one sound id of the sound
// manager. Mu-law data doubles in size, linear data keeps it; nothing loads
// more than that from the file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/core/sound/DSoundManager.h"
#include "framework/core/sound/SoundFiles.h"
#include "fuzz_entry.h"
#include "fuzz_sound.h"
#include "fuzz_support.h"

namespace fuzz_sound_au {

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_sound_au)(const std::uint8_t* data, std::size_t size)
{
    Kiln::DSoundManager& manager = fuzz::sound_manager();
    const std::string path = fuzz::write_scratch_file("input.au", data, size);
    if (Kiln::LoadAuFile(&manager, 1, path)) {
        const std::uint32_t length = manager.GetSoundByteLength(1);
        if (length == 0 || length > 2 * size || manager.GetSoundBuffer(1)->size_bytes() != length)
            std::abort();
    } else if (manager.GetSoundBuffer(1)) {
        std::abort();
    }
    manager.ReleaseSound(1);
    return 0;
}

} // namespace fuzz_sound_au
