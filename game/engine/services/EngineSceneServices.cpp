#include "game/engine/services/EngineSceneServices.h"

#include "game/engine/NotBuilt.h"
#include "game/engine/services/DropManager.h"
#include "game/engine/services/RotatingObjectsManager.h"
#include "game/engine/services/SceneExitRectsHolder.h"
#include "game/engine/services/ShowHideObjectManager.h"
#include "game/engine/services/SkipableBlocksManager.h"
#include "game/engine/services/SubScenesManager.h"

namespace talvo::kiln_game::kv_engine {

void make_engine_scene_services(SceneServices& services, KelvaneScene& scene)
{
    services.show_hide_manager = std::make_unique<ShowHideObjectManager>();
    services.drop_manager = std::make_unique<DropManager>();
    services.rotations = std::make_unique<RotatingObjectsManager>();
    services.skipable_blocks = std::make_unique<SkipableBlocksManager>();
    services.sub_scene_manager = std::make_unique<SubScenesManager>(scene);
}

SceneServices EngineSceneServicesFactory::make_services(KelvaneScene& scene)
{
    SceneServices services;
    make_engine_scene_services(services, scene);
    services.exit_rects = std::make_unique<SceneExitRectsHolder>(scene);
    return services;
}

std::shared_ptr<logic::BaseInputHandler> EngineSceneServicesFactory::make_input_handler(KelvaneScene&)
{
    not_built("KelvaneSceneInputHandler");
}

std::uint32_t EngineSceneServicesFactory::play_sound(const std::string&) { not_built("kv_engine::play_sound"); }

std::uint32_t EngineSceneServicesFactory::play_scene_sound(const std::string&, KelvaneScene&, bool)
{
    not_built("kv_engine::play_scene_sound");
}

} // namespace talvo::kiln_game::kv_engine
