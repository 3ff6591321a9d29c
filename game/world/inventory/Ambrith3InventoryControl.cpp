/*
 * Pages the inventory's slots with two optional buttons and turns cursor moves into keys that
 * activate or deactivate the inventory. The constructor builds the buttons from game images; a
 * click runs through scroll_back or scroll_forward to set_first_visible_slot, which clears the
 * hints and then moves the first slot. on_update reads that slot back to enable or disable the
 * buttons. process_event lets the base panel handle each event first, then adjusts its result,
 * with was_inside_ carrying the cursor's state between moves.
 */
#include "game/world/inventory/Ambrith3InventoryControl.h"

#include <algorithm>
#include <string>

#include "framework/graphics/Image.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/BaseGame.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/inventory/InventoryHintFaces.h"
#include "game/world/inventory/InventoryPanelFaces.h"
#include "game/world/inventory/InventoryShowController.h"
#include "game/world/inventory/InventorySlotGameObject.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/ImagePushButton.h"
#include "talvo/Profiler.h"

namespace talvo::kiln_game::kv_engine {

// Stops at slot 0: with 5 places, first 7 goes to 2 and first 3 goes to 0.
int inventory_page_back(int first, int places) { return std::max(first - places, 0); }

int inventory_page_forward(int first, int places, int slots)
{
    // A next page that would run past the end becomes the last full page. With 12 slots and 5
    // places, first 0 goes to 5, and first 5 goes to 7, not 10. With fewer slots than places the
    // result is 0.
    if (first + 2 * places > slots)
        return std::max(slots - places, 0);
    return first + places;
}

Ambrith3InventoryControl::Ambrith3InventoryControl(InventoryGameObject* inventory) : InventoryControl(inventory)
{
    inside_by_rect_ =
        control_holder().get_bool("inside_by_rect", true, talvo::properties::make_bool_value_updater(&inside_by_rect_));
    make_button("buttons/inventory_prev_", "/inventory_prev", &Ambrith3InventoryControl::scroll_back, prev_button_,
                prev_holder_);
    make_button("buttons/inventory_next_", "/inventory_next", &Ambrith3InventoryControl::scroll_forward, next_button_,
                next_holder_);
}

Ambrith3InventoryControl::~Ambrith3InventoryControl()
{
    // Each holder was built over a reference to its button, so it is released before the button.
    prev_holder_.reset();
    prev_button_.reset();
    next_holder_.reset();
    next_button_.reset();
}

void Ambrith3InventoryControl::make_button(const char* prefix, const char* node, void (Ambrith3InventoryControl::*handler)(),
                                           std::shared_ptr<talvo::kiln::ImagePushButton>& button,
                                           std::shared_ptr<talvo::kiln::PropertyControlHolder>& holder)
{
    if (!inventory() || !inventory()->game())
        return;
    const logic::BaseGame& game = *inventory()->game();
    auto image = [&](const char* state) { return inventory_resources().game_image(game, std::string(prefix) + state); };
    const std::shared_ptr<Kiln::Image> normal = image("normal");
    // Without a normal picture the button and holder stay null, which on_update checks for.
    if (!normal)
        return;
    // Missing pictures fall back in order: selected uses active after active may itself have
    // become normal, so the normal picture alone covers all four states.
    std::shared_ptr<Kiln::Image> active = image("active");
    if (!active)
        active = normal;
    std::shared_ptr<Kiln::Image> selected = image("selected");
    if (!selected)
        selected = active;
    std::shared_ptr<Kiln::Image> disabled = image("disabled");
    if (!disabled)
        disabled = normal;

    button = std::make_shared<talvo::kiln::ImagePushButton>();
    button->set_normal_image(normal);
    button->set_active_image(active);
    button->set_selected_image(selected);
    button->set_disabled_image(disabled);
    holder = std::make_shared<talvo::kiln::PropertyControlHolder>(*button, inventory_panel_path() + node,
                                                                  control_holder().property_manager_id());
    if (design_mode())
        holder->set_dimensions({normal->GetWidth(), normal->GetHeight()});
    button->use_hand_cursor();
    button->set_click_handler([this, handler] { (this->*handler)(); });
    // The panel is handed a raw pointer; the shared pointer in button keeps the control alive.
    add_control(button.get());
}

void Ambrith3InventoryControl::set_first_visible_slot(int first)
{
    if (!inventory())
        return;
    // Without a game or a hint object of this face the clearing is skipped, and the page still
    // turns.
    if (logic::BaseGame* game = inventory()->game())
        if (const auto hints = std::dynamic_pointer_cast<HintMarkersFace>(find_hint_game_object(*game)))
            hints->fast_remove_hints();
    inventory()->set_first_visible_slot(first);
}

void Ambrith3InventoryControl::scroll_back()
{
    if (inventory())
        set_first_visible_slot(inventory_page_back(inventory()->first_visible_slot(), places_count()));
}

void Ambrith3InventoryControl::scroll_forward()
{
    if (inventory())
        set_first_visible_slot(inventory_page_forward(inventory()->first_visible_slot(), places_count(),
                                                      static_cast<int>(inventory()->slots_count())));
}

void Ambrith3InventoryControl::on_update(float seconds)
{
    talvo::ProfileBlock block("Ambrith3InventoryControl::on_update");
    InventoryControl::on_update(seconds);
    if (!inventory())
        return;
    const int first = inventory()->first_visible_slot();
    const int slots = static_cast<int>(inventory()->slots_count());
    if (prev_button_)
        prev_button_->set_enabled(first != 0);
    // Enabled while slots remain beyond the last place: with 12 slots and 5 places, first 5 leaves
    // 7 and enables it, first 7 leaves 5 and disables it.
    if (next_button_)
        next_button_->set_enabled(slots - first > places_count());
}

bool Ambrith3InventoryControl::above_first_place(int y) const
{
    // Compares in panel coordinates: with the panel at y 500 and the first place at 20, a screen y
    // of 510 is above it and 520 is not. The count check comes first, so place 0 is not asked for
    // in an empty panel.
    return places_count() != 0 && y - absolute_position().y < place_position(0).y;
}

talvo::kiln::EventProcessResult Ambrith3InventoryControl::process_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventProcessResult result = InventoryControl::process_event(event);
    if (const auto* move = dynamic_cast<const talvo::kiln::PositionEvent*>(&event)) {
        if (!event.handled_by()) {
            const bool in = inside(move->position());
            if (!was_inside_ && !in)
                return result;
            // Sent on the change from outside to inside, not on each move within the panel.
            if (!was_inside_)
                dispatch_key(actions::activate_inventory);
            // The strip above the first place lets the move through.
            if (in && above_first_place(move->position().y))
                result.set(false);
            was_inside_ = in;
        } else if (was_inside_ && event.handled_by()->parent() != this) {
            // A direct child taking the move, such as a scroll button, does not count as leaving.
            // The flag is cleared before the key goes out, so a move handled during the dispatch
            // cannot send it twice.
            was_inside_ = false;
            dispatch_key(actions::deactivate_inventory);
        }
    } else if (const auto* press = dynamic_cast<const talvo::kiln::SelectPressEvent*>(&event)) {
        // A press that some control has already handled keeps the base panel's result.
        if (!event.handled_by() && inside(press->position()) && above_first_place(press->position().y))
            result.set(false);
    }
    return result;
}

bool Ambrith3InventoryControl::is_cursor_inside() const
{
    // The flag affects this query; process_event calls inside whatever its value.
    if (inside_by_rect_)
        return const_cast<Ambrith3InventoryControl*>(this)->inside(last_cursor_position());
    return InventoryControl::is_cursor_inside();
}

void Ambrith3InventoryControl::on_hovered_item_changed(const std::shared_ptr<InventorySlotGameObject>& item)
{
    // An item named key gives "text(inventory, key, normal)", the three-part form that
    // parse_text_description reads; no item restores the plain cursor.
    dispatch_cursor(item ? "text(inventory, " + item->name() + ", normal)" : std::string("normal"));
}

} // namespace talvo::kiln_game::kv_engine
