#pragma once
// Decides when a hidden-object scene is complete: it keeps one completion
// key per task list, runs the actions stored for each key when it arrives
// (at the next update) and strikes it off; once none is left it sends
// "scene_complete", once.
//
// A key that arrives while the arrived keys are being handled waits for
// the next update. A completed object writes its empty key list in the
// stream's long-count form (0xFFFFFFFE, then 0), which every reader takes
// as an empty list; reading that form tells the loaded object that the
// scene was complete, so it does not send "scene_complete" again.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/ActionKey.h"
#include "game/logic/ActionLists.h"
#include "game/logic/BaseObjects.h"

namespace talvo::kiln {
class KilnPropertyHolder;
}

namespace talvo::kiln_game::logic {
class BaseAction;
class PacketActionRegistrator;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::kv_engine {

class CompleteConditionSceneObject : public logic::BaseSceneObject {
public:
    struct CompleteActionsData {
        ActionPackets actions;
        std::shared_ptr<talvo::kiln::KilnPropertyHolder> holder;
    };

    CompleteConditionSceneObject();
    ~CompleteConditionSceneObject() override;

    // Version 0, the outstanding keys, the arrived keys.
    void save(talvo::io::OStream& stream) const override;
    // Throws talvo::io::Failure on a damaged record.
    void load(talvo::io::IStream& stream) override;
    void on_update(float elapsed) override;
    // Reads each outstanding key's stored actions and listens for the keys.
    void on_game_attached() override;
    void on_game_detached() override;

    // A key added twice is required twice.
    void add_key(const logic::ActionKey& key) { required_keys_.push_back(key); }
    void on_action(const logic::BaseAction& action);
    void read_actions(const std::string& value, CompleteActionsData& data);

    const std::vector<logic::ActionKey>& required_keys() const noexcept { return required_keys_; }
    const std::vector<logic::ActionKey>& arrived_keys() const noexcept { return arrived_keys_; }
    bool completed() const noexcept { return completed_; }

private:
    std::vector<logic::ActionKey> required_keys_;
    std::vector<logic::ActionKey> arrived_keys_;
    std::map<logic::ActionKey, std::shared_ptr<CompleteActionsData>> complete_actions_;
    bool completed_ = false;
    std::shared_ptr<logic::PacketActionRegistrator> registrator_;
};

} // namespace talvo::kiln_game::kv_engine
