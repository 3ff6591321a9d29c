// The dialog manager's saved state: the queue and the showing dialog with
// their resources and dispatchers, read through their factories. Any bytes
// are read or refused with a stream failure, never a crash; a state that is
// read whole is written again and reads back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "dialog_records_support.h"
#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "game/engine/EngineClasses.h"
#include "game/logic/ObjectRefs.h"
#include "game/logic/PersistentFactories.h"

namespace fuzz_dialog_records {

namespace records = fuzz::dialog_records;

namespace {

// The manager read from the bytes; null when they are refused.
std::unique_ptr<records::gui::DialogManager> read(const std::string& bytes)
{
    auto manager = records::make_manager();
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream in(&buffer, nullptr);
    try {
        records::gui::read_dialog_manager(in, *manager);
    } catch (const talvo::io::Failure&) {
        return nullptr;
    } catch (const talvo::io::IOVersionException&) {
        return nullptr;
    }
    if (talvo::kiln_game::logic::detail::failed(in))
        return nullptr;
    return manager;
}

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_dialog_records)(int*, char***)
{
    fuzz::quiet_log();
    records::kv::bind_engine_classes(talvo::kiln_game::PersistentFactories::instance());
    talvo::kiln_game::register_persistent_factories();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_dialog_records)(const std::uint8_t* data, std::size_t size)
{
    const auto manager = read(std::string(reinterpret_cast<const char*>(data), size));
    if (!manager)
        return 0;
    for (const auto& record : manager->queue())
        if (record.start_page < 0)
            std::abort();
    const std::string once = records::write(*manager);
    const auto again = read(once);
    if (!again || records::write(*again) != once)
        std::abort();
    return 0;
}

} // namespace fuzz_dialog_records
