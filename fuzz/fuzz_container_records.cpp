// The records of containers, faders, frames, scene buttons, objects
// carried in hand, the camera task, the click penalty, the grass cutter,
// blinks, lamps and the pictures they reveal, read by reference through
// their factories, and a scene's exit rectangles. Any bytes are read or
// refused with a stream failure, never a crash; a record that is read is
// written again and reads back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "container_records_support.h"
#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "game/engine/EngineClasses.h"
#include "game/logic/ObjectRefs.h"
#include "game/logic/PersistentFactories.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/services/SceneExitRectsHolder.h"
#include "record_round_trip.h"

namespace fuzz_container_records {
namespace {

namespace records = fuzz::container_records;

records::kv::KelvaneScene* scene = nullptr;

// The exit rectangles' bytes after a read, or none when refused.
bool read_exits(const std::string& bytes, std::string& written)
{
    records::kv::SceneExitRectsHolder holder(*scene);
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream in(&buffer, nullptr);
    try {
        holder.load(in);
    } catch (const talvo::io::Failure&) {
        if (!holder.rects().empty())
            std::abort();
        return false;
    }
    std::stringbuf out(std::ios::in | std::ios::out | std::ios::binary);
    talvo::io::OStream s(&out, nullptr);
    holder.save(s);
    written = out.str();
    return true;
}

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_container_records)(int*, char***)
{
    fuzz::quiet_log();
    records::kv::bind_engine_classes(talvo::kiln_game::PersistentFactories::instance());
    talvo::kiln_game::register_persistent_factories();
    scene = new records::kv::KelvaneScene("hall");
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_container_records)(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] == 1) {
        std::string once;
        std::string twice;
        if (read_exits(bytes, once) && (!read_exits(once, twice) || twice != once))
            std::abort();
        return 0;
    }
    return fuzz::check_record_round_trip<records::logic::BaseSceneObject>(
        data + 1, size - 1, [](const auto& object) { return records::write(object); });
}

} // namespace fuzz_container_records
