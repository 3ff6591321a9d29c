/*
 * Fills the property editor's drop-down lists from the game: files on disk, fixed tables, the game
 * resources and the current scene. Most choosers work through one path: count calls the chooser's
 * refresh, which rebuilds or keeps the shared list of texts, and value then reads that list by
 * index, so count has to come before value. The cursor chooser is the exception, as it rebuilds
 * its list when multi_value is asked. Lists that are costly to find are kept once they hold
 * something, while those that follow the scene are cleared first on each rebuild. The factories at
 * the end hand out new choosers or process-wide ones, and the script scanner finds class names by
 * plain text search, without running Lua.
 */
#include "game/logic/EngineSelecters.h"

#include <cctype>
#include <mutex>
#include <stdexcept>

#include "framework/pak/PakArchive.h"
#include "game/logic/Conditions.h"
#include "game/logic/EditorFaces.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "studio/kiln/PakFiles.h"
#include "tables/MiniGameKinds.h"
#include "talvo/Log.h"

namespace talvo::kiln_game {

namespace {

constexpr std::uint32_t hidden_attribute = 0x02;
// Deeper script folders are links back up on the disk, never scripts.
constexpr int max_script_depth = 16;

// Lets a unique_ptr own a search handle, so the search is closed on every way out of a walk, early
// returns and exceptions included.
struct FindCloser {
    void operator()(PakFindHandle* handle) const
    {
        if (handle)
            Kiln::CloseFindPakOrDisk(handle);
    }
};
using FindHandle = std::unique_ptr<PakFindHandle, FindCloser>;

// Besides hidden files this drops the "." and ".." entries, which would otherwise send the folder
// walk back into the same folder or its parent. The empty test has to stay first, because front()
// on an empty string is undefined.
bool hidden(const PakFindData& data)
{
    return data.cFileName.empty() || data.cFileName.front() == '.' || (data.dwFileAttributes & hidden_attribute) != 0;
}

bool is_folder(const PakFindData& data) { return (data.dwFileAttributes & kPakFileAttributeDirectory) != 0; }

// The current scene's game resources; empty without a scene or when the
// scene is outside a chain that reaches them.
std::shared_ptr<GameResources> current_game_resources()
{
    std::shared_ptr<kv_engine::KelvaneSceneFace> scene = kv_engine::app_current_scene();
    if (!scene)
        return nullptr;
    // A scene whose chain is broken is treated like no scene at all: the logic_error, or any
    // exception derived from it, becomes an empty pointer, so callers need only one test.
    try {
        return kv_engine::scene_game_resources(*scene);
    } catch (const std::logic_error&) {
        return nullptr;
    }
}

// Returns the list by value, so a range-for over the call keeps it alive for the whole loop.
std::vector<ResourceDescription> resource_list(const GameResources& resources)
{
    std::vector<ResourceDescription> list;
    resources.list_resources(list);
    return list;
}

// One error line per kind of missing face.
void report_missing_face(const char* what)
{
    // The set is keyed by the message text and lives as long as the process, so a list rebuilt at
    // every count does not repeat the same line in the log.
    static std::mutex lock;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> guard(lock);
    if (!reported.insert(what).second)
        return;
    static talvo::LogChannel channel("kv_engine.selecters", talvo::log_error_flag);
    channel << "error: " << what << std::endl;
}

// Goes depth first and adds to one set shared by all levels, so a class declared in several
// scripts appears once. A folder at depth 16 is still read, but its subfolders are not entered.
void walk_scripts(const std::string& folder, int depth, std::set<std::string>& names)
{
    // Each level of the recursion has its own data and handle, so walking a subfolder does not
    // disturb the search of its parent.
    PakFindData data;
    FindHandle handle(Kiln::FindFirstPakOrDisk(folder + "/*", data));
    if (!handle)
        return;
    // The first find has already filled data, so the entry is handled before the next one is
    // fetched. A continue in this loop jumps to the condition and so still moves on to the next
    // entry.
    do {
        if (hidden(data))
            continue;
        const std::string path = folder + "/" + data.cFileName;
        if (is_folder(data)) {
            if (depth < max_script_depth)
                walk_scripts(path, depth + 1, names);
            continue;
        }
        if (data.cFileName.find(".lua") == std::string::npos)
            continue;
        // A script that cannot be read is passed over and the walk goes on.
        std::string text;
        if (talvo::kiln::read_pak_or_disk_file(path, text))
            kv_engine::lua_class_names(text, names);
    } while (Kiln::FindNextPakOrDisk(handle.get(), data));
}

// Guards only the pointer below, not the list inside the chooser it points to.
std::mutex fonts_lock;
std::shared_ptr<FontsPropertyValueSelecter> fonts_instance;

} // namespace

namespace kv_engine {

// Refreshing comes before measuring, so the size returned belongs to the list that the following
// value calls will read.
std::size_t EngineListSelecter::count()
{
    refresh();
    return values_.size();
}

// Does not refresh: the index refers to the list as the last count left it.
const char* EngineListSelecter::value(std::size_t index) { return talvo::properties::list_value(values_, index); }

} // namespace kv_engine

// A second call replaces the process-wide chooser; those who still hold the earlier one keep it,
// with its own list and resources.
std::shared_ptr<FontsPropertyValueSelecter>
FontsPropertyValueSelecter::create(const std::shared_ptr<GameResources>& resources)
{
    auto made = std::make_shared<FontsPropertyValueSelecter>(resources);
    std::lock_guard<std::mutex> guard(fonts_lock);
    fonts_instance = made;
    return made;
}

std::shared_ptr<FontsPropertyValueSelecter> FontsPropertyValueSelecter::instance()
{
    std::lock_guard<std::mutex> guard(fonts_lock);
    return fonts_instance;
}

// Drops only the process-wide reference, so a chooser held elsewhere lives on.
void FontsPropertyValueSelecter::destroy()
{
    std::lock_guard<std::mutex> guard(fonts_lock);
    fonts_instance.reset();
}

void FontsPropertyValueSelecter::refresh()
{
    // An empty list stands for "not filled yet". If the resources hold no font they are searched
    // again at the next count, and a list once filled stays even after the resources are gone.
    if (!values_.empty())
        return;
    std::shared_ptr<GameResources> resources = resources_.lock();
    if (!resources)
        return;
    for (const ResourceDescription& entry : resource_list(*resources))
        if (entry.type == ResourceDescription::font)
            values_.push_back(entry.name);
}

namespace kv_engine {

namespace {

std::vector<std::string> level_names()
{
    std::vector<std::string> names;
    PakFindData data;
    FindHandle handle(Kiln::FindFirstPakOrDisk("xml/levels/*.xml", data));
    if (!handle)
        return names;
    do {
        if (is_folder(data))
            continue;
        // Cuts at the last dot only: "garden.xml" gives "garden" and "a.b.xml" gives "a.b".
        const std::size_t dot = data.cFileName.rfind('.');
        std::string name = data.cFileName.substr(0, dot);
        if (name != "common_scene")
            names.push_back(std::move(name));
    } while (Kiln::FindNextPakOrDisk(handle.get(), data));
    return names;
}

std::vector<std::string> mini_game_kinds()
{
    std::vector<std::string> kinds;
    for (const tables::MiniGameKind& kind : tables::mini_game_kinds)
        kinds.emplace_back(kind.kind);
    return kinds;
}

// Each T gets its own lock and its own object, made at the first call and kept until the program
// ends. The constructor of T runs with the lock held, so it must not ask for the shared instance
// of the same T.
template <class T>
std::shared_ptr<T> shared_instance()
{
    static std::mutex lock;
    static std::shared_ptr<T> made;
    std::lock_guard<std::mutex> guard(lock);
    if (!made)
        made = std::make_shared<T>();
    return made;
}

// The first cast chooses the objects, the second reaches name(). An empty entry fails both casts
// and is skipped; equal names are all kept, in scene order.
template <class Face>
void collect_names(const KelvaneSceneFace& scene, std::vector<std::string>& out)
{
    for (std::size_t i = 0; i < scene.object_count(); ++i) {
        const std::shared_ptr<logic::BaseSceneObject>& object = scene.object_at(i);
        const auto* typed = dynamic_cast<const Face*>(object.get());
        const auto* renderable = dynamic_cast<const RenderableSceneObjectFace*>(object.get());
        if (typed && renderable)
            out.push_back(renderable->name());
    }
}

} // namespace

std::shared_ptr<ScenesPropertyValueSelecter> ScenesPropertyValueSelecter::instance()
{
    return shared_instance<ScenesPropertyValueSelecter>();
}

// Levels added to the folder after the first successful fill do not show up in the shared chooser.
void ScenesPropertyValueSelecter::refresh()
{
    if (values_.empty())
        values_ = level_names();
}

// The table is copied here once; refresh stays the empty one of the base, so count merely returns
// the size.
ConditionsPropertyValueSelecter::ConditionsPropertyValueSelecter() : EngineListSelecter({true, false, false})
{
    values_ = condition_kinds();
}

std::shared_ptr<ConditionsPropertyValueSelecter> ConditionsPropertyValueSelecter::instance()
{
    return shared_instance<ConditionsPropertyValueSelecter>();
}

MiniGamePropertyValueSelecter::MiniGamePropertyValueSelecter() : EngineListSelecter({false, false, true})
{
    values_ = mini_game_kinds();
}

std::shared_ptr<MiniGamePropertyValueSelecter> MiniGamePropertyValueSelecter::instance()
{
    return shared_instance<MiniGamePropertyValueSelecter>();
}

// Built at the first call and shared from then on. The position of a type here is the index under
// which the chooser offers it.
const std::vector<std::string>& object_types()
{
    static const std::vector<std::string> types = {"image",           "material",       "circles",
                                                   "container",       "item_by_name",   "item_by_type",
                                                   "item_by_contour", "inventory_item", "global_inventory_item",
                                                   "phantom_owner",   "ultra_violet",   "darkness",
                                                   "button",          "object_in_hand", "text"};
    return types;
}

ObjectTypePropertyValueSelecter::ObjectTypePropertyValueSelecter() { values_ = object_types(); }

std::shared_ptr<ObjectTypePropertyValueSelecter> ObjectTypePropertyValueSelecter::instance()
{
    return shared_instance<ObjectTypePropertyValueSelecter>();
}

void TaskContextsPropertyValueSelecter::refresh()
{
    values_.clear();
    std::shared_ptr<KelvaneSceneFace> scene = app_current_scene();
    if (!scene)
        return;
    // The set does both the sorting and the removal of duplicates: contexts "b", "a", "b" are
    // offered as "a", "b".
    std::set<std::string> contexts;
    for (std::size_t i = 0; i < scene->object_count(); ++i) {
        const logic::BaseSceneObject* object = scene->object_at(i).get();
        // The order of the two casts matters: an object that is not takeable is skipped silently,
        // and only a takeable one without a context is reported.
        if (!dynamic_cast<const TakeableSceneObjectFace*>(object))
            continue;
        if (const auto* context = dynamic_cast<const TaskContextFace*>(object))
            contexts.insert(context->task_context());
        else
            report_missing_face("a takeable scene object has no task context face; its context is not offered");
    }
    values_.assign(contexts.begin(), contexts.end());
}

// Clearing comes before the scene test, so names of a scene that was left do not linger. The
// derived collect only appends and relies on this.
void SceneObjectsPropertyValueSelecter::refresh()
{
    values_.clear();
    if (std::shared_ptr<KelvaneSceneFace> scene = app_current_scene())
        collect(*scene);
}

// The material, circles and container faces all derive from this one, so their objects are listed
// here as well.
void RenderableSceneObjectsPropertyValueSelecter::collect(const KelvaneSceneFace& scene)
{
    collect_names<RenderableSceneObjectFace>(scene, values_);
}

void MaterialSceneObjectsPropertyValueSelecter::collect(const KelvaneSceneFace& scene)
{
    collect_names<MaterialSceneObjectFace>(scene, values_);
}

void CirclesSceneObjectsPropertyValueSelecter::collect(const KelvaneSceneFace& scene)
{
    collect_names<CirclesSceneObjectFace>(scene, values_);
}

void ContainersSceneObjectsPropertyValueSelecter::collect(const KelvaneSceneFace& scene)
{
    collect_names<ContainerSceneObjectFace>(scene, values_);
}

void LuaScriptsPropertyValueSelecter::refresh()
{
    // The scripts are read from disk until some class is found; after that, edited or added
    // scripts do not change this chooser's list.
    if (!values_.empty())
        return;
    std::set<std::string> names;
    walk_scripts("lua", 0, names);
    values_.assign(names.begin(), names.end());
}

// Has to be asked before count, which here does not refresh. Without a scene the list stays empty,
// without even "none"; with a scene whose resources cannot be reached it holds "none" alone.
bool CursorsPropertyValueSelecter::multi_value()
{
    values_.clear();
    if (!app_current_scene())
        return false;
    values_.push_back("none");
    if (std::shared_ptr<GameResources> resources = current_game_resources()) {
        static const std::string prefix = "cursors/";
        // Only the prefix is removed, so "cursors/hand" gives "hand" and "cursors/big/hand" gives
        // "big/hand".
        for (const ResourceDescription& entry : resource_list(*resources))
            if (entry.name.starts_with(prefix))
                values_.push_back(entry.name.substr(prefix.size()));
    }
    return false;
}

void GlobalInventoryItemsPropertyValueSelecter::refresh()
{
    values_.clear();
    std::shared_ptr<GameResources> resources = current_game_resources();
    if (!resources)
        return;
    // Only the part after the last slash is kept: "inventory/tools/key" gives "key". The prefix
    // itself holds a slash, so rfind finds one, and equal last parts from different folders are
    // listed more than once.
    for (const ResourceDescription& entry : resource_list(*resources))
        if (entry.name.starts_with("inventory/"))
            values_.push_back(entry.name.substr(entry.name.rfind('/') + 1));
}

void ItemsInInventoryPropertyValueSelecter::refresh()
{
    values_.clear();
    std::shared_ptr<KelvaneSceneFace> scene = app_current_scene();
    if (!scene || !scene->game())
        return;
    std::shared_ptr<InventoryGameObjectFace> inventory = find_inventory_game_object(*scene->game());
    if (!inventory)
        return;
    // A slot whose top entry is gone adds nothing, so an index in the list need not be the slot's
    // number. An item on top of two slots is listed twice.
    for (std::size_t slot = 0; slot < inventory->slots_count(); ++slot)
        if (std::shared_ptr<InventorySlotGameObjectFace> item = inventory->item_at(slot).lock())
            values_.push_back(item->item_name());
}

void VisitedScenesPropertyValueSelecter::refresh()
{
    if (!values_.empty())
        return;
    // The two fixed words make the list non-empty at once, so it is filled a single time, with the
    // levels known at that moment.
    values_ = {"current", "all"};
    std::shared_ptr<ScenesPropertyValueSelecter> scenes = ScenesPropertyValueSelecter::instance();
    // Called for its side effect: count makes the shared chooser load its levels, and without it
    // values() could still be empty.
    scenes->count();
    values_.insert(values_.end(), scenes->values().begin(), scenes->values().end());
}

std::shared_ptr<talvo::properties::PropertyValueSelecter> make_scene_task_contexts_selecter()
{
    return std::make_shared<TaskContextsPropertyValueSelecter>();
}

std::shared_ptr<talvo::properties::PropertyValueSelecter> make_lua_scripts_selecter()
{
    return std::make_shared<LuaScriptsPropertyValueSelecter>();
}

std::shared_ptr<talvo::properties::PropertyValueSelecter> make_cursors_selecter()
{
    return std::make_shared<CursorsPropertyValueSelecter>();
}

std::shared_ptr<talvo::properties::PropertyValueSelecter> make_items_in_inventory_selecter()
{
    return std::make_shared<ItemsInInventoryPropertyValueSelecter>();
}

std::shared_ptr<talvo::properties::PropertyValueSelecter> make_global_inventory_items_selecter(bool multi_value)
{
    return std::make_shared<GlobalInventoryItemsPropertyValueSelecter>(multi_value);
}

// The three flags go in the order in which the base answers multi_value, second_option and
// third_option.
std::shared_ptr<talvo::properties::PropertyValueSelecter> make_renderable_scene_objects_selecter(bool multi_value,
                                                                                                 bool second, bool third)
{
    return std::make_shared<RenderableSceneObjectsPropertyValueSelecter>(std::array<bool, 3>{multi_value, second, third});
}

std::shared_ptr<talvo::properties::PropertyValueSelecter> make_material_scene_objects_selecter(bool multi_value, bool second,
                                                                                               bool third)
{
    return std::make_shared<MaterialSceneObjectsPropertyValueSelecter>(std::array<bool, 3>{multi_value, second, third});
}

std::shared_ptr<talvo::properties::PropertyValueSelecter> make_circles_scene_objects_selecter(bool multi_value, bool second,
                                                                                              bool third)
{
    return std::make_shared<CirclesSceneObjectsPropertyValueSelecter>(std::array<bool, 3>{multi_value, second, third});
}

std::shared_ptr<talvo::properties::PropertyValueSelecter> make_containers_scene_objects_selecter(bool multi_value,
                                                                                                 bool second, bool third)
{
    return std::make_shared<ContainersSceneObjectsPropertyValueSelecter>(std::array<bool, 3>{multi_value, second, third});
}

std::shared_ptr<talvo::properties::PropertyValueSelecter> make_condition_kinds_selecter()
{
    return talvo::properties::make_strings_selecter("inventory; item_by_name; item_by_contour; tasks; inventory_item_task",
                                                    true, false, false);
}

std::shared_ptr<talvo::properties::PropertyValueSelecter> make_scene_change_effects_selecter()
{
    return talvo::properties::make_strings_selecter("default; fade; zoom; none", false, false, false);
}

// The scene-object kinds and the visited scenes use all three flags, the global inventory items
// only the first, and the remaining kinds ignore them. Only the mini-game chooser is shared; the
// others are new at each call.
std::shared_ptr<talvo::properties::PropertyValueSelecter> make_engine_selecter(EngineSelecter kind,
                                                                               const std::array<bool, 3>& flags)
{
    switch (kind) {
    case EngineSelecter::material_objects:
        return make_material_scene_objects_selecter(flags[0], flags[1], flags[2]);
    case EngineSelecter::renderable_objects:
        return make_renderable_scene_objects_selecter(flags[0], flags[1], flags[2]);
    case EngineSelecter::containers:
        return make_containers_scene_objects_selecter(flags[0], flags[1], flags[2]);
    case EngineSelecter::circles:
        return make_circles_scene_objects_selecter(flags[0], flags[1], flags[2]);
    case EngineSelecter::items_in_inventory:
        return make_items_in_inventory_selecter();
    case EngineSelecter::global_inventory_items:
        return make_global_inventory_items_selecter(flags[0]);
    case EngineSelecter::cursors:
        return make_cursors_selecter();
    case EngineSelecter::scripts:
        return make_lua_scripts_selecter();
    case EngineSelecter::task_contexts:
        return make_scene_task_contexts_selecter();
    case EngineSelecter::mini_games:
        return MiniGamePropertyValueSelecter::instance();
    case EngineSelecter::visited_scenes:
        return std::make_shared<VisitedScenesPropertyValueSelecter>(flags);
    }
    // Reached only by a value outside the listed kinds, such as a number cast to the enumeration.
    throw std::invalid_argument("unknown engine selecter kind");
}

// Finds each marker and reads backwards from it. In "class 'Door' (Script)" the marker is at 13;
// the blank moves i to 12, the quote at 11 becomes end, begin walks back to 7, the quote at 6
// confirms it, and the four characters from 7 give "Door".
void lua_class_names(const std::string& text, std::set<std::string>& names)
{
    static const char* const markers[] = {"(Script)", "(MiniGame)"};
    for (const char* marker : markers) {
        // The search resumes one past the last hit, also after a continue, so a marker without a
        // proper name before it does not stop the scan.
        for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
            std::size_t i = at;
            // Line breaks are not skipped, so the name and its marker must stand on the same line.
            while (i > 0 && (text[i - 1] == ' ' || text[i - 1] == '\t'))
                --i;
            if (i == 0 || text[i - 1] != '\'')
                continue;
            const std::size_t end = i - 1;
            std::size_t begin = end;
            while (begin > 0) {
                // The cast is needed because isalnum is undefined for negative values, which bytes
                // above 127 become where char is signed.
                const unsigned char c = static_cast<unsigned char>(text[begin - 1]);
                if (!std::isalnum(c) && c != '_')
                    break;
                --begin;
            }
            // The walk must have stopped at an opening quote: 'My-Door' stops at the dash and is
            // rejected, and so is the empty name ''.
            if (begin == 0 || text[begin - 1] != '\'' || begin == end)
                continue;
            names.insert(text.substr(begin, end - begin));
        }
    }
}

} // namespace kv_engine
} // namespace talvo::kiln_game
