#pragma once
// Scene objects made from a level: every file at the top of a scene's
// objects folder (or of one of its sub-scene folders) is one object, named
// after its resource, whose class comes from the "object_type" of its
// settings. In design mode the scene's "layer_positions.xml" feeds the
// settings as defaults, the editor aids are registered, settings that do
// not fit the object's class are marked removed and the object names of the
// language file follow the scene.
//
// The classes are made through a table of class name to creator; each
// library binds the classes it builds. A class that is not bound makes
// nothing: the attempt is logged as an error.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "game/logic/BaseObjects.h"
#include "talvo/properties/Holder.h"

namespace talvo::kiln_game::logic {
class BaseScene;
}

namespace talvo::kiln_game::kv_engine {

class SceneResourcesObject;

using SceneObjectList = std::vector<std::shared_ptr<logic::BaseSceneObject>>;
// Multi-object name to the find-by-name items that named it, in creation order.
using MultiObjectMap = std::map<std::string, SceneObjectList>;

// The classes without a face elsewhere that the creation and the builder
// ask about (a class derives from its face; derived classes count).
class ItemByContourSceneObjectFace {
public:
    virtual ~ItemByContourSceneObjectFace() = default;
};
class ObjectInHandSceneObjectFace {
public:
    virtual ~ObjectInHandSceneObjectFace() = default;
};
class ButtonSceneObjectFace {
public:
    virtual ~ButtonSceneObjectFace() = default;
};
class NecessaryObjectsByTypeSceneObjectFace {
public:
    virtual ~NecessaryObjectsByTypeSceneObjectFace() = default;
};

class SceneObjectCreators {
public:
    // A new object of one class with the object name and deep level (the
    // builder's own objects get an empty name and 0).
    using Creator = std::shared_ptr<logic::BaseSceneObject> (*)(const std::string& name, std::int32_t deep_level);
    // A new multi-object group of the name holding the members in order.
    using GroupCreator = std::shared_ptr<logic::BaseSceneObject> (*)(const std::string& name,
                                                                     const SceneObjectList& members);

    SceneObjectCreators();
    SceneObjectCreators(const SceneObjectCreators&) = delete;
    SceneObjectCreators& operator=(const SceneObjectCreators&) = delete;

    // The program's table, with the classes of this library bound.
    static SceneObjectCreators& instance();

    // Binds the class of that name (one of tables/SceneObjectTypes.h) to T,
    // made from the name and deep level or, for a class that takes none,
    // by its default constructor. Returns the creator before (null: none).
    // Throws std::logic_error for a name outside the tables.
    template <class T>
    Creator bind(std::string_view class_name)
    {
        static_assert(std::is_base_of_v<logic::BaseSceneObject, T>, "scene objects only");
        return set(class_name,
                   [](const std::string& name, std::int32_t deep_level) -> std::shared_ptr<logic::BaseSceneObject> {
                       if constexpr (std::is_constructible_v<T, const std::string&, std::int32_t>)
                           return std::make_shared<T>(name, deep_level);
                       else
                           return std::make_shared<T>();
                   });
    }
    Creator set(std::string_view class_name, Creator creator);
    GroupCreator set_group_creator(GroupCreator creator);

    // A new object of the class; null, with an error logged, when the class
    // is not bound.
    std::shared_ptr<logic::BaseSceneObject> create(std::string_view class_name, const std::string& name,
                                                   std::int32_t deep_level = 0) const;
    std::shared_ptr<logic::BaseSceneObject> create_group(const std::string& name, const SceneObjectList& members) const;
    bool is_bound(std::string_view class_name) const;

private:
    mutable std::mutex lock_;
    std::map<std::string, Creator, std::less<>> creators_;
    GroupCreator group_creator_ = nullptr;
};

// Clears out and fills it with every object of the scene (its resource
// set's top-level names in name order), then the multi-object groups; the
// level's objects without a picture are named in the log.
void create_scene_objects(const std::string& scene, const SceneResourcesObject& resources, SceneObjectList& out);
// The same over resource names, for a caller that lists them itself.
void create_scene_objects(const std::string& scene, const std::vector<std::string>& resource_names, SceneObjectList& out);
// Names in the log each object of the scene's level (texts aside) that none
// of the resource names pictures: such an object is never made.
void report_objects_without_pictures(const std::string& scene, const std::vector<std::string>& resource_names);
// Creates the objects of the names in order and appends them to out.
void create_scene_object(const std::vector<std::string>& names, const std::string& scene, MultiObjectMap& multi_objects,
                         SceneObjectList& out, bool use_layer_positions);
// Clears out and creates the objects of one name, without groups.
void create_named_scene_objects(const std::string& scene, const std::string& name, SceneObjectList& out);

// Design mode: the display-name entries of the language file follow the
// scene's find-by-name objects.
void sync_object_names(const std::string& scene, const SceneObjectList& objects);
// Design mode: marks the settings that do not fit the object's class removed.
void prune_object_properties(const std::string& set_id, const logic::BaseSceneObject& object, const std::string& scene);
// The editor style of an object type.
talvo::properties::PropertyWndStyle object_type_style(const std::string& type);
// The most phantoms one owner gets from its level settings.
inline constexpr std::int32_t max_phantoms_count = 4096;
// The object name without its sub-scene part, "_phantom_" and 1..count.
std::vector<std::string> phantom_names(const std::string& object_name, std::int32_t count);

// The objects of the scene of each kind (out cleared first), in the scene's
// order; derived classes count.
void collect_items_by_name(SceneObjectList& out, const logic::BaseScene& scene);
void collect_items_by_type(SceneObjectList& out, const logic::BaseScene& scene);
void collect_items_by_contour(SceneObjectList& out, const logic::BaseScene& scene);
// The first find-by-type task list of the scene; empty when none.
std::shared_ptr<logic::BaseSceneObject> find_necessary_objects_by_type(const logic::BaseScene& scene);

} // namespace talvo::kiln_game::kv_engine
