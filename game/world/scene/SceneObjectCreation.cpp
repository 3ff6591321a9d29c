/*
 * Turns resource names and property sets into scene objects and keeps the object settings and the
 * language file in step with them. SceneObjectCreators maps class names to functions that make
 * objects. create_scene_object resolves each name to a type, the type to a class, and the class to
 * an object, with phantoms made on the way. create_scene_objects runs it over a scene's names,
 * then joins items sharing a multi_object_name into groups. In design mode it also reads layer
 * entries, marks inapplicable properties and syncs the object names. The collecting queries at the
 * end pick objects of a live scene by face.
 */
#include "game/world/scene/SceneObjectCreation.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "game/logic/BaseGame.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineFaces.h"
#include "game/logic/EngineSelecters.h"
#include "game/logic/FileLayout.h"
#include "game/logic/PropertyPaths.h"
#include "game/logic/ResourcesLoader.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/objects/ButtonSceneObject.h"
#include "game/world/objects/CameraSceneObject.h"
#include "game/world/objects/CirclesSceneObject.h"
#include "game/world/objects/ContainerSceneObjects.h"
#include "game/world/objects/GrassCutterSceneObject.h"
#include "game/world/objects/InventoryItemSceneObjects.h"
#include "game/world/objects/LampSceneObjects.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/objects/ObjectInHandSceneObject.h"
#include "game/world/objects/PhantomOwnerSceneObject.h"
#include "game/world/objects/RenderableSceneObject.h"
#include "game/world/objects/TakeableSceneObjects.h"
#include "game/world/objects/TextSceneObject.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "game/world/scene/SceneServices.h"
#include "game/world/services/Ambrith3NecessaryObjectsByNameSceneObject.h"
#include "game/world/services/BlinksSceneObject.h"
#include "game/world/services/ClickPenaltySceneObject.h"
#include "game/world/services/CompleteConditionSceneObject.h"
#include "game/world/services/ItemsByNameGroupManagerSceneObject.h"
#include "game/world/services/KeyHolderSceneObject.h"
#include "game/world/services/NecessaryObjectsByContourSceneObject.h"
#include "game/world/services/NecessaryObjectsByNameSceneObject.h"
#include "game/world/services/NecessaryObjectsByTypeSceneObject.h"
#include "game/world/services/SoundsSceneObject.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln/XmlDocument.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/PropertyWndBridge.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln/properties/ValueText.h"
#include "studio/kiln_game/LayerPositions.h"
#include "tables/SceneObjectTypes.h"
#include "talvo/Log.h"
#include "talvo/Text.h"
#include "talvo/properties/PropertySet.h"

namespace talvo::kiln_game::kv_engine {

namespace {

using ObjectPtr = std::shared_ptr<logic::BaseSceneObject>;

// Decides which names SceneObjectCreators::set accepts: the classes of the object type table, the
// service classes, and three classes named here by hand. A new class that is in neither table has
// to be added here too, or set throws for it.
bool is_known_class(std::string_view class_name)
{
    return std::any_of(tables::scene_object_types.begin(), tables::scene_object_types.end(),
                       [&](const tables::SceneObjectType& row) { return row.class_name == class_name; }) ||
           std::find(tables::scene_service_classes.begin(), tables::scene_service_classes.end(), class_name) !=
               tables::scene_service_classes.end() ||
           class_name == "KeyHolderSceneObject" || class_name == "CompleteConditionSceneObject" ||
           class_name == "ItemsByNameGroupManagerSceneObject";
}

// Asks for the object's run-time type, so an object of a class derived from Face passes as well.
// Face must be a complete type here, or the dynamic_cast does not compile.
template <class Face>
bool is_face(const logic::BaseSceneObject& object)
{
    return dynamic_cast<const Face*>(&object) != nullptr;
}

// Replaces the contents of out with the scene's objects that have the face, in scene order. Null
// slots are skipped, and what out held before is lost.
template <class Face>
void collect(SceneObjectList& out, const logic::BaseScene& scene)
{
    out.clear();
    for (std::size_t i = 0; i < scene.object_count(); ++i)
        if (const ObjectPtr& object = scene.object_at(i); object && is_face<Face>(*object))
            out.push_back(object);
}

// Looks the type up by exact text and returns a pointer into the static table, so the caller
// neither owns nor frees it. Null means an unknown type; create_scene_object then makes no object
// and logs nothing about it.
const tables::SceneObjectType* find_type(const std::string& type)
{
    for (const tables::SceneObjectType& row : tables::scene_object_types)
        if (row.type == type)
            return &row;
    return nullptr;
}

// The layer entries of a scene's sub-scenes, loaded on first use.
class LayerPositionsCache {
public:
    // One cache serves a single create_scene_object call. The nested call that makes phantoms
    // builds its own cache, so a file may be loaded again there.
    explicit LayerPositionsCache(const std::string& scene) : scene_(scene) {}
    NamedProperties entry(const std::string& sub_scene, const std::string& object)
    {
        // The empty entry goes into the cache before its load, and the load's outcome is not
        // looked at. A sub-scene is therefore tried once per cache, even if there was nothing to
        // load.
        auto found = cache_.find(sub_scene);
        if (found == cache_.end()) {
            found = cache_.emplace(sub_scene, LayerPositions()).first;
            found->second.load(scene_objects_folder(scene_, sub_scene), true);
        }
        NamedProperties out;
        found->second.get(object, out);
        return out;
    }

private:
    // A copy, so the cache does not depend on the lifetime of the caller's string.
    std::string scene_;
    // Keyed by sub-scene name; objects directly in the scene use the empty name as their key.
    std::map<std::string, LayerPositions> cache_;
};

// Returns the fallback when the entry lacks the key. With a fallback of 0, an entry whose
// "deep_level" is "3" gives 3 and an entry without that key gives 0.
int layer_int(const NamedProperties& layer, const std::string& key, int fallback)
{
    std::string text;
    return layer.get_string(key, text) ? talvo::properties::text_to_int(text) : fallback;
}

// Does nothing when there is no style holder, so callers may use it without a check of their own.
void set_style(const std::string& set_id, const std::string& type)
{
    if (talvo::properties::PropertyWndStyleHolder* styles = talvo::properties::PropertyWndStyleHolder::instance())
        styles->set_style(set_id, object_type_style(type));
}

// The "before" steps of a type whose class can be made.
void read_before(const std::string& type, talvo::kiln::KilnPropertyHolder& holder, const NamedProperties& layer,
                 std::string& multi_object_name)
{
    // Runs before the object is created. Layer values are passed to the holder as the second
    // argument of its getters, and most results are dropped: those calls are made for their effect
    // on the holder. multi_object_name is filled for "item_by_name" alone; for other types the
    // caller's empty string stays, and the object joins no group.
    std::string value;
    if (type == "container") {
        if (!design_mode() || !layer.get_string("container_items", value))
            return;
        std::string hidden;
        layer.get_string("container_initially_hidden_items", hidden);
        // The item lists belong to a nested set whose id is the object's id plus "/container", the
        // same tail that prune_object_properties marks for objects that are not containers.
        talvo::kiln::KilnPropertyHolder container(holder.id() + "/container", holder.property_manager_id());
        container.get_string("items", value);
        container.get_string("initially_hidden", hidden);
    } else if (type == "item_by_name") {
        if (layer.get_string("group", value))
            holder.get_string("group", value);
        multi_object_name = holder.get_string("multi_object_name", "");
    } else if (type == "item_by_type") {
        if (layer.get_string("type_name", value))
            holder.get_string("type_name", value);
    }
}

// Makes the phantoms through create_scene_object, so each goes through the same type lookup and
// settings as an ordinary object. Accepted phantoms are both given to the owner and appended to
// out; as the owner itself is appended later, its phantoms stand before it in the list.
void make_phantoms(const std::string& object_name, const std::string& scene, MultiObjectMap& multi_objects,
                   bool use_layer_positions, talvo::kiln::KilnPropertyHolder& holder, PhantomOwnerSceneObject& owner,
                   SceneObjectList& out)
{
    // A negative count passes the limit unchanged, but phantom_names then returns no names and the
    // function leaves early. A count of 2 gives the phantoms with indexes 0 and 1.
    std::int32_t count = holder.get_int("phantoms_count", 0);
    if (count > max_phantoms_count) {
        talvo::log_error << "Object " << object_name << " of scene " << scene << " asks for " << count
                         << " phantoms; only the first " << max_phantoms_count << " are made" << std::endl;
        count = max_phantoms_count;
    }
    const std::vector<std::string> names = phantom_names(object_name, count);
    if (names.empty())
        return;
    // A separate list keeps the new phantoms apart from the objects already in out, so the loop
    // below touches nothing else.
    SceneObjectList phantoms;
    create_scene_object(names, scene, multi_objects, phantoms, use_layer_positions);
    for (const ObjectPtr& phantom : phantoms) {
        // An object that is not renderable is dropped: it reaches neither the owner nor out, and
        // is released with the local list.
        const auto renderable = std::dynamic_pointer_cast<RenderableSceneObject>(phantom);
        if (!renderable)
            continue;
        // The phantom takes the owner's name as its resource id while keeping its own object name.
        renderable->set_resource_id(object_name);
        owner.add_phantom(renderable);
        out.push_back(phantom);
    }
}

// Marks the own property of the set removed, when the set holds it.
void mark_removed(talvo::properties::Properties* set, const char* key)
{
    // A null set is accepted, since an object may have no property set. Only a property held by
    // this very set is flagged, and nothing is erased here.
    if (set)
        if (talvo::properties::Property* property = set->own_property(key))
            property->set_changed(true);
}

void mark_subtree_removed(talvo::properties::PropertyManager& manager, const std::string& set_id, const char* tail)
{
    // The sets are sorted by id: those under the prefix follow one another.
    const std::string prefix = set_id + tail;
    // lower_bound finds the first id not less than the prefix, and the loop stops at the first id
    // that does not start with it. For a set "x" and the tail "/button" this takes in "x/button"
    // and "x/button/a". Sets are flagged, not erased, so the iterator stays valid.
    const auto& sets = manager.sets();
    for (auto at = sets.lower_bound(prefix); at != sets.end() && at->first.starts_with(prefix); ++at)
        if (at->second)
            at->second->set_changed();
}

talvo::properties::PropertyManager* scene_manager(const std::string& scene)
{
    // Property managers are looked up by scene name. The result is null when there is no selecter,
    // so callers have to check it.
    talvo::kiln::PropertyManagerSelecter* selecter = talvo::kiln::PropertyManagerSelecter::instance();
    return selecter ? selecter->find_property_manager(scene) : nullptr;
}

// Rewrites a setting of an object's set, when the set holds it.
void set_own_value(const std::string& scene, const logic::BaseSceneObject& object, const char* key, const std::string& value)
{
    // The set's path is built from the object's own sub-scene, so this has to run after
    // create_scene_object has called set_sub_scene. Objects that are not renderable are left
    // alone, and a missing property is not added.
    const auto* renderable = dynamic_cast<const RenderableSceneObject*>(&object);
    talvo::properties::PropertyManager* manager = scene_manager(scene);
    if (!renderable || !manager)
        return;
    talvo::properties::Properties* set =
        manager->find(scene_object_path(scene, renderable->sub_scene(), renderable->name()));
    if (talvo::properties::Property* property = set ? set->own_property(key) : nullptr)
        property->set_value(value);
}

} // namespace

// The creators table.

// A class bound here is made from levels; a class with saved state is also
// bound to its persistent name in game/world/WorldClasses.cpp.
SceneObjectCreators::SceneObjectCreators()
{
    bind<RenderableSceneObject>("RenderableSceneObject");
    bind<MaterialSceneObject>("MaterialSceneObject");
    bind<TextSceneObject>("TextSceneObject");
    bind<CirclesSceneObject>("CirclesSceneObject");
    bind<PhantomOwnerSceneObject>("PhantomOwnerSceneObject");
    bind<KeyHolderSceneObject>("KeyHolderSceneObject");
    bind<SoundsSceneObject>("SoundsSceneObject");
    bind<CompleteConditionSceneObject>("CompleteConditionSceneObject");
    bind<ItemsByNameGroupManagerSceneObject>("ItemsByNameGroupManagerSceneObject");
    bind<ItemByNameSceneObject>("ItemByNameSceneObject");
    bind<MultiItemByNameSceneObject>("MultiItemByNameSceneObject");
    bind<ItemByTypeSceneObject>("ItemByTypeSceneObject");
    bind<ItemByContourSceneObject>("ItemByContourSceneObject");
    bind<InventoryItemSceneObject>("InventoryItemSceneObject");
    bind<GlobalInventoryItemSceneObject>("GlobalInventoryItemSceneObject");
    bind<ObjectInHandSceneObject>("ObjectInHandSceneObject");
    bind<ButtonSceneObject>("ButtonSceneObject");
    bind<CameraSceneObject>("CameraSceneObject");
    bind<GrassCutterSceneObject>("GrassCutterSceneObject");
    bind<BlinksSceneObject>("BlinksSceneObject");
    bind<ClickPenaltySceneObject>("ClickPenaltySceneObject");
    bind<LanternSceneObject>("LanternSceneObject");
    bind<UltraVioletLanternSceneObject>("UltraVioletLanternSceneObject");
    bind<DarknessSceneObject>("DarknessSceneObject");
    bind<UltraVioletSceneObject>("UltraVioletSceneObject");
    bind<ContainerSceneObject>("ContainerSceneObject");
    bind<NecessaryObjectsByNameSceneObject>("NecessaryObjectsByNameSceneObject");
    bind<Ambrith3NecessaryObjectsByNameSceneObject>("Ambrith3NecessaryObjectsByNameSceneObject");
    bind<NecessaryObjectsByTypeSceneObject>("NecessaryObjectsByTypeSceneObject");
    bind<NecessaryObjectsByContourSceneObject>("NecessaryObjectsByContourSceneObject");
    // Builds the group object at deep level 0 and adds the members that are ItemByNameSceneObject.
    // Members of other classes are passed over without a message.
    group_creator_ = [](const std::string& name, const SceneObjectList& members) -> std::shared_ptr<logic::BaseSceneObject> {
        auto group = std::make_shared<MultiItemByNameSceneObject>(name, 0);
        for (const auto& member : members)
            if (auto item = std::dynamic_pointer_cast<ItemByNameSceneObject>(member))
                group->add_part(item);
        return group;
    };
}

SceneObjectCreators& SceneObjectCreators::instance()
{
    // Built on first use; the language guarantees that threads arriving together see one finished
    // table.
    static SceneObjectCreators creators;
    return creators;
}

// Replaces the creator of a class and returns the one before it, null when there was none, so a
// caller can put the old one back later. An unknown class name throws std::logic_error before the
// table is touched.
SceneObjectCreators::Creator SceneObjectCreators::set(std::string_view class_name, Creator creator)
{
    if (!is_known_class(class_name))
        throw std::logic_error("No scene object class of that name: " + std::string(class_name));
    std::lock_guard hold(lock_);
    Creator& slot = creators_[std::string(class_name)];
    return std::exchange(slot, creator);
}

// Swaps the group creator and returns the previous one, so that it can be restored. After null is
// set, create_group logs an error and returns null.
SceneObjectCreators::GroupCreator SceneObjectCreators::set_group_creator(GroupCreator creator)
{
    std::lock_guard hold(lock_);
    return std::exchange(group_creator_, creator);
}

bool SceneObjectCreators::is_bound(std::string_view class_name) const
{
    std::lock_guard hold(lock_);
    // An entry can exist with a null creator, for instance after set was given null, so finding
    // the key is not enough.
    const auto found = creators_.find(class_name);
    return found != creators_.end() && found->second;
}

std::shared_ptr<logic::BaseSceneObject> SceneObjectCreators::create(std::string_view class_name, const std::string& name,
                                                                    std::int32_t deep_level) const
{
    // The creator is copied out under the lock and called after the lock is released. A creator
    // may thus use this table itself without waiting for a lock its own thread holds.
    Creator creator = nullptr;
    {
        std::lock_guard hold(lock_);
        if (const auto found = creators_.find(class_name); found != creators_.end())
            creator = found->second;
    }
    // A class with no creator is an error in the log and a null result, not an exception, so the
    // rest of the scene can still be made. An empty name is worded as the scene's object in the
    // message.
    if (!creator) {
        talvo::log_error << "The scene object class " << std::string(class_name) << " is not built into the program; "
                         << (name.empty() ? std::string("the scene's object") : "object " + name) << " is not created"
                         << std::endl;
        return nullptr;
    }
    return creator(name, deep_level);
}

std::shared_ptr<logic::BaseSceneObject> SceneObjectCreators::create_group(const std::string& name,
                                                                          const SceneObjectList& members) const
{
    // Follows the same pattern as create: copy under the lock, call outside it, and log and return
    // null when no creator is set.
    GroupCreator creator = nullptr;
    {
        std::lock_guard hold(lock_);
        creator = group_creator_;
    }
    if (!creator) {
        talvo::log_error << "The scene object class MultiItemByNameSceneObject is not built into the program; group " << name
                         << " is not created" << std::endl;
        return nullptr;
    }
    return creator(name, members);
}

// Creation.

std::vector<std::string> phantom_names(const std::string& object_name, std::int32_t count)
{
    // The sub-scene part of the name is split off first, so the phantoms' names are built from the
    // bare object name. Indexes run from 0 to count - 1; a count of zero or less gives an empty
    // list.
    std::string base;
    split_sub_scene_id(object_name, &base);
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < count; ++i)
        names.push_back(phantom_name(base, static_cast<std::size_t>(i)));
    return names;
}

talvo::properties::PropertyWndStyle object_type_style(const std::string& type)
{
    return talvo::properties::object_wnd_style(type);
}

// Appends to out without clearing it, which lets make_phantoms call back into this function.
// Objects with a multi_object_name are also recorded in multi_objects; joining them into groups is
// left to the caller. A name whose type is unknown or whose class has no creator adds no object of
// its own, and the loop goes on to the next name.
void create_scene_object(const std::vector<std::string>& names, const std::string& scene, MultiObjectMap& multi_objects,
                         SceneObjectList& out, bool use_layer_positions)
{
    LayerPositionsCache layers(scene);
    const bool design = design_mode();
    const SceneObjectCreators& creators = SceneObjectCreators::instance();
    for (const std::string& name : names) {
        std::string object_name;
        const std::string sub_scene = split_sub_scene_id(name, &object_name);
        // Without layer positions this entry is empty, so the layer reads below fall back: deep
        // level 0, full alpha, and a position equal to the wide-screen offset.
        const NamedProperties layer = use_layer_positions ? layers.entry(sub_scene, object_name) : NamedProperties();

        talvo::kiln::KilnPropertyHolder holder(scene_object_path(scene, sub_scene, object_name), scene);
        // The value selecter is registered for "object_type" before that property is first read
        // below.
        if (talvo::kiln::PropertyValueSelecterRegistry* registry = talvo::kiln::PropertyValueSelecterRegistry::instance())
            registry->set(holder.id(), "object_type", ObjectTypePropertyValueSelecter::instance());
        const bool styled = talvo::properties::PropertyWndStyleHolder::instance() != nullptr;
        // The style is cleared first and set again once the type is found in the table, so a set
        // of unknown type does not keep the style of an earlier one.
        if (styled)
            set_style(holder.id(), std::string());

        // Three sources in rising order of weight: the built-in default, the layer entry, then the
        // object's property set, which is given the result so far as its default. If the layer
        // says "text" and the set has no value of its own, the type is "text".
        std::string type(tables::default_scene_object_type);
        layer.get_string("object_type", type);
        type = holder.get_string("object_type", type);

        // Stays null when the type is unknown or its class has no creator. The steps after the
        // type lookup also run for such a name, so each of them has to cope with null.
        ObjectPtr object;
        if (const tables::SceneObjectType* row = find_type(type)) {
            if (creators.is_bound(row->class_name)) {
                std::string multi_object_name;
                // The order matters: the settings are read before the object exists, and phantoms
                // need the finished owner.
                read_before(type, holder, layer, multi_object_name);
                object = creators.create(row->class_name, object_name, layer_int(layer, "deep_level", 0));
                if (auto* owner = dynamic_cast<PhantomOwnerSceneObject*>(object.get()))
                    make_phantoms(object_name, scene, multi_objects, use_layer_positions, holder, *owner, out);
                if (auto* renderable = dynamic_cast<RenderableSceneObject*>(object.get())) {
                    // The wide-screen offset is the starting value, and the layer's "position" is
                    // parsed into the same variable. An object without a layer position is
                    // therefore placed at the offset, not at zero.
                    math::Point2<int> position = talvo::kiln::wide_screen_offset();
                    std::string text;
                    if (layer.get_string("position", text))
                        talvo::kiln::parse_int_pair(text, position);
                    renderable->set_int_position(position);
                }
                // Phantoms come through here too, as they share the caller's map, so they are
                // grouped by the same rule as other items.
                if (object && !multi_object_name.empty())
                    multi_objects[multi_object_name].push_back(object);
            } else {
                // Called for its error message: with no creator for the class it logs and returns
                // null, and the result is dropped.
                creators.create(row->class_name, object_name);
            }
            if (styled)
                set_style(holder.id(), type);
        }

        if (auto* renderable = dynamic_cast<RenderableSceneObject*>(object.get())) {
            // set_own_value and sync_object_names later build paths from this sub-scene, so it has
            // to be set before the object leaves this function.
            renderable->set_sub_scene(sub_scene);
            bool visible = true;
            // Visibility is changed only when the layer states it, whereas alpha is written for
            // each renderable object, as 1.0 when the layer has none.
            if (layer.get_bool("visible", visible))
                renderable->set_visible(visible);
            std::string text;
            renderable->set_alpha(layer.get_string("alpha", text) ? talvo::properties::text_to_float(text) : 1.0f);
            if (layer.get_string("draw_mode", text))
                holder.get_string("draw_mode", text);
        }
        // These offsets go to the property holder, not to the object, so they are handled even
        // when no object was made. The pair must parse; otherwise the holder is not asked.
        for (const char* key : {"shadow_offset", "input_offset"}) {
            std::string text;
            math::Vector2<int> offset;
            if (layer.get_string(key, text) && talvo::kiln::parse_int_pair(text, offset))
                talvo::properties::get_offset(holder, key, offset);
        }
        if (object) {
            // Pruning needs the finished object, because it decides by the object's faces which
            // settings apply.
            out.push_back(object);
            if (design)
                prune_object_properties(holder.id(), *object, scene);
        }
        // Handed over last, when the set's style and its removal marks are already in place.
        if (styled)
            talvo::kiln::PropertyWndBridge::instance().hand_set_id(holder.id());
    }
}

// Clears out, then fills it with the objects, followed by the groups made from them. A group thus
// stands behind its members, which stay in the list as objects of their own.
void create_scene_objects(const std::string& scene, const std::vector<std::string>& resource_names, SceneObjectList& out)
{
    out.clear();
    std::vector<std::string> names;
    for (const std::string& name : resource_names) {
        std::string object_name;
        split_sub_scene_id(name, &object_name);
        // A name whose object part still holds a slash after the sub-scene has been split off is
        // not created from this list.
        if (object_name.find('/') == std::string::npos)
            names.push_back(name);
    }
    const bool design = design_mode();
    MultiObjectMap multi_objects;
    create_scene_object(names, scene, multi_objects, out, design);

    // Two items with the multi_object_name "keys" give one extra object named "keys"; a single
    // such item gives no group, and in design mode its setting is emptied. Each entry was made by
    // a push_back of a non-null object, so front() and the dereferences hold.
    for (const auto& [name, members] : multi_objects) {
        if (members.size() >= 2) {
            if (design)
                for (const ObjectPtr& member : members)
                    set_own_value(scene, *member, "group", "never_enabled");
            if (ObjectPtr group = SceneObjectCreators::instance().create_group(name, members))
                out.push_back(std::move(group));
        } else if (design) {
            set_own_value(scene, *members.front(), "multi_object_name", "");
        }
    }
    // Runs after the groups are appended, because the sync must see both a group and its parts to
    // know which names to keep.
    if (design)
        sync_object_names(scene, out);
}

void create_scene_objects(const std::string& scene, const SceneResourcesObject& resources, SceneObjectList& out)
{
    std::vector<ResourceDescription> descriptions;
    resources.list_resources(descriptions);
    std::vector<std::string> names;
    names.reserve(descriptions.size());
    for (const ResourceDescription& description : descriptions)
        names.push_back(description.name);
    // The report gets the full list of names, including those that the call above leaves out, so a
    // name with a picture counts as pictured even if no object was made from it.
    create_scene_objects(scene, names, out);
    report_objects_without_pictures(scene, names);
}

void report_objects_without_pictures(const std::string& scene, const std::vector<std::string>& resource_names)
{
    // The common scene's objects are the settings of inventory items.
    talvo::properties::PropertyManager* manager = scene == common_scene_name() ? nullptr : scene_manager(scene);
    if (!manager)
        return;
    // Keyed by the pair of sub-scene and object name, since the same object name may occur in
    // several sub-scenes.
    std::set<std::pair<std::string, std::string>> pictured;
    for (const std::string& name : resource_names) {
        std::string object_name;
        const std::string sub_scene = split_sub_scene_id(name, &object_name);
        pictured.emplace(sub_scene, object_name);
    }
    // Reads a value held by the object's own set; a missing set or property gives an empty string,
    // which the callers take as not set.
    const auto own_value = [&](const std::string& sub_scene, const std::string& object, const char* key) {
        const talvo::properties::Properties* set = manager->find(scene_object_path(scene, sub_scene, object));
        const talvo::properties::Property* property = set ? set->own_property(key) : nullptr;
        return property ? property->value() : std::string();
    };
    // The empty name stands for the objects that lie directly in the scene.
    std::set<std::string> sub_scenes{std::string()};
    manager->child_names(scene_sub_scenes_path(scene), sub_scenes);
    std::map<std::string, std::set<std::string>> objects;
    // The settings of a group of objects are no object of their own.
    std::set<std::string> groups;
    // Group names are gathered over all sub-scenes before anything is reported. In a single pass,
    // a group's settings could be reported before the item that names the group was seen.
    for (const std::string& sub_scene : sub_scenes) {
        manager->child_names(scene_objects_path(scene, sub_scene), objects[sub_scene]);
        for (const std::string& object : objects[sub_scene])
            if (std::string group = own_value(sub_scene, object, "multi_object_name"); !group.empty())
                groups.insert(std::move(group));
    }
    for (const auto& [sub_scene, names] : objects) {
        for (const std::string& object : names) {
            if (pictured.contains({sub_scene, object}) || groups.contains(object))
                continue;
            // A text draws its own face.
            if (own_value(sub_scene, object, "object_type") == "text")
                continue;
            report_left_out_picture(scene_objects_folder(scene, sub_scene) + "/" + object,
                                    "the scene object \"" + object + "\" of the scene \"" + scene + "\"");
        }
    }
}

// Makes one object outside the full scene load: layer entries are not read, and the groups
// gathered in multi_objects are dropped, so an item with a multi_object_name comes alone. If the
// object owns phantoms, they come before it in out.
void create_named_scene_objects(const std::string& scene, const std::string& name, SceneObjectList& out)
{
    out.clear();
    MultiObjectMap multi_objects;
    create_scene_object({name}, scene, multi_objects, out, false);
}

// Design-mode aids.

void prune_object_properties(const std::string& set_id, const logic::BaseSceneObject& object, const std::string& scene)
{
    talvo::properties::PropertyManager* manager = scene_manager(scene);
    if (!manager)
        return;
    talvo::properties::Properties* set = manager->find(set_id);
    struct Row {
        bool applies;
        std::vector<const char*> keys;
        std::vector<const char*> subtrees;
    };
    // Each row pairs a test for a missing face with the settings that only make sense with that
    // face. An object that is not a button, for example, gets the sets under its "/button"
    // flagged. The slot and place_back row applies only if the object has neither the inventory
    // item face nor the object-in-hand face. Settings of a new face belong here as a new row.
    const Row rows[] = {
        {!is_face<ItemByNameSceneObjectFace>(object), {"group", "multi_object_name"}, {"/task"}},
        {!is_face<ItemByTypeSceneObjectFace>(object), {"type_name"}, {}},
        {!is_face<ItemByContourSceneObjectFace>(object), {"contour_group", "contour_image_id"}, {}},
        {!is_face<TakeableSceneObjectFace>(object), {"takeable", "task_context"}, {"/on_take_actions"}},
        {!is_face<InventoryItemSceneObjectFace>(object) && !is_face<ObjectInHandSceneObjectFace>(object),
         {"slot_name", "place_back"},
         {"/can_take", "/cant_take_actions", "/use_on_objects"}},
        {!is_face<MaterialSceneObjectFace>(object),
         {"cursor", "contour", "input_offset"},
         {"/actions", "/on_over_actions", "/on_leave_actions"}},
        {!is_face<CirclesSceneObjectFace>(object), {}, {"/circles"}},
        {!is_face<ContainerSceneObjectFace>(object), {}, {"/container"}},
        {!is_face<ButtonSceneObjectFace>(object), {}, {"/button"}},
    };
    for (const Row& row : rows) {
        if (!row.applies)
            continue;
        for (const char* key : row.keys)
            mark_removed(set, key);
        for (const char* subtree : row.subtrees)
            mark_subtree_removed(*manager, set_id, subtree);
    }
}

void sync_object_names(const std::string& scene, const SceneObjectList& objects)
{
    namespace xml = talvo::kiln::xml;
    // If the language file cannot be loaded, nothing is synced, and no new file is written over
    // it.
    xml::Document document;
    if (!document.load(language_xml_path()))
        return;

    // Find-by-name objects (groups included) by sub-scene, in list order.
    std::map<std::string, SceneObjectList> groups;
    for (const ObjectPtr& object : objects) {
        const auto* item = dynamic_cast<const ItemByNameSceneObjectFace*>(object.get());
        if (!item)
            continue;
        const auto* resource = dynamic_cast<const SceneObjectResourceFace*>(object.get());
        // Objects without the resource face are filed under the empty sub-scene. Nodes are visited
        // below only for sub-scenes that have at least one such item.
        groups[resource ? resource->sub_scene() : std::string()].push_back(object);
    }

    talvo::kiln::Skin* skin = talvo::kiln::skin();
    bool changed = false;
    for (const auto& [sub_scene, members] : groups) {
        const std::string path = "root/object_names/" + scene + (sub_scene.empty() ? "" : "/" + sub_scene);
        xml::NodePtr node = xml::select_node(document.nodes(), path);
        if (!node)
            node = xml::create_node(document.nodes(), path);
        std::set<std::string> names;
        std::set<std::string> member_names;
        for (const ObjectPtr& object : members) {
            // The reference cast throws std::bad_cast if an item has the by-name face but not the
            // renderable one, so classes with the first face must have the second too.
            const std::string& name = dynamic_cast<const RenderableSceneObjectFace&>(*object).name();
            // A name already present keeps its text, so translations are not overwritten. A new
            // one gets the object's name as its first text, in the document and, when there is a
            // skin, there as well.
            if (!node->attribute(name)) {
                const std::wstring text = talvo::to_wstring(name);
                node->set_attribute(name, text);
                if (skin)
                    skin->write_text(object_name_text_key(scene, sub_scene, name), text);
                changed = true;
            }
            names.insert(name);
            if (const auto* multi = dynamic_cast<const MultiItemByNameSceneObjectFace*>(object.get()))
                for (const std::weak_ptr<logic::BaseSceneObject>& part : multi->parts())
                    if (const auto* face = dynamic_cast<const RenderableSceneObjectFace*>(part.lock().get()))
                        member_names.insert(face->name());
        }
        // Parts of a group are shown under the group's name, so their own names are taken out of
        // the set to keep. With the parts "key1" and "key2" in the group "keys", only "keys"
        // remains.
        for (const std::string& member : member_names)
            names.erase(member);
        // Collected first and removed afterwards, because removing an attribute while looping over
        // the node's attributes would disturb the loop.
        std::vector<std::string> stale;
        for (const auto& [attribute, value] : node->attributes)
            if (!names.count(attribute))
                stale.push_back(attribute);
        for (const std::string& attribute : stale) {
            node->remove_attribute(attribute);
            if (skin)
                skin->remove_attribute(path, attribute);
            changed = true;
        }
    }
    // The document is written through a temporary file and renamed, so a
    // failed write leaves the language file as it was.
    if (changed && !document.save(language_xml_path()))
        talvo::log_error << "The object names of scene " << scene << " were not written to " << language_xml_path()
                         << std::endl;
}

// Queries.

void collect_items_by_name(SceneObjectList& out, const logic::BaseScene& scene)
{
    collect<ItemByNameSceneObjectFace>(out, scene);
}

void collect_items_by_type(SceneObjectList& out, const logic::BaseScene& scene)
{
    collect<ItemByTypeSceneObjectFace>(out, scene);
}

void collect_items_by_contour(SceneObjectList& out, const logic::BaseScene& scene)
{
    collect<ItemByContourSceneObjectFace>(out, scene);
}

// Returns the first match in scene order and ignores later ones; null when the scene has none.
std::shared_ptr<logic::BaseSceneObject> find_necessary_objects_by_type(const logic::BaseScene& scene)
{
    for (std::size_t i = 0; i < scene.object_count(); ++i)
        if (const ObjectPtr& object = scene.object_at(i); object && is_face<NecessaryObjectsByTypeSceneObjectFace>(*object))
            return object;
    return nullptr;
}

} // namespace talvo::kiln_game::kv_engine
