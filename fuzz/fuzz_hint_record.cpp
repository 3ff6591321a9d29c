// The hint object's record in a saved game, plain and in the game layer's
// form (a layer word before it): any bytes are read or refused with a
// stream failure, never a crash; the charge read stays in 0..1; a record
// that is read is written again and reads back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "game/engine/interface/Ambrith3HintGameObject.h"
#include "game/engine/interface/HintGameObject.h"
#include "record_round_trip.h"
#include "talvo/io/Stream.h"

namespace fuzz_hint_record {

namespace kv = talvo::kiln_game::kv_engine;

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_hint_record)(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_hint_record)(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    kv::HintGameObject hint;
    const bool read_whole = fuzz::read_body(input, hint);
    if (!(hint.charge() >= 0.0f && hint.charge() <= 1.0f))
        std::abort();
    if (read_whole)
        fuzz::check_body_round_trip(hint);
    kv::Ambrith3HintGameObject layered;
    const bool layered_whole = fuzz::read_body(input, layered);
    if (!(layered.charge() >= 0.0f && layered.charge() <= 1.0f))
        std::abort();
    if (layered_whole)
        fuzz::check_body_round_trip(layered);
    return 0;
}

} // namespace fuzz_hint_record
