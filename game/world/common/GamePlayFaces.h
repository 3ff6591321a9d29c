#pragma once
// What the game in play and the scene world need of each other: the game in
// play as a scene's objects see it, the renderables of a change of scene
// (the effect that hides the old scene and the capture shown while the
// change runs), the ambient sounds of a scene's sounds object, the makers of
// the capture renderable and of the change effects, and the zoomed-content
// factory. Each class implements its face when it lands; the composition
// installs the makers.

#include <functional>
#include <memory>
#include <string>

namespace Kiln {
class Image;
}

namespace talvo::kiln {
class Control;
}

namespace talvo::kiln_game {
class BaseRenderable;
namespace logic {
class BaseGame;
class BaseScene;
} // namespace logic
} // namespace talvo::kiln_game

namespace talvo::kiln_game::kv_engine {

class GameDifficultRules;

// The game in play (the engine's game), as the objects of its scenes see it.
class GameInPlayFace {
public:
    enum class Pointer { move, press, release };

    virtual ~GameInPlayFace() = default;
    // May be empty.
    virtual const std::shared_ptr<logic::BaseScene>& current_base_scene() const noexcept = 0;
    // A change of scene's effect or capture is on the screen.
    virtual bool is_changing_scene() const noexcept = 0;
    // The worker that loads the next scene's resources runs.
    virtual bool is_scene_change_thread_running() const noexcept = 0;
    // May be empty.
    virtual const std::shared_ptr<GameDifficultRules>& difficulty_rules() const noexcept = 0;
    // Tells the game's script of the pointer over the scene.
    virtual void pointer_to_lua(Pointer what) = 0;
};

// The zoomed-content factory (a game object of the interface layer).
class ZoomedContentFactoryFace {
public:
    virtual ~ZoomedContentFactoryFace() = default;
    // The inside of the close-up of the content type for the zoomed object's
    // property path; empty when there is none.
    virtual std::shared_ptr<talvo::kiln::Control> create_content(const std::string& type, const std::string& path) = 0;
};

// A renderable of a change of scene.
class ChangeSceneRenderableFace {
public:
    virtual ~ChangeSceneRenderableFace() = default;
    // What the game screen adds to its layer.
    virtual std::shared_ptr<BaseRenderable> renderable() const = 0;
    virtual bool is_finished() const = 0;
    // Taken out of its layer (by the screen or by remove).
    virtual bool is_removed() const = 0;
    virtual void remove() = 0;
};

// The ambient sounds of a scene.
class AmbientSoundsManagerFace {
public:
    virtual ~AmbientSoundsManagerFace() = default;
    // Every ambient fades out over the seconds.
    virtual void fade_out_all(float seconds) = 0;
    // Drops the ambients that have finished.
    virtual void update(float elapsed) = 0;
    virtual bool empty() const = 0;
};

// The scene object that plays a scene's sounds.
class SoundsSceneObjectFace {
public:
    virtual ~SoundsSceneObjectFace() = default;
    // Its ambient sounds; the object is left without them. May be empty.
    virtual std::shared_ptr<AmbientSoundsManagerFace> take_ambients() = 0;
};

class GamePlayParts {
public:
    virtual ~GamePlayParts() = default;
    // The renderable that shows the capture (seconds of the picture's fade
    // and of the black veil's, the play area's offset); it waits to fade
    // while worker_running answers true.
    virtual std::shared_ptr<ChangeSceneRenderableFace> make_show_scene_renderable(std::shared_ptr<Kiln::Image> capture,
                                                                                  float scale, float seconds, int x, int y,
                                                                                  std::function<bool()> worker_running) = 0;
};

// The effect renderables of the scene layers that the intermediate game picks.
class Ambrith3EffectParts {
public:
    virtual ~Ambrith3EffectParts() = default;
    virtual std::shared_ptr<ChangeSceneRenderableFace> make_fade_out(float seconds) = 0;
    virtual std::shared_ptr<ChangeSceneRenderableFace> make_fade_in(float seconds) = 0;
    // The new scene zooms in from the centre over the old one.
    virtual std::shared_ptr<ChangeSceneRenderableFace>
    make_zoom_in(logic::BaseGame& game, std::shared_ptr<Kiln::Image> scene, std::shared_ptr<Kiln::Image> interface,
                 int centre_x, int centre_y, int width, float time, float fade_time) = 0;
};

// Installs the parts (null: none) and returns the ones before.
GamePlayParts* set_game_play_parts(GamePlayParts* parts);
GamePlayParts* game_play_parts();

} // namespace talvo::kiln_game::kv_engine
