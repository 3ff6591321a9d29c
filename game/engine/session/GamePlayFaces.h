#pragma once
// What the game in play needs of the layers above the engine: the
// renderables of a change of scene (the effect that hides the old scene and
// the capture shown while the change runs), the ambient sounds of a scene's
// sounds object, and the maker of the capture renderable. Each class
// implements its face when it lands; the composition installs the maker.

#include <functional>
#include <memory>
#include <string>

namespace Kiln {
class Image;
}

namespace talvo::kiln_game {
class BaseRenderable;
}

namespace talvo::kiln_game::kv_engine {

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

// Installs the parts (null: none) and returns the ones before.
GamePlayParts* set_game_play_parts(GamePlayParts* parts);
GamePlayParts* game_play_parts();

} // namespace talvo::kiln_game::kv_engine
