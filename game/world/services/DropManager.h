#pragma once
// Drops of one scene: renderable objects moving from where they stand to a
// target point along two cubic curves (x and y) in a given time, always
// ending exactly on the target. A broken drop leaves its object where it
// is; a drop cut short by the scene leaving the game, or saved half-way and
// loaded, puts its object on the target. Main thread only.

#include <memory>
#include <vector>

#include "game/world/scene/SceneActionFaces.h"
#include "game/world/scene/SceneServices.h"
#include "studio/kiln_game/Controllers.h"

namespace talvo::kiln_game::kv_engine {

// The scene actions' drops and breaks, given to the drop manager this class
// is a base of; apart, so that its overloads do not mix with the manager's.
class DropManagerActions : public DropActionsFace {
public:
    // Every tangent given.
    void drop_object_action(const SceneObjectPtr& object, const Kiln::IntPoint& target, float seconds, float x_ra,
                            float x_rb, float y_ra, float y_rb, bool click_enabled) final;
    void break_drop_action(const SceneObjectPtr& object) final;
};

class DropManager : public DropManagerFace, public DropManagerActions {
public:
    static constexpr std::int32_t record_version = 0;
    static constexpr std::int32_t drop_record_version = 1;

    struct DropRecord {
        std::weak_ptr<logic::BaseSceneObject> object;
        Kiln::IntPoint target;
        bool click_enabled = false;
    };

    DropManager();
    ~DropManager() override;

    // A second drop of the same object runs beside the first.
    void drop_object(const std::weak_ptr<logic::BaseSceneObject>& object, const Kiln::IntPoint& target, float time,
                     std::optional<float> x_ra, std::optional<float> x_rb, std::optional<float> y_ra,
                     std::optional<float> y_rb, bool click_enabled) override;
    void break_drop(const logic::BaseSceneObject* object) override;
    bool is_dropping(const logic::BaseSceneObject* object, bool* click_enabled = nullptr) const override;
    void update(float elapsed) override;
    // Ends every drop with its object on its target.
    void stop_all();
    void on_game_detached() override { stop_all(); }

    std::size_t drops_count() const noexcept { return drops_.size(); }

    // Version 0, then per drop version 1, the object, the target and the
    // click flag, in the order the drops started.
    void save(talvo::io::OStream& stream) const override;
    // Puts the saved drops' objects on their targets; no drop runs after it.
    void load(talvo::io::IStream& stream) override;

private:
    struct Drop {
        std::weak_ptr<ArcController> arc;
        DropRecord record;
    };

    ControllerManager controllers_;
    std::vector<Drop> drops_;
};

} // namespace talvo::kiln_game::kv_engine
