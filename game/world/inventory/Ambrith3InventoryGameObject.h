#pragma once
// The inventory of the intermediate game layer: the dock-like panel with a
// static title, a show controller that slides by the configured offset, and
// takes that whirl each item to the exact spot where it will be drawn.

#include <memory>

#include "game/world/inventory/InventoryGameObject.h"

namespace talvo::kiln_game::gui {
class StaticSpotsPanel;
}

namespace talvo::kiln_game::kv_engine {

class Ambrith3InventoryGameObject : public InventoryGameObject {
public:
    Ambrith3InventoryGameObject();
    ~Ambrith3InventoryGameObject() override;

    // int32 0, then the inventory's record.
    void save(talvo::io::OStream& stream) const override;
    // The leading word is read and not checked.
    void load(talvo::io::IStream& stream) override;

    // The dock-like panel with a new title panel inside it.
    std::shared_ptr<InventoryControl> create_control() override;
    std::shared_ptr<InventoryShowController> create_show_controller(InventoryControl* panel) override;
    // "attach_control" with the panel, control layer 1, order 1.
    void attach_control(ActionDispatcher& dispatcher, InventoryControl* panel) override;
    // A whirl into the place, fitted and centred; never empty.
    std::shared_ptr<BaseRenderable> create_take_flight(const std::shared_ptr<Kiln::Image>& image,
                                                       const math::Point2<int>& start,
                                                       const std::shared_ptr<InventoryControl>& panel, int place) override;

    const std::shared_ptr<gui::StaticSpotsPanel>& title_panel() const noexcept { return title_panel_; }

private:
    std::shared_ptr<gui::StaticSpotsPanel> title_panel_;
};

} // namespace talvo::kiln_game::kv_engine
