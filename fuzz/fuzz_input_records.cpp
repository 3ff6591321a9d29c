// The records of the scene input handler and of the objects cover mask in a
// saved scene; the first byte picks the record. Any bytes are read or
// refused with a stream failure, never a crash, a negative lock count or an
// absurd reservation; a record that is read is written again and reads back
// to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "game/world/scene/KelvaneSceneInputHandler.h"
#include "game/world/services/ObjectsCoverMask.h"
#include "record_round_trip.h"
#include "talvo/io/Stream.h"

namespace fuzz_input_records {
namespace {

namespace kv = talvo::kiln_game::kv_engine;

template <class Record>
bool read(Record& record, const std::string& bytes)
{
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream in(&buffer, nullptr);
    try {
        record.load(in);
    } catch (const talvo::io::Failure&) {
        return false;
    }
    return true;
}

template <class Record>
void round_trip(const std::string& bytes)
{
    Record record;
    if (!read(record, bytes))
        return;
    const std::string once = fuzz::write_body(record);
    Record again;
    if (!read(again, once) || fuzz::write_body(again) != once)
        std::abort();
}

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_input_records)(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_input_records)(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        round_trip<kv::ObjectsCoverMask>(bytes);
    } else {
        kv::KelvaneSceneInputHandler handler;
        read(handler, bytes);
        if (handler.script_lock_count() < 0)
            std::abort();
        round_trip<kv::KelvaneSceneInputHandler>(bytes);
    }
    return 0;
}

} // namespace fuzz_input_records
