// The head of a music cache file: arbitrary bytes read for the source they
// name. A source read is always inside the bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/core/sound/FModMusicInterface.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string source;
    PakFileTime time;
    if (Kiln::ReadCachedSampleSource(data, size, source, time) && source.size() + 12 > size)
        std::abort();
    return 0;
}
