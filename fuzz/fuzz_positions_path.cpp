// Stored positions paths: any stream reads without a fault (counts bounded
// by the bytes there), and a path read whole writes and reads back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "studio/kiln/PositionsPath.h"
#include "talvo/io/Stream.h"

namespace fuzz_positions_path {

using talvo::kiln::PositionsPath;

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_positions_path)(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_positions_path)(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The same bytes are read twice: under mask 0 a failed read can show up merely as stream
    // state, while 0xD makes the stream throw for the states it covers.
    for (const unsigned mask : {0u, 0xDu}) {
        std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
        talvo::io::IStream in(&buffer, nullptr);
        PositionsPath path;
        try {
            in.exceptions(mask);
            path.read(in);
        } catch (const talvo::Exception&) {
            continue;
        }
        // A point must account for at least 8 input bytes: 20 bytes allow 2 points, and a third
        // would need 24 and abort. Testing this before the stream state also covers paths from
        // reads that failed without throwing.
        if (path.size() * 8 > static_cast<int>(size))
            std::abort();
        // The round trip is for streams still good after the read, so a partly read path is not
        // compared.
        if (!in.good())
            continue;
        std::stringbuf written;
        talvo::io::OStream out(&written, nullptr);
        path.write(out);
        std::stringbuf again_bytes(written.str(), std::ios::in | std::ios::binary);
        talvo::io::IStream again_in(&again_bytes, nullptr);
        PositionsPath again;
        again.read(again_in);
        if (!(again == path))
            std::abort();
    }
    return 0;
}

} // namespace fuzz_positions_path
