/*
 * Shows the inventory as a row of places over a panel image and turns cursor events into hover,
 * use and close actions. Places are screen rectangles built from properties, while slots are the
 * inventory's entries; the first visible slot links the two. Cursor moves record the last
 * position, which the hit test reads, and leaving the panel starts a countdown that on_update()
 * runs down. Drawing rebuilds the map from entries to their pictures each time, and handing an
 * item to the circles takes its picture from that map.
 */
#include "game/world/inventory/InventoryControl.h"

#include <algorithm>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionQueries.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/EngineTexts.h"
#include "game/world/common/NotInstalled.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/inventory/InventoryItemGameObjects.h"
#include "game/world/inventory/InventoryPanelFaces.h"
#include "game/world/inventory/InventoryShowController.h"
#include "game/world/inventory/InventorySlotRenderables.h"
#include "game/world/renderables/ImageRenderable.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_game/ImageHelpers.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/PropertySpotHolder.h"
#include "tables/StringKeys.h"
#include "talvo/Log.h"
#include "talvo/Profiler.h"
#include "talvo/properties/Holder.h"

namespace talvo::kiln_game::kv_engine {

namespace {

const char* const settings_path = "root/gui/interface/inventory";
const char* const multi_slots_path = "root/gui/inventory_multi_slot/slots";

// A packet without the property counts as having delay 0, the same as one that states 0.
float action_delay(const NamedProperties& packet)
{
    std::string text;
    return packet.get_string("action_delay", text) ? talvo::properties::text_to_float(text) : 0.0f;
}

// The current scene of the inventory's game; empty when there is none.
std::shared_ptr<KelvaneSceneFace> scene_of(const InventoryGameObject* inventory)
{
    // Casting a null pointer gives null, so no inventory, no game and a game of another type all
    // end in the empty result.
    const auto* game = inventory ? dynamic_cast<const KelvaneGameFace*>(inventory->game()) : nullptr;
    return game ? current_scene(game) : nullptr;
}

} // namespace

// Reads the number of places, the closing delay and the multi-slot names, and registers an updater
// for each. The holders are kept as members next to the values they feed.
InventoryControl::InventoryControl(InventoryGameObject* inventory) : inventory_(inventory)
{
    const std::string common(tables::common_property_manager_id);
    holder_ = std::make_unique<talvo::kiln::PropertyControlHolder>(*this, inventory_panel_path(), math::Point2<int>{0, 0},
                                                                   math::Dimensions2<int>{0, 0}, common);
    const int count =
        holder_->get_int("slots_count", 0, talvo::kiln::make_int_value_updater([this](int n) { set_places_count(n); }));
    // The updater may already have built the places, so they are built here only when the number
    // differs. A negative count is compared as 0, which is what set_places_count() makes of it.
    if (static_cast<int>(places_.size()) != std::max(count, 0))
        set_places_count(count);

    settings_holder_ = std::make_unique<talvo::kiln::KilnPropertyHolder>(settings_path, common);
    deactivate_delay_ = settings_holder_->get_float("deactivate_on_cursor_leave_delay", 0.0f,
                                                    talvo::properties::make_float_value_updater(&deactivate_delay_));

    multi_slot_holder_ = std::make_shared<talvo::kiln::KilnPropertyHolder>(multi_slots_path, common);
    // The names take the same path on the first read as on a later change, so the change flag is
    // set in both cases.
    set_multi_slot_names(multi_slot_holder_->get_string(
        "slot_names", "", talvo::properties::make_string_property_value_updater([this](const std::string& names) {
            set_multi_slot_names(names);
        })));
}

InventoryControl::~InventoryControl() = default;

// Places

void InventoryControl::set_places_count(int count)
{
    // Negative counts become 0 before the conversion; as an unsigned size, -1 would ask for an
    // enormous vector.
    const std::size_t n = static_cast<std::size_t>(std::max(count, 0));
    places_.resize(n);
    const std::string common(tables::common_property_manager_id);
    for (std::size_t i = 0; i < n; ++i) {
        // Every place is built anew, including those that survived the resize. The holder gets raw
        // pointers to its place and to this panel, so owning it from the place creates no
        // reference cycle.
        auto place = std::make_shared<SlotData>();
        // Property names count from 1 while the vector counts from 0: places_[0] reads slot_1.
        place->holder = std::make_shared<talvo::kiln::PropertySpotHolder>(
            place.get(), this, inventory_panel_path() + "/slots/slot_" + std::to_string(i + 1), common);
        places_[i] = std::move(place);
    }
}

// Pictures learn at creation whether their slot is a multi-slot, so a change of names must discard
// them. The flag postpones that to the next on_update().
void InventoryControl::set_multi_slot_names(const std::string& names)
{
    multi_slot_names_.clear();
    split_into_set(multi_slot_names_, names);
    multi_slots_changed_ = true;
}

int InventoryControl::places_count() const { return static_cast<int>(places_.size()); }

// Gives the corner relative to the panel. The index wraps around, so with 6 places index 8 means
// place 2, and the empty check guards the modulo against zero.
math::Point2<int> InventoryControl::place_position(unsigned index) const
{
    if (places_.empty())
        return {0, 0};
    const talvo::kiln::SpotRect& rect = places_[index % places_.size()]->rect();
    return {rect.left, rect.top};
}

// Wraps the index like place_position(), so both describe the same place for the same number.
math::Dimensions2<int> InventoryControl::place_dimensions(unsigned index) const
{
    if (places_.empty())
        return {0, 0};
    return places_[index % places_.size()]->dimensions();
}

// Expects a point relative to the panel and returns a slot index of the inventory, not a place
// index: place 2 with first visible slot 3 gives 5. The slot may lie beyond the last entry, so
// callers check it; -1 means no place was hit.
int InventoryControl::place_at(const math::Point2<int>& point) const
{
    const int first = inventory_ ? inventory_->first_visible_slot() : 0;
    for (std::size_t i = 0; i < places_.size(); ++i) {
        const talvo::kiln::SpotRect& rect = places_[i]->rect();
        // Right and bottom edges are excluded, so a point on the border of two touching places
        // belongs to only one of them.
        if (point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom)
            return static_cast<int>(i) + first;
    }
    return -1;
}

bool InventoryControl::is_cursor_inside() const
{
    // The hit test of the control is not const.
    if (!const_cast<InventoryControl*>(this)->inside(last_cursor_))
        return false;
    // Until the first draw has loaded the image, the whole rectangle counts as the panel.
    if (!panel_image_)
        return true;
    // The image is asked at the cursor's position relative to the panel, so a point inside the
    // rectangle can still count as off the panel.
    return talvo::kiln::image_pixel_hit(panel_image_.get(), last_cursor_ - absolute_position());
}

void InventoryControl::reset_renderables() { renderables_.clear(); }

// Events

talvo::kiln::EventFilterResult InventoryControl::filter_event(const talvo::kiln::events::Event& event)
{
    // Only cursor events are let through; the result stays unset for everything else.
    talvo::kiln::EventFilterResult result;
    if (dynamic_cast<const talvo::kiln::events::CursorEvent*>(&event))
        result.set();
    return result;
}

talvo::kiln::EventProcessResult InventoryControl::process_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventProcessResult result;
    if (event.handled_by()) {
        // A move onto one of the panel's own buttons still puts the cursor on
        // the panel: a release of a hold asks where it is, and the move that
        // leaves the button must close the panel as a move off the panel does.
        if (const auto* move = dynamic_cast<const talvo::kiln::PositionEvent*>(&event))
            if (holds_control(event.handled_by())) {
                // Records the state a move onto the panel would leave, without touching the
                // hovered slot or claiming the event, which already has a handler.
                last_cursor_ = move->position();
                deactivate_countdown_ = 0.0f;
                cursor_over_ = true;
            }
        return result;
    }
    if (const auto* move = dynamic_cast<const talvo::kiln::PositionEvent*>(&event)) {
        on_cursor_move(move->position(), result);
    } else if (const auto* press = dynamic_cast<const talvo::kiln::SelectPressEvent*>(&event)) {
        on_select_press(press->position());
        if (is_cursor_inside())
            result.set();
    } else if (const auto* release = dynamic_cast<const talvo::kiln::SelectReleaseEvent*>(&event)) {
        // A release is claimed anywhere in the rectangle, without asking the panel image.
        if (inside(release->position()))
            result.set();
    }
    return result;
}

bool InventoryControl::holds_control(const talvo::kiln::Control* control) const
{
    // The walk starts at the parent, so the panel does not count as holding itself; a null control
    // gives false.
    for (const talvo::kiln::Control* at = control ? control->parent() : nullptr; at; at = at->parent())
        if (at == this)
            return true;
    return false;
}

void InventoryControl::on_cursor_move(const math::Point2<int>& position, talvo::kiln::EventProcessResult& result)
{
    // Stored before anything else because is_cursor_inside() reads the member and not the
    // argument.
    last_cursor_ = position;
    int hovered = -1;
    // Hovering needs only the rectangle, so a place stays hoverable where the panel image itself
    // is not hit.
    if (inside(last_cursor_))
        hovered = place_at(last_cursor_ - absolute_position());
    if (is_cursor_inside()) {
        // Acts only on the way in: a pending close is cancelled and the cursor set once, not on
        // each further move over the panel.
        if (!cursor_over_) {
            deactivate_countdown_ = 0.0f;
            cursor_over_ = true;
            dispatch_normal_cursor();
        }
        result.set();
    } else if (cursor_over_) {
        cursor_over_ = false;
        // With a delay the close is left to on_update(), and coming back in time cancels it;
        // without one it is sent immediately.
        if (deactivate_delay_ > 0.0f)
            deactivate_countdown_ = deactivate_delay_;
        else
            dispatch_deactivate();
    }
    // Reported only when the slot changes. A place with no entry behind it reports an empty item,
    // which ends the former hover.
    if (hovered != hovered_index_) {
        hovered_index_ = hovered;
        std::shared_ptr<InventorySlotGameObject> item;
        if (inventory_ && hovered >= 0 && static_cast<std::size_t>(hovered) < inventory_->slots_count())
            item = inventory_->item_at(hovered);
        on_hovered_item_changed(item);
    }
}

void InventoryControl::on_select_press(const math::Point2<int>& position)
{
    const int index = place_at(position - absolute_position());
    // A press beside the places, or on a place without an entry, ends here, so an item in hand
    // stays in hand.
    if (!inventory_ || index < 0 || static_cast<std::size_t>(index) >= inventory_->slots_count())
        return;
    const std::shared_ptr<InventorySlotGameObject> entry = inventory_->item_at(index);
    const std::shared_ptr<KelvaneSceneFace> scene = scene_of(inventory_);
    const std::shared_ptr<KelvaneSceneInputHandlerFace> handler = scene ? find_scene_input_handler(*scene) : nullptr;
    const std::shared_ptr<InventorySlotGameObjectFace> held = handler ? handler->item_in_hand() : nullptr;

    if (held) {
        const auto hand = std::dynamic_pointer_cast<InventoryHandInterface>(handler);
        if (!hand)
            not_installed("The hand of the scene input handler");
        if (const auto item = std::dynamic_pointer_cast<InventoryItemGameObject>(entry)) {
            // Two items with different names are used on each other. Pressing the entry of the
            // held item's own name runs its "any_click" actions instead, if it has them.
            if (item->name() != held->item_name()) {
                hand->use_item_in_hand(held, item->scene_object());
            } else if (const auto held_entry = std::dynamic_pointer_cast<InventorySlotGameObject>(held)) {
                const auto any_click = held_entry->target_actions().find("any_click");
                if (any_click != held_entry->target_actions().end())
                    dispatch_custom_actions(any_click->second, scene.get());
            }
        }
        // Whatever the press did, the hand is emptied and the cursor restored, and the entry's
        // click actions are not run.
        hand->reset_item_in_hand(true);
        dispatch_normal_cursor();
        return;
    }

    // The circles come first: an item they accept leaves the inventory, so its click actions must
    // not run as well.
    if (hand_over_to_circles(entry) || !scene)
        return;
    // Run from the scene's next update: a packet without a delay gets -1.
    ActionPackets packets;
    for (const std::shared_ptr<NamedProperties>& packet : entry->click_actions()) {
        if (packet && action_delay(*packet) == 0.0f) {
            // The packet is shared with the entry, so the delay is changed in a copy; otherwise
            // the entry's own action would carry -1 from then on. Packets with another delay are
            // passed on unchanged.
            auto copy = std::make_shared<NamedProperties>(*packet);
            copy->set_float("action_delay", -1.0f);
            packets.push_back(std::move(copy));
        } else {
            packets.push_back(packet);
        }
    }
    dispatch_custom_actions(packets, scene.get());
}

// Returns true only if an enabled object of the scene wanted the item and took it over. The item
// then flies from where it was last drawn, if it was drawn, and is removed from the inventory.
bool InventoryControl::hand_over_to_circles(const std::shared_ptr<InventorySlotGameObject>& entry)
{
    const auto item = std::dynamic_pointer_cast<InventoryItemGameObject>(entry);
    const std::shared_ptr<KelvaneSceneFace> scene = scene_of(inventory_);
    if (!item || !scene)
        return false;
    const std::string name = item->name();
    std::shared_ptr<CirclesHandOverInterface> circles;
    // Ends at the first match, so with several willing objects the order in the scene decides.
    for (std::size_t i = 0; i < scene->object_count() && !circles; ++i) {
        auto candidate = std::dynamic_pointer_cast<CirclesHandOverInterface>(scene->object_at(i));
        if (candidate && candidate->enabled() && candidate->wants_item(name))
            circles = std::move(candidate);
    }
    if (!circles)
        return false;
    // Opened before the item is added, so the item goes to circles that are already open.
    if (!circles->is_opened())
        circles->open();

    const auto drawn = renderables_.find(entry);
    if (drawn != renderables_.end() && drawn->second) {
        InventorySlotRenderable& picture = *drawn->second;
        const math::Point2<float> remembered = picture.position();
        // The picture is moved to the origin so that it is drawn inside an image of just its own
        // size. Its position is remembered and put back below.
        picture.set_position({0.0f, 0.0f});
        auto image = std::make_shared<Kiln::MemoryImage>();
        // Adding 0.5 before the cut rounds to the nearest pixel: 63.6 becomes 64 and 63.4 becomes
        // 63.
        image->Create(static_cast<int>(picture.size().width + 0.5f), static_cast<int>(picture.size().height + 0.5f));
        image->ClearBits();
        {
            // The inner block ends the drawing target's life before the image is handed over.
            Kiln::ImageGraphics graphics(image.get());
            picture.draw_if_visible(graphics);
        }
        picture.set_position(remembered);
        // Pictures are placed relative to the panel, so the panel's screen position is added to
        // get the start of the flight.
        const math::Point2<int> start = absolute_position() + round_point({remembered.x, remembered.y});
        circles->add_item_with_image(item->scene_object(), image, start);
    } else {
        circles->add_item(item->scene_object(), true);
    }
    // Removal comes last, after the scene object has been passed on. The inventory is not null
    // here, since a scene was found through it.
    inventory_->remove_item(name);
    return true;
}

void InventoryControl::dispatch_deactivate() { dispatch_key(actions::deactivate_inventory); }

void InventoryControl::dispatch_normal_cursor() { dispatch_cursor("normal"); }

// Without an inventory or a game nothing is sent, so the cursor and close requests can be made at
// any time.
void InventoryControl::dispatch_cursor(const std::string& name)
{
    if (inventory_ && inventory_->game())
        logic::game_dispatcher(*inventory_->game()).dispatch(logic::SetCursorAction(name));
}

void InventoryControl::dispatch_key(const logic::ActionKey& key)
{
    if (inventory_ && inventory_->game())
        logic::game_dispatcher(*inventory_->game()).dispatch(logic::BaseAction(key));
}

std::shared_ptr<KelvaneSceneInputHandlerFace> InventoryControl::scene_input_handler() const
{
    const std::shared_ptr<KelvaneSceneFace> scene = scene_of(inventory_);
    return scene ? find_scene_input_handler(*scene) : nullptr;
}

// An entry is hidden while it is in the hand or flying back to its place. If both exist, both must
// be this entry: with A held and nothing flying only A is hidden, and with A held and B flying
// neither is.
bool InventoryControl::hidden_by_hand(const KelvaneSceneInputHandlerFace* handler, const InventorySlotGameObjectFace* entry)
{
    if (!handler)
        return false;
    const std::shared_ptr<InventorySlotGameObjectFace> held = handler->item_in_hand();
    std::shared_ptr<InventorySlotGameObjectFace> flying;
    // Only a handler that also has the hand interface can report an item flying back; for others
    // the held item alone decides.
    if (const auto* hand = dynamic_cast<const InventoryHandInterface*>(handler))
        flying = hand->item_flying_back();
    return (held || flying) && (!held || held.get() == entry) && (!flying || flying.get() == entry);
}

// Update and drawing

void InventoryControl::on_update(float seconds)
{
    Control::on_update(seconds);
    // Dropping the pictures makes the next draw create them with the current multi-slot names.
    if (multi_slots_changed_) {
        multi_slots_changed_ = false;
        reset_renderables();
    }
    if (deactivate_countdown_ > 0.0f) {
        deactivate_countdown_ -= seconds;
        // Setting the countdown to exactly 0 keeps the outer condition false afterwards, so the
        // close is sent once. A delay of 0.5 with updates of 0.2 fires in the third one.
        if (deactivate_countdown_ <= 0.0f) {
            deactivate_countdown_ = 0.0f;
            dispatch_deactivate();
        }
    }
}

std::shared_ptr<InventorySlotRenderable>
InventoryControl::make_renderable(const std::shared_ptr<InventorySlotGameObject>& entry)
{
    // Decided by the slot name at this moment and then fixed in the picture; a later change
    // reaches it only by creating a new one.
    const bool multi = is_multi_slot(entry->slot_name());
    // Asked first, so an entry that passes both this cast and the next gets the global picture.
    if (std::dynamic_pointer_cast<GlobalInventoryItemGameObject>(entry))
        return std::make_shared<GlobalInventorySlotItemRenderable>(entry, multi);
    if (std::dynamic_pointer_cast<InventoryItemGameObject>(entry))
        return std::make_shared<InventorySlotItemRenderable>(std::weak_ptr<InventorySlotGameObject>(entry), multi);
    if (auto by_type = std::dynamic_pointer_cast<InventoryItemsByTypeGameObject>(entry))
        return std::make_shared<InventorySlotItemsByTypeRenderable>(std::move(by_type));
    // An entry of no known kind has no picture; on_draw() skips it and its place stays empty.
    return nullptr;
}

void InventoryControl::on_draw(Kiln::Graphics* g)
{
    talvo::ProfileBlock block("InventoryControl::on_draw");
    if (!g)
        return;
    const std::shared_ptr<KelvaneSceneInputHandlerFace> handler = scene_input_handler();

    // Loaded on the first draw that has a game, and asked for again in each draw while it is
    // empty. The wide or normal image is chosen at that moment and then kept.
    if (!panel_image_ && inventory_ && inventory_->game())
        panel_image_ = inventory_resources().game_image(*inventory_->game(), is_wide_screen() ? "interface/inventory_wide"
                                                                                              : "interface/inventory");
    if (panel_image_)
        talvo::kiln::draw_image(panel_image_.get(), g, 0, 0);

    // The old map is set aside and refilled with the entries on show. Pictures of entries that
    // scrolled away or were removed die with it at the end of the draw.
    Renderables previous;
    previous.swap(renderables_);
    if (!inventory_)
        return;
    const int first = inventory_->first_visible_slot();
    // Held at 0 for a first slot beyond the end. With 10 entries, first slot 6 and 6 places, 4
    // entries are left and 4 places are filled.
    const int left = std::max(static_cast<int>(inventory_->slots_count()) - first, 0);
    const int shown = std::min(static_cast<int>(places_.size()), left);
    for (int i = 0; i < shown; ++i) {
        const std::shared_ptr<InventorySlotGameObject> entry = inventory_->item_at(first + i);
        if (!entry)
            continue;
        std::shared_ptr<InventorySlotRenderable> picture;
        const auto kept = previous.find(entry);
        // Reusing the picture keeps its state from one draw to the next; only entries that come
        // into view get a new one.
        picture = kept != previous.end() ? kept->second : make_renderable(entry);
        if (!picture)
            continue;
        const talvo::kiln::SpotRect& rect = places_[static_cast<std::size_t>(i)]->rect();
        // Set in each draw, since the same entry moves to another place when the first visible
        // slot changes.
        picture->set_position({static_cast<float>(rect.left), static_cast<float>(rect.top)});
        picture->set_size({static_cast<float>(rect.right - rect.left), static_cast<float>(rect.bottom - rect.top)});
        // Stored even when it is not drawn, so an item in the hand keeps its picture and gets it
        // back when it returns.
        renderables_[entry] = picture;
        if (!hidden_by_hand(handler.get(), entry.get()))
            picture->draw_if_visible(*g);
    }
}

} // namespace talvo::kiln_game::kv_engine
