// Global inventory item chapters: walk "data/gui/inventory/" in an archive
// whose entry names come from the input, then look items up by name and by
// picture id.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/pak/PakArchive.h"
#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "game/logic/InventoryChapters.h"

namespace fuzz_inventory_chapters {

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_inventory_chapters)(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

// The input is the archive before scrambling, as for the pak target.
extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_inventory_chapters)(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> scrambled(data, data + size);
    for (std::uint8_t& byte : scrambled)
        byte ^= kPakDefaultKey;
    const std::string path = fuzz::write_scratch_file("input.pak", scrambled.data(), scrambled.size());

    PakInterface pak;
    if (!pak.MountArchive(path))
        return 0;
    PakInterface* previous = Kiln::SetSharedPakInterface(&pak);
    {
        namespace kv = talvo::kiln_game::kv_engine;
        kv::GlobalInventoryItemChapterResolver resolver;
        for (const auto& [name, chapter] : resolver.chapters()) {
            kv::common_scene_object_path(chapter, name);
            resolver.chapter(name);
        }
        for (const auto& [key, entry] : pak.GetDirectory())
            resolver.chapter(entry.mName);
    }
    Kiln::SetSharedPakInterface(previous);
    return 0;
}

} // namespace fuzz_inventory_chapters
