// Frame data files ("_anim.dat"): any file loads or is refused without a
// fault, never holds more frames than the file has room for, and what was
// loaded saves and loads back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "studio/kiln/AnimationData.h"

namespace fuzz_anim_data {

using talvo::kiln::AnimationOptimizedData;

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_anim_data)(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_anim_data)(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::write_scratch_file("input_anim.dat", data, size);
    AnimationOptimizedData read;
    if (!read.load(path))
        return 0;
    // Each frame takes 25 bytes of the file.
    if (std::uint64_t{read.frame_count()} * 25 > size)
        std::abort();
    for (unsigned i = 0; i <= read.frame_count(); ++i)
        (void)read.frame(i);

    const std::string saved = fuzz::scratch_folder() + "/saved_anim.dat";
    if (!read.save(saved))
        std::abort();
    AnimationOptimizedData back;
    if (!back.load(saved) || back.frame_count() != read.frame_count() || !(back.frame_size() == read.frame_size()))
        std::abort();
    for (unsigned i = 0; i < read.frame_count(); ++i)
        if (!(back.frame(i) == read.frame(i)))
            std::abort();
    return 0;
}

} // namespace fuzz_anim_data
