#pragma once
// The in-game interface's parts that the game layers build: buttons made of
// spots over the game resources, the text task list panel and the
// collect-items panel.

#include "game/world/common/InterfaceParts.h"

namespace talvo::kiln_game::orvelle {

class ProductInterfaceParts : public kv_engine::InterfaceParts {
public:
    std::shared_ptr<kv_engine::SpotsButtonFace> make_spots_button(const std::shared_ptr<GameResources>& resources) override;
    // A TasksControl.
    std::shared_ptr<kv_engine::TaskPanelFace> make_tasks_panel(kv_engine::TasksGameObject& owner) override;
    // An InventoryItemTaskControl.
    std::shared_ptr<kv_engine::ItemTaskPanelFace>
    make_inventory_item_task_panel(kv_engine::InventoryItemTaskGameObject& owner) override;
};

} // namespace talvo::kiln_game::orvelle
