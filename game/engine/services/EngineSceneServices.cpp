/*
 * Fills the bundle of services a scene works with and makes the scene's input handler, trigger
 * objects and level objects. The factory starts from an empty SceneServices, lets
 * make_engine_scene_services fill the shared part and then adds the exit rectangles itself. A
 * derived factory can call make_services first and set further slots on the bundle it gets back.
 */
#include "game/engine/services/EngineSceneServices.h"

#include "game/engine/KelvaneSceneInputHandler.h"
#include "game/engine/NotBuilt.h"
#include "game/engine/SceneObjectCreation.h"
#include "game/engine/services/DropManager.h"
#include "game/engine/services/ObjectsCoverMask.h"
#include "game/engine/services/RotatingObjectsManager.h"
#include "game/engine/services/SceneExitRectsHolder.h"
#include "game/engine/services/ShowHideObjectManager.h"
#include "game/engine/services/SkipableBlocksManager.h"
#include "game/engine/services/SubScenesManager.h"
#include "game/engine/services/TriggerSceneObject.h"
#include "game/engine/services/ZoomObjectsManager.h"

namespace talvo::kiln_game::kv_engine {

// Assigns only these seven slots and leaves the others as the caller had them; a service already
// in one of the seven is replaced.
void make_engine_scene_services(SceneServices& services, KelvaneScene& scene)
{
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
    // Not part of make_engine_scene_services, so a caller that uses that function directly gets no
    // exit rectangles from it.
    services.exit_rects = std::make_unique<SceneExitRectsHolder>(scene);
    return services;
}

// Each call makes a new handler, and the scene passed in has no influence on it.
std::shared_ptr<logic::BaseInputHandler> EngineSceneServicesFactory::make_input_handler(KelvaneScene&)
{
    return std::make_shared<KelvaneSceneInputHandler>();
}

std::uint32_t EngineSceneServicesFactory::play_sound(const std::string&) { not_built("kv_engine::play_sound"); }

std::uint32_t EngineSceneServicesFactory::play_scene_sound(const std::string&, KelvaneScene&, bool)
{
    not_built("kv_engine::play_scene_sound");
}

SceneObjectPtr EngineSceneActionParts::make_trigger(const std::string& name)
{
    return std::make_shared<TriggerSceneObject>(name);
}

std::vector<SceneObjectPtr> EngineSceneActionParts::create_level_objects(const std::string& scene,
                                                                         const std::string& name)
{
    // The creation function fills the list through its last argument; if it adds nothing, the
    // caller gets an empty vector.
    SceneObjectList objects;
    create_named_scene_objects(scene, name, objects);
    return objects;
}

} // namespace talvo::kiln_game::kv_engine
