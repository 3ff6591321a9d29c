#pragma once
// The inventory panel as the inventory, its show controller and the item
// flights see it: a control with a row of slot places (rectangles in the
// panel's own coordinates) that shows the inventory's slots from its first
// visible slot on.

#include <memory>

#include "talvo/kiln/gui/controls/Control.h"
#include "tv/math/Dimensions2.h"
#include "tv/math/Point2.h"

namespace talvo::kiln_game::kv_engine {

class InventoryGameObject;
class InventorySlotGameObject;

class InventoryControl : public talvo::kiln::Control {
public:
    // The inventory is not owned and outlives the panel.
    explicit InventoryControl(InventoryGameObject* inventory) : inventory_(inventory) {}

    virtual int places_count() const = 0;
    // Top-left corner of place (index mod places count).
    virtual math::Point2<int> place_position(unsigned index) const = 0;
    // Where a flight lands for the place: its corner.
    virtual math::Point2<int> place_target_position(unsigned index) const { return place_position(index); }
    // Size of place (index mod places count).
    virtual math::Dimensions2<int> place_dimensions(unsigned index) const = 0;
    // Whether the cursor's last position is over the panel.
    virtual bool is_cursor_inside() const = 0;
    // The entry under the cursor changed (may be empty).
    virtual void on_hovered_item_changed(const std::shared_ptr<InventorySlotGameObject>&) {}
    // Drops the slot pictures kept between frames.
    virtual void reset_renderables() {}
    // The inventory's slot index under the point (panel coordinates), or -1.
    virtual int place_at(const math::Point2<int>& point) const = 0;

    InventoryGameObject* inventory() const noexcept { return inventory_; }

private:
    InventoryGameObject* inventory_;
};

} // namespace talvo::kiln_game::kv_engine
