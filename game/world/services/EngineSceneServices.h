#pragma once
// The scene services this layer builds (showing and hiding, drops,
// rotations, skippable blocks, sub-scenes, close-ups, exit rectangles), the
// input handler and the sounds. The dialogs come from the play above
// (PlaySceneServicesFactory); without it a scene's dialog manager throws
// NotInstalled.

#include <string>
#include <vector>

#include "game/world/scene/SceneActionFaces.h"
#include "game/world/scene/SceneServices.h"

namespace talvo::kiln_game::kv_engine {

class EngineSceneServicesFactory : public SceneServicesFactory {
public:
    SceneServices make_services(KelvaneScene& scene) override;
    std::shared_ptr<logic::BaseInputHandler> make_input_handler(KelvaneScene& scene) override;
    std::uint32_t play_sound(const std::string& name) override;
    std::uint32_t play_scene_sound(const std::string& name, KelvaneScene& scene, bool loop) override;
};

// The objects scene actions make: triggers, and the objects of a name made
// anew from the scene's level file.
class EngineSceneActionParts : public SceneActionParts {
public:
    SceneObjectPtr make_trigger(const std::string& name) override;
    std::vector<SceneObjectPtr> create_level_objects(const std::string& scene, const std::string& name) override;
};

// Fills the services this layer builds into the set.
void make_engine_scene_services(SceneServices& services, KelvaneScene& scene);

} // namespace talvo::kiln_game::kv_engine
