/*
 * Answers questions about a scene's findable items by walking its object list and asking each
 * object for the interface in question. Nothing is cached, so each call sees the scene as it is at
 * that moment and costs a full or partial walk. The whole-scene test builds on the item collection
 * and the group manager lookup.
 */
#include "game/world/services/ItemsByNameLookups.h"

#include "game/logic/ActionVocabulary.h"
#include "game/logic/BaseGame.h"
#include "game/logic/EditorFaces.h"
#include "game/logic/EngineAccess.h"
#include "game/world/services/ItemsByNameGroupManagerSceneObject.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// Lets the text getters return a reference even when there is no text; a local string would be
// gone by then.
const std::string& empty_text()
{
    static const std::string text;
    return text;
}

bool is_item_by_name(const logic::BaseSceneObject* object)
{
    return dynamic_cast<const ItemByNameSceneObjectFace*>(object) != nullptr;
}

} // namespace

std::vector<std::shared_ptr<logic::BaseSceneObject>> collect_findable_objects(const logic::BaseScene& scene)
{
    std::vector<std::shared_ptr<logic::BaseSceneObject>> items;
    for (std::size_t i = 0; i < scene.object_count(); ++i) {
        // A local copy of the pointer, so moving it into the result leaves the scene's own entry
        // untouched.
        std::shared_ptr<logic::BaseSceneObject> object = scene.object_at(i);
        if (is_item_by_name(object.get()))
            items.push_back(std::move(object));
    }
    return items;
}

std::shared_ptr<logic::BaseSceneObject> find_findable_object(const logic::BaseScene& scene, const std::string& name)
{
    for (std::size_t i = 0; i < scene.object_count(); ++i) {
        std::shared_ptr<logic::BaseSceneObject> object = scene.object_at(i);
        const auto* item = dynamic_cast<const ItemByNameSceneObjectFace*>(object.get());
        if (item && item->name() == name)
            return object;
    }
    return {};
}

std::shared_ptr<ItemsByNameGroupManagerSceneObject> find_items_by_name_group_manager(const logic::BaseScene& scene)
{
    return find_scene_object_of<ItemsByNameGroupManagerSceneObject>(scene);
}

bool items_by_name_remaining(const logic::BaseScene& scene)
{
    const auto items = collect_findable_objects(scene);
    const auto groups = find_items_by_name_group_manager(scene);
    if (!groups)
        return !items.empty();
    // With a manager the groups decide, not the number of objects: if a group needs 2 of its 5
    // items, the 3 left after two takes no longer count as remaining. Items without a group
    // interface are passed over.
    for (const auto& item : items) {
        const auto* grouped = dynamic_cast<const ItemByNameGroupFace*>(item.get());
        if (grouped && !groups->group_collected(grouped->group()))
            return true;
    }
    return false;
}

// Only builds the action; dispatching it is up to the caller.
logic::ObjectAction make_click_takeable_object_action(const std::shared_ptr<logic::BaseSceneObject>& object)
{
    return logic::ObjectAction(actions::click_takeable_object, object);
}

// The reference belongs to the object when it has a name, so it must not be kept longer than the
// object.
const std::string& item_name(const logic::BaseSceneObject& object)
{
    const auto* named = dynamic_cast<const RenderableSceneObjectFace*>(&object);
    return named ? named->name() : empty_text();
}

const std::string& item_task_context(const logic::BaseSceneObject& object)
{
    const auto* context = dynamic_cast<const TaskContextFace*>(&object);
    return context ? context->task_context() : empty_text();
}

} // namespace talvo::kiln_game::kv_engine
