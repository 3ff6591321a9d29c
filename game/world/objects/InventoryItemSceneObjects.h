#pragma once
// The pictures in a scene that the player picks up into the inventory. A
// click takes the object when its take conditions hold and the inventory
// accepts its name ("click_inventory_item" with the object, which the
// inventory answers with a flight to the slot); otherwise the object runs
// its cant-take actions. The global kind is the same object for items the
// inventory keeps across scenes.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "game/world/inventory/InventoryFaces.h"
#include "game/world/objects/MaterialSceneObject.h"

namespace talvo::kiln_game::kv_engine {

class InventoryItemSceneObject : public MaterialSceneObject, public virtual InventoryItemSceneObjectInterface {
public:
    static constexpr std::int32_t record_version = 1;

    // The factory's: no name, no slot name.
    InventoryItemSceneObject();
    // The slot name is the object's name.
    InventoryItemSceneObject(const std::string& name, std::int32_t deep_level);
    ~InventoryItemSceneObject() override;

    // Version 1: the material record, the slot name, whether the take
    // conditions' packet follows, the packet.
    void save(talvo::io::OStream& stream) const override;
    // Version 0 records end after the slot name.
    void load(talvo::io::IStream& stream) override;
    // Reads "slot_name", the "can_take" conditions and the "cant_take_actions".
    void on_game_attached() override;
    void on_game_detached() override;
    // "click_material_object", then "click_inventory_item" when it can be
    // taken, else its cant-take actions.
    void click() override;
    std::string default_cursor() const override { return "active_object"; }

    // The conditions hold in the scene and the inventory does not block the
    // name; false before the conditions were ever read.
    bool can_take() const override;
    std::string slot_name() const override { return slot_name_; }
    std::string sub_scene_name() const override { return sub_scene(); }

    const std::shared_ptr<NamedProperties>& can_take_packet() const noexcept { return can_take_packet_; }
    const ActionPackets& cant_take_actions() const noexcept { return cant_take_actions_; }

private:
    std::string slot_name_;
    ActionPackets cant_take_actions_;
    std::shared_ptr<kiln::KilnPropertyHolder> cant_take_holder_;
    std::shared_ptr<NamedProperties> can_take_packet_;
    std::shared_ptr<kiln::KilnPropertyHolder> can_take_holder_;
};

class GlobalInventoryItemSceneObject : public InventoryItemSceneObject, public GlobalInventoryItemSceneObjectInterface {
public:
    GlobalInventoryItemSceneObject();
    GlobalInventoryItemSceneObject(const std::string& name, std::int32_t deep_level);
    ~GlobalInventoryItemSceneObject() override;

    // Version 0 and the inventory item record.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
};

} // namespace talvo::kiln_game::kv_engine
