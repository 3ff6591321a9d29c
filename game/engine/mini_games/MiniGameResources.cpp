/*
 * Answers a mini game's requests for fonts, pictures and animations from two providers it holds
 * weakly. Each request locks its provider for the length of the call, so a scene that has gone
 * away yields an empty pointer instead of a stale one. Pictures and animations are looked up under
 * the game's prefix, fonts under their bare name.
 */
#include "game/engine/mini_games/MiniGameResources.h"

#include <utility>

#include "game/logic/BaseGame.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/FileLayout.h"
#include "game/logic/GameResources.h"
#include "game/logic/ResourceDescription.h"
#include "game/logic/ResourcesWalker.h"
#include "game/world/scene/SceneResourcesObject.h"

namespace talvo::kiln_game::kv_engine {

// For a game "pipes" the prefix is "mini_games/pipes/", so image("ball") asks the scene for
// "mini_games/pipes/ball". An empty folder turns off the report of missing animations.
MiniGameSceneResources::MiniGameSceneResources(const std::string& game_name, std::weak_ptr<GameResources> game_resources,
                                               std::weak_ptr<SceneResourcesObject> scene_resources, std::string folder)
    : prefix_("mini_games/" + game_name + "/"), game_name_(game_name), folder_(std::move(folder)),
      game_resources_(std::move(game_resources)), scene_resources_(std::move(scene_resources))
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
    if (!resources)
        return nullptr;
    // The type lookup separates two failures: a resource the scene does not list as an animation
    // is reported here, one listed but unreadable is not reported twice.
    std::shared_ptr<talvo::kiln::a3d::Animation> animation = resources->animation(prefix_ + name);
    // One that is there but cannot be read was named by its loader.
    if (!animation && !folder_.empty() && resources->resource_type(prefix_ + name) != ResourceDescription::animation)
        report_missing_animation(folder_, name + ".a3d", "the mini game \"" + game_name_ + "\"");
    return animation;
}

std::shared_ptr<talvo::kiln::mini_games::BaseMiniGameResources> make_mini_game_resources(const KelvaneSceneFace& scene,
                                                                                         const std::string& game_name)
{
    // Stays empty when the scene has no game or the game no session; font() then returns null
    // while pictures and animations still work.
    std::shared_ptr<GameResources> game_resources;
    const logic::BaseGame* game = scene.game();
    if (game && game->session())
        game_resources = game->session()->game_resources();
    return std::make_shared<MiniGameSceneResources>(game_name, game_resources, scene_resources(&scene),
                                                    scene_objects_folder(scene.name()) + "/mini_games/" + game_name);
}

} // namespace talvo::kiln_game::kv_engine
