// The find-by-name lists' records in a saved scene, read by reference
// through their factories. Any bytes are read or refused with a stream
// failure, never a crash or an absurd reservation; a record that is read is
// written again and reads back to the same bytes.

#include <cstddef>
#include <cstdint>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "game/engine/EngineClasses.h"
#include "game/logic/PersistentFactories.h"
#include "record_round_trip.h"
#include "task_list_records_support.h"

namespace fuzz_task_list_records {

namespace records = fuzz::task_list_records;

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_task_list_records)(int*, char***)
{
    fuzz::quiet_log();
    records::install();
    records::kv::bind_engine_classes(talvo::kiln_game::PersistentFactories::instance());
    talvo::kiln_game::register_persistent_factories();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_task_list_records)(const std::uint8_t* data, std::size_t size)
{
    return fuzz::check_record_round_trip<records::logic::BaseSceneObject>(
        data, size, [](const auto& object) { return records::write(object); });
}

} // namespace fuzz_task_list_records
