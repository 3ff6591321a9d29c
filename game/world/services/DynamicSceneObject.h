#pragma once
// A chain of clickable objects of which one is in the scene at a time:
// clicking the one in the scene replaces it by the next. The chain and its
// position come only from a saved scene.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/logic/BaseObjects.h"

namespace talvo::kiln_game::logic {
class BaseAction;
class PacketActionRegistrator;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::kv_engine {

class DynamicSceneObject : public logic::BaseSceneObject {
public:
    DynamicSceneObject();
    ~DynamicSceneObject() override;

    // Version 0, the chain by reference, the current index.
    void save(talvo::io::OStream& stream) const override;
    // Throws talvo::io::Failure on a damaged record; every chain entry must
    // be a clickable object.
    void load(talvo::io::IStream& stream) override;
    // Adds the current entry to the scene.
    void on_attached() override;
    // Listens for "click_material_object".
    void on_game_attached() override;
    void on_game_detached() override;

    // A click on the current entry, when a next one exists, swaps them.
    void on_action(const logic::BaseAction& action);

    const std::vector<std::shared_ptr<logic::BaseSceneObject>>& chain() const noexcept { return chain_; }
    std::int32_t current() const noexcept { return current_; }
    void set_chain(std::vector<std::shared_ptr<logic::BaseSceneObject>> chain, std::int32_t current);

private:
    const std::shared_ptr<logic::BaseSceneObject>* entry(std::int32_t index) const;

    std::vector<std::shared_ptr<logic::BaseSceneObject>> chain_;
    std::int32_t current_ = 0;
    std::shared_ptr<logic::PacketActionRegistrator> registrator_;
};

} // namespace talvo::kiln_game::kv_engine
