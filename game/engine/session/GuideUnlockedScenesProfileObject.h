#pragma once
// The player's record of the scenes entered, which the guide book shows as
// available: every "attach_scene" heard while attached to a session adds
// the scene's name.

#include <memory>
#include <set>
#include <string>

#include "game/logic/User.h"

namespace talvo::kiln_game::logic {
class PacketActionRegistrator;
}

namespace talvo::kiln_game::kv_engine {

class GuideUnlockedScenesProfileObject : public logic::BaseProfileObject {
public:
    static constexpr const char* key = "guide_unlocked_scenes";

    GuideUnlockedScenesProfileObject();
    ~GuideUnlockedScenesProfileObject() override;

    // Not yet entered.
    bool is_scene_locked(const std::string& scene) const;
    const std::set<std::string>& unlocked_scenes() const noexcept { return unlocked_scenes_; }

    // int32 0, then the names (count and names in order).
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;

    void on_session_attached() override;
    void on_session_detached() override;

private:
    std::set<std::string> unlocked_scenes_;
    std::unique_ptr<logic::PacketActionRegistrator> registrator_;
};

} // namespace talvo::kiln_game::kv_engine
