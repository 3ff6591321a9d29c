/*
 * Runs a collect-by-type task: the player gathers scene objects that share a type name, and one
 * inventory slot counts each type. A type enters through the "items_by_type_task" packet and gets
 * its slot in a later update. A click sends the object's picture flying to that slot; the landing
 * counts the object through take(), and the next update removes it from the scene. When a type has
 * nothing remaining, its slot gives way to a "_collected" item and its stored actions run; the end
 * of the task is announced once no types are left. Flights, hold timers and stored actions live
 * only while the game is attached, so detaching turns flights into arrivals that on_update settles
 * later.
 */
#include "game/world/services/NecessaryObjectsByTypeSceneObject.h"

#include <algorithm>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/PropertyPaths.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/inventory/FlyRenderables.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/inventory/InventoryItemGameObjects.h"
#include "game/world/inventory/InventoryShowController.h"
#include "game/world/objects/InventoryItemSceneObjects.h"
#include "game/world/objects/TakeableSceneObjects.h"
#include "game/world/renderables/AddedRenderables.h"
#include "game/world/renderables/EffectRenderables.h"
#include "game/world/renderables/SceneObjectRenderables.h"
#include "game/world/services/ServiceStreams.h"
#include "platform/posix/utf.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "studio/kiln/SplitList.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "talvo/Text.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// How long the inventory panel stays held after an object lands, in the unit of on_update's
// elapsed time. The count starts at the landing, not at the click.
constexpr float hold_seconds = 2.0f;
template <class T>
std::vector<std::shared_ptr<T>> read_refs(talvo::io::IStream& stream)
{
    std::vector<std::shared_ptr<T>> list;
    logic::read_shared_refs(stream, list);
    service_io::check(stream);
    return list;
}

// Gives null when the object read is not an ItemByTypeSceneObject.
NecessaryObjectsByTypeSceneObject::Item read_type_item(talvo::io::IStream& stream)
{
    return std::dynamic_pointer_cast<ItemByTypeSceneObject>(service_io::read_object<ItemByTypeSceneObject>(stream));
}

void show_error(const std::string& collected_name)
{
    // The Russian text says that an attempt was made to add one more of the named item to the
    // inventory.
    std::u16string text = u"Попытка добавить в инвентарь еще один ";
    for (wchar_t c : talvo::to_wstring(collected_name))
        platform::append_utf16(text, static_cast<char32_t>(c));
    platform::message_box(nullptr, text, u"Error", platform::MB_OK | platform::MB_ICONINFORMATION);
}

// The inventory's slot that counts the type; -1 when none.
int slot_of_type(const InventoryGameObject& inventory, const std::string& type_name)
{
    // The cast passes over slots that hold other kinds of item, such as the "_collected" ones. The
    // index is zero-based, and the first match wins.
    for (std::size_t i = 0; i < inventory.slots_count(); ++i) {
        const auto top = std::dynamic_pointer_cast<InventoryItemsByTypeGameObject>(inventory.item_at(static_cast<int>(i)));
        if (top && top->items_by_type() && top->items_by_type()->type_name() == type_name)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

// Null entries are passed over, and null is returned when the type is not listed. add_type relies
// on this to keep type names unique in entries_.
std::shared_ptr<ItemsByType> find_items_by_type_entry(const std::vector<std::shared_ptr<ItemsByType>>& entries,
                                                      const std::string& type_name)
{
    const auto found = std::find_if(entries.begin(), entries.end(), [&type_name](const std::shared_ptr<ItemsByType>& entry) {
        return entry && entry->type_name() == type_name;
    });
    return found == entries.end() ? nullptr : *found;
}

NecessaryObjectsByTypeSceneObject::NecessaryObjectsByTypeSceneObject() = default;

NecessaryObjectsByTypeSceneObject::~NecessaryObjectsByTypeSceneObject() = default;

// Saving.

void NecessaryObjectsByTypeSceneObject::save(talvo::io::OStream& stream) const
{
    // load() reads the fields back in exactly this order, so a change here needs the same change
    // there. Hold timers and stored actions are not written: the timers belong to a panel on
    // screen, and the actions are read again on attach.
    stream.write_value(std::int32_t{0});
    service_io::write_refs(stream, entries_);
    service_io::write_refs(stream, new_entries_);
    stream.write_uint32(static_cast<std::uint32_t>(in_flight_.size()));
    for (const auto& [object, arrived] : in_flight_) {
        talvo::io::write_shared_ref(stream, object);
        service_io::write_byte(stream, arrived);
    }
    service_io::write_refs(stream, taken_);
}

void NecessaryObjectsByTypeSceneObject::load(talvo::io::IStream& stream)
{
    // Read to move past the leading number; nothing below depends on its value.
    service_io::read<std::int32_t>(stream);
    std::vector<std::shared_ptr<ItemsByType>> entries = read_refs<ItemsByType>(stream);
    std::vector<std::shared_ptr<ItemsByType>> new_entries = read_refs<ItemsByType>(stream);
    InFlight in_flight;
    for (std::uint32_t n = service_io::read_count(stream, service_io::min_flight_bytes); n > 0; --n) {
        // The object and its byte are both consumed before the test below, so a null or repeated
        // object is skipped without shifting the records that follow.
        Item object = read_type_item(stream);
        service_io::read_byte(stream);
        // The flight is not saved: whatever was in the air has arrived.
        if (object &&
            std::none_of(in_flight.begin(), in_flight.end(), [&object](const auto& entry) { return entry.first == object; }))
            in_flight.emplace_back(std::move(object), true);
    }
    std::list<Item> taken = service_io::read_items<std::list<Item>>(stream, read_type_item);
    // The members change only here, after the last read, so a read that throws leaves the list as
    // it was.
    entries_ = std::move(entries);
    new_entries_ = std::move(new_entries);
    in_flight_ = std::move(in_flight);
    taken_ = std::move(taken);
}

// Life cycle.

std::string NecessaryObjectsByTypeSceneObject::scene_name() const { return scene() ? scene()->name() : std::string(); }

// Looked up afresh on every call and null without a scene, a game or an inventory, so callers must
// test the result.
std::shared_ptr<InventoryGameObject> NecessaryObjectsByTypeSceneObject::inventory() const
{
    const logic::BaseScene* owner = scene();
    return owner && owner->game() ? logic::find_game_object_of<InventoryGameObject>(*owner->game()) : nullptr;
}

// The counterpart of the open() in on_click. A click is paid back with one release, either when
// its hold timer runs out or at detach. Does nothing when the inventory or its controller is
// absent.
void NecessaryObjectsByTypeSceneObject::release_hold() const
{
    if (const auto found = inventory())
        if (const auto& controller = found->show_controller())
            controller->release();
}

void NecessaryObjectsByTypeSceneObject::on_game_attached()
{
    ActionDispatcher& dispatcher = logic::scene_object_dispatcher(*this);
    // The handlers capture this, so the registrator is made anew at each attach and dropped at
    // detach.
    registrator_ = std::make_shared<logic::PacketActionRegistrator>(&dispatcher);
    for (const logic::ActionKey& key :
         {actions::click_takeable_object, actions::cheat_start_next_scene, actions::custom_action})
        registrator_->add(key, [this](const logic::BaseAction& action) { on_action(action); });
    added_renderables_ = std::make_shared<AddedRenderables>(&dispatcher);
    // Entries that came from load() have no stored actions yet; they are read here. Types added
    // later get theirs in add_type.
    type_actions_.clear();
    for (const auto& entry : entries_)
        if (entry)
            read_type_actions(entry->type_name());
    // Another scene drops this scene's slots from the inventory: a scene
    // come back to counts its types again in slots of their own.
    slots_check_pending_ = true;
}

void NecessaryObjectsByTypeSceneObject::on_game_detached()
{
    // The flights go with the renderables: whatever is in the air has
    // arrived, is taken at the first update back in the scene (as after
    // loading) and no longer holds the panel open.
    for (auto& [object, arrived] : in_flight_)
        if (!arrived) {
            // The mark makes on_update take the object. The hold ends here because no landing will
            // start a timer for it.
            arrived = true;
            release_hold();
        }
    // One release for each landed object whose timer still runs. With one object in the air and
    // two timers pending, the loop above releases once and this one twice, three in all for three
    // clicks.
    for (std::size_t n = hold_timers_.size(); n > 0; --n)
        release_hold();
    hold_timers_.clear();
    // Letting this go expires the guard that on_click gave to its flights, so a completion that
    // comes late no longer calls on_arrived.
    added_renderables_.reset();
    type_actions_.clear();
    registrator_.reset();
}

void NecessaryObjectsByTypeSceneObject::read_type_actions(const std::string& type_name)
{
    const std::string manager = scene_name();
    // For a type "coin" the node is the scene's stored actions path followed by
    // "/necessary_objects_by_type_taked/types/coin".
    const std::string node = scene_stored_actions_path(manager) + "/necessary_objects_by_type_taked/types/" + type_name;
    auto record = std::make_shared<ActionsProp>();
    record->holder = std::make_shared<kiln::KilnPropertyHolder>(node, manager);
    // The record owns the holder, and the holder may keep the updater. A strong capture could
    // close that circle and keep all three alive for good.
    std::weak_ptr<ActionsProp> weak = record;
    record->holder->get_string("actions", "",
                               std::make_shared<properties::PropertyValueUpdater<const std::string&>>(
                                   [weak, node, manager](const std::string& names) {
                                       if (const auto alive = weak.lock())
                                           enum_actions(names, node, manager, alive->actions);
                                   }));
    type_actions_[type_name] = record;
}

// Types.

void NecessaryObjectsByTypeSceneObject::add_type(const std::string& type_name)
{
    // A type already listed is ignored, so a repeated task neither resets its count nor adds a
    // second slot.
    const logic::BaseScene* owner = scene();
    if (!owner || find_items_by_type_entry(entries_, type_name))
        return;
    // Counts the objects of the type that are in the scene at this moment; with none there is
    // nothing to collect and the type is not added.
    std::uint32_t count = 0;
    for (std::size_t i = 0; i < owner->object_count(); ++i)
        if (const auto* item = dynamic_cast<const ItemByTypeSceneObject*>(owner->object_at(i).get()))
            count += item->type_name() == type_name ? 1 : 0;
    if (count == 0)
        return;
    read_type_actions(type_name);
    kiln::KilnPropertyHolder limits(scene_collect_by_type_path(owner->name()) + "/" + type_name, owner->name());
    const int need = limits.get_int("need_objects", 0);
    // With need_objects 3 the limit is 3; with 0, a negative number or collect_whole_group() it is
    // 0. The sign is tested before the cast, so a negative number never becomes a huge unsigned
    // one.
    const std::uint32_t limit = collect_whole_group() || need <= 0 ? 0u : static_cast<std::uint32_t>(need);
    auto entry = std::make_shared<ItemsByType>(type_name, count, limit);
    entries_.push_back(entry);
    // Both lists share one object. The slot made from new_entries_ in on_update therefore receives
    // the very entry that take() counts down.
    new_entries_.push_back(std::move(entry));
}

// Clicks and takes.

void NecessaryObjectsByTypeSceneObject::on_action(const logic::BaseAction& action)
{
    const logic::ActionKey key = action.key();
    if (key == actions::click_takeable_object) {
        // The static casts in this method rely on the key telling the class of the action. Objects
        // of other classes fail the dynamic cast and are ignored.
        const auto& clicked = static_cast<const logic::ObjectAction&>(action);
        if (auto object = std::dynamic_pointer_cast<ItemByTypeSceneObject>(clicked.object))
            on_click(object);
    } else if (key == actions::cheat_start_next_scene) {
        // The cheat drops the slots and announces the end directly: no object is taken and no
        // type's stored actions run.
        if (const auto found = inventory())
            for (const auto& entry : entries_)
                found->remove_item(entry->type_name());
        logic::scene_object_dispatcher(*this).dispatch(logic::BaseAction(actions::necessary_objects_by_type_taked));
    } else if (key == actions::custom_action) {
        on_custom_action(static_cast<const ActionPacket&>(action).packet);
    }
}

void NecessaryObjectsByTypeSceneObject::on_click(const Item& object)
{
    if (object->scene() != scene() || !find_items_by_type_entry(entries_, object->type_name()))
        return;
    // The object stays in the scene while its picture flies. Without this test a second click
    // would start a second flight for it.
    if (std::any_of(in_flight_.begin(), in_flight_.end(), [&object](const auto& entry) { return entry.first == object; }))
        return;
    const std::shared_ptr<InventoryGameObject> found = inventory();
    if (!found)
        return;
    // A type just added has no slot until on_update has made one, so a click before that is
    // ignored.
    const int slot = slot_of_type(*found, object->type_name());
    // Without its slot the object would fly outside the panel's places.
    if (slot < 0)
        return;
    if (const auto& controller = found->show_controller())
        controller->open(static_cast<unsigned>(slot + 1), 0.0f);
    const std::shared_ptr<Kiln::Image> picture = renderable_picture(object->renderable());
    const Kiln::IntPoint at = object->rounded_position();
    auto flight = std::make_shared<FlyToInventorySlotRenderable>(picture, PointI{at.x, at.y}, found->control(), slot);
    // The flight does not keep the object alive; if it is gone by the landing, nothing is counted.
    std::weak_ptr<ItemByTypeSceneObject> weak = object;
    // The record lives as long as the list stays attached.
    std::weak_ptr<AddedRenderables> guard = added_renderables_;
    flight->set_on_complete([this, weak, guard] {
        const auto arrived = weak.lock();
        if (arrived && !guard.expired())
            on_arrived(arrived);
    });
    if (added_renderables_) {
        added_renderables_->add(flight, 1, 0, "");
        const logic::BaseScene* owner = scene();
        // The particles follow the flight through a weak pointer and so do not prolong its life.
        auto stars = std::make_shared<TakeItemParticlesRenderable>(owner ? scene_game_resources(*owner).get() : nullptr,
                                                                   std::weak_ptr<ImageRenderable>(flight), 0);
        added_renderables_->add(stars, 1, 0, "");
    }
    // False until the landing. on_arrived erases the pair; only load() and on_game_detached set
    // the mark to true.
    in_flight_.emplace_back(object, false);
    object->hide();
    play_sound("take_item_by_type");
}

void NecessaryObjectsByTypeSceneObject::on_arrived(const Item& object)
{
    const auto found =
        std::find_if(in_flight_.begin(), in_flight_.end(), [&object](const auto& entry) { return entry.first == object; });
    if (found == in_flight_.end())
        return;
    // Held: the take may end the last reference elsewhere.
    const Item held = object;
    // Erased before take(), whose actions may lead back into this list; the iterator would not be
    // reliable afterwards, and the object must not still count as flying.
    in_flight_.erase(found);
    take(held);
    // The hold that began with the click now runs on a timer.
    hold_timers_.push_back(hold_seconds);
}

void NecessaryObjectsByTypeSceneObject::take(const Item& object)
{
    // The local pointer keeps the entry alive while complete_type erases it from entries_. An
    // object whose type is already complete finds no entry and is not counted.
    const std::shared_ptr<ItemsByType> entry = find_items_by_type_entry(entries_, object->type_name());
    if (!entry)
        return;
    // Counted before the dispatches, so their handlers already see the reduced remainder.
    entry->take_one();
    ActionDispatcher& dispatcher = logic::scene_object_dispatcher(*this);
    dispatcher.dispatch(logic::ObjectAction(actions::take_object, object));
    dispatcher.dispatch(logic::ObjectAction(actions::take_object_by_type, object));
    // Only queued here: the scene still holds the object until the next on_update, so it is not
    // removed in the middle of a dispatch.
    taken_.push_back(object);
    if (entry->remaining() == 0)
        complete_type(entry->type_name());
}

void NecessaryObjectsByTypeSceneObject::complete_type(const std::string& type_name)
{
    auto* owner = dynamic_cast<KelvaneSceneFace*>(scene());
    if (!owner)
        return;
    if (const std::shared_ptr<InventoryGameObject> found = inventory()) {
        // Noted before the removal, because the "_collected" item is to stand in the same place.
        const int index = found->find_item_index(type_name);
        found->remove_item(type_name);
        const std::string collected = type_name + "_collected";
        if (found->find_item_index(collected) < 0) {
            auto item = std::make_shared<InventoryItemSceneObject>(collected, 0);
            // The object belongs to the scene only while the inventory item is built from it and
            // placed. The local pointer keeps it valid for the removal below.
            owner->push_back_object(item);
            found->add_item(std::make_shared<InventoryItemGameObject>(item));
            // The new item is taken to be in the last slot. If the type stood at index 2 and there
            // are five slots again, the item moves from 4 to 2.
            if (index >= 0)
                found->move_slot(static_cast<int>(found->slots_count()) - 1, index);
            // An item already collected is not added twice. Design mode shows a message; otherwise
            // the type completes silently.
            owner->remove_object(item.get());
        } else if (design_mode()) {
            show_error(collected);
        }
    }
    // Held for the run: the actions may add the type again and replace the record.
    std::shared_ptr<ActionsProp> record;
    if (const auto found = type_actions_.find(type_name); found != type_actions_.end())
        record = found->second;
    if (record && !record->actions.empty()) {
        // Runs from a copy, so a change to the record's list during the run does not disturb it.
        const ActionPackets run = record->actions;
        dispatch_custom_actions(run, owner);
    }
    // Erased after the actions have run. If they add a further type, entries_ is not empty below
    // and the end is not announced yet.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&type_name](const std::shared_ptr<ItemsByType>& entry) {
                                      return entry && entry->type_name() == type_name;
                                  }),
                   entries_.end());
    if (entries_.empty())
        logic::scene_object_dispatcher(*this).dispatch(logic::BaseAction(actions::necessary_objects_by_type_taked));
}

void NecessaryObjectsByTypeSceneObject::on_custom_action(const NamedProperties& packet)
{
    const std::string& kind = packet.name();
    std::string name;
    if (kind == "take_object") {
        std::string instantly;
        // Both properties must be present, or the packet is ignored.
        if (!packet.get_string("name", name) || !packet.get_string("instantly", instantly))
            return;
        logic::BaseScene* owner = scene();
        if (!owner)
            return;
        std::vector<std::string> names;
        kiln::split_list(names, name);
        for (const std::string& each : names) {
            // Names that match no by-type object in this scene are skipped, and the rest of the
            // list still goes on.
            Item object = find_named_scene_object<ItemByTypeSceneObject>(*owner, each);
            if (!object)
                continue;
            // Exactly "true" counts the object at once, with no flight and no hold. Any other
            // value sends a click, which returns through on_action and passes the same tests as
            // the player's own.
            if (instantly == "true")
                take(object);
            else
                logic::scene_object_dispatcher(*this).dispatch(logic::ObjectAction(actions::click_takeable_object, object));
        }
    } else if (kind == "items_by_type_task") {
        if (packet.get_string("name", name))
            add_type(name);
    }
}

// Update.

void NecessaryObjectsByTypeSceneObject::on_update(float elapsed)
{
    logic::BaseScene* owner = scene();
    // Without a scene nothing advances, hold timers included.
    if (!owner)
        return;
    // Kept alive until the update is over, whoever else lets them go.
    const std::list<Item> removed = std::move(taken_);
    // A moved-from list has no guaranteed content, so it is emptied explicitly. Objects taken
    // later in this update wait here for the next one.
    taken_.clear();
    for (const Item& object : removed)
        owner->remove_object(object.get());

    if (slots_check_pending_)
        if (const std::shared_ptr<InventoryGameObject> found = inventory()) {
            // Cleared only once an inventory is found; until then the check is tried again at each
            // update.
            slots_check_pending_ = false;
            for (const auto& entry : entries_)
                if (entry && entry->remaining() > 0 && slot_of_type(*found, entry->type_name()) < 0 &&
                    std::find(new_entries_.begin(), new_entries_.end(), entry) == new_entries_.end())
                    new_entries_.push_back(entry);
        }
    // Slots come before the arrivals further down, so a restored type has its slot before its
    // objects are counted. Without an inventory the queue stays for a later update.
    for (auto entry = new_entries_.begin(); entry != new_entries_.end();) {
        const std::shared_ptr<InventoryGameObject> found = inventory();
        if (!found)
            break;
        found->add_item(std::make_shared<InventoryItemsByTypeGameObject>(owner->name(), *entry));
        entry = new_entries_.erase(entry);
    }

    // Walks a copy, because take() dispatches actions that may change in_flight_. Each object is
    // then looked up again and skipped if it has gone meanwhile.
    const InFlight walk = in_flight_;
    for (const auto& [object, arrived] : walk) {
        if (!arrived)
            continue;
        const Item held = object;
        const auto found =
            std::find_if(in_flight_.begin(), in_flight_.end(), [&held](const auto& entry) { return entry.first == held; });
        if (found == in_flight_.end())
            continue;
        in_flight_.erase(found);
        // No hold timer is started: these arrivals come from load() or a detach, and have no hold
        // left to release.
        take(held);
    }

    for (auto timer = hold_timers_.begin(); timer != hold_timers_.end();) {
        *timer -= elapsed;
        // A timer at exactly zero has run out: with updates of 0.5 the 2.0 hold ends at the
        // fourth.
        if (*timer <= 0.0f) {
            timer = hold_timers_.erase(timer);
            release_hold();
        } else {
            ++timer;
        }
    }
    if (added_renderables_)
        added_renderables_->purge_removed();
}

} // namespace talvo::kiln_game::kv_engine
