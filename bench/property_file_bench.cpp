// Loading a large property file into a manager (parsing, ids of counted
// elements, sets and properties in the code page) against a bare pugixml
// parse of the same file from the disk.

#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "peer_support.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "talvo/properties/PropertySet.h"

namespace {

// A level-like file: scenes. with objects. and their action lists, written
// by the manager's own writer.
std::string level_file(int scenes)
{
    // The manager is local to this function, so only the text built from it leaves here.
    talvo::properties::PropertyManager manager;
    const auto add = [&](const std::string& id, std::initializer_list<std::pair<const char*, std::string>> list) {
        talvo::properties::Properties* set = manager.create(id);
        for (const auto& [name, value] : list)
            set->add_property(std::make_shared<talvo::properties::Property>(name, value));
    };
    // The longest id, such as "root/scenes/scene.00100/object.00020/show_object_1", takes 50
    // characters, so 128 leaves room. An id cut short by snprintf could coincide with another one.
    char id[128];
    for (int s = 1; s <= scenes; ++s) {
        std::snprintf(id, sizeof id, "root/scenes/scene.%05d", s);
        add(id, {{"name", "scene_" + std::to_string(s)}, {"music", "music/theme.ogg"}, {"active", "true"}});
        // Each scene makes 1 + 20 * 2 = 41 calls of add: itself, its objects and one action set
        // per object. An argument of 10 therefore gives 410 calls and 100 gives 4100.
        for (int o = 1; o <= 20; ++o) {
            std::snprintf(id, sizeof id, "root/scenes/scene.%05d/object.%05d", s, o);
            add(id, {{"name", "object_" + std::to_string(o)},
                     {"position", std::to_string(o * 10) + "; " + std::to_string(o * 7)},
                     {"dimensions", "64; 48"},
                     {"actions", "show_object_1; play_sound_1"}});
            // The last part of the id repeats the first entry of the object's action list, so that
            // this set sits under its object as the details of that action.
            std::snprintf(id, sizeof id, "root/scenes/scene.%05d/object.%05d/show_object_1", s, o);
            add(id, {{"name", "door"}, {"conditions", "have_marks_1"}, {"action_delay", "0.50"}});
        }
    }
    return talvo::kiln::property_file_text(manager);
}

std::string write_file(const std::string& name, const std::string& text)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // A failed open is reported as an empty path. The caller does not test the path itself but the
    // number of sets read from it.
    if (!file)
        return {};
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return path.string();
}

void BM_PropertyFileLoad(benchmark::State& state)
{
    const std::string text = level_file(static_cast<int>(state.range(0)));
    const std::string path = write_file("orvelle_property_file_bench.xml", text);
    std::size_t sets = 0;
    {
        // An untimed trial load: it takes the set count for the counter and ends the benchmark
        // early if nothing was read. The inner scope destroys this manager before timing starts.
        talvo::kiln::KilnPropertyManager manager;
        manager.load(path);
        manager.set_read_only();
        sets = manager.sets().size();
        if (sets == 0) {
            state.SkipWithError(("no sets read from " + path + " of " + std::to_string(text.size()) + " bytes").c_str());
            return;
        }
    }
    bench::run_against_peer(state, {
                                       [&] {
                                           // A new manager in each pass, so building and
                                           // destroying it are part of the measured time, as they
                                           // are for the peer's document.
                                           talvo::kiln::KilnPropertyManager manager;
                                           manager.load(path);
                                           manager.set_read_only();
                                           benchmark::DoNotOptimize(manager.sets().size());
                                       },
                                       [&] {
                                           pugi::xml_document document;
                                           benchmark::DoNotOptimize(document.load_file(path.c_str()));
                                       },
                                       {},
                                   });
    state.counters["sets"] = static_cast<double>(sets);
    // One pass counts as the size of the text once, although both sides read the file.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    // Both sides open the file by its path in each pass, so it can go only after the runs.
    std::filesystem::remove(path);
}
BENCHMARK(BM_PropertyFileLoad)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
