#pragma once
// One entry of the inventory: an item the player has taken (or an
// items-by-type counter). It keeps what the property tree says of it: its
// state and that state's click actions, its take actions, and, per target
// object, the action lists and settings of using it on the target
// ("inventory_actions"), of moving it over the target
// ("inventory_on_over_actions") and away from it
// ("inventory_on_leave_actions"). Every list is read with an updater, so an
// edit of the property tree applies at once.
//
// The concrete kinds name the entry: its owner scene (also the property
// manager id of its settings), sub-scene, name, slot name and property path.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "game/logic/ActionLists.h"
#include "game/logic/BaseObjects.h"
#include "game/logic/EngineFaces.h"

namespace talvo::kiln {
class KilnPropertyHolder;
}
namespace talvo::properties {
class PropertyHolder;
}

namespace talvo::kiln_game::kv_engine {

class InventorySlotGameObject : public logic::BaseGameObject, public InventorySlotGameObjectFace {
public:
    // The settings of one target object.
    struct ObjectData {
        std::string name;
        // The list under the name in the matching action table.
        ActionPackets* actions = nullptr;
        bool remove_after_use = false;
        bool need_fly_back = false;
        bool remove_from_inventory = false;
        std::string over_object_cursor;
        std::shared_ptr<talvo::kiln::KilnPropertyHolder> properties;
    };
    using ActionTable = std::map<std::string, ActionPackets>;
    using SettingsTable = std::map<std::string, ObjectData>;

    InventorySlotGameObject();
    ~InventorySlotGameObject() override;

    // int32 0, then the state name.
    void save(talvo::io::OStream& stream) const override;
    // Sets only the state; it applies at the next on_game_attached.
    void load(talvo::io::IStream& stream) override;
    // Applies a changed state.
    void on_update(float elapsed) override;
    // Reads the state, the take actions and the three target tables.
    void on_game_attached() override;
    // Forgets the inventory targets' settings and releases the holders.
    void on_game_detached() override;

    // The scene whose property manager holds the entry's settings.
    virtual std::string owner_scene_name() const = 0;
    virtual std::string sub_scene_name() const = 0;
    virtual std::string name() const = 0;
    // Entries with equal slot names stack in one slot.
    std::string slot_name() const override = 0;
    // The node of the entry's settings.
    virtual std::string properties_path() const = 0;

    std::string item_name() const override { return name(); }

    // The new state applies at the next on_update.
    void set_state(const std::string& state);
    const std::string& state() const noexcept { return state_; }
    const ActionPackets& click_actions() const noexcept { return click_actions_; }
    const ActionPackets& take_actions() const noexcept { return take_actions_; }

    const ActionTable& target_actions() const noexcept { return target_actions_; }
    const ActionTable& over_actions() const noexcept { return over_actions_; }
    const ActionTable& leave_actions() const noexcept { return leave_actions_; }
    const SettingsTable& target_settings() const noexcept { return target_settings_; }
    const SettingsTable& over_settings() const noexcept { return over_settings_; }
    const SettingsTable& leave_settings() const noexcept { return leave_settings_; }

    // What using the entry on the target does; an unlisted target (also one
    // that falls back to "default") is released and flies back.
    bool releases_after_use(const std::string& target) const;
    bool flies_back_after_use(const std::string& target) const;
    bool removes_from_inventory(const std::string& target) const;
    // "normal" for an unlisted target.
    std::string over_object_cursor(const std::string& target) const;
    // Null for an unlisted target.
    std::shared_ptr<talvo::properties::PropertyHolder> target_properties(const std::string& target) const;

protected:
    // Reads the entry's record (the version word and the state) without
    // applying it; false when the stream failed.
    static bool read_entry_record(talvo::io::IStream& stream, std::string& state);
    // The state read from a saved game; applied at the next attach.
    void restore_state(std::string state) { state_ = std::move(state); }

private:
    using HolderPtr = std::shared_ptr<talvo::kiln::KilnPropertyHolder>;

    void apply_state();
    void read_take_actions();
    HolderPtr make_holder(const std::string& path) const;
    // Refills the list from the list text under the holder's node.
    void fill_actions(ActionPackets& list, const std::string& text, const talvo::kiln::KilnPropertyHolder& holder) const;
    void set_inventory_targets(const std::string& objects);
    void set_hover_targets(const std::string& objects, ActionTable& actions, SettingsTable& settings,
                           const HolderPtr& table_holder);
    void read_inventory_target(ObjectData& entry);

    std::string state_ = "normal";
    ActionTable target_actions_;
    ActionTable over_actions_;
    ActionTable leave_actions_;
    ActionPackets click_actions_;
    ActionPackets take_actions_;
    bool state_changed_ = false;
    SettingsTable target_settings_;
    SettingsTable over_settings_;
    SettingsTable leave_settings_;
    HolderPtr target_actions_properties_;
    HolderPtr over_actions_properties_;
    HolderPtr leave_actions_properties_;
    HolderPtr state_properties_;
    HolderPtr take_actions_properties_;
};

} // namespace talvo::kiln_game::kv_engine
