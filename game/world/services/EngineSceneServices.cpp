/*
 * Creates the concrete managers behind a scene's service set and passes sound, trigger and
 * level-object requests on to free functions and classes of this namespace. A new set is filled in
 * two steps, first by the shared function and then with the exit rectangles, and is handed to the
 * caller by value. The factory classes hold no state of their own here.
 */
#include "game/world/services/EngineSceneServices.h"

#include <algorithm>

#include "game/world/common/InterfaceHelpers.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/scene/KelvaneSceneInputHandler.h"
#include "game/world/scene/SceneObjectCreation.h"
#include "game/world/services/DropManager.h"
#include "game/world/services/ObjectsCoverMask.h"
#include "game/world/services/RotatingObjectsManager.h"
#include "game/world/services/SceneExitRectsHolder.h"
#include "game/world/services/ShowHideObjectManager.h"
#include "game/world/services/SkipableBlocksManager.h"
#include "game/world/services/SubScenesManager.h"
#include "game/world/services/TriggerSceneObject.h"
#include "game/world/services/ZoomObjectsManager.h"

namespace talvo::kiln_game::kv_engine {

void make_engine_scene_services(SceneServices& services, KelvaneScene& scene)
{
    // Each assignment replaces what the set held, so a second call on the same set starts with new
    // managers and none of the earlier ones' state.
    services.show_hide_manager = std::make_unique<ShowHideObjectManager>();
    services.drop_manager = std::make_unique<DropManager>();
    services.rotations = std::make_unique<RotatingObjectsManager>();
    services.skipable_blocks = std::make_unique<SkipableBlocksManager>();
    services.sub_scene_manager = std::make_unique<SubScenesManager>(scene);
    services.cover_mask = std::make_unique<ObjectsCoverMask>();
    services.zoom_manager = std::make_unique<ZoomObjectsManager>(scene);
}

SceneServices EngineSceneServicesFactory::make_services(KelvaneScene& scene)
{
    SceneServices services;
    make_engine_scene_services(services, scene);
    // Added only here: calling make_engine_scene_services directly does not set it.
    services.exit_rects = std::make_unique<SceneExitRectsHolder>(scene);
    return services;
}

std::shared_ptr<logic::BaseInputHandler> EngineSceneServicesFactory::make_input_handler(KelvaneScene&)
{
    return std::make_shared<KelvaneSceneInputHandler>();
}

// Handles are the framework's instance ids; 0 when nothing plays.
std::uint32_t EngineSceneServicesFactory::play_sound(const std::string& name)
{
    // The clamp comes before the cast, since -1 would otherwise become 4294967295 and look like a
    // real handle. The namespace is spelled out because the plain name would find this member
    // function instead of the free one.
    return static_cast<std::uint32_t>(std::max(0, kv_engine::play_sound(name)));
}

std::uint32_t EngineSceneServicesFactory::play_scene_sound(const std::string& name, KelvaneScene& scene, bool loop)
{
    return static_cast<std::uint32_t>(std::max(0, kv_engine::play_scene_sound(name, scene, loop)));
}

SceneObjectPtr EngineSceneActionParts::make_trigger(const std::string& name)
{
    return std::make_shared<TriggerSceneObject>(name);
}

// The objects go to the caller and are not put into a scene here; the list is empty when the
// creation adds nothing.
std::vector<SceneObjectPtr> EngineSceneActionParts::create_level_objects(const std::string& scene, const std::string& name)
{
    SceneObjectList objects;
    create_named_scene_objects(scene, name, objects);
    return objects;
}

} // namespace talvo::kiln_game::kv_engine
