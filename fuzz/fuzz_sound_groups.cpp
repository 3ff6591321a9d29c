// The sound groups' record in a saved scene: any bytes are read or stop at
// a stream failure, never a crash or an absurd reservation; a record that
// was read is written again and reads back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "game/world/services/SoundsSceneObject.h"
#include "record_round_trip.h"
#include "talvo/io/Stream.h"

namespace fuzz_sound_groups {

namespace kv = talvo::kiln_game::kv_engine;

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_sound_groups)(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_sound_groups)(const std::uint8_t* data, std::size_t size)
{
    kv::SoundsSceneObject sounds;
    if (fuzz::read_body(std::string(reinterpret_cast<const char*>(data), size), sounds))
        fuzz::check_body_round_trip(sounds);
    return 0;
}

} // namespace fuzz_sound_groups
