#pragma once
// What the scene world needs of the game in play above it: the game as a
// scene's objects see it, and the zoomed-content factory. The game and the
// factory implement their faces.

#include <memory>
#include <string>

namespace talvo::kiln {
class Control;
}

namespace talvo::kiln_game::logic {
class BaseScene;
}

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

} // namespace talvo::kiln_game::kv_engine
