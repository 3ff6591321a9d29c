// The journal's and the guide's records in a saved game, read by reference
// through their factories under either persistent name. Any bytes are read
// or refused with a stream failure, never a crash or an absurd
// reservation; a record that is read is written again and reads back to
// the same bytes.

#include <cstddef>
#include <cstdint>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "game/engine/EngineClasses.h"
#include "game/logic/PersistentFactories.h"
#include "journal_records_support.h"
#include "record_round_trip.h"

namespace fuzz_journal_records {

namespace records = fuzz::journal_records;

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_journal_records)(int*, char***)
{
    fuzz::quiet_log();
    records::kv::bind_engine_classes(talvo::kiln_game::PersistentFactories::instance());
    talvo::kiln_game::register_persistent_factories();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_journal_records)(const std::uint8_t* data, std::size_t size)
{
    return fuzz::check_record_round_trip<records::logic::BaseGameObject>(
        data, size, [](const auto& object) { return records::write(object); });
}

} // namespace fuzz_journal_records
