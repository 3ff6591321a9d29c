// The find-by-name lists' records in a saved scene, read by reference
// through their factories. Any bytes are read or refused with a stream
// failure, never a crash or an absurd reservation; a record that is read is
// written again and reads back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "game/engine/EngineClasses.h"
#include "game/logic/ObjectRefs.h"
#include "game/logic/PersistentFactories.h"
#include "task_list_records_support.h"

namespace {

namespace records = fuzz::task_list_records;

std::shared_ptr<records::logic::BaseSceneObject> read(const std::string& bytes)
{
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream in(&buffer, nullptr);
    std::shared_ptr<records::logic::BaseSceneObject> object;
    try {
        talvo::io::read_shared_ref(in, object);
    } catch (const talvo::io::Failure&) {
        return nullptr;
    }
    if (talvo::kiln_game::logic::detail::failed(in))
        return nullptr;
    return object;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::quiet_log();
    records::install();
    records::kv::bind_engine_classes(talvo::kiln_game::PersistentFactories::instance());
    talvo::kiln_game::register_persistent_factories();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto object = read(std::string(reinterpret_cast<const char*>(data), size));
    if (!object)
        return 0;
    const std::string once = records::write(object);
    const auto again = read(once);
    if (!again || records::write(again) != once)
        std::abort();
    return 0;
}
