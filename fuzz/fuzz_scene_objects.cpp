// A scene's level file and its "layer_positions.xml", both as a modder may
// write them (the two split at the first zero byte): the scene's objects
// are made from them in design mode, with the layout as defaults, pruned
// settings and editor styles, for every object name the level holds.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "game/logic/ConfigSwitches.h"
#include "game/world/scene/SceneObjectCreation.h"
#include "studio/kiln/ConfigStore.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "talvo/properties/Holder.h"

namespace fuzz_scene_objects {
namespace {

talvo::kiln::PropertyManagerSelecter* managers = nullptr;

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_scene_objects)(int*, char***)
{
    fuzz::quiet_log();
    std::filesystem::current_path(fuzz::scratch_folder());
    std::filesystem::create_directories("data/objects/hall");
    talvo::kiln_game::kv_engine::register_config_switches();
    talvo::kiln::app_config().set_value("debug/@design_mode", true);
    talvo::kiln::app_config().sync_values();
    talvo::properties::PropertyWndStyleHolder::create();
    managers = new talvo::kiln::PropertyManagerSelecter();
    talvo::kiln::PropertyManagerSelecter::set_instance(managers);
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_scene_objects)(const std::uint8_t* data, std::size_t size)
{
    std::size_t split = 0;
    while (split < size && data[split] != 0)
        ++split;
    const std::string level = fuzz::write_scratch_file("hall.xml", data, split);
    const std::uint8_t* layout = split < size ? data + split + 1 : data + size;
    fuzz::write_scratch_file("data/objects/hall/layer_positions.xml", layout,
                             static_cast<std::size_t>(data + size - layout));
    try {
        managers->register_property_manager("hall", level);
    } catch (const std::exception&) {
        return 0;
    }
    std::set<std::string> names;
    if (talvo::kiln::KilnPropertyManager* manager = managers->find_property_manager("hall"))
        manager->child_names("root/scenes/hall/objects", names);
    // Names as resources are: the scene's own and one sub-scene's.
    std::vector<std::string> resources(names.begin(), names.end());
    for (const std::string& name : names)
        resources.push_back("sub_scenes/box/" + name);
    talvo::kiln_game::kv_engine::SceneObjectList objects;
    talvo::kiln_game::kv_engine::create_scene_objects("hall", resources, objects);
    managers->unregister_property_manager("hall");
    return 0;
}

} // namespace fuzz_scene_objects
