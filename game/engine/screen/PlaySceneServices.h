#pragma once
// The scene services of a scene in play: the scene world's services and the
// dialogs of the game screen.

#include "game/world/services/EngineSceneServices.h"

namespace talvo::kiln_game::kv_engine {

class PlaySceneServicesFactory : public EngineSceneServicesFactory {
public:
    // The scene world's services and a KVDialogManager.
    SceneServices make_services(KelvaneScene& scene) override;
};

} // namespace talvo::kiln_game::kv_engine
