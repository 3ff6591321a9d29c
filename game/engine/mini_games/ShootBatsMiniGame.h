#pragma once
// Shoot the bats: the scene turns into a shooting gallery of its by-name
// task objects. While the game runs it is the scene's input handler, so a
// press only ever hits bats; each hit bat flies into its name in the task
// panel and is struck out there. It takes over the hint with a marker that
// follows the bat. When every bat is taken the game leaves the scene and
// gives the scene its own input handler back.
//
// Faults built soundly: names that could never be taken (no such object,
// not a by-name task object, not shown once made visible, or a scene
// without a by-name task list) are dropped with a warning when the game
// starts, so it always ends; going away appends no input handler when the
// scene had none. Flights are kept in the order they started, so the same
// play saves the same bytes.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/engine/interface/HintRenderables.h"
#include "game/logic/BaseObjects.h"

namespace talvo::kiln {
class KilnPropertyHolder;
}

namespace talvo::kiln_game {
class AddedRenderables;
}

namespace talvo::kiln_game::kv_engine {

class Animation3dSceneObjectRenderable;
class ItemByNameSceneObject;

// The hint ring on a bat, kept on the bat's animated box as it moves.
class BatsHintRenderable : public RenderableSceneObjectHintRenderable {
public:
    // Without an animation on the object the marker removes itself.
    explicit BatsHintRenderable(std::weak_ptr<RenderableSceneObject> object);
    void update(float dt) override;

    const std::shared_ptr<Animation3dSceneObjectRenderable>& animation() const noexcept { return animation_; }

private:
    void follow();

    std::shared_ptr<Animation3dSceneObjectRenderable> animation_;
};

class ShootBatsMiniGameSceneObject : public logic::BaseInputHandler {
public:
    using Flight = std::pair<std::shared_ptr<ItemByNameSceneObject>, bool>;

    ShootBatsMiniGameSceneObject();
    explicit ShootBatsMiniGameSceneObject(const std::string& name);
    ~ShootBatsMiniGameSceneObject() override;

    // int32 0, the name, the scene's input handler by reference, the bats
    // (int32 count, names), the flights in starting order (int32 count,
    // each object by reference and the landed byte).
    void save(talvo::io::OStream& stream) const override;
    // The same; every flight read counts as landed.
    void load(talvo::io::IStream& stream) override;
    // Landed flights are struck out; with no bat and no flight left the game
    // leaves the scene.
    void on_update(float elapsed) override;
    // Takes the scene's input handler out of the scene, reads the bats and
    // shows them.
    void on_attached() override;
    // Gives the scene its input handler back.
    void on_detached() override;
    // Becomes the scene's input handler and takes over the hint.
    void on_game_attached() override;
    void on_game_detached() override;
    void on_mouse_move(bool) override {}
    // The shot: the top-most shown bat under the cursor.
    void on_lb_down(bool handled) override;
    void on_lb_up(bool) override {}

    // A marker on the object; the price of a direct hint, or 0 without a
    // hint object.
    float hint(const std::weak_ptr<logic::BaseSceneObject>& object);
    // The flight of the object has ended: the task list strikes it out.
    void on_flight_landed(const std::shared_ptr<ItemByNameSceneObject>& object);

    const std::string& name() const noexcept { return name_; }
    const std::shared_ptr<logic::BaseInputHandler>& saved_input_handler() const noexcept { return saved_input_handler_; }
    const std::vector<Flight>& flights() const noexcept { return flights_; }
    const std::set<std::string>& bats() const noexcept { return bats_; }
    const std::shared_ptr<AddedRenderables>& added_renderables() const noexcept { return added_renderables_; }
    // "root/scenes/" + scene + "/mini_games/" + name.
    std::string node_path() const;

private:
    void read_bats();
    void take(const std::shared_ptr<ItemByNameSceneObject>& bat);
    void strike_out(const std::shared_ptr<ItemByNameSceneObject>& bat);

    std::string name_;
    std::shared_ptr<logic::BaseInputHandler> saved_input_handler_;
    std::vector<Flight> flights_;
    std::set<std::string> bats_;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> properties_;
    std::shared_ptr<AddedRenderables> added_renderables_;
    // Held by the game alone; flights that outlive it see it expired.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace talvo::kiln_game::kv_engine
