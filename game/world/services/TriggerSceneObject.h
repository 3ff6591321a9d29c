#pragma once
// A named one-shot trigger of a scene: it waits until its conditions hold
// or a "do_trigger" action names it, then runs its stored actions once and
// leaves the scene. Its settings live under "root/scenes/" + scene +
// "/triggers/" + name ("actions/@actions", "conditions/@conditions").

#include <memory>
#include <string>

#include "game/logic/ActionLists.h"
#include "game/logic/BaseObjects.h"
#include "game/world/scene/SceneServices.h"
#include "studio/kiln/NamedProperties.h"

namespace talvo::kiln {
class KilnPropertyHolder;
}

namespace talvo::kiln_game::logic {
class BaseAction;
class PacketActionRegistrator;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::kv_engine {

class TriggerSceneObject : public logic::BaseSceneObject, public TriggerSceneObjectFace {
public:
    static constexpr std::int32_t record_version = 1;

    TriggerSceneObject();
    explicit TriggerSceneObject(std::string name);
    ~TriggerSceneObject() override;

    // Version 1, the name, the fired flag.
    void save(talvo::io::OStream& stream) const override;
    // A version-0 record has no fired flag. Throws talvo::io::Failure on a
    // damaged record.
    void load(talvo::io::IStream& stream) override;
    // Fires when fired or when its conditions hold: runs the actions, then
    // leaves the scene (it stays alive until this call returns).
    void on_update(float elapsed) override;
    // Reads its actions and conditions (kept current by the property
    // editors) and listens for "do_trigger".
    void on_game_attached() override;
    void on_game_detached() override;

    const std::string& trigger_name() const override { return name_; }
    bool fired() const noexcept { return fired_; }
    const ActionPacketList& actions() const noexcept { return actions_; }
    const NamedProperties& condition() const noexcept { return condition_; }

    // "do_trigger" with this trigger's exact name sets fired.
    void on_action(const logic::BaseAction& action);
    void read_actions(const std::string& value);
    void read_conditions(const std::string& value);

private:
    std::string name_;
    bool fired_ = false;
    ActionPacketList actions_;
    NamedProperties condition_{"condition"};
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> actions_holder_;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> conditions_holder_;
    std::shared_ptr<logic::PacketActionRegistrator> registrator_;
};

} // namespace talvo::kiln_game::kv_engine
