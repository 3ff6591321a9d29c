#pragma once
// Turns of one scene's renderable objects: each object's angle moves
// linearly in time from where it was to a target angle, one turn per
// object (a new turn replaces the running one). A turn cut short by the
// scene leaving the game, or saved half-way and loaded, ends on its target
// angle. Main thread only.

#include <memory>
#include <vector>

#include "game/world/scene/SceneActionFaces.h"
#include "game/world/scene/SceneServices.h"

namespace talvo::kiln_game::kv_engine {

class RotatingObjectsManager : public SceneRotationsFace, public RotationActionsFace {
public:
    static constexpr std::int32_t record_version = 0;

    struct Turn {
        std::weak_ptr<logic::BaseSceneObject> object;
        float start_angle = 0.0f;
        float target_angle = 0.0f;
        FloatPoint centre;
        float duration = 0.0f;
        float time_left = 0.0f;
    };

    RotatingObjectsManager();
    ~RotatingObjectsManager() override;

    void rotate(const std::weak_ptr<logic::BaseSceneObject>& object, float angle, const FloatPoint& centre,
                float duration) override;
    // The scene actions' turn.
    void rotate(const SceneObjectPtr& object, float target, float centre_x, float centre_y, float seconds) override
    {
        rotate(std::weak_ptr<logic::BaseSceneObject>(object), target, FloatPoint{centre_x, centre_y}, seconds);
    }
    bool is_rotating(const logic::BaseSceneObject* object) const override;
    void update(float elapsed) override;
    // Ends every turn on its target angle.
    void detach();
    void on_game_detached() override { detach(); }

    const std::vector<Turn>& turns() const noexcept { return turns_; }

    // Version 0, then the turns in the order they were given.
    void save(talvo::io::OStream& stream) const override;
    // Sets the saved turns' objects on their target angles; no turn runs
    // after it.
    void load(talvo::io::IStream& stream) override;

private:
    std::vector<Turn> turns_;
};

} // namespace talvo::kiln_game::kv_engine
