#include "game/engine/mini_games/MiniGameResources.h"

#include <utility>

#include "game/logic/BaseGame.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "game/world/scene/SceneResourcesObject.h"

namespace talvo::kiln_game::kv_engine {

MiniGameSceneResources::MiniGameSceneResources(const std::string& game_name, std::weak_ptr<GameResources> game_resources,
                                               std::weak_ptr<SceneResourcesObject> scene_resources)
    : prefix_("mini_games/" + game_name + "/"), game_resources_(std::move(game_resources)),
      scene_resources_(std::move(scene_resources))
{
}

std::shared_ptr<Kiln::Font> MiniGameSceneResources::font(const std::string& name)
{
    const std::shared_ptr<GameResources> resources = game_resources_.lock();
    return resources ? resources->font(name) : nullptr;
}

std::shared_ptr<Kiln::Image> MiniGameSceneResources::image(const std::string& name)
{
    const std::shared_ptr<SceneResourcesObject> resources = scene_resources_.lock();
    return resources ? resources->image(prefix_ + name) : nullptr;
}

std::shared_ptr<talvo::kiln::a3d::Animation> MiniGameSceneResources::animation(const std::string& name)
{
    const std::shared_ptr<SceneResourcesObject> resources = scene_resources_.lock();
    return resources ? resources->animation(prefix_ + name) : nullptr;
}

std::shared_ptr<talvo::kiln::mini_games::BaseMiniGameResources> make_mini_game_resources(const KelvaneSceneFace& scene,
                                                                                         const std::string& game_name)
{
    std::shared_ptr<GameResources> game_resources;
    const logic::BaseGame* game = scene.game();
    if (game && game->session())
        game_resources = game->session()->game_resources();
    return std::make_shared<MiniGameSceneResources>(game_name, game_resources, scene_resources(&scene));
}

} // namespace talvo::kiln_game::kv_engine
