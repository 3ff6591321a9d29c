// The framework mini games' records in a saved game, read by reference
// through their factories: any bytes are read or refused with a stream
// failure, never a crash; a record that is read is written again and reads
// back to the same bytes.

#include <cstddef>
#include <cstdint>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "game/engine/EngineClasses.h"
#include "game/logic/PersistentFactories.h"
#include "game/world/common/NotInstalled.h"
#include "mini_game_records_support.h"
#include "record_round_trip.h"

namespace fuzz_mini_game_records {

namespace records = fuzz::mini_game_records;

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_mini_game_records)(int*, char***)
{
    fuzz::quiet_log();
    records::kv::bind_engine_classes(talvo::kiln_game::PersistentFactories::instance());
    talvo::kiln_game::register_persistent_factories();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_mini_game_records)(const std::uint8_t* data, std::size_t size)
{
    // A record may name any saved class; one whose parts this program does
    // not build yet (a scene without its dialog manager, say) fails loudly
    // with NotInstalled, which is no fault of the readers.
    try {
        return fuzz::check_record_round_trip<records::logic::BaseSceneObject>(
            data, size, [](const auto& object) { return records::write(object); });
    } catch (const records::kv::NotInstalled&) {
        return 0;
    }
}

} // namespace fuzz_mini_game_records
