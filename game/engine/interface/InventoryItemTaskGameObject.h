#pragma once
// A task to collect given inventory items: "inventory_item_task" names the
// items (a name may repeat to ask for several), every taken item of a
// listed name counts down, and the task's panel shows what is still
// missing, by name or by picture. The panel lies below the interface
// background (order -2) and leaves the screen while the interface mode
// excludes "inventory_item_task".

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/BaseObjects.h"

namespace talvo::kiln_game {
class ActionDispatcher;
}

namespace talvo::kiln_game::logic {
class BaseAction;
class PacketActionRegistrator;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::kv_engine {

class ItemTaskPanelFace;

class InventoryItemTaskGameObject : public logic::BaseGameObject {
public:
    struct ItemTask {
        std::string name;
        std::uint32_t remaining = 0;
        std::uint32_t total = 0;
    };
    enum : std::uint32_t { view_by_name = 0, view_by_image = 1 };

    // The panel starts hidden unless "inventory_item_task" is an enabled
    // interface mode.
    InventoryItemTaskGameObject();
    ~InventoryItemTaskGameObject() override;

    // uint32 0, the view type, the records (each: uint32 0, name, remaining,
    // total), the hidden flag as one byte.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    void on_game_attached() override { on_attach(); }
    void on_game_detached() override { on_detach(); }
    void on_attach();
    void on_detach();
    // "attach_control" with the panel, layer 1, order -2.
    virtual void attach_control(ActionDispatcher& dispatcher, ItemTaskPanelFace& panel);

    // "take_inventory_item" and "custom_action".
    void on_action(const logic::BaseAction& action);
    void on_item_taken(const std::string& name);

    // The records for the panel; an index out of range throws
    // std::out_of_range ("invalid vector<T> subscript").
    std::size_t item_task_size() const noexcept { return records_.size(); }
    const ItemTask& item_task(std::size_t index) const;
    bool item_task_complete(std::size_t index) const { return item_task(index).remaining == 0; }
    std::uint32_t item_task_remaining(std::size_t index) const { return item_task(index).remaining; }
    std::uint32_t item_task_total(std::size_t index) const { return item_task(index).total; }
    std::uint32_t view_type() const noexcept { return view_type_; }
    bool panel_hidden() const noexcept { return panel_hidden_; }
    const std::shared_ptr<ItemTaskPanelFace>& panel() const noexcept { return panel_; }

private:
    void set_task(const std::string& item_names, const std::string& view_type);
    void switch_mode(const std::string& mode);

    std::uint32_t view_type_ = view_by_name;
    std::vector<ItemTask> records_;
    bool panel_hidden_;
    std::shared_ptr<ItemTaskPanelFace> panel_;
    std::shared_ptr<logic::PacketActionRegistrator> registrator_;
};

} // namespace talvo::kiln_game::kv_engine
