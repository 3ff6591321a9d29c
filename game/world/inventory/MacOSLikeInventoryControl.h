#pragma once
// The dock-like inventory panel of the intermediate game layer: every slot
// of the inventory is a cell of a magnifying panel, the cells near the
// cursor grow, and each top entry is drawn over the slot-back picture in the
// current size and place of its cell. It never scrolls: there is a cell for
// every slot, and one place more for the next item. Cells follow the slot
// count at each update; a slot added since then is not drawn until its cell
// exists.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/world/inventory/InventoryControl.h"

namespace talvo::kiln {
class MacOSLikePanel;
}

namespace talvo::kiln_game::kv_engine {

class Ambrith3InventoryGameObject;

class MacOSLikeInventoryControl : public InventoryControl {
public:
    using StateRenderables = std::map<std::string, std::shared_ptr<InventorySlotRenderable>>;
    using ItemRenderables = std::map<std::weak_ptr<InventorySlotGameObject>, StateRenderables,
                                     std::owner_less<std::weak_ptr<InventorySlotGameObject>>>;

    explicit MacOSLikeInventoryControl(Ambrith3InventoryGameObject* inventory);
    ~MacOSLikeInventoryControl() override;

    talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override;
    // The base's update, then the cells rebuilt when the slot count changed.
    void on_update(float seconds) override;
    void on_draw(Kiln::Graphics* g) override;

    // The slot count plus one: a place for the next item.
    int places_count() const override;
    // Cell i's corner; with no cells the first cell's place; past the last
    // cell half a step beyond it.
    math::Point2<int> place_position(unsigned index) const override;
    math::Dimensions2<int> place_dimensions(unsigned index) const override;
    // With "inside_by_rect" the rectangle; otherwise over a cell.
    bool is_cursor_inside() const override;
    void on_hovered_item_changed(const std::shared_ptr<InventorySlotGameObject>& item) override;
    void reset_renderables() override;
    // The first cell holding the point (panel coordinates); cell k is slot k.
    int place_at(const math::Point2<int>& point) const override;

    Ambrith3InventoryGameObject* inventory3() const noexcept { return inventory3_; }
    talvo::kiln::MacOSLikePanel& panel() const { return *panel_; }
    const std::vector<std::shared_ptr<talvo::kiln::Control>>& cells() const noexcept { return cells_; }
    const ItemRenderables& item_renderables() const noexcept { return item_renderables_; }
    int back_image_offset_y() const noexcept { return back_image_offset_y_; }
    bool inside_by_rect() const noexcept { return inside_by_rect_; }
    bool was_inside() const noexcept { return was_inside_; }
    const std::shared_ptr<Kiln::Image>& panel_picture() const noexcept { return panel_picture_; }
    const std::shared_ptr<Kiln::Image>& slot_back() const noexcept { return slot_back_; }

private:
    void rebuild_cells();
    // The renderable of the entry in its current state, made when missing.
    std::shared_ptr<InventorySlotRenderable> renderable_for(const std::shared_ptr<InventorySlotGameObject>& entry);

    std::unique_ptr<talvo::kiln::MacOSLikePanel> panel_;
    Ambrith3InventoryGameObject* inventory3_;
    std::vector<std::shared_ptr<talvo::kiln::Control>> cells_;
    std::shared_ptr<Kiln::Image> panel_picture_;
    ItemRenderables item_renderables_;
    int back_image_offset_y_ = 0;
    int cells_for_count_ = 0;
    bool was_inside_ = false;
    std::shared_ptr<Kiln::Image> slot_back_;
    bool inside_by_rect_ = false;
};

} // namespace talvo::kiln_game::kv_engine
