#pragma once
// The engine-wide accessors: the running game and its current scene reached
// from the global application object, the resource holders reached through
// the owners, the scene and game objects looked up by kind and name, and the
// predicates that tell whether an object can be used now. None keeps state;
// each walks the object model at the moment of the call.
//
// Lookups walk a list from index 0, test each entry's kind with a dynamic
// cast, compare names exactly (byte for byte, case-sensitive) and return the
// first match as a shared pointer that shares ownership with the list; no
// match is an empty pointer.

#include <memory>
#include <string>
#include <vector>

#include "game/logic/EngineFaces.h"

namespace talvo::kiln_game::kv_engine {

// --- the application chain -------------------------------------------------

// Whether the global application's width-to-height ratio is not 4:3; false
// without an application.
bool is_wide_screen();
// The screen system of the global application; null without an application,
// when it is not a game application, or when it has no screen system.
gui::GameScreenSystemFace* app_screen_system();
// The session's game; null unless the global application is the engine's
// and each link down to the game is there.
KelvaneGameFace* app_game();
// The screen system's session as the engine's session; empty when it holds
// none or one of another class.
std::shared_ptr<KelvaneGameSessionFace> kelvane_session(gui::GameScreenSystemFace* screen_system);
std::shared_ptr<KelvaneSceneFace> current_scene(const KelvaneGameFace* game);
// Empty at each missing link of the chain of app_game.
std::shared_ptr<KelvaneSceneFace> app_current_scene();

// --- resource holders ----------------------------------------------------------

std::shared_ptr<SceneResourcesObject> scene_resources(const KelvaneSceneFace* scene);
// Empty when the object has no owner scene or its scene is not the engine's.
std::shared_ptr<SceneResourcesObject> object_scene_resources(const logic::BaseSceneObject* object);
// Empty when the game has no current scene.
std::shared_ptr<SceneResourcesObject> current_scene_resources(const KelvaneGameFace* game);
// These follow the owners up to the session; an object outside a chain that
// reaches one has no game resources and gets std::logic_error.
std::shared_ptr<GameResources> game_resources(const logic::BaseGame& game);
std::shared_ptr<GameResources> scene_game_resources(const logic::BaseScene& scene);
std::shared_ptr<GameResources> object_game_resources(const logic::BaseSceneObject* object);
std::shared_ptr<GameResources> shared_object_game_resources(const std::shared_ptr<logic::BaseSceneObject>& object);

// --- lookups ---------------------------------------------------------------------

// The first scene object of kind T.
template <class T>
std::shared_ptr<T> find_scene_object_of(const logic::BaseScene& scene)
{
    for (std::size_t i = 0; i < scene.object_count(); ++i) {
        std::shared_ptr<logic::BaseSceneObject> object = scene.object_at(i);
        if (auto typed = std::dynamic_pointer_cast<T>(object))
            return typed;
    }
    return {};
}

// The first scene object of kind T (a renderable scene object) with the name.
template <class T>
std::shared_ptr<T> find_named_scene_object(const logic::BaseScene& scene, const std::string& name)
{
    for (std::size_t i = 0; i < scene.object_count(); ++i) {
        std::shared_ptr<logic::BaseSceneObject> object = scene.object_at(i);
        auto typed = std::dynamic_pointer_cast<T>(object);
        if (typed && static_cast<const RenderableSceneObjectFace&>(*typed).name() == name)
            return typed;
    }
    return {};
}

std::shared_ptr<RenderableSceneObjectFace> find_renderable_object(const logic::BaseScene& scene, const std::string& name);
std::shared_ptr<ContainerFaderSceneObjectFace> find_container_fader(const logic::BaseScene& scene, const std::string& name);
std::shared_ptr<ContainerSceneObjectFace> find_container_object(const logic::BaseScene& scene, const std::string& name);
// The fader under its fixed name "container/fader".
std::shared_ptr<ContainerFaderSceneObjectFace> find_default_container_fader(const logic::BaseScene& scene);
std::shared_ptr<CirclesSceneObjectFace> find_circles_object(const logic::BaseScene& scene, const std::string& name);
std::shared_ptr<InventoryItemSceneObjectFace> find_inventory_item_object(const logic::BaseScene& scene,
                                                                         const std::string& name);
std::shared_ptr<TakeableSceneObjectFace> find_takeable_object(const logic::BaseScene& scene, const std::string& name);
// The first of its kind.
std::shared_ptr<NecessaryObjectsByNameSceneObjectFace> find_necessary_objects_by_name(const logic::BaseScene& scene);
std::shared_ptr<NecessaryObjectsByContourSceneObjectFace> find_necessary_objects_by_contour(const logic::BaseScene& scene);
std::shared_ptr<KelvaneSceneInputHandlerFace> find_scene_input_handler(const logic::BaseScene& scene);
std::shared_ptr<InventoryGameObjectFace> find_inventory_game_object(const logic::BaseGame& game);
std::shared_ptr<TasksGameObjectFace> find_tasks_game_object(const logic::BaseGame& game);
std::shared_ptr<HintGameObjectFace> find_hint_game_object(const logic::BaseGame& game);
// Walks the draw-ordered list, skipping destroyed objects: the live object
// of the name with the lowest deep level.
std::shared_ptr<RenderableSceneObjectFace> find_ordered_object(const KelvaneSceneFace& scene, const std::string& name);
// Clears the vector and appends the live objects of the draw-ordered list in
// list order.
void copy_ordered_objects_to_vector(std::vector<std::shared_ptr<RenderableSceneObjectFace>>& objects,
                                    const KelvaneSceneFace& scene);

// The name of the default container fader.
const std::string& container_fader_name();

// --- use predicates --------------------------------------------------------------

// The container open in the scene: empty when the fader is missing or
// hidden, when it names no container, or when no container has that name.
std::shared_ptr<ContainerSceneObjectFace> open_container(const logic::BaseScene& scene);
// False exactly while a mini game runs in the scene and the object lies
// below the interface (render layer 0).
bool object_reachable(const KelvaneSceneFace& scene, const std::shared_ptr<RenderableSceneObjectFace>& object);
// True without a shown fader; otherwise whether the object lies strictly
// above the fader.
bool above_container_fader(const std::shared_ptr<ContainerFaderSceneObjectFace>& fader,
                           const RenderableSceneObjectFace* object);
// True when no container is open; otherwise whether it holds the name.
bool in_open_container(const std::shared_ptr<ContainerSceneObjectFace>& container, const std::string& name);

} // namespace talvo::kiln_game::kv_engine
