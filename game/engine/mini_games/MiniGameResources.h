#pragma once
// What a mini game's control asks for its pictures, 3-D animations and
// fonts by short name, never by scene; the engine answers from the scene
// that hosts the game: pictures and animations are the scene's resources
// "mini_games/" + game + "/" + name, fonts the game resources' own.

#include <memory>
#include <string>

namespace Kiln {
class Font;
class Image;
} // namespace Kiln

namespace talvo::kiln::a3d {
class Animation;
}

namespace talvo::kiln_game {
class GameResources;
}

namespace talvo::kiln::mini_games {

class BaseMiniGameResources {
public:
    virtual ~BaseMiniGameResources() = default;
    // Each is empty when the provider is gone or lacks the resource.
    virtual std::shared_ptr<Kiln::Font> font(const std::string& name) = 0;
    virtual std::shared_ptr<Kiln::Image> image(const std::string& name) = 0;
    virtual std::shared_ptr<a3d::Animation> animation(const std::string& name) = 0;
};

} // namespace talvo::kiln::mini_games

namespace talvo::kiln_game::kv_engine {

class KelvaneSceneFace;
class SceneResourcesObject;

// Holds both providers weakly: it never keeps a scene's resources alive. A
// 3-D animation the game asks for and its scene lacks is named once a run
// (report_missing_animation) when the game's folder is known.
class MiniGameSceneResources : public talvo::kiln::mini_games::BaseMiniGameResources {
public:
    MiniGameSceneResources(const std::string& game_name, std::weak_ptr<GameResources> game_resources,
                           std::weak_ptr<SceneResourcesObject> scene_resources, std::string folder = {});

    std::shared_ptr<Kiln::Font> font(const std::string& name) override;
    std::shared_ptr<Kiln::Image> image(const std::string& name) override;
    std::shared_ptr<talvo::kiln::a3d::Animation> animation(const std::string& name) override;

    const std::string& prefix() const noexcept { return prefix_; }

private:
    std::string prefix_;
    std::string game_name_;
    std::string folder_;
    std::weak_ptr<GameResources> game_resources_;
    std::weak_ptr<SceneResourcesObject> scene_resources_;
};

// Over the scene's game resources (none when the scene is in no session)
// and its resources object.
std::shared_ptr<talvo::kiln::mini_games::BaseMiniGameResources> make_mini_game_resources(const KelvaneSceneFace& scene,
                                                                                         const std::string& game_name);

} // namespace talvo::kiln_game::kv_engine
