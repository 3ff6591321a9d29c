/*
 * Keeps the items the player carries, stacked in slots, and carries out takes, removals and the
 * opening of the panel in answer to dispatched actions. on_action routes an action to a method; a
 * take builds an item, usually sends a picture flying to its place, and ends in complete_take,
 * which files the item through add_item and announces it. Items on their way stand in
 * items_in_flight_, and removals from scene and game wait in two queues that on_update or a
 * scene's detach empties. An opening made for a take or a show packet is paired with a timer in
 * release_timers_ that later releases it. The code relies throughout on no slot being empty, and
 * on a slot's last item being its top entry.
 */
#include "game/world/inventory/InventoryGameObject.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <utility>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionQueries.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/ObjectRefs.h"
#include "game/logic/PictureTests.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/inventory/DialogFlyRenderable.h"
#include "game/world/inventory/FlyRenderables.h"
#include "game/world/inventory/InventoryControl.h"
#include "game/world/inventory/InventoryItemGameObjects.h"
#include "game/world/inventory/InventoryPanelFaces.h"
#include "game/world/inventory/InventoryShowController.h"
#include "game/world/inventory/InventorySlotGameObject.h"
#include "game/world/objects/InventoryItemSceneObjects.h"
#include "game/world/renderables/AddedRenderables.h"
#include "game/world/scene/SceneServices.h"
#include "game/world/services/ObjectControllers.h"
#include "game/world/services/StatisticsEvents.h"
#include "platform/posix/utf.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "studio/kiln/ListText.h"
#include "studio/kiln/NamedProperties.h"
#include "talvo/Exception.h"
#include "talvo/Log.h"
#include "talvo/Text.h"
#include "talvo/io/Containers.h"
#include "talvo/io/SharedPtr.h"
#include "talvo/io/Stream.h"
#include "talvo/properties/Holder.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// The fewest bytes of the entries whose counts a record gives.
constexpr std::uint32_t min_slot_bytes = 4 + logic::detail::min_shared_ref_bytes; // count, one item
// One item reference and the byte that tells whether it has arrived.
constexpr std::uint32_t min_flight_bytes = logic::detail::min_shared_ref_bytes + 1;
constexpr std::uint32_t min_block_bytes = 8; // name length, count

using logic::detail::failed;

// A count of entries of at least entry_bytes each that the stream can hold;
// false (the stream failed) otherwise.
bool read_count(talvo::io::IStream& stream, std::uint32_t entry_bytes, std::uint32_t& count)
{
    count = 0;
    stream.read_uint32(count);
    // The escape value means that the real count follows as a second number.
    if (!failed(stream) && count == talvo::io::long_count_escape)
        stream.read_uint32(count);
    if (failed(stream))
        return false;
    // The count is checked against what the stream has left, so a damaged record cannot drive a
    // huge loop: 1,000,000 entries of at least 8 bytes would need 8,000,000 bytes. Zero entries
    // need no room.
    return count == 0 || logic::detail::room_for(stream, count, entry_bytes) >= 0;
}

// Reads the form write_refs writes. References that come back empty are left out, so the lists
// hold no null, and on failure out may be partly filled, which is why load passes it locals.
template <class T>
bool read_refs(talvo::io::IStream& stream, std::list<std::shared_ptr<T>>& out)
{
    std::uint32_t count = 0;
    if (!read_count(stream, logic::detail::min_shared_ref_bytes, count))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::shared_ptr<T> element;
        talvo::io::read_shared_ref(stream, element);
        if (failed(stream))
            return false;
        if (element)
            out.push_back(std::move(element));
    }
    return true;
}

template <class T>
void write_refs(talvo::io::OStream& stream, const std::list<std::shared_ptr<T>>& list)
{
    stream.write_value(static_cast<std::int32_t>(list.size()));
    for (const std::shared_ptr<T>& element : list)
        talvo::io::write_shared_ref(stream, element);
}

std::u16string utf16(const std::string& text)
{
    std::u16string out;
    for (wchar_t c : talvo::to_wstring(text))
        platform::append_utf16(out, static_cast<char32_t>(c));
    return out;
}

std::vector<std::string> name_list(const std::string& text)
{
    std::vector<std::string> names;
    talvo::kiln::split_list(names, text);
    return names;
}

bool is_global(const InventorySlotGameObject& item)
{
    return dynamic_cast<const GlobalInventoryItemGameObject*>(&item) != nullptr;
}

// Gives the flight its completion; false for a renderable that is no flight.
bool set_on_complete(BaseRenderable& flight, std::function<void()> on_complete)
{
    if (auto* straight = dynamic_cast<FlyImageRenderable*>(&flight)) {
        straight->set_on_complete(std::move(on_complete));
        return true;
    }
    if (auto* other = dynamic_cast<BaseFlyToInventorySlotRenderable*>(&flight)) {
        other->set_on_complete(std::move(on_complete));
        return true;
    }
    return false;
}

// The picture a taken object flies with and its start point: the image of
// an image renderable, the rendered picture of an animation (starting at the
// corner of its box), or the renderable drawn into a new picture.
std::shared_ptr<Kiln::Image> take_picture(const logic::BaseSceneObject& object, PointI& start)
{
    const auto* face = dynamic_cast<const RenderableSceneObjectFace*>(&object);
    if (!face)
        return nullptr;
    const Kiln::IntPoint position = face->rounded_position();
    // Set before the renderable is looked at, so an object without a picture still gives its
    // position; an object that is no renderable one leaves start as the caller set it.
    start = {position.x, position.y};
    const std::shared_ptr<SceneObjectRenderableInterface> renderable = face->renderable();
    if (!renderable)
        return nullptr;
    if (const auto* image = dynamic_cast<const ImageRenderableFace*>(renderable.get()))
        return image->image();
    if (const auto* animation = dynamic_cast<const AnimationRenderableFace*>(renderable.get())) {
        const FloatRect box = animation->bounding_box();
        // The box corner is relative to the object: with the object at (100, 50) and a corner of
        // (-10, -20) the flight starts at (90, 30).
        start = start + round_point({box.left, box.top});
    }
    return object_renderable_image(renderable.get());
}

} // namespace

// This first value of hidden_by_mode_ also stands after loading a record of version 0, which has
// no flag of its own.
InventoryGameObject::InventoryGameObject() : hidden_by_mode_(!read_enabled_interface_modes("inventory")) {}

InventoryGameObject::~InventoryGameObject()
{
    // The flights' completions and the listeners hold a bare pointer to this inventory, and the
    // show controller is made with a bare one to the panel, so the users are let go here while
    // what they point to still exists.
    added_renderables_.reset();
    show_controller_.reset();
    control_.reset();
    listeners_.reset();
}

// Saving and loading

void InventoryGameObject::save(talvo::io::OStream& stream) const
{
    // load reads the fields in exactly this order and takes the last three by version: the hidden
    // flag from 1, the first visible slot from 2, the hold count from 3. Release timers are not
    // written, so openings made for takes do not come back after loading, while holds do.
    stream.write_value(record_version);
    stream.write_value(static_cast<std::int32_t>(slots_.size()));
    for (const Slot& slot : slots_) {
        stream.write_value(static_cast<std::int32_t>(slot.size()));
        for (const Item& item : slot)
            talvo::io::write_shared_ref(stream, item);
    }
    stream.write_value(static_cast<std::int32_t>(items_in_flight_.size()));
    for (const auto& [item, arrived] : items_in_flight_) {
        talvo::io::write_shared_ref(stream, item);
        stream.write_value(std::uint8_t{arrived ? std::uint8_t{1} : std::uint8_t{0}});
    }
    write_refs(stream, pending_game_removals_);
    write_refs(stream, pending_scene_removals_);
    stream.write_value(static_cast<std::int32_t>(take_blocks_.size()));
    for (const auto& [name, count] : take_blocks_) {
        stream.write_string(name);
        stream.write_value(count);
    }
    stream.write_value(std::uint8_t{hidden_by_mode_ ? std::uint8_t{1} : std::uint8_t{0}});
    stream.write_value(first_visible_slot_);
    stream.write_value(hold_count_);
}

void InventoryGameObject::load(talvo::io::IStream& stream)
{
    // Everything is read into locals and moved to the members only after the last check, so a
    // stream that fails halfway leaves the inventory as it was.
    std::int32_t version = 0;
    stream.read_value(version);
    if (failed(stream))
        return;

    std::vector<Slot> slots;
    std::uint32_t count = 0;
    if (!read_count(stream, min_slot_bytes, count))
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t size = 0;
        if (!read_count(stream, logic::detail::min_shared_ref_bytes, size))
            return;
        Slot slot;
        for (std::uint32_t j = 0; j < size; ++j) {
            Item item;
            talvo::io::read_shared_ref(stream, item);
            if (failed(stream))
                return;
            if (item)
                slot.push_back(std::move(item));
        }
        // A slot whose references all came back empty is dropped, since the other methods call
        // front() and back() on a slot without testing it.
        if (!slot.empty())
            slots.push_back(std::move(slot));
    }

    ItemsInFlight in_flight;
    if (!read_count(stream, min_flight_bytes, count))
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        Item item;
        talvo::io::read_shared_ref(stream, item);
        std::uint8_t arrived = 0;
        stream.read_value(arrived);
        if (failed(stream))
            return;
        // Every take that was flying completes at the first update.
        if (item)
            in_flight[item] = true;
    }

    std::list<Item> game_removals;
    std::list<std::shared_ptr<logic::BaseSceneObject>> scene_removals;
    if (!read_refs(stream, game_removals) || !read_refs(stream, scene_removals))
        return;

    std::map<std::string, std::int32_t> blocks;
    if (!read_count(stream, min_block_bytes, count))
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name;
        std::int32_t blocked = 0;
        stream.read_string(name);
        stream.read_value(blocked);
        if (failed(stream))
            return;
        blocks[name] = blocked;
    }

    // Older records end before some of these fields; the member's present value then stays.
    bool hidden = hidden_by_mode_;
    std::int32_t first = first_visible_slot_;
    std::int32_t holds = hold_count_;
    if (version >= 1) {
        std::uint8_t flag = 0;
        stream.read_value(flag);
        hidden = flag != 0;
    }
    if (version >= 2)
        stream.read_value(first);
    if (version >= 3)
        stream.read_value(holds);
    if (failed(stream))
        return;
    // hold_open and release_hold cannot bring the count below zero, so a negative one marks a bad
    // record and is refused before any member changes.
    if (holds < 0) {
        stream.fail_();
        return;
    }

    slots_ = std::move(slots);
    items_in_flight_ = std::move(in_flight);
    pending_game_removals_ = std::move(game_removals);
    pending_scene_removals_ = std::move(scene_removals);
    take_blocks_ = std::move(blocks);
    hidden_by_mode_ = hidden;
    first_visible_slot_ = first;
    hold_count_ = holds;
}

// Life cycle

void InventoryGameObject::on_attached()
{
    logic::BaseGame* owner = game();
    // The loop walks a copy, so a change to slots_ made while the game takes in an item cannot
    // invalidate it. Items added before there was a game are registered here, as add_item could
    // not do it.
    const std::vector<Slot> walk = slots_;
    for (const Slot& slot : walk)
        for (const Item& item : slot)
            owner->add_game_object(item);
}

void InventoryGameObject::on_detached()
{
    logic::BaseGame* owner = game();
    const std::vector<Slot> walk = slots_;
    for (const Slot& slot : walk)
        for (const Item& item : slot)
            owner->remove_game_object(item.get());
}

void InventoryGameObject::on_game_attached()
{
    // The listener for attach_scene is made only further down, so a scene that is already current
    // is checked here.
    if (KelvaneSceneFace* scene = current_scene())
        drop_foreign_items(scene->name());
    ActionDispatcher& actions_dispatcher = dispatcher();
    listeners_ = std::make_shared<logic::PacketActionRegistrator>(&actions_dispatcher);
    // One listener serves all the keys and on_action tells them apart; a key added to this list
    // needs a branch there.
    const auto listener = [this](const logic::BaseAction& action) { on_action(action); };
    for (const logic::ActionKey& key : {actions::click_inventory_item, actions::take_inventory_item_from_dialog,
                                        actions::activate_inventory, actions::deactivate_inventory, actions::attach_scene,
                                        actions::detach_scene, actions::make_app_window, actions::custom_action})
        listeners_->add(key, listener);
    added_renderables_ = std::make_shared<AddedRenderables>(&actions_dispatcher);
    create_panel();
}

void InventoryGameObject::on_game_detached()
{
    added_renderables_.reset();
    show_controller_.reset();
    control_.reset();
    listeners_.reset();
}

void InventoryGameObject::create_panel()
{
    // Timers of the old controller's requests would release the new one.
    release_timers_.clear();
    // The controller goes before the panel, whose bare pointer it was given.
    show_controller_.reset();
    control_ = create_control();
    show_controller_ = create_show_controller(control_.get());
    if (!hidden_by_mode_)
        attach_control(dispatcher(), control_.get());
    // The new controller knows nothing of earlier holds, so each is requested again: with
    // hold_count_ at 2 it is opened twice, and the two release_hold calls still to come balance
    // it. An empty inventory is opened as if it had one slot.
    for (std::int32_t i = 0; i < hold_count_; ++i)
        show_controller_->open(static_cast<unsigned>(std::max<std::size_t>(slots_.size(), 1)), 0.0f);
}

std::shared_ptr<InventoryControl> InventoryGameObject::create_control() { return std::make_shared<InventoryControl>(this); }

std::shared_ptr<InventoryShowController> InventoryGameObject::create_show_controller(InventoryControl* panel)
{
    return std::make_shared<KVInventoryShowController>(panel);
}

void InventoryGameObject::attach_control(ActionDispatcher& dispatcher, InventoryControl* panel)
{
    dispatcher.dispatch(logic::AttachControlAction(panel, 1, -1));
}

// An empty result makes take_by_click use a FlyToInventorySlotRenderable. A flight returned
// instead must be of a kind set_on_complete recognises, or on_item_arrived would never run and the
// item would stay in items_in_flight_.
std::shared_ptr<BaseRenderable> InventoryGameObject::create_take_flight(const std::shared_ptr<Kiln::Image>&,
                                                                        const math::Point2<int>&,
                                                                        const std::shared_ptr<InventoryControl>&, int)
{
    return nullptr;
}

// Were this to return nothing, take_from_dialog would complete the take at once, without a picture
// flying.
std::shared_ptr<BaseRenderable> InventoryGameObject::create_dialog_flight(const std::shared_ptr<Kiln::Image>& image,
                                                                          const math::Point2<int>& start,
                                                                          const std::shared_ptr<InventoryControl>& panel,
                                                                          int place)
{
    return std::make_shared<FlyFromInventoryItemDialogRenderable>(image, start, panel, place);
}

// Queries

std::size_t InventoryGameObject::slot_size(std::size_t index) const
{
    if (index >= slots_.size())
        TALVO_THROW(std::out_of_range("invalid vector<T> subscript"));
    return slots_[index].size();
}

// Gives the top entry as an owning pointer; the overload for std::size_t gives a weak one, so the
// type of the index decides which is called. Negative and too large indices throw, and back()
// needs no test because slots are never left empty.
InventoryGameObject::Item InventoryGameObject::item_at(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= slots_.size())
        TALVO_THROW(std::out_of_range("invalid vector<T> subscript"));
    return slots_[static_cast<std::size_t>(index)].back();
}

std::weak_ptr<InventorySlotGameObjectFace> InventoryGameObject::item_at(std::size_t index) const
{
    if (index >= slots_.size())
        TALVO_THROW(std::out_of_range("invalid vector<T> subscript"));
    return slots_[index].back();
}

// Looks at top entries only, unlike contains_item. With one slot holding key and then lamp, "lamp"
// gives 0 and "key" gives -1, though contains_item finds both.
int InventoryGameObject::find_item_index(const std::string& name) const
{
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].back()->name() == name)
            return static_cast<int>(i);
    return -1;
}

bool InventoryGameObject::contains_item(const std::string& name) const
{
    for (const Slot& slot : slots_)
        for (const Item& item : slot)
            if (item->name() == name)
                return true;
    return false;
}

// Tells where an item will land before it is added. Without a slot of its name it counts one
// future slot for each item in flight: with 3 slots and 1 item flying the answer is 4, as index 3
// is kept for the flying one. The item itself must therefore not be in items_in_flight_ yet.
int InventoryGameObject::target_slot_index(const InventorySlotGameObject& item) const
{
    const std::string slot_name = item.slot_name();
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].back()->slot_name() == slot_name)
            return static_cast<int>(i);
    return static_cast<int>(slots_.size() + items_in_flight_.size());
}

// Changes

int InventoryGameObject::add_item(const Item& item)
{
    // An item joins the slot whose items share its slot name, at the end, and so becomes its top
    // entry; otherwise it opens a new slot after the last. The result is the slot's index, not a
    // place on the panel.
    if (!item)
        throw std::invalid_argument("The inventory holds no empty item");
    const std::string slot_name = item->slot_name();
    int index = -1;
    for (std::size_t i = 0; i < slots_.size() && index < 0; ++i) {
        if (slots_[i].front()->slot_name() == slot_name) {
            slots_[i].push_back(item);
            index = static_cast<int>(i);
        }
    }
    if (index < 0) {
        index = static_cast<int>(slots_.size());
        slots_.push_back({item});
    }
    if (logic::BaseGame* owner = game())
        owner->add_game_object(item);
    // An item in flight had the row scrolled when its flight began, so it is not scrolled again on
    // arrival. Callers that want this must keep the item in items_in_flight_ until add_item is
    // done. The copy in place takes the change scroll_to_slot makes, so index stays the slot's
    // index.
    if (control_ && control_->places_count() > 0 && !items_in_flight_.count(item)) {
        int place = index;
        scroll_to_slot(place);
    }
    return index;
}

// Removes the first item of the name and no more; an unknown name changes nothing. The item leaves
// the slots at once but stays registered with the game until flush_removals.
void InventoryGameObject::remove_item(const std::string& name)
{
    for (auto slot = slots_.begin(); slot != slots_.end(); ++slot) {
        const auto found =
            std::find_if(slot->begin(), slot->end(), [&name](const Item& item) { return item->name() == name; });
        if (found == slot->end())
            continue;
        // Queued before the erase, which ends the iterator's life and the slot's share in the
        // item.
        pending_game_removals_.push_back(*found);
        slot->erase(found);
        if (slot->empty()) {
            // Erasing the slot invalidates the loop's iterator, so the method has to return after
            // this.
            slots_.erase(slot);
            if (control_ && control_->places_count() > 0)
                set_first_visible_clamped();
        }
        return;
    }
}

// Moves the row back when it would run past the last slot; needs a panel. With 5 places, 6 slots
// and first slot 2, 2 + 5 exceeds 6 and the first becomes 1; with 3 slots the result would be -2
// and is raised to 0.
void InventoryGameObject::set_first_visible_clamped()
{
    const int visible = control_->places_count();
    const int count = static_cast<int>(slots_.size());
    if (first_visible_slot_ + visible > count)
        first_visible_slot_ = count - visible;
    if (first_visible_slot_ < 0)
        first_visible_slot_ = 0;
}

// The target counts in the row after the slot is taken out: moving 0 to 2 in A, B, C gives B, C,
// A. Indices out of range are ignored. All the items of the slot move together.
void InventoryGameObject::move_slot(int from, int to)
{
    const int count = static_cast<int>(slots_.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    Slot moved = std::move(slots_[static_cast<std::size_t>(from)]);
    slots_.erase(slots_.begin() + from);
    slots_.insert(slots_.begin() + to, std::move(moved));
}

// Takes a slot index and turns it into the place on the panel, moving the row only when the slot
// is not in view. Callers must not use the variable as a slot index afterwards.
void InventoryGameObject::scroll_to_slot(int& index)
{
    const int visible = control_ ? control_->places_count() : 0;
    const int count = static_cast<int>(slots_.size());
    if (index < 0)
        index = 0;
    if (first_visible_slot_ <= index && index < first_visible_slot_ + visible) {
        index -= first_visible_slot_;
        return;
    }
    // With the row back at its start, place and slot index are the same, so index needs no change.
    if (index < visible) {
        first_visible_slot_ = 0;
        return;
    }
    // The slot is put near the middle and the row then kept within its end. With 5 places and 12
    // slots, index 9 gives first 7 and place 2; index 11 gives 9, pulled back to 7, and place 4.
    int first = index - visible / 2;
    // The index may belong to a slot that does not exist yet because its item is still to fly:
    // index 12 with 12 slots counts as 13, which gives first 8 and place 4.
    const int total = std::max(count, index + 1);
    if (first + visible > total)
        first = total - visible;
    if (first < 0)
        first = 0;
    first_visible_slot_ = first;
    index -= first;
}

// The count is kept apart from the controller, so a hold made while there is no controller is
// applied by create_panel, and holds outlive a new panel and a saved game.
void InventoryGameObject::hold_open()
{
    ++hold_count_;
    if (show_controller_)
        show_controller_->open(static_cast<unsigned>(slots_.size()), 0.0f);
}

void InventoryGameObject::release_hold()
{
    // A release too many is logged and ignored; passed on, it would use up a controller request
    // made by someone else, such as a take.
    if (hold_count_ <= 0) {
        talvo::log_warning << "The inventory panel's hold was released without a hold" << std::endl;
        return;
    }
    --hold_count_;
    if (show_controller_)
        show_controller_->release();
}

void InventoryGameObject::add_pending_scene_removal(std::shared_ptr<logic::BaseSceneObject> object)
{
    if (object)
        pending_scene_removals_.push_back(std::move(object));
}

// The take flow

void InventoryGameObject::complete_take(const Item& item)
{
    // The item is filed first, so its take actions and the listeners of take_inventory_item
    // already find it in the inventory.
    add_item(item);
    KelvaneSceneFace* scene = current_scene();
    if (scene)
        dispatch_custom_actions(item->take_actions(), scene);
    ActionDispatcher& target = scene ? logic::game_object_dispatcher(*scene) : dispatcher();
    target.dispatch(logic::ObjectAction(actions::take_inventory_item, item));
    // The name comes from content: encoded, it cannot add fields.
    send_statistics_event("inventory_item&name=" + statistics_name(item->name()) + "&action=get");
}

// The order matters: add_item, called within complete_take, must still see the item in flight so
// as not to scroll. The timer then releases the opening requested when the flight began, after a
// further 1.0 of elapsed time.
void InventoryGameObject::on_item_arrived(const Item& item)
{
    complete_take(item);
    items_in_flight_.erase(item);
    release_timers_.push_back(1.0f);
}

void InventoryGameObject::start_flight(const Item& item, const std::shared_ptr<BaseRenderable>& flight, int group)
{
    items_in_flight_[item] = false;
    // The completion owns the item, but holds the inventory by a bare pointer; the destructor
    // drops added_renderables_ for that reason.
    set_on_complete(*flight, [this, item] { on_item_arrived(item); });
    if (added_renderables_)
        added_renderables_->add(flight, group, 0, std::string());
}

void InventoryGameObject::take_by_click(const std::shared_ptr<logic::BaseSceneObject>& object)
{
    const Item item = make_inventory_item(object);
    if (!item)
        return;
    PointI start{0, 0};
    const std::shared_ptr<Kiln::Image> image = take_picture(*object, start);
    // Taken before start_flight enters the item, since target_slot_index counts the flying items
    // as future slots. After scroll_to_slot the value is a place on the panel, which is what the
    // flight needs.
    int place = target_slot_index(*item);
    scroll_to_slot(place);
    if (show_controller_)
        show_controller_->open(static_cast<unsigned>(place + 1), 0.0f);
    std::shared_ptr<BaseRenderable> flight = create_take_flight(image, start, control_, place);
    if (!flight)
        flight = std::make_shared<FlyToInventorySlotRenderable>(image, start, control_, place);
    start_flight(item, flight, 1);
    // Only queued: the object leaves its scene at the next flush_removals, so the scene's objects
    // are not changed while the click is still being handled.
    add_pending_scene_removal(object);
    play_sound("take_inventory_item");
}

std::shared_ptr<logic::BaseSceneObject> InventoryGameObject::create_global_item_object(const std::string& name)
{
    return std::make_shared<GlobalInventoryItemSceneObject>(name, 0);
}

// The object is in the current scene only while the item is made from it; the item then goes on
// without the scene. With no current scene it is made all the same.
InventoryGameObject::Item InventoryGameObject::make_global_item(const std::string& name)
{
    const std::shared_ptr<logic::BaseSceneObject> object = create_global_item_object(name);
    KelvaneSceneFace* scene = current_scene();
    if (scene)
        scene->push_back_object(object);
    Item item = std::make_shared<GlobalInventoryItemGameObject>(object);
    if (scene)
        scene->remove_object(object.get());
    return item;
}

bool InventoryGameObject::find_dialog_image(std::shared_ptr<Kiln::Image>& image, math::Point2<int>& position) const
{
    KelvaneSceneFace* scene = current_scene();
    if (!scene || !scene->has_services())
        return false;
    // The cast of a missing dialog control or of another kind of page gives null, and a page may
    // report a spot with an empty image; in each case the take goes without a flight.
    const auto* page = dynamic_cast<const DialogPageImageSpotInterface*>(scene->dialog_manager().current_dialog_control());
    return page && page->page_image_spot(image, position) && image;
}

void InventoryGameObject::take_from_dialog(const std::string& name)
{
    const Item item = make_global_item(name);
    std::shared_ptr<Kiln::Image> image;
    PointI start{0, 0};
    bool opened = false;
    if (find_dialog_image(image, start)) {
        int place = target_slot_index(*item);
        scroll_to_slot(place);
        if (show_controller_) {
            show_controller_->open(static_cast<unsigned>(place + 1), 0.0f);
            opened = true;
        }
        if (const std::shared_ptr<BaseRenderable> flight = create_dialog_flight(image, start, control_, place)) {
            start_flight(item, flight, 2);
            play_sound("take_inventory_item");
            return;
        }
    }
    // No flight: the take completes at once; only a request made here is
    // released.
    items_in_flight_[item] = false;
    // Being marked as in flight during this call keeps add_item from scrolling the row.
    complete_take(item);
    items_in_flight_.erase(item);
    if (opened)
        release_timers_.push_back(1.0f);
}

void InventoryGameObject::take_object(const std::string& names, bool instantly)
{
    for (const std::string& name : name_list(names)) {
        // Asked again for each name, since completing the take before it dispatches actions that
        // could change the scene.
        KelvaneSceneFace* scene = current_scene();
        if (!scene)
            return;
        const std::shared_ptr<InventoryItemSceneObjectFace> found = find_inventory_item_object(*scene, name);
        const auto object = std::dynamic_pointer_cast<logic::BaseSceneObject>(found);
        // Also covers a name that was not found: the cast of an empty pointer is empty, so found
        // is not touched.
        if (!object || !found->can_take())
            continue;
        if (!found->shown())
            if (auto* target = dynamic_cast<RenderableSceneObjectTarget*>(object.get()))
                target->set_visible(true);
        if (instantly) {
            complete_take(make_inventory_item(object));
            add_pending_scene_removal(object);
        } else {
            // Comes back through on_action to take_by_click, so an item taken by a packet flies
            // just like one that was clicked.
            dispatcher().dispatch(logic::ObjectAction(actions::click_inventory_item, object));
        }
    }
}

// Each entry is taken off its queue before the removal runs, so entries added meanwhile are
// handled in the same loop and none is handled twice.
void InventoryGameObject::flush_removals()
{
    while (!pending_scene_removals_.empty()) {
        const std::shared_ptr<logic::BaseSceneObject> object = pending_scene_removals_.front();
        pending_scene_removals_.pop_front();
        if (logic::BaseScene* scene = object->scene())
            scene->remove_object(object.get());
    }
    while (!pending_game_removals_.empty()) {
        const Item item = pending_game_removals_.front();
        pending_game_removals_.pop_front();
        // The item's own game serves when the inventory has none.
        if (logic::BaseGame* owner = game() ? game() : item->game())
            owner->remove_game_object(item.get());
    }
}

// Drops whole slots: one item from another scene that is not global takes along everything stacked
// with it. These items leave the game at once, not through the queue.
void InventoryGameObject::drop_foreign_items(const std::string& scene_name)
{
    for (std::size_t i = 0; i < slots_.size();) {
        const Slot& slot = slots_[i];
        const auto foreign = std::find_if(slot.begin(), slot.end(), [&scene_name](const Item& item) {
            return item->owner_scene_name() != scene_name && !is_global(*item);
        });
        if (foreign == slot.end()) {
            ++i;
            continue;
        }
        // The message reads the item through an iterator into the slot, so it must come before the
        // slot is moved away.
        if (design_mode())
            platform::message_box(nullptr,
                                  utf16("Have non global item (" + (*foreign)->name() + ") in inventory from other scene."),
                                  u"Warning", platform::MB_OK | platform::MB_ICONINFORMATION);
        // The local slot keeps the items alive until the game has let them go; i stays, as the
        // next slot moves into this position.
        const Slot dropped = std::move(slots_[i]);
        slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(i));
        if (logic::BaseGame* owner = game())
            for (const Item& item : dropped)
                owner->remove_game_object(item.get());
    }
}

void InventoryGameObject::on_update(float elapsed)
{
    flush_removals();

    // Collected first and looked up again below, because completing a take dispatches actions that
    // may change items_in_flight_. load sets the arrived mark; no release is queued for such
    // takes, since this path made no opening.
    std::vector<Item> arrived;
    for (const auto& [item, done] : items_in_flight_)
        if (done)
            arrived.push_back(item);
    for (const Item& item : arrived) {
        const auto found = items_in_flight_.find(item);
        if (found == items_in_flight_.end() || !found->second)
            continue;
        complete_take(item);
        items_in_flight_.erase(item);
    }

    for (auto it = release_timers_.begin(); it != release_timers_.end();) {
        *it -= elapsed;
        // With updates of 0.4, a timer of 1.0 goes to 0.6, 0.2 and -0.2, and is released on the
        // third. Every timer stands for one open request, so several that run out together release
        // as many times.
        if (*it <= 0.0f) {
            it = release_timers_.erase(it);
            if (show_controller_)
                show_controller_->release();
        } else {
            ++it;
        }
    }
    if (show_controller_)
        show_controller_->update(elapsed);
    if (added_renderables_)
        added_renderables_->purge_removed();
}

// Actions

void InventoryGameObject::on_action(const logic::BaseAction& action)
{
    // The key decides which record type the action is cast to, unchecked, so a key must always be
    // dispatched with the type its branch expects.
    const logic::ActionKey key = action.key();
    if (key == actions::click_inventory_item) {
        take_by_click(
            std::dynamic_pointer_cast<logic::BaseSceneObject>(static_cast<const logic::ObjectAction&>(action).object));
    } else if (key == actions::take_inventory_item_from_dialog) {
        take_from_dialog(static_cast<const logic::TextAction&>(action).text);
    } else if (key == actions::activate_inventory) {
        if (show_controller_)
            show_controller_->activate();
    } else if (key == actions::deactivate_inventory) {
        if (show_controller_)
            show_controller_->deactivate();
    } else if (key == actions::attach_scene) {
        const auto& record = static_cast<const logic::ObjectAction&>(action);
        if (const auto* scene = dynamic_cast<const logic::BaseScene*>(record.object.get()))
            drop_foreign_items(scene->name());
    } else if (key == actions::detach_scene) {
        flush_removals();
    } else if (key == actions::make_app_window) {
        if (control_) {
            create_panel();
            first_visible_slot_ = 0;
        }
    } else if (key == actions::custom_action) {
        on_custom_action(static_cast<const ActionPacket&>(action).packet);
    }
}

// The result tells whether the packet's kind is one handled here, not whether anything was done: a
// known kind with a property missing still gives true.
bool InventoryGameObject::on_custom_action(const NamedProperties& packet)
{
    const std::string& kind = packet.name();
    std::string name;
    if (kind == "take_object") {
        bool instantly = false;
        if (packet.get_string("name", name) && packet.get_bool("instantly", instantly))
            take_object(name, instantly);
    } else if (kind == "add_global_inventory_item") {
        if (packet.get_string("name", name) && !name.empty())
            complete_take(make_global_item(name));
    } else if (kind == "remove_from_inventory") {
        if (packet.get_string("name", name))
            for (const std::string& item : name_list(name))
                remove_item(item);
    } else if (kind == "remove_inventory_slot") {
        if (!packet.get_string("name", name))
            return true;
        const auto slot =
            std::find_if(slots_.begin(), slots_.end(), [&name](const Slot& s) { return s.front()->slot_name() == name; });
        if (slot == slots_.end())
            return true;
        // The copy fixes the number of passes, and the slot is searched anew in each, because
        // remove_item erases it with its last item. A slot of 3 loses its front item three times,
        // and the slot goes with the third.
        const Slot emptied = *slot;
        for (std::size_t i = 0; i < emptied.size(); ++i) {
            const auto current = std::find_if(slots_.begin(), slots_.end(),
                                              [&name](const Slot& s) { return s.front()->slot_name() == name; });
            if (current == slots_.end())
                break;
            remove_item(current->front()->name());
        }
    } else if (kind == "take_from_inventory") {
        if (!packet.get_string("name", name))
            return true;
        for (const Slot& slot : slots_) {
            const Item& top = slot.back();
            if (top->name() == name && dynamic_cast<InventoryItemGameObject*>(top.get())) {
                // The loop must end after the dispatch: a listener may change slots_, which would
                // invalidate the loop and top.
                dispatcher().dispatch(logic::ObjectAction(actions::take_item_from_inventory, top));
                break;
            }
        }
    } else if (kind == "inventory_item_takeable") {
        bool takeable = false;
        if (!packet.get_string("name", name) || !packet.get_bool("takeable", takeable))
            return true;
        // Blocks are counted by name, so they nest: two packets that block an item need two that
        // allow it. Allowing a name that is not blocked does nothing, and a name whose count
        // reaches zero is forgotten.
        for (const std::string& item : name_list(name)) {
            if (!takeable) {
                ++take_blocks_[item];
            } else if (const auto found = take_blocks_.find(item); found != take_blocks_.end()) {
                if (--found->second <= 0)
                    take_blocks_.erase(found);
            }
        }
    } else if (kind == "inventory_item_set_state") {
        std::string state;
        if (!packet.get_string("name", name) || !packet.get_string("state", state))
            return true;
        if (const int index = find_item_index(name); index >= 0)
            item_at(index)->set_state(state);
    } else if (kind == "show_inventory") {
        std::string time;
        if (!packet.get_string("time", time) || !show_controller_)
            return true;
        // Flying items count as slots here. A time of zero or less is released at the next update.
        show_controller_->open(static_cast<unsigned>(slots_.size() + items_in_flight_.size()), 0.0f);
        release_timers_.push_back(talvo::properties::text_to_float(time));
    } else if (kind == "switch_interface_mode") {
        std::string modes;
        if (!packet.get_string("mode", modes) || !control_)
            return true;
        std::set<std::string> set;
        split_into_set(set, modes);
        const bool wanted = set.count("inventory") != 0;
        // Acts only when the wish differs from the present state, so a repeated mode neither
        // attaches nor detaches twice. The panel and its controller live on while hidden, and
        // create_panel reads the same flag before attaching a new panel.
        if (!wanted && !hidden_by_mode_) {
            control_->detach();
            hidden_by_mode_ = true;
        } else if (wanted && hidden_by_mode_) {
            attach_control(dispatcher(), control_.get());
            hidden_by_mode_ = false;
        }
    } else {
        return false;
    }
    return true;
}

// Helpers

KelvaneSceneFace* InventoryGameObject::current_scene() const
{
    const auto* owner = dynamic_cast<const KelvaneGameFace*>(game());
    // The namespace is needed, as the plain name would find this method and not the free function.
    // The result is a bare pointer that does not keep the scene alive, and it is null without a
    // game of the right kind or without a scene.
    return owner ? kv_engine::current_scene(owner).get() : nullptr;
}

ActionDispatcher& InventoryGameObject::dispatcher() const { return logic::game_object_dispatcher(*this); }

} // namespace talvo::kiln_game::kv_engine
