/*
 * Shows the inventory as cells laid out by a panel, one bare control per slot. Each update matches
 * the number of cells to the slots; drawing then reads the cell rectangles back from the panel and
 * passes them to the slots' renderables. Place queries and hit tests use the same cells, so a
 * cell's index is also its slot's index. Renderables are cached per entry and state, and entries
 * that leave the inventory are dropped at the end of a draw.
 */
#include "game/world/inventory/MacOSLikeInventoryControl.h"

#include <set>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/BaseGame.h"
#include "game/world/inventory/Ambrith3InventoryGameObject.h"
#include "game/world/inventory/InventoryPanelFaces.h"
#include "game/world/inventory/InventoryShowController.h"
#include "game/world/inventory/InventorySlotGameObject.h"
#include "game/world/inventory/InventorySlotRenderables.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/MacOSLikePanel.h"
#include "tables/StringKeys.h"
#include "talvo/Profiler.h"

namespace talvo::kiln_game::kv_engine {

MacOSLikeInventoryControl::MacOSLikeInventoryControl(Ambrith3InventoryGameObject* inventory)
    : InventoryControl(inventory),
      panel_(std::make_unique<talvo::kiln::MacOSLikePanel>(inventory_panel_path() + "/mac_os_like_panel",
                                                           std::string(tables::common_property_manager_id))),
      inventory3_(inventory)
{
    inside_by_rect_ =
        control_holder().get_bool("inside_by_rect", false, talvo::properties::make_bool_value_updater(&inside_by_rect_));
    if (talvo::properties::PropertyHolder* holder = panel_->property_holder())
        back_image_offset_y_ =
            holder->get_int("back_image_offset_y", 0, talvo::properties::make_int_value_updater(&back_image_offset_y_));
    add_control(panel_.get());
    if (inventory && inventory->game())
        slot_back_ = inventory_resources().game_image(*inventory->game(), "interface/inventory_slot_back");
}

MacOSLikeInventoryControl::~MacOSLikeInventoryControl()
{
    item_renderables_.clear();
    // The panel keeps plain pointers to the cells.
    panel_->clear_items();
    cells_.clear();
    panel_.reset();
}

// Cells

void MacOSLikeInventoryControl::on_update(float seconds)
{
    InventoryControl::on_update(seconds);
    // Asked for again at each update until it is found, since the game may not be there at first.
    if (!panel_picture_ && inventory() && inventory()->game())
        panel_picture_ = inventory_resources().game_image(*inventory()->game(), "interface/inventory");
    rebuild_cells();
}

void MacOSLikeInventoryControl::rebuild_cells()
{
    const int count = inventory() ? static_cast<int>(inventory()->slots_count()) : 0;
    // Only the number of slots matters here: an item replaced by another keeps its cell, as the
    // cells hold no item.
    if (count == cells_for_count_)
        return;
    // Emptied before cells_ is cleared, because clearing it frees the controls the panel still
    // points to.
    panel_->clear_items();
    cells_.clear();
    for (int i = 0; i < count; ++i) {
        auto cell = std::make_shared<talvo::kiln::Control>();
        cells_.push_back(cell);
        panel_->add_item(cell.get());
    }
    cells_for_count_ = count;
}

// Place geometry

int MacOSLikeInventoryControl::places_count() const
{
    // The extra place lies after the last slot and has no cell of its own: with 3 slots it is
    // index 3. Without an inventory it is the only place.
    return inventory() ? static_cast<int>(inventory()->slots_count()) + 1 : 1;
}

math::Point2<int> MacOSLikeInventoryControl::place_position(unsigned index) const
{
    const math::Point2<int> origin = panel_->position();
    if (index < cells_.size())
        return origin + cells_[index]->position();
    const math::Dimensions2<int> size = place_dimensions(index);
    // With no cell to go by, the place is centred across the panel and stands in its middle or on
    // its lower edge. In a 400 x 100 panel with a place of 50 x 50, x is 175 from the origin and y
    // is 25 or 50.
    if (cells_.empty()) {
        const math::Dimensions2<int> whole = panel_->dimensions();
        const int y = panel_->centered() ? (whole.height - size.height) / 2 : whole.height - size.height;
        return {origin.x + (whole.width - size.width) / 2, origin.y + y};
    }
    // Any index past the cells gets this one spot, measured from the last cell: with an offset of
    // 70, a width of 60 and the last cell at x = 200, it lies at 200 + 65 = 265.
    const int offset = static_cast<int>(panel_->control_offset() + 0.5f);
    const math::Point2<int> last = cells_.back()->position();
    return {origin.x + last.x + (offset + size.width) / 2, origin.y + last.y};
}

math::Dimensions2<int> MacOSLikeInventoryControl::place_dimensions(unsigned index) const
{
    if (index < cells_.size())
        return cells_[index]->dimensions();
    if (cells_.empty()) {
        // A square whose side is the start scale times the panel's height, cut to whole pixels:
        // 0.5 of 100 gives 50.
        const int side = static_cast<int>(panel_->start_scale() * static_cast<float>(panel_->dimensions().height));
        return {side, side};
    }
    return cells_.back()->dimensions();
}

int MacOSLikeInventoryControl::place_at(const math::Point2<int>& point) const
{
    // The point is relative to this control, but the cells test absolute positions. If cells
    // overlap, the lowest index wins, and -1 means no cell was hit.
    const math::Point2<int> screen = point + absolute_position();
    for (std::size_t k = 0; k < cells_.size(); ++k)
        if (cells_[k]->inside(screen))
            return static_cast<int>(k);
    return -1;
}

bool MacOSLikeInventoryControl::is_cursor_inside() const
{
    const math::Point2<int> cursor = last_cursor_position();
    if (!const_cast<MacOSLikeInventoryControl*>(this)->inside(cursor))
        return false;
    // Without inside_by_rect_ the gaps between cells count as outside. The cursor is absolute, so
    // the control's position is taken off here and added back by place_at.
    return inside_by_rect_ || place_at(cursor - absolute_position()) != -1;
}

// Events

talvo::kiln::EventProcessResult MacOSLikeInventoryControl::process_event(const talvo::kiln::events::Event& event)
{
    // The base class handles the event first, and its result is returned unchanged; the tracking
    // below only observes.
    const talvo::kiln::EventProcessResult result = InventoryControl::process_event(event);
    if (const auto* move = dynamic_cast<const talvo::kiln::PositionEvent*>(&event)) {
        const bool in = inside(move->position());
        // Fires on the step from outside to inside, not while the pointer stays: outside, inside,
        // inside, outside, inside dispatches twice. This uses the control's own inside test, so
        // gaps between cells count too.
        if (!was_inside_ && in)
            dispatch_key(actions::activate_inventory);
        was_inside_ = in;
    }
    return result;
}

void MacOSLikeInventoryControl::on_hovered_item_changed(const std::shared_ptr<InventorySlotGameObject>& item)
{
    // For an item named "key" the cursor command is "text(inventory, key, normal)"; leaving all
    // items restores the plain cursor.
    dispatch_cursor(item ? "text(inventory, " + item->name() + ", normal)" : std::string("normal"));
}

void MacOSLikeInventoryControl::reset_renderables()
{
    InventoryControl::reset_renderables();
    // This cache is separate from what the base class resets; left filled, it would keep handing
    // out the old renderables. The next draw makes new ones.
    item_renderables_.clear();
}

// Drawing

std::shared_ptr<InventorySlotRenderable>
MacOSLikeInventoryControl::renderable_for(const std::shared_ptr<InventorySlotGameObject>& entry)
{
    // An entry has at most one renderable, filed under the state it was made for. A changed state
    // must replace it because the global kind fixes its picture's path when constructed. A null
    // result is not stored, so the next draw tries again.
    const std::string state = entry->state();
    const auto found = item_renderables_.find(entry);
    if (found != item_renderables_.end()) {
        const auto kept = found->second.find(state);
        if (kept != found->second.end() && kept->second)
            return kept->second;
        // Made for another state: made again.
        item_renderables_.erase(found);
    }
    std::shared_ptr<InventorySlotRenderable> made = make_renderable(entry);
    if (made)
        item_renderables_[entry][state] = made;
    return made;
}

void MacOSLikeInventoryControl::on_draw(Kiln::Graphics* g)
{
    talvo::ProfileBlock block("MacOSLikeInventoryControl::on_draw");
    if (!g)
        return;
    // Drawn first so that it lies under the slots, and also shown when there are none.
    if (panel_picture_)
        talvo::kiln::draw_image(panel_picture_.get(), g, 0, back_image_offset_y_);
    if (cells_.empty() || !inventory())
        return;
    const std::shared_ptr<KelvaneSceneInputHandlerFace> handler = scene_input_handler();
    std::set<std::shared_ptr<InventorySlotGameObject>, std::owner_less<std::shared_ptr<InventorySlotGameObject>>> seen;
    const math::Point2<float> content = panel_->content_origin();
    const math::Point2<int> origin = panel_->position();
    const std::size_t count = inventory()->slots_count();
    for (std::size_t i = 0; i < count; ++i) {
        const std::shared_ptr<InventorySlotGameObject> entry = inventory()->item_at(static_cast<int>(i));
        if (!entry)
            continue;
        // Recorded before the checks that skip drawing, so an entry that is hidden or has no cell
        // yet keeps its renderable through the cleanup below.
        seen.insert(entry);
        // A slot added since the last update has no cell yet: not drawn.
        if (hidden_by_hand(handler.get(), entry.get()) || i >= cells_.size())
            continue;
        const std::shared_ptr<InventorySlotRenderable> picture = renderable_for(entry);
        if (!picture)
            continue;
        const talvo::kiln::MacOSLikePanel::ItemRect cell = panel_->item_rect(cells_[i].get());
        // The cell's rectangle, the content origin and the panel's position add up, and fractions
        // are kept: 12.5 + 4 + 100 gives 116.5.
        const math::Point2<float> point{cell.x + content.x + static_cast<float>(origin.x),
                                        cell.y + content.y + static_cast<float>(origin.y)};
        picture->set_position(point);
        picture->set_size({cell.width, cell.height});
        // The background is stretched on each axis to fill the cell, while the item's picture
        // keeps its shape: a 64 x 64 image on a 96 x 48 cell is scaled by 1.5 and 0.75. The size
        // checks prevent a division by zero.
        if (slot_back_ && slot_back_->GetWidth() > 0 && slot_back_->GetHeight() > 0)
            talvo::kiln::draw_image_scaled_centered(
                slot_back_.get(), g, point.x, point.y, cell.width / static_cast<float>(slot_back_->GetWidth()),
                cell.height / static_cast<float>(slot_back_->GetHeight()), Kiln::Color(255, 255, 255, 255), 0);
        picture->draw_if_visible(*g);
    }
    // The keys are weak, so the cache does not keep removed entries alive; expired ones and those
    // not met in this draw are erased here. Taking the iterator that erase returns keeps the loop
    // valid.
    for (auto it = item_renderables_.begin(); it != item_renderables_.end();) {
        const std::shared_ptr<InventorySlotGameObject> item = it->first.lock();
        if (!item || !seen.count(item))
            it = item_renderables_.erase(it);
        else
            ++it;
    }
}

} // namespace talvo::kiln_game::kv_engine
