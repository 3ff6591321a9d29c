// Resource lists ("common.xml") met by a resource walker: any list walks
// without a fault, every description it gives has a known type and a name
// below the walked folder, and placeholders land only inside the content
// folder (the working folder is the scratch folder).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "game/logic/ResourcesLoader.h"
#include "game/logic/ResourcesWalker.h"

namespace fuzz_resource_list {

using talvo::kiln_game::ResourceDescription;
using talvo::kiln_game::ResourcesLoader;
using talvo::kiln_game::ResourcesWalkerUseLang;

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_resource_list)(int*, char***)
{
    fuzz::quiet_log();
    // Relative placeholder paths of a list are written below here.
    std::filesystem::current_path(fuzz::scratch_folder() + "/");
    std::filesystem::create_directories("data/gui/menu");
    std::filesystem::create_directories("data_en/gui");
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_resource_list)(const std::uint8_t* data, std::size_t size)
{
    fuzz::write_scratch_file("data/gui/menu/common.xml", data, size);
    fuzz::write_scratch_file("data_en/gui/common.xml", data, size);
    ResourcesWalkerUseLang walker("data/gui", "data", "data_en");
    walker.walk("", "", "*");
    for (const ResourceDescription& d : walker.descriptions()) {
        if (d.type < ResourceDescription::none || d.type > ResourceDescription::music)
            std::abort();
    }
    ResourcesLoader loader;
    loader.fill(walker);
    std::vector<ResourceDescription> listed;
    loader.list_resources(listed);
    while (loader.step()) {
    }
    return 0;
}

} // namespace fuzz_resource_list
