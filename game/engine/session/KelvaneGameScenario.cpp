/*
 * Keeps the list of scene entries copied from the scenario XML and turns an entry into a built
 * scene. set_scenes fills the builder map and the entry list; from then on an entry's position in
 * the list is the index that scene_index, scene_at, create_scene and add_scene share. create_scene
 * loads the level's properties, makes the scene object through a virtual hook and passes it to the
 * builder found under the entry's type. The derived scenario replaces just the two hooks, so the
 * order of steps is the same for both. add_scene changes the file first and the list second, so a
 * failed save leaves both as they were.
 */
#include "game/engine/session/KelvaneGameScenario.h"

#include <stdexcept>

#include "game/logic/BaseGame.h"
#include "game/logic/FileLayout.h"
#include "game/logic/PropertyLevels.h"
#include "game/world/scene/Ambrith3Scene.h"
#include "game/world/scene/HiddenObjectsSceneBuilder.h"
#include "game/world/scene/KelvaneScene.h"
#include "studio/kiln/Paths.h"
#include "studio/kiln/PugiXmlNodeReader.h"
#include "talvo/Exception.h"
#include "talvo/Log.h"
#include "talvo/Profiler.h"
#include "talvo/Text.h"

namespace talvo::kiln_game::kv_engine {

namespace {

const char* const hidden_objects_type = "hidden_objects";

// A name that can stand as an element of the scenario file and as a file
// and folder name: a letter or "_" first, then letters, digits, "_", "-"
// and "."; bytes of the code page's letters above 127 count as letters.
bool is_plain_scene_name(const std::string& name)
{
    if (!check_scene_name(name))
        return false;
    // Takes unsigned char because plain char may be signed, and then a byte such as 0xE9 would be
    // negative and fail the c >= 0x80 test. With these rules "room-2.b" passes, "2room" fails on
    // its first character and "my room" on the space.
    const auto letter = [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
    };
    if (!letter(static_cast<unsigned char>(name.front())))
        return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (!letter(u) && !(u >= '0' && u <= '9') && u != '-' && u != '.')
            return false;
    }
    return true;
}

} // namespace

std::string level_file_path(const std::string& scene) { return "xml/levels/" + scene + ".xml"; }

void check_scenario_levels(const talvo::kiln::xml::Node& scenes)
{
    for (const talvo::kiln::xml::NodePtr& entry : scenes.children) {
        // Such a name is refused when its scene is made.
        if (!entry || !check_scene_name(entry->name))
            continue;
        // A scene without its level has neither its objects nor its way on.
        talvo::kiln::xml::require_xml_file(level_file_path(entry->name));
    }
}

KelvaneGameScenario::~KelvaneGameScenario() = default;

bool KelvaneGameScenario::set_scenes(const talvo::kiln::xml::Node& scenes)
{
    // register_builders is virtual and a call from the base constructor would not reach an
    // override, so the map is filled here. Clearing it first keeps no builder from an earlier
    // call.
    builders_.clear();
    register_builders(builders_);
    std::vector<talvo::kiln::xml::Node> entries;
    entries.reserve(scenes.children.size());
    // Null children are dropped, and the entries after them move up: children A, null, B give B
    // index 1.
    for (const talvo::kiln::xml::NodePtr& child : scenes.children)
        if (child)
            entries.push_back(*child);
    // Replaces the whole list, so references handed out by scene_at before this call no longer
    // hold.
    scenes_ = std::move(entries);
    return true;
}

const talvo::kiln::xml::Node& KelvaneGameScenario::scene_at(std::uint32_t index) const
{
    // The vector's own operator[] does not check its range. no_scene passed in by mistake also
    // ends here, since it is the largest 32-bit value.
    if (index >= scenes_.size())
        TALVO_THROW(std::out_of_range("invalid vector<T> subscript"));
    return scenes_[index];
}

std::uint32_t KelvaneGameScenario::scene_index(const std::string& name) const
{
    // The comparison is case-sensitive, and of two entries with one name the lower index wins, so
    // the later one can be reached by index only.
    for (std::size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].name == name)
            return static_cast<std::uint32_t>(i);
    return no_scene;
}

std::shared_ptr<logic::BaseScene> KelvaneGameScenario::create_scene(std::uint32_t index) const
{
    talvo::ProfileBlock block("KelvaneGameScenario::create_scene(UInt index)");
    if (index >= scenes_.size())
        return {};
    const talvo::kiln::xml::Node& entry = scenes_[index];
    const talvo::kiln::xml::Attribute* type = entry.attribute("type");
    if (!type)
        return {};
    // The name becomes part of a path in the next step, so it is checked before any file is
    // touched. Unlike the other refusals here, which return an empty pointer, this one throws.
    if (const talvo::ContentName checked = check_scene_name(entry.name); !checked)
        TALVO_THROW(std::invalid_argument("The scenario's scene name \"" + talvo::shown_content_name(entry.name) +
                                          "\" names nothing: " + checked.reason()));
    // Comes before the scene object is made, so that the level's properties are in place for its
    // constructor and for the builder.
    ensure_property_level_loaded(entry.name, level_file_path(entry.name));
    std::shared_ptr<logic::BaseScene> scene = create_scene_object(entry);
    // find, not operator[], which would insert an empty builder for an unknown type and so change
    // a map that another thread may be reading.
    const auto builder = builders_.find(talvo::kiln::to_narrow_string(type->text()));
    // The builder fills the scene made above; when it returns false that scene is dropped, but the
    // level properties loaded for it are not unloaded here.
    if (builder == builders_.end() || !builder->second || !builder->second->build(entry, scene))
        return {};
    return scene;
}

std::uint32_t KelvaneGameScenario::add_scene(const std::string& name)
{
    if (!is_plain_scene_name(name)) {
        talvo::log_error << "The scene name " << name << " cannot stand in the scenario" << std::endl;
        return no_scene;
    }
    talvo::kiln::xml::Document document;
    // The file is read again instead of being written from scenes_, so its other elements are kept
    // in the rewritten file.
    if (!document.load(scenario_xml_path()))
        return no_scene;
    const talvo::kiln::xml::NodePtr scenes =
        talvo::kiln::xml::select_node(document.nodes(), "root/kv_engine/scenario/scenes");
    if (!scenes)
        return no_scene;
    const talvo::kiln::xml::NodePtr entry = talvo::kiln::xml::append_child(scenes, name);
    entry->set_attribute("type", talvo::to_wstring(hidden_objects_type));
    entry->set_attribute("objects_folder", talvo::to_wstring(name));
    // The document is written through a temporary file and renamed, so a
    // failed write leaves the scenario as it was.
    if (!document.save(scenario_xml_path())) {
        talvo::log_error << "The scenario was not rewritten; scene " << name << " is not added" << std::endl;
        return no_scene;
    }
    // Reached only after a successful save. The list takes a copy of the node, and push_back may
    // move the entries, so a reference from scene_at must not be held across this call.
    scenes_.push_back(*entry);
    return static_cast<std::uint32_t>(scenes_.size() - 1);
}

std::shared_ptr<logic::BaseScene> KelvaneGameScenario::create_scene_object(const talvo::kiln::xml::Node& entry) const
{
    return std::make_shared<KelvaneScene>(entry.name);
}

void KelvaneGameScenario::register_builders(Builders& builders)
{
    builders[hidden_objects_type] = std::make_shared<HiddenObjectsSceneBuilder>();
}

Ambrith3GameScenario::~Ambrith3GameScenario() = default;

std::shared_ptr<logic::BaseScene> Ambrith3GameScenario::create_scene_object(const talvo::kiln::xml::Node& entry) const
{
    return std::make_shared<Ambrith3Scene>(entry.name);
}

// Uses the same key as the base and does not call the base version, so the same scenario file
// works for both layers with a different builder behind it.
void Ambrith3GameScenario::register_builders(Builders& builders)
{
    builders[hidden_objects_type] = std::make_shared<Ambrith3HiddenObjectsSceneBuilder>();
}

} // namespace talvo::kiln_game::kv_engine
