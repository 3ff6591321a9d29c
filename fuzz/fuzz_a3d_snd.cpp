// ".snd" companions of the animations: the sound track list.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "studio/a3d/Animation.h"
#include "talvo/Exception.h"
#include "talvo/io/Stream.h"

namespace fuzz_a3d_snd {

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_a3d_snd)(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_a3d_snd)(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // Both passes start from the first byte with a fresh buffer and animation, so nothing left by
    // one mask reaches the other.
    for (const unsigned mask : {0u, 0xDu}) {
        std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
        talvo::kiln::a3d::Animation animation;
        talvo::io::IStream in(&buffer, nullptr);
        // Just talvo::Exception counts as refused input; any other exception type leaves this
        // function.
        try {
            in.clear();
            in.exceptions(mask);
            in.read_header();
            animation.read_sounds(in);
        } catch (const talvo::Exception&) {
        }
        // The animation is declared outside the try, so tracks read before a failure are visited
        // here too.
        std::size_t total = 0;
        for (const auto& track : animation.sounds)
            total += track->name.size();
        (void)total;
    }
    return 0;
}

} // namespace fuzz_a3d_snd
