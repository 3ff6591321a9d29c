#pragma once
// Tests give renderable objects the pictures of their scenes.

#include <functional>
#include <memory>

namespace talvo::kiln_game::logic {
class BaseScene;
}

namespace talvo::kiln_game::kv_engine {
class ScenePictures;
}

namespace talvo::kiln_game::kv_engine::testing {

// Replaces the scene's resource set as the source of pictures (empty: back
// to it); returns the one before.
std::function<std::shared_ptr<ScenePictures>(const logic::BaseScene&)>
set_scene_pictures_probe(std::function<std::shared_ptr<ScenePictures>(const logic::BaseScene&)> probe);

} // namespace talvo::kiln_game::kv_engine::testing
