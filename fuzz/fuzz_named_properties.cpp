// Action packets in object streams: any bytes either read as a packet (in
// the shared or the bare record form) or fail the stream; a packet read
// writes back in the shared form and reads back equal.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "studio/kiln/NamedProperties.h"
#include "talvo/io/Stream.h"

namespace fuzz_named_properties {

using talvo::kiln_game::NamedProperties;

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_named_properties)(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_named_properties)(const std::uint8_t* data, std::size_t size)
{
    std::stringbuf input(std::string(reinterpret_cast<const char*>(data), size));
    talvo::io::IStream in(&input, nullptr);
    std::shared_ptr<NamedProperties> packet;
    NamedProperties::read_shared(in, packet);
    if (in.bad()) {
        if (packet)
            std::abort(); // a failed read gives no packet
        return 0;
    }
    std::stringbuf output;
    talvo::io::OStream out(&output, nullptr);
    NamedProperties::write_shared(out, packet);
    if (!out.good())
        std::abort();
    std::stringbuf again(output.str());
    talvo::io::IStream back(&again, nullptr);
    std::shared_ptr<NamedProperties> reread;
    NamedProperties::read_shared(back, reread);
    if (back.bad() || (packet == nullptr) != (reread == nullptr) || (packet && *packet != *reread))
        std::abort();
    return 0;
}

} // namespace fuzz_named_properties
