/*
 * Collects a set of named scene objects into a control made of circles and runs actions for each
 * object taken and for the full set. An object comes in by a click, a custom action or a direct
 * call; it either flies into the control or is taken at once, and a finished flight ends in the
 * same instant take. Taking records the object and queues its removal, and on_update later empties
 * that queue and handles completion. The control comes from a factory that must be set before the
 * object is attached to a game. Callbacks hold the object through a weak token, so those that
 * outlive it do nothing.
 */
#include "game/world/objects/CirclesSceneObject.h"

#include <algorithm>
#include <stdexcept>

#include "framework/graphics/MemoryImage.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/EngineSelecters.h"
#include "game/world/common/NotInstalled.h"
#include "studio/kiln/ListText.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "talvo/io/Containers.h"
#include "talvo/io/SharedPtr.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

namespace {

CirclesControlFactory& control_factory()
{
    // A static inside the function is made on first use, so a factory can be set during start-up
    // whatever the order in which other statics are built.
    static CirclesControlFactory factory;
    return factory;
}

constexpr int state_open = 3;

std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> items;
    kiln::split_list(items, text);
    return items;
}

// A string updater calling the function while the token lives.
template <class Arg>
std::shared_ptr<properties::PropertyValueUpdaterBase> updater_while(std::weak_ptr<RenderableSceneObject* const> self,
                                                                    std::function<void(CirclesSceneObject&, Arg)> apply)
{
    // The cast relies on the token coming from a CirclesSceneObject; the callers here pass their
    // own weak_self(). The token is locked at each call, so a property changed after the object
    // has gone is ignored.
    return std::make_shared<properties::PropertyValueUpdater<Arg>>([self, apply](Arg value) {
        if (const auto alive = self.lock())
            apply(*static_cast<CirclesSceneObject*>(*alive), value);
    });
}

} // namespace

CirclesControlFactory set_circles_control_factory(CirclesControlFactory factory)
{
    // The former factory goes back to the caller, who can set it again later.
    CirclesControlFactory before = std::move(control_factory());
    control_factory() = std::move(factory);
    return before;
}

CirclesSceneObject::CirclesSceneObject() = default;

CirclesSceneObject::CirclesSceneObject(const std::string& name, std::int32_t deep_level)
    : MaterialSceneObject(name, deep_level)
{
}

CirclesSceneObject::~CirclesSceneObject()
{
    // Covers an object destroyed while still attached. After on_game_detached control_ is null and
    // the detaching is not repeated.
    registrator_.reset();
    if (control_)
        control_->detach_from_layer();
    control_.reset();
}

bool CirclesSceneObject::is_opened() const { return control_ && control_->state() == state_open; }

const std::string& CirclesSceneObject::item_at(int index) const
{
    // With three items, 0 to 2 are accepted, while -1 and 3 throw.
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size())
        throw std::out_of_range("invalid vector<T> subscript");
    return items_[static_cast<std::size_t>(index)];
}

bool CirclesSceneObject::has_item(const std::string& name) const
{
    return std::find(items_.begin(), items_.end(), name) != items_.end();
}

std::shared_ptr<MaterialSceneObject> CirclesSceneObject::taken_object(const std::string& name) const
{
    const auto found = taken_.find(name);
    // A name not taken gives null, so callers also use the result as a yes or no.
    return found == taken_.end() ? nullptr : found->second;
}

void CirclesSceneObject::open()
{
    if (enabled_ && control_)
        control_->open();
}

void CirclesSceneObject::close()
{
    if (enabled_ && control_)
        control_->close();
}

void CirclesSceneObject::open_for_take()
{
    // An open control is left as it is, so taking several objects in a row does not open it again
    // each time.
    if (enabled_ && control_ && control_->state() != state_open)
        control_->open();
}

// Builds the callback for the end of a flight. It owns the object, which therefore lives as long
// as the flight, but holds the circles weakly. The object leaves in_flight_ before it is taken, so
// a save made from then on does not list it as still flying.
std::function<void()> CirclesSceneObject::flight_done(const std::shared_ptr<MaterialSceneObject>& object)
{
    std::weak_ptr<RenderableSceneObject* const> self = weak_self();
    return [self, object]() {
        const auto alive = self.lock();
        if (!alive)
            return;
        auto* circles = static_cast<CirclesSceneObject*>(*alive);
        circles->in_flight_.erase(object);
        circles->take_object(object, true);
    };
}

void CirclesSceneObject::take_object(const std::shared_ptr<MaterialSceneObject>& object, bool instantly)
{
    // Once the set is collected or completed, further objects are ignored, as they are while the
    // circles are disabled.
    if (!object || !enabled_ || collected_ || completed_)
        return;
    // A flight records nothing in taken_ yet. The object waits in in_flight_, and flight_done
    // calls this method again with instantly set, which goes on to the part below.
    if (!instantly) {
        in_flight_.insert(object);
        if (!control_)
            not_installed("CirclesControl");
        control_->fly_in(object, flight_done(object));
        object->hide();
        return;
    }
    taken_[object->name()] = object;
    // The removal waits for on_update, because a take can run inside an action's dispatch, where
    // the scene's objects may be in use.
    pending_removal_.push_back(object);
    if (const auto found = items_data_.find(object->name()); found != items_data_.end()) {
        // Copied first, since an action may change the item list and so destroy the entry that
        // owns these packets.
        const ActionPackets packets = found->second->on_take_actions;
        run_actions(packets);
    }
    // Assumes the set is full until a missing item is found. With items a and b, taking a finds b
    // missing and clears the flag; taking b leaves it set, and the next on_update runs the
    // completion.
    collected_ = true;
    for (const std::string& item : items_)
        if (!taken_object(item)) {
            collected_ = false;
            break;
        }
}

void CirclesSceneObject::fly_object_from(const std::shared_ptr<MaterialSceneObject>& object,
                                         const std::shared_ptr<Kiln::Image>& image, const math::Point2<int>& position)
{
    in_flight_.insert(object);
    if (!control_)
        not_installed("CirclesControl");
    // Differs from the flight in take_object in that the caller gives the picture and the starting
    // place, for an object not drawn where it stands. The end is the same: flight_done takes the
    // object.
    control_->fly_in_from(object, image, position, flight_done(object));
    object->hide();
}

void CirclesSceneObject::add_item_with_image(const std::shared_ptr<logic::BaseSceneObject>& object,
                                             const std::shared_ptr<Kiln::MemoryImage>& image, const math::Point2<int>& start)
{
    if (const auto material = std::dynamic_pointer_cast<MaterialSceneObject>(object))
        fly_object_from(material, image, start);
}

void CirclesSceneObject::add_item(const std::shared_ptr<logic::BaseSceneObject>& object, bool immediate)
{
    // An object of another kind becomes null in the cast, and take_object ignores null.
    take_object(std::dynamic_pointer_cast<MaterialSceneObject>(object), immediate);
}

void CirclesSceneObject::hint_item(const std::string& name)
{
    // Nothing is hinted for a name outside the list or for an object already taken.
    if (!has_item(name) || taken_object(name))
        return;
    if (const auto found = items_data_.find(name); found != items_data_.end()) {
        const ActionPackets packets = found->second->on_hint_actions;
        run_actions(packets);
    }
}

// Properties.

void CirclesSceneObject::on_items_changed(const std::string& text)
{
    // The names are kept even without a holder, while the actions of each item need the holder's
    // path and are built anew each time the list changes.
    items_ = split(text);
    items_data_.clear();
    if (!circles_holder_)
        return;
    const std::string base = circles_holder_->id();
    const std::string manager = circles_holder_->property_manager_id();
    for (const std::string& item : items_) {
        auto data = std::make_shared<ItemData>();
        items_data_[item] = data;
        // The updaters hold the entry weakly: it owns the holders, so a strong reference could
        // keep it alive in a circle. An updater left from an earlier list finds its entry gone and
        // does nothing.
        std::weak_ptr<ItemData> weak = data;
        // One function serves both lists; the member pointer tells which of the entry's two lists
        // is filled.
        const auto list_updater = [weak, manager](const std::string& path, ActionPackets ItemData::*packets) {
            return std::make_shared<properties::PropertyValueUpdater<const std::string&>>(
                [weak, manager, path, packets](const std::string& names) {
                    if (const auto alive = weak.lock())
                        enum_actions(names, path, manager, (*alive).*packets);
                });
        };
        const std::string take_path = base + "/items/" + item + "/on_take";
        data->on_take_holder = std::make_shared<kiln::KilnPropertyHolder>(take_path, manager);
        data->on_take_holder->get_string("actions", "", list_updater(take_path, &ItemData::on_take_actions));

        const std::string hint_path = base + "/items/" + item + "/on_hint";
        data->on_hint_holder = std::make_shared<kiln::KilnPropertyHolder>(hint_path, manager);
        properties::Properties* hint_set = data->on_hint_holder->properties();
        // In design mode an item without hint actions starts with "hint_object". If that gives
        // exactly one packet of the same name, and the packet tells where its properties lie,
        // their "name" is set to the item, so the new hint points at it.
        if (design_mode() && hint_set && !hint_set->property("actions")) {
            const std::string text = data->on_hint_holder->get_string("actions", "hint_object");
            ActionPackets once;
            enum_actions(text, hint_path, manager, once);
            std::string prop_base;
            std::string manager_id;
            if (once.size() == 1 && once[0]->name() == text && once[0]->get_string("prop_base", prop_base) &&
                once[0]->get_string("property_manager_id", manager_id)) {
                kiln::KilnPropertyHolder target(prop_base, manager_id);
                if (properties::Properties* set = target.properties())
                    if (properties::Property* name = set->property("name"))
                        name->set_value(item);
            }
        }
        data->on_hint_holder->get_string("actions", "", list_updater(hint_path, &ItemData::on_hint_actions));
    }
}

void CirclesSceneObject::on_game_attached()
{
    MaterialSceneObject::on_game_attached();
    registrator_ = std::make_shared<logic::PacketActionRegistrator>(&logic::scene_object_dispatcher(*this));
    std::weak_ptr<RenderableSceneObject* const> self = weak_self();
    const auto listener = [self](const logic::BaseAction& action) {
        if (const auto alive = self.lock())
            static_cast<CirclesSceneObject*>(*alive)->on_action(action);
    };
    registrator_->add(actions::click_material_object, listener);
    registrator_->add(actions::container_fader_attached, listener);
    registrator_->add(actions::custom_action, listener);

    const std::string manager = prop_holder_->property_manager_id();
    circles_holder_ = std::make_shared<kiln::KilnPropertyHolder>(property_path() + "/circles", manager);
    // Gives the holder a common base path under "root/gui/circles". It is set before the values
    // below are read.
    kiln::set_prop_base(*circles_holder_, "root/gui/circles", kiln::common_property_manager_id);
    position_offset_ = properties::get_offset(
        *circles_holder_, "position_offset", {0, 0},
        updater_while<const math::Vector2<int>&>(
            self, [](CirclesSceneObject& o, const math::Vector2<int>& v) { o.position_offset_ = v; }));
    // The holder must already be stored, as on_items_changed takes its paths from circles_holder_.
    // The returned text is dropped; the list comes through the updater.
    circles_holder_->get_string("items", "",
                                updater_while<const std::string&>(
                                    self, [](CirclesSceneObject& o, const std::string& text) { o.on_items_changed(text); }));
    if (kiln::PropertyValueSelecterRegistry* registry = kiln::PropertyValueSelecterRegistry::instance())
        registry->set(circles_holder_->id(), "items",
                      std::make_shared<MaterialSceneObjectsPropertyValueSelecter>(std::array<bool, 3>{true, false, false}));

    const std::string complete_path = circles_holder_->id() + "/on_complete";
    on_complete_holder_ = std::make_shared<kiln::KilnPropertyHolder>(complete_path, manager);
    const std::string scene = scene_name();
    on_complete_holder_->get_string(
        "actions", "",
        updater_while<const std::string&>(self, [complete_path, scene](CirclesSceneObject& o, const std::string& text) {
            enum_actions(text, complete_path, scene, o.on_complete_actions_);
        }));

    const CirclesControlFactory& factory = control_factory();
    if (!factory)
        not_installed("CirclesControl");
    // The factory gets this object with its holder and offset in place. The settings below go to
    // the control once from the returned value and again on each change; the updaters check
    // control_ because it is null between a detach and the next attach.
    control_ = factory(*this);
    logic::scene_object_dispatcher(*this).dispatch(logic::AttachControlAction(control_->control(), 0, 0));

    control_->set_angle(
        circles_holder_->get_float("angle", 0.0f, updater_while<float>(self, [](CirclesSceneObject& o, float v) {
                                       if (o.control_)
                                           o.control_->set_angle(v);
                                   })));
    control_->set_angle_between_circles(circles_holder_->get_float(
        "angle_between_circles", 0.7853982f, updater_while<float>(self, [](CirclesSceneObject& o, float v) {
            if (o.control_)
                o.control_->set_angle_between_circles(v);
        })));
    control_->set_open_time(
        circles_holder_->get_float("open_time", 1.0f, updater_while<float>(self, [](CirclesSceneObject& o, float v) {
                                       if (o.control_)
                                           o.control_->set_open_time(v);
                                   })));
    control_->set_close_time(
        circles_holder_->get_float("close_time", 1.0f, updater_while<float>(self, [](CirclesSceneObject& o, float v) {
                                       if (o.control_)
                                           o.control_->set_close_time(v);
                                   })));

    // Flights cut short by a save or a detach end at once.
    const auto flying = std::move(in_flight_);
    // A moved-from container is valid but its content is not specified, so it is emptied by hand;
    // on_update does the same.
    in_flight_.clear();
    for (const auto& object : flying)
        take_object(object, true);
}

void CirclesSceneObject::on_resources_ready()
{
    MaterialSceneObject::on_resources_ready();
    if (control_)
        control_->read_look();
}

void CirclesSceneObject::on_game_detached()
{
    MaterialSceneObject::on_game_detached();
    // The screen holds the control by a plain pointer: it leaves its layer
    // before it is released.
    if (control_)
        control_->detach_from_layer();
    // in_flight_ is kept, so that the next attach can finish the flights; items_ and taken_ stay
    // as well.
    control_.reset();
    circles_holder_.reset();
    on_complete_holder_.reset();
    items_data_.clear();
    registrator_.reset();
}

void CirclesSceneObject::click()
{
    MaterialSceneObject::click();
    if (!enabled_ || !control_)
        return;
    const int state = control_->state();
    // States 0 and 2 open the control; any other, state_open among them, closes it.
    if (state == 0 || state == 2)
        control_->open();
    else
        control_->close();
}

void CirclesSceneObject::on_update(float elapsed)
{
    MaterialSceneObject::on_update(elapsed);
    // The list is moved out first, so that a removal leading to another take adds to a fresh list
    // and not to the one being walked.
    auto pending = std::move(pending_removal_);
    pending_removal_.clear();
    for (const auto& object : pending)
        if (logic::BaseScene* owner = object->scene())
            owner->remove_object(object.get());
    if (collected_ && !completed_) {
        // The order matters: close() does nothing once enabled_ is false, so it comes before the
        // flag is cleared. completed_ then keeps this block from running again.
        collected_ = false;
        const ActionPackets packets = on_complete_actions_;
        run_actions(packets);
        close();
        enabled_ = false;
        completed_ = true;
    }
}

// Actions.

bool CirclesSceneObject::named(const std::string& list, bool empty_names_all) const
{
    // The caller decides what an empty list means: for enabling it names nobody, for opening and
    // closing it names every circles object.
    if (list.empty())
        return empty_names_all;
    const std::vector<std::string> names = split(list);
    return std::find(names.begin(), names.end(), name_) != names.end();
}

// The key decides the cast: each branch casts to the action type that goes with its key, so a new
// key needs a branch of its own.
void CirclesSceneObject::on_action(const logic::BaseAction& action)
{
    if (action.key() == actions::click_material_object) {
        const auto object =
            std::dynamic_pointer_cast<MaterialSceneObject>(static_cast<const logic::ObjectAction&>(action).object);
        // Clicks on objects outside the list are ignored, and so are those on objects with the
        // inventory item's face.
        if (!object || !has_item(object->name()) || dynamic_cast<const InventoryItemSceneObjectFace*>(object.get()))
            return;
        open_for_take();
        take_object(object, false);
    } else if (action.key() == actions::container_fader_attached) {
        close();
    } else if (action.key() == actions::custom_action) {
        on_custom_action(static_cast<const ActionPacket&>(action).packet);
    }
}

void CirclesSceneObject::on_custom_action(const NamedProperties& packet)
{
    const std::string& kind = packet.name();
    std::string names;
    if (kind == "take_object") {
        bool instantly = false;
        // Both values must be present, otherwise the whole packet is ignored.
        if (!packet.get_string("name", names) || !packet.get_bool("instantly", instantly))
            return;
        auto* owner = dynamic_cast<KelvaneSceneFace*>(scene());
        if (!owner)
            return;
        for (const std::string& name : split(names)) {
            const auto object = std::dynamic_pointer_cast<MaterialSceneObject>(find_ordered_object(*owner, name));
            // A name that is unknown, not in the list or already taken is skipped, and the rest
            // are still handled.
            if (!object || !has_item(name) || taken_object(name))
                continue;
            open_for_take();
            take_object(object, instantly);
        }
    } else if (kind == "enable_circles") {
        bool enable = false;
        if (!packet.get_string("name", names) || !packet.get_bool("enable", enable))
            return;
        if (!named(names, false))
            return;
        // Closed before the flag changes, since close() has no effect on disabled circles. A
        // completed set stays disabled even when the packet asks for enabling.
        close();
        enabled_ = enable && !completed_;
    } else if (kind == "open_circles" || kind == "close_circles") {
        if (!packet.get_string("name", names) || !named(names, true))
            return;
        if (kind == "open_circles")
            open();
        else
            close();
    }
}

// Saving.

void CirclesSceneObject::save(talvo::io::OStream& stream) const
{
    const auto byte = [&stream](bool value) { stream.write_value(static_cast<std::uint8_t>(value ? 1 : 0)); };
    stream.write_uint32(body_version);
    MaterialSceneObject::save(stream);
    // Three counted lists follow the material record, then the flags. An object just taken is in
    // both taken_ and pending_removal_ until the next update, so it may be written in both.
    stream.write_uint32(static_cast<std::uint32_t>(taken_.size()));
    for (const auto& [name, object] : taken_) {
        stream.write_string(name);
        talvo::io::write_shared_ref(stream, object);
    }
    stream.write_uint32(static_cast<std::uint32_t>(pending_removal_.size()));
    for (const auto& object : pending_removal_)
        talvo::io::write_shared_ref(stream, object);
    stream.write_uint32(static_cast<std::uint32_t>(in_flight_.size()));
    for (const auto& object : in_flight_)
        talvo::io::write_shared_ref(stream, object);
    byte(enabled_);
    byte(collected_);
    byte(completed_);
}

void CirclesSceneObject::load(talvo::io::IStream& stream)
{
    const auto byte = [&stream](bool& value) {
        std::uint8_t raw = 0;
        if (!stream.read_value(raw))
            return false;
        value = raw != 0;
        return true;
    };
    const auto count_of = [&stream](std::uint32_t& count) {
        if (!stream.read_uint32(count))
            return false;
        // A count equal to the escape value is a mark, and the real count is the number after it.
        return count != talvo::io::long_count_escape || stream.read_uint32(count);
    };
    std::uint32_t version = 0;
    if (!stream.read_uint32(version))
        return;
    MaterialSceneObject::load(stream);
    // Emptied so that loading into an object already in use does not mix old entries with the
    // loaded ones. A read that fails further on returns at once and leaves what was read so far.
    taken_.clear();
    pending_removal_.clear();
    in_flight_.clear();
    std::uint32_t count = 0;
    if (!stream || !count_of(count))
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name;
        std::shared_ptr<MaterialSceneObject> object;
        if (!stream.read_string(name) || !talvo::io::read_shared_ref(stream, object))
            return;
        taken_[name] = std::move(object);
    }
    if (!count_of(count))
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::shared_ptr<MaterialSceneObject> object;
        if (!talvo::io::read_shared_ref(stream, object))
            return;
        // Null references are dropped, because on_update uses each entry of this list without a
        // check.
        if (object)
            pending_removal_.push_back(std::move(object));
    }
    if (!count_of(count))
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::shared_ptr<MaterialSceneObject> object;
        if (!talvo::io::read_shared_ref(stream, object))
            return;
        if (object)
            in_flight_.insert(std::move(object));
    }
    if (!byte(enabled_) || !byte(collected_))
        return;
    // Version 0 records end before this flag, so for them completed_ keeps the value it had.
    if (version >= 1)
        byte(completed_);
}

} // namespace talvo::kiln_game::kv_engine
