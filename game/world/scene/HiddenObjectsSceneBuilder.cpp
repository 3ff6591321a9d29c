#include "game/world/scene/HiddenObjectsSceneBuilder.h"

#include "game/logic/ActionVocabulary.h"
#include "game/logic/BaseGame.h"
#include "game/logic/EngineFaces.h"
#include "game/world/scene/SceneObjectCreation.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "game/world/services/CompleteConditionSceneObject.h"
#include "talvo/Profiler.h"

namespace talvo::kiln_game::kv_engine {

namespace {

using ObjectPtr = std::shared_ptr<logic::BaseSceneObject>;

ObjectPtr make(const char* class_name) { return SceneObjectCreators::instance().create(class_name, std::string()); }

void append(logic::BaseScene& scene, const ObjectPtr& object)
{
    if (object)
        scene.push_back_object(object);
}

void add_key(CompleteConditionSceneObject* condition, const logic::ActionKey& key)
{
    if (condition)
        condition->add_key(key);
}

bool holds_task_list(const logic::BaseScene& scene)
{
    for (std::size_t i = 0; i < scene.object_count(); ++i) {
        const logic::BaseSceneObject* object = scene.object_at(i).get();
        if (dynamic_cast<const NecessaryObjectsByNameSceneObjectFace*>(object) ||
            dynamic_cast<const NecessaryObjectsByTypeSceneObjectFace*>(object) ||
            dynamic_cast<const NecessaryObjectsByContourSceneObjectFace*>(object))
            return true;
    }
    return false;
}

} // namespace

HiddenObjectsSceneBuilder::~HiddenObjectsSceneBuilder() = default;

bool HiddenObjectsSceneBuilder::build(const talvo::kiln::xml::Node&, const std::shared_ptr<logic::BaseScene>& scene)
{
    talvo::ProfileBlock block("HiddenObjectsSceneBuilder::build");
    // Appending the resource set attaches it, and so collects the names
    // of the scene's resources that the level's objects come from.
    const auto resources = std::make_shared<SceneResourcesObject>();
    scene->push_back_object(resources);
    append(*scene, make("KeyHolderSceneObject"));
    append(*scene, make("SoundsSceneObject"));
    const ObjectPtr condition_object = make("CompleteConditionSceneObject");
    auto* condition = dynamic_cast<CompleteConditionSceneObject*>(condition_object.get());
    append(*scene, condition_object);
    append(*scene, make("LanternSceneObject"));
    append(*scene, make("UltraVioletLanternSceneObject"));
    append(*scene, make("BlinksSceneObject"));

    SceneObjectList objects;
    create_scene_objects(scene->name(), *resources, objects);
    for (const ObjectPtr& object : objects)
        append(*scene, object);

    SceneObjectList items;
    collect_items_by_name(items, *scene);
    if (!items.empty())
        if (const ObjectPtr task = create_by_name_task()) {
            scene->push_back_object(task);
            add_key(condition, actions::necessary_objects_by_name_taked);
        }
    collect_items_by_type(items, *scene);
    if (!items.empty())
        if (const ObjectPtr task = make("NecessaryObjectsByTypeSceneObject")) {
            scene->push_back_object(task);
            add_key(condition, actions::necessary_objects_by_type_taked);
        }
    collect_items_by_contour(items, *scene);
    if (!items.empty())
        if (const ObjectPtr task = create_by_contour_task()) {
            scene->push_back_object(task);
            add_key(condition, actions::necessary_objects_by_contour_taked);
        }
    append(*scene, make("ItemsByNameGroupManagerSceneObject"));
    append(*scene, create_click_penalty_scene_object(*scene));
    return true;
}

ObjectPtr HiddenObjectsSceneBuilder::create_by_name_task() { return make("NecessaryObjectsByNameSceneObject"); }

ObjectPtr HiddenObjectsSceneBuilder::create_by_contour_task() { return make("NecessaryObjectsByContourSceneObject"); }

ObjectPtr HiddenObjectsSceneBuilder::create_click_penalty_scene_object(const logic::BaseScene&) { return nullptr; }

Ambrith3HiddenObjectsSceneBuilder::~Ambrith3HiddenObjectsSceneBuilder() = default;

ObjectPtr Ambrith3HiddenObjectsSceneBuilder::create_by_name_task()
{
    return make("Ambrith3NecessaryObjectsByNameSceneObject");
}

ObjectPtr Ambrith3HiddenObjectsSceneBuilder::create_click_penalty_scene_object(const logic::BaseScene& scene)
{
    return holds_task_list(scene) ? make("ClickPenaltySceneObject") : nullptr;
}

} // namespace talvo::kiln_game::kv_engine
