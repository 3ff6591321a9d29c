#pragma once
// The find-by-name task list's lookups: what the list reads and changes of
// the objects it lists (beyond their other faces), the scene's findable
// objects, the group manager, whether anything is left to find, and the
// click record that takes an object as if the player clicked it. The list,
// the hint search and the group manager share them.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/logic/Actions.h"
#include "game/logic/BaseObjects.h"
#include "game/logic/EngineFaces.h"

namespace talvo::kiln_game::kv_engine {

class ItemsByNameGroupManagerSceneObject;

// What the list asks of a findable object besides its name, group, task
// context, dependencies and parts (each on its own face).
class ItemByNameTaskFace {
public:
    virtual ~ItemByNameTaskFace() = default;
    virtual bool takeable() const = 0;
    virtual void set_takeable(bool takeable) = 0;
    // Scene marks that must all be set, and marks none of which may be.
    virtual const std::set<std::string>& have_marks() const = 0;
    virtual const std::set<std::string>& not_have_marks() const = 0;
    // The text the list shows for the object.
    virtual std::wstring task_title() const = 0;
};

// Every object of the scene's list, in its order, that is a findable object
// of the find-by-name list (multi-part entries included).
std::vector<std::shared_ptr<logic::BaseSceneObject>> collect_findable_objects(const logic::BaseScene& scene);
// The first findable object of exactly the name; empty when none.
std::shared_ptr<logic::BaseSceneObject> find_findable_object(const logic::BaseScene& scene, const std::string& name);
// The first group manager of the scene's list; empty when none.
std::shared_ptr<ItemsByNameGroupManagerSceneObject> find_items_by_name_group_manager(const logic::BaseScene& scene);
// With a group manager: whether some findable object's group is not
// collected. Without one: whether any findable object is left.
bool items_by_name_remaining(const logic::BaseScene& scene);
// "click_takeable_object" with the object.
logic::ObjectAction make_click_takeable_object_action(const std::shared_ptr<logic::BaseSceneObject>& object);

// The name of a findable object (empty for an object without one).
const std::string& item_name(const logic::BaseSceneObject& object);
// Its task context (empty for an object without one).
const std::string& item_task_context(const logic::BaseSceneObject& object);

} // namespace talvo::kiln_game::kv_engine
