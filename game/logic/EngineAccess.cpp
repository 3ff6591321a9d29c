/*
 * Reaches the running game, its scene and the resource holders by walking pointers at each call,
 * either down from the global application or up through an object's owners. A missing link ends in
 * one of two ways: the application chain and the scene-resource getters hand back null or an empty
 * pointer, while the game-resource getters throw. The finders by kind and name add only the face
 * to the header's search templates. The predicates at the end take what the finders return, so one
 * lookup of the fader and container can serve tests of many objects.
 */
#include "game/logic/EngineAccess.h"

#include "framework/core/app/App.h"
#include "talvo/Exception.h"

namespace talvo::kiln_game::kv_engine {

bool is_wide_screen()
{
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    return app && app->IsWideScreen();
}

gui::GameScreenSystemFace* app_screen_system()
{
    // A dynamic cast of a null pointer gives null, so a missing application and one of another
    // class both end in the test below.
    auto* app = dynamic_cast<gui::GameAppFace*>(Kiln::GetKilnApp());
    return app ? app->screen_system() : nullptr;
}

KelvaneGameFace* app_game()
{
    auto* app = dynamic_cast<KelvaneAppFace*>(Kiln::GetKilnApp());
    if (!app)
        return nullptr;
    gui::GameScreenSystemFace* screens = app->screen_system();
    if (!screens)
        return nullptr;
    const std::shared_ptr<logic::BaseGameSession> session = screens->session();
    if (!session)
        return nullptr;
    // The result is a raw pointer that keeps nothing alive: the local session pointer is released
    // on return. Use it at once rather than storing it.
    return dynamic_cast<KelvaneGameFace*>(session->game().get());
}

std::shared_ptr<KelvaneGameSessionFace> kelvane_session(gui::GameScreenSystemFace* screen_system)
{
    if (!screen_system)
        return {};
    return std::dynamic_pointer_cast<KelvaneGameSessionFace>(screen_system->session());
}

std::shared_ptr<KelvaneSceneFace> current_scene(const KelvaneGameFace* game)
{
    return game ? game->current_scene() : nullptr;
}

std::shared_ptr<KelvaneSceneFace> app_current_scene() { return current_scene(app_game()); }

std::shared_ptr<SceneResourcesObject> scene_resources(const KelvaneSceneFace* scene)
{
    return scene ? scene->resources_object() : nullptr;
}

std::shared_ptr<SceneResourcesObject> object_scene_resources(const logic::BaseSceneObject* object)
{
    if (!object)
        return {};
    // A null owner scene needs no test of its own: the cast passes null through and
    // scene_resources turns it into an empty pointer.
    return scene_resources(dynamic_cast<const KelvaneSceneFace*>(object->scene()));
}

std::shared_ptr<SceneResourcesObject> current_scene_resources(const KelvaneGameFace* game)
{
    // The temporary scene pointer lives until the end of this full expression, so the scene cannot
    // be destroyed while its resources are fetched.
    return scene_resources(current_scene(game).get());
}

std::shared_ptr<GameResources> game_resources(const logic::BaseGame& game)
{
    if (!game.session())
        talvo::throw_logic_error(TALVO_SOURCE_LOCATION, "The game is not attached to a session");
    return game.session()->game_resources();
}

std::shared_ptr<GameResources> scene_game_resources(const logic::BaseScene& scene)
{
    if (!scene.game())
        talvo::throw_logic_error(TALVO_SOURCE_LOCATION, "The scene is not in a game");
    return game_resources(*scene.game());
}

std::shared_ptr<GameResources> object_game_resources(const logic::BaseSceneObject* object)
{
    // Tests just the two links this function follows. A missing game or session is caught further
    // up the chain by scene_game_resources and game_resources, so the message names the first gap
    // met on the way up.
    if (!object || !object->scene())
        talvo::throw_logic_error(TALVO_SOURCE_LOCATION, "The scene object is not in a scene");
    return scene_game_resources(*object->scene());
}

std::shared_ptr<GameResources> shared_object_game_resources(const std::shared_ptr<logic::BaseSceneObject>& object)
{
    // An empty shared pointer becomes null here and so throws like an object without a scene.
    return object_game_resources(object.get());
}

const std::string& container_fader_name()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::string name = "container/fader";
    return name;
}

std::shared_ptr<RenderableSceneObjectFace> find_renderable_object(const logic::BaseScene& scene, const std::string& name)
{
    return find_named_scene_object<RenderableSceneObjectFace>(scene, name);
}

std::shared_ptr<ContainerFaderSceneObjectFace> find_container_fader(const logic::BaseScene& scene, const std::string& name)
{
    return find_named_scene_object<ContainerFaderSceneObjectFace>(scene, name);
}

std::shared_ptr<ContainerSceneObjectFace> find_container_object(const logic::BaseScene& scene, const std::string& name)
{
    return find_named_scene_object<ContainerSceneObjectFace>(scene, name);
}

std::shared_ptr<ContainerFaderSceneObjectFace> find_default_container_fader(const logic::BaseScene& scene)
{
    return find_container_fader(scene, container_fader_name());
}

std::shared_ptr<CirclesSceneObjectFace> find_circles_object(const logic::BaseScene& scene, const std::string& name)
{
    return find_named_scene_object<CirclesSceneObjectFace>(scene, name);
}

std::shared_ptr<InventoryItemSceneObjectFace> find_inventory_item_object(const logic::BaseScene& scene,
                                                                         const std::string& name)
{
    return find_named_scene_object<InventoryItemSceneObjectFace>(scene, name);
}

std::shared_ptr<TakeableSceneObjectFace> find_takeable_object(const logic::BaseScene& scene, const std::string& name)
{
    return find_named_scene_object<TakeableSceneObjectFace>(scene, name);
}

std::shared_ptr<NecessaryObjectsByNameSceneObjectFace> find_necessary_objects_by_name(const logic::BaseScene& scene)
{
    return find_scene_object_of<NecessaryObjectsByNameSceneObjectFace>(scene);
}

std::shared_ptr<NecessaryObjectsByContourSceneObjectFace> find_necessary_objects_by_contour(const logic::BaseScene& scene)
{
    return find_scene_object_of<NecessaryObjectsByContourSceneObjectFace>(scene);
}

std::shared_ptr<KelvaneSceneInputHandlerFace> find_scene_input_handler(const logic::BaseScene& scene)
{
    return find_scene_object_of<KelvaneSceneInputHandlerFace>(scene);
}

std::shared_ptr<InventoryGameObjectFace> find_inventory_game_object(const logic::BaseGame& game)
{
    return logic::find_game_object_of<InventoryGameObjectFace>(game);
}

std::shared_ptr<TasksGameObjectFace> find_tasks_game_object(const logic::BaseGame& game)
{
    return logic::find_game_object_of<TasksGameObjectFace>(game);
}

std::shared_ptr<HintGameObjectFace> find_hint_game_object(const logic::BaseGame& game)
{
    return logic::find_game_object_of<HintGameObjectFace>(game);
}

std::shared_ptr<RenderableSceneObjectFace> find_ordered_object(const KelvaneSceneFace& scene, const std::string& name)
{
    for (std::size_t i = 0; i < scene.ordered_objects_count(); ++i) {
        // The list does not own its objects. The locked pointer keeps this one alive through the
        // name test and into the return value.
        std::shared_ptr<RenderableSceneObjectFace> object = scene.ordered_object(i).lock();
        if (object && object->name() == name)
            return object;
    }
    return {};
}

// The copies share ownership, so objects stay alive as long as the vector holds them. Destroyed
// entries leave no gap: five entries with two destroyed give three, so a vector index need not
// match the scene's ordered index.
void copy_ordered_objects_to_vector(std::vector<std::shared_ptr<RenderableSceneObjectFace>>& objects,
                                    const KelvaneSceneFace& scene)
{
    objects.clear();
    for (std::size_t i = 0; i < scene.ordered_objects_count(); ++i)
        if (std::shared_ptr<RenderableSceneObjectFace> object = scene.ordered_object(i).lock())
            objects.push_back(std::move(object));
}

std::shared_ptr<ContainerSceneObjectFace> open_container(const logic::BaseScene& scene)
{
    const std::shared_ptr<ContainerFaderSceneObjectFace> fader = find_default_container_fader(scene);
    // The empty name is stopped before the lookup, which would otherwise accept a container whose
    // own name is empty.
    if (!fader || !fader->visible() || fader->open_container_name().empty())
        return {};
    return find_container_object(scene, fader->open_container_name());
}

// Without a mini game the object is not looked at, so even null gives true and the caller must
// still test the pointer. During one, layer 0 gives false and layer 1 gives true.
bool object_reachable(const KelvaneSceneFace& scene, const std::shared_ptr<RenderableSceneObjectFace>& object)
{
    if (!scene.active_mini_game())
        return true;
    // A null object counts as below the interface.
    return object && object->render_layer() != 0;
}

bool above_container_fader(const std::shared_ptr<ContainerFaderSceneObjectFace>& fader,
                           const RenderableSceneObjectFace* object)
{
    if (!fader || !fader->shown())
        return true;
    // Equal depth is not above: with the fader at level 50, an object at 50 fails and one at 51
    // passes. A null object fails here, yet passes when no fader is shown.
    return object && object->deep_level() > fader->deep_level();
}

bool in_open_container(const std::shared_ptr<ContainerSceneObjectFace>& container, const std::string& name)
{
    // An empty container pointer lets each name pass. open_container also returns one when the
    // fader names a container that is not found, so that case restricts nothing.
    return !container || container->contains_item(name);
}

} // namespace talvo::kiln_game::kv_engine
