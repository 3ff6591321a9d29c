#pragma once
// The inventory panel of the intermediate game layer: the panel with two
// optional scroll buttons that page through the slots, "activate_inventory"
// when the cursor enters its rectangle and "deactivate_inventory" when a
// control outside it takes the cursor, a strip above its first place that
// lets cursor moves and presses through to the scene, the rectangle as the
// cursor test (unless "inside_by_rect" is off), and the hovered item's name
// shown as a text cursor.

#include <memory>

#include "game/world/inventory/InventoryControl.h"

namespace talvo::kiln {
class ImagePushButton;
}

namespace talvo::kiln_game::kv_engine {

class Ambrith3InventoryControl : public InventoryControl {
public:
    explicit Ambrith3InventoryControl(InventoryGameObject* inventory);
    ~Ambrith3InventoryControl() override;

    talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override;
    void on_update(float seconds) override;
    bool is_cursor_inside() const override;
    // "set_cursor" with "text(inventory, " + name + ", normal)", or "normal".
    void on_hovered_item_changed(const std::shared_ptr<InventorySlotGameObject>& item) override;

    // One page back or forward; every hint marker goes at once.
    void scroll_back();
    void scroll_forward();

    const std::shared_ptr<talvo::kiln::ImagePushButton>& prev_button() const noexcept { return prev_button_; }
    const std::shared_ptr<talvo::kiln::ImagePushButton>& next_button() const noexcept { return next_button_; }
    bool inside_by_rect() const noexcept { return inside_by_rect_; }
    bool was_inside() const noexcept { return was_inside_; }

private:
    // The button of the names' pictures on the node P + suffix; none without
    // a normal picture.
    void make_button(const char* prefix, const char* node, void (Ambrith3InventoryControl::*handler)(),
                     std::shared_ptr<talvo::kiln::ImagePushButton>& button,
                     std::shared_ptr<talvo::kiln::PropertyControlHolder>& holder);
    void set_first_visible_slot(int first);
    // Whether the screen y lies above the first place.
    bool above_first_place(int y) const;

    std::shared_ptr<talvo::kiln::ImagePushButton> prev_button_;
    std::shared_ptr<talvo::kiln::PropertyControlHolder> prev_holder_;
    std::shared_ptr<talvo::kiln::ImagePushButton> next_button_;
    std::shared_ptr<talvo::kiln::PropertyControlHolder> next_holder_;
    bool was_inside_ = false;
    bool inside_by_rect_ = true;
};

// The paging of the scroll buttons over n slots with c places from the
// first visible slot f.
int inventory_page_back(int first, int places);
int inventory_page_forward(int first, int places, int slots);

} // namespace talvo::kiln_game::kv_engine
