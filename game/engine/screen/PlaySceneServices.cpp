/*
 * Builds the base factory's services for a scene, then puts a KVDialogManager made for the same
 * scene into the dialog manager slot.
 */
#include "game/engine/screen/PlaySceneServices.h"

#include <memory>

#include "game/engine/screen/KVDialogManager.h"

namespace talvo::kiln_game::kv_engine {

SceneServices PlaySceneServicesFactory::make_services(KelvaneScene& scene)
{
    SceneServices services = EngineSceneServicesFactory::make_services(scene);
    services.dialog_manager = std::make_unique<KVDialogManager>(scene);
    return services;
}

} // namespace talvo::kiln_game::kv_engine
