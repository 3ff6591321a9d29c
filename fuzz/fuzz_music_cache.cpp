// The head of a music cache file: arbitrary bytes read for the source they
// name. A source read is always inside the bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/core/sound/FModMusicInterface.h"
#include "fuzz_entry.h"

namespace fuzz_music_cache {

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_music_cache)(const std::uint8_t* data, std::size_t size)
{
    std::string source;
    PakFileTime time;
    if (Kiln::ReadCachedSampleSource(data, size, source, time) && source.size() + 12 > size)
        std::abort();
    return 0;
}

} // namespace fuzz_music_cache
