// Building a scene of about 300 objects from its level file, the loading of
// the level's properties included, against a bare pugixml parse of the same
// file from the disk.

#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/world/scene/SceneObjectCreation.h"
#include "peer_support.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "talvo/properties/PropertySet.h"

namespace {

// The list index and the remainder of the object number by 5 go together: the tests on o % 5 in
// level_file pick out entries of this list, so a change of order here moves the extra properties
// to other types.
const char* const types[] = {"image", "material", "text", "phantom_owner", "circles"};

// A level of the objects, written by the manager's own writer; the names
// the scene's resource set would list, in name order.
std::string level_file(int objects, std::vector<std::string>& names)
{
    // With 250 objects, 50 of them get a second set for their actions, so 300 sets are created.
    // The manager lives just for this call; what leaves it is the text and the names appended to
    // the caller's vector.
    talvo::properties::PropertyManager manager;
    char name[32];
    for (int o = 0; o < objects; ++o) {
        // Four padded digits make the order of creation the order by name as well: object_0009
        // sorts before object_0010, which plain numbers would not do.
        std::snprintf(name, sizeof name, "object_%04d", o);
        names.push_back(name);
        talvo::properties::Properties* set = manager.create(std::string("root/scenes/hall/objects/") + name);
        const auto add = [&](const char* key, const std::string& value) {
            set->add_property(std::make_shared<talvo::properties::Property>(key, value));
        };
        // The types take turns, so 250 objects give 50 of each.
        add("object_type", types[o % 5]);
        // The remainders keep the positions inside 1024 x 768. Object 200 gets "600; 632", since
        // 1400 % 768 is 632.
        add("position", std::to_string(o * 3 % 1024) + "; " + std::to_string(o * 7 % 768));
        add("deep_level", std::to_string(o % 40));
        add("state", "normal");
        add("alpha", "1.00");
        // Remainder 3 is the phantom_owner entry of the types list.
        if (o % 5 == 3)
            add("phantoms_count", "1");
        // Remainder 1 is the material entry. Its actions go into a set of their own, one level
        // below the object's path.
        if (o % 5 == 1) {
            add("cursor", "hand");
            talvo::properties::Properties* actions =
                manager.create(std::string("root/scenes/hall/objects/") + name + "/actions");
            actions->add_property(std::make_shared<talvo::properties::Property>("actions", "show_object; play_sound"));
        }
    }
    return talvo::kiln::property_file_text(manager);
}

std::string write_file(const std::string& name, const std::string& text)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    // Binary mode writes the text byte for byte. When the file cannot be opened, the result is an
    // empty string in place of a path.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return {};
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return path.string();
}

// The scene is built once untimed to see that the level yields its objects, then the timed
// comparison repeats the same steps. The names come from level_file, so the names asked for and
// the sets in the file agree.
void BM_SceneFromLevelFile(benchmark::State& state)
{
    std::vector<std::string> names;
    const std::string text = level_file(static_cast<int>(state.range(0)), names);
    const std::string path = write_file("orvelle_scene_building_bench.xml", text);
    talvo::kiln::PropertyManagerSelecter managers;
    // The scene creation below is given the scene's name and no manager, so the local selecter is
    // made the current instance first. It lives on this stack frame, which is why the instance is
    // set back to null before the function is left.
    talvo::kiln::PropertyManagerSelecter::set_instance(&managers);
    talvo::kiln_game::kv_engine::SceneObjectList objects;
    managers.register_property_manager("hall", path);
    managers.find_property_manager("hall")->set_read_only();
    talvo::kiln_game::kv_engine::create_scene_objects("hall", names, objects);
    // The count is taken before the manager is let go; it serves both the check below and the
    // reported counter.
    const std::size_t made = objects.size();
    managers.unregister_property_manager("hall");
    // A scene with fewer objects than names would make the timing look better than it is, so the
    // benchmark ends with an error instead.
    if (made < names.size()) {
        state.SkipWithError(("only " + std::to_string(made) + " objects made").c_str());
        talvo::kiln::PropertyManagerSelecter::set_instance(nullptr);
        return;
    }
    // The three callables are our side, the peer, and the undoing of our side. The last one frees
    // the name "hall", so that our side can register it afresh.
    bench::run_against_peer(state, {
                                       [&] {
                                           managers.register_property_manager("hall", path);
                                           // The level is not written back when it is let go.
                                           managers.find_property_manager("hall")->set_read_only();
                                           talvo::kiln_game::kv_engine::create_scene_objects("hall", names, objects);
                                           benchmark::DoNotOptimize(objects.size());
                                       },
                                       [&] {
                                           // The document is local to the callable, so the peer's
                                           // run covers freeing the parsed tree as well as
                                           // building it.
                                           pugi::xml_document document;
                                           benchmark::DoNotOptimize(document.load_file(path.c_str()));
                                       },
                                       [&] {
                                           objects.clear();
                                           managers.unregister_property_manager("hall");
                                       },
                                   });
    state.counters["objects"] = static_cast<double>(made);
    talvo::kiln::PropertyManagerSelecter::set_instance(nullptr);
    std::filesystem::remove(path);
}
// The argument arrives in the benchmark as state.range(0) and is the number of objects.
BENCHMARK(BM_SceneFromLevelFile)->Arg(250)->Unit(benchmark::kMillisecond);

} // namespace
