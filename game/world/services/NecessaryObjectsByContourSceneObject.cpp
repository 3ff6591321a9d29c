/*
 * Runs a scene's list of objects to be found by silhouette, from choosing them to taking them out
 * of the scene. Clicks and custom packets arrive through the dispatcher; a click on a listed
 * object hides it, starts a fade and records it in in_flight_, and the end of the fade passes it
 * to take. That announces the object and puts it in taken_, and the next on_update removes it,
 * refills the list from queue_ and then from random scene objects, and updates the panel. The
 * panel is optional, so control_ may be null throughout. Each task context has its own list and
 * queue, and those not in use wait in stored_contexts_.
 */
#include "game/world/services/NecessaryObjectsByContourSceneObject.h"

#include <algorithm>

#include "framework/core/util/Random.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionQueries.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/PropertyPaths.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/objects/TakeableSceneObjects.h"
#include "game/world/renderables/AddedRenderables.h"
#include "game/world/renderables/ImageEffects.h"
#include "game/world/renderables/SceneObjectRenderables.h"
#include "game/world/services/ServiceStreams.h"
#include "studio/kiln/SplitList.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/Control.h"
#include "talvo/Log.h"

namespace talvo::kiln_game::kv_engine {

namespace {

constexpr float fade_seconds = 0.5f;

// A static inside the function exists from the first call on, so a maker can be set even while
// other static objects are being initialised.
ContourControlMaker& control_maker()
{
    static ContourControlMaker maker;
    return maker;
}

NecessaryObjectsByContourSceneObject::Item read_contour_item(talvo::io::IStream& stream)
{
    return std::dynamic_pointer_cast<ItemByContourSceneObject>(service_io::read_object<ItemByContourSceneObject>(stream));
}

// Compares pointers, so it removes this very object wherever it occurs, not others of the same
// name.
template <class List>
void erase_item(List& list, const NecessaryObjectsByContourSceneObject::Item& object)
{
    list.erase(std::remove(list.begin(), list.end(), object), list.end());
}

} // namespace

// Returns the previous maker so that a caller can put it back. The maker is consulted on
// attaching, so a panel already made stays as it is.
ContourControlMaker set_contour_control_maker(ContourControlMaker maker)
{
    return std::exchange(control_maker(), std::move(maker));
}

// An object that is still fading is found too, since it leaves the list only in on_update.
std::shared_ptr<ItemByContourSceneObject> find_listed_contour_object(const NecessaryObjectsByContourSceneObject& list,
                                                                     const std::shared_ptr<logic::BaseSceneObject>& object)
{
    const auto typed = std::dynamic_pointer_cast<ItemByContourSceneObject>(object);
    if (!typed)
        return nullptr;
    const auto& listed = list.listed();
    return std::find(listed.begin(), listed.end(), typed) == listed.end() ? nullptr : typed;
}

NecessaryObjectsByContourSceneObject::NecessaryObjectsByContourSceneObject()
    : control_detached_(!read_enabled_interface_modes("item_by_contour"))
{
}

NecessaryObjectsByContourSceneObject::~NecessaryObjectsByContourSceneObject() = default;

// An index past the end and an empty entry both give an empty name.
std::string NecessaryObjectsByContourSceneObject::object_name(std::size_t index) const
{
    return index < listed_.size() && listed_[index] ? listed_[index]->name() : std::string();
}

// Saving.

void NecessaryObjectsByContourSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    service_io::write_refs(stream, listed_);
    stream.write_uint32(static_cast<std::uint32_t>(enabled_groups_.size()));
    for (const std::string& group : enabled_groups_)
        stream.write_string(group);
    service_io::write_refs(stream, taken_);
    stream.write_uint32(static_cast<std::uint32_t>(in_flight_.size()));
    for (const auto& [object, done] : in_flight_) {
        talvo::io::write_shared_ref(stream, object);
        service_io::write_byte(stream, done);
    }
    stream.write_value(list_size_);
    service_io::write_byte(stream, size_follows_config_);
    stream.write_string(task_context_);
    stream.write_uint32(static_cast<std::uint32_t>(stored_contexts_.size()));
    for (const auto& [context, stored] : stored_contexts_) {
        stream.write_string(context);
        // Each stored context carries its own version word, which load reads and discards in the
        // same place.
        stream.write_value(std::int32_t{0});
        service_io::write_refs(stream, stored.listed);
        service_io::write_refs(stream, stored.queue);
    }
    service_io::write_byte(stream, control_detached_);
}

// Reads the fields in the order save writes them, into locals, and assigns the members after the
// last read. A read that throws therefore leaves the list as it was.
void NecessaryObjectsByContourSceneObject::load(talvo::io::IStream& stream)
{
    service_io::read<std::int32_t>(stream);
    auto listed = service_io::read_items<std::vector<Item>>(stream, read_contour_item);
    std::set<std::string> groups;
    for (std::uint32_t n = service_io::read_count(stream, 4); n > 0; --n)
        groups.insert(service_io::read_string(stream));
    auto taken = service_io::read_items<std::list<Item>>(stream, read_contour_item);
    InFlight in_flight;
    for (std::uint32_t n = service_io::read_count(stream, service_io::min_flight_bytes); n > 0; --n) {
        Item object = read_contour_item(stream);
        // The flag is not used, but it has to be read to reach the next entry.
        service_io::read_byte(stream);
        // The fade is not saved: every fading object is done.
        if (object &&
            std::none_of(in_flight.begin(), in_flight.end(), [&object](const auto& entry) { return entry.first == object; }))
            in_flight.emplace_back(std::move(object), true);
    }
    const std::int32_t size = service_io::read<std::int32_t>(stream);
    const bool follows = service_io::read_byte(stream);
    std::string context = service_io::read_string(stream);
    std::map<std::string, StoredContext> stored;
    // A name, a version word and two counts.
    for (std::uint32_t n = service_io::read_count(stream, 16); n > 0; --n) {
        std::string name = service_io::read_string(stream);
        service_io::read<std::int32_t>(stream);
        StoredContext entry;
        entry.listed = service_io::read_items<std::vector<Item>>(stream, read_contour_item);
        entry.queue = service_io::read_items<std::list<Item>>(stream, read_contour_item);
        stored.insert_or_assign(std::move(name), std::move(entry));
    }
    const bool detached = service_io::read_byte(stream);
    listed_ = std::move(listed);
    queue_.clear();
    enabled_groups_ = std::move(groups);
    taken_ = std::move(taken);
    in_flight_ = std::move(in_flight);
    list_size_ = size;
    size_follows_config_ = follows;
    task_context_ = std::move(context);
    stored_contexts_ = std::move(stored);
    control_detached_ = detached;
    // Holds back the takes of the loaded in-flight objects for one update. The first update skips
    // them, the second passes them to take, and the third removes them from the scene.
    skip_first_update_ = true;
}

// Life cycle.

std::shared_ptr<NecessaryObjectsByContourControlFace> NecessaryObjectsByContourSceneObject::create_control()
{
    const ContourControlMaker& maker = control_maker();
    return maker ? maker(*this) : nullptr;
}

void NecessaryObjectsByContourSceneObject::on_game_attached()
{
    const std::string scene_name = scene() ? scene()->name() : std::string();
    params_holder_ = std::make_shared<kiln::KilnPropertyHolder>(scene_params_path(scene_name), scene_name);
    // The current value serves as the default, and the updater keeps configured_size_ in step with
    // later changes. Its callback captures this, and params_holder_ is released on detach.
    configured_size_ = params_holder_->get_int(
        "contour_task_list_size", configured_size_,
        std::make_shared<properties::PropertyValueUpdater<int>>([this](int size) { configured_size_ = size; }));
    // A list that does not follow the configuration keeps its own size, such as one read by load.
    if (size_follows_config_)
        list_size_ = configured_size_;
    ActionDispatcher& dispatcher = logic::scene_object_dispatcher(*this);
    registrator_ = std::make_shared<logic::PacketActionRegistrator>(&dispatcher);
    // One handler serves both keys, and on_action tells them apart again by the key.
    for (const logic::ActionKey& key : {actions::click_takeable_object, actions::custom_action})
        registrator_->add(key, [this](const logic::BaseAction& action) { on_action(action); });
    added_renderables_ = std::make_shared<AddedRenderables>(&dispatcher);
    control_ = create_control();
    if (!control_)
        talvo::log_error << "The find-by-silhouette panel is not built yet: the list runs without it" << std::endl;
    // A panel whose mode is off is still created, so that switch_interface_mode can attach it
    // later.
    if (control_ && !control_detached_)
        dispatcher.dispatch(logic::AttachControlAction(control_->control(), 1, 1));
}

void NecessaryObjectsByContourSceneObject::on_game_detached()
{
    // The fades go with the renderables: every fading object is done and
    // is taken at the first update back in the scene.
    for (auto& entry : in_flight_)
        entry.second = true;
    params_holder_.reset();
    // Releasing this record expires the guard held by the fades, so a completion that comes later
    // does nothing.
    added_renderables_.reset();
    control_.reset();
    registrator_.reset();
}

// Clicks and takes.

bool NecessaryObjectsByContourSceneObject::is_listed(const Item& object) const
{
    return std::find(listed_.begin(), listed_.end(), object) != listed_.end();
}

NecessaryObjectsByContourSceneObject::Item NecessaryObjectsByContourSceneObject::find_object(const std::string& name) const
{
    const logic::BaseScene* owner = scene();
    return owner ? find_named_scene_object<ItemByContourSceneObject>(*owner, name) : nullptr;
}

// Goes through here so that callers need not care whether there is a panel.
void NecessaryObjectsByContourSceneObject::mark_rebuild()
{
    if (control_)
        control_->mark_rebuild();
}

void NecessaryObjectsByContourSceneObject::on_action(const logic::BaseAction& action)
{
    if (action.key() == actions::click_takeable_object) {
        const auto& clicked = static_cast<const logic::ObjectAction&>(action);
        // Other kinds of takeable objects send the same action, and the cast filters them out.
        if (auto object = std::dynamic_pointer_cast<ItemByContourSceneObject>(clicked.object))
            on_click(object);
    } else if (action.key() == actions::custom_action) {
        on_custom_action(static_cast<const ActionPacket&>(action).packet);
    }
}

// Starts the take of a listed object without finishing it: on_fade_complete does that when the
// fade ends, or on_update if the list was detached in between.
void NecessaryObjectsByContourSceneObject::on_click(const Item& object)
{
    if (!is_listed(object))
        return;
    // A fading object is still listed, so without this test a second click would start a second
    // fade and take it twice.
    if (std::any_of(in_flight_.begin(), in_flight_.end(), [&object](const auto& entry) { return entry.first == object; }))
        return;
    // An object without a renderable is allowed for: its fade starts at alpha 1. Otherwise the
    // fade starts at the alpha the object has now, so a half-transparent one does not flash up.
    const std::shared_ptr<SceneObjectRenderableInterface> renderable = object->renderable();
    auto fade =
        std::make_shared<AlphaFaderImageRenderable>(renderable_picture(renderable), object->deep_level(),
                                                    renderable ? renderable->alpha() : 1.0f, 0.0f, fade_seconds, true);
    const Kiln::IntPoint at = object->rounded_position();
    fade->set_position(PointI{at.x, at.y});
    // Held weakly, so the fade does not keep alive an object that is destroyed in the meantime.
    std::weak_ptr<ItemByContourSceneObject> weak = object;
    // The record lives as long as the list stays attached.
    std::weak_ptr<AddedRenderables> guard = added_renderables_;
    // The callback captures a raw this, so it must test the guard before using it. An expired
    // guard means that the list was detached or destroyed.
    fade->on_complete = [this, weak, guard] {
        const auto done = weak.lock();
        if (done && !guard.expired())
            on_fade_complete(done);
    };
    if (added_renderables_)
        added_renderables_->add(fade, 1, 0, "");
    // False marks a fade still running, which on_update leaves alone. The object is hidden after
    // its picture, alpha and position were read for the fade.
    in_flight_.emplace_back(object, false);
    object->hide();
    play_sound("take_item_by_contour");
}

// The entry is erased after the take, so a click on the object sent by a handler of the take is
// still refused. The search comes after the take as well, because handlers may have changed
// in_flight_.
void NecessaryObjectsByContourSceneObject::on_fade_complete(const Item& object)
{
    // Held: the take may end the last reference elsewhere.
    const Item held = object;
    take(held);
    in_flight_.erase(
        std::remove_if(in_flight_.begin(), in_flight_.end(), [&held](const auto& entry) { return entry.first == held; }),
        in_flight_.end());
}

// Announces the object first as any taken object and then as one found by contour. It is still in
// the scene while the handlers run, because the removal waits for on_update.
void NecessaryObjectsByContourSceneObject::take(const Item& object)
{
    taken_.push_back(object);
    ActionDispatcher& dispatcher = logic::scene_object_dispatcher(*this);
    dispatcher.dispatch(logic::ObjectAction(actions::take_object, object));
    dispatcher.dispatch(logic::ObjectAction(actions::take_object_by_contour, object));
}

void NecessaryObjectsByContourSceneObject::on_custom_action(const NamedProperties& packet)
{
    const std::string& kind = packet.name();
    std::string name;
    if (kind == "enable_items_by_contour") {
        std::string group;
        // Enabling a group changes nothing at once: its objects become candidates when on_update
        // next has room to fill.
        if (packet.get_string("group", group))
            enabled_groups_.insert(group);
    } else if (kind == "take_object") {
        std::string instantly;
        // Both properties are required, and a packet lacking either is ignored.
        if (!packet.get_string("name", name) || !packet.get_string("instantly", instantly))
            return;
        std::vector<std::string> names;
        kiln::split_list(names, name);
        for (const std::string& each : names) {
            const Item object = find_object(each);
            if (!object)
                continue;
            // Listed objects go through a simulated click, so they fade like those the player
            // picks. For "a;b" with a listed, b unlisted and instantly "false", a is clicked and b
            // is taken directly without a fade.
            if (!is_listed(object) || instantly == "true")
                take(object);
            else
                logic::scene_object_dispatcher(*this).dispatch(logic::ObjectAction(actions::click_takeable_object, object));
        }
    } else if (kind == "push_item_in_task") {
        if (!packet.get_string("name", name))
            return;
        std::vector<std::string> names;
        kiln::split_list(names, name);
        // Queued objects go in ahead of the random choice, and their group and context are not
        // tested.
        for (const std::string& each : names)
            if (const Item object = find_object(each); object && object->takeable() && !is_listed(object))
                queue_.push_back(object);
    } else if (kind == "switch_interface_mode") {
        std::string modes;
        if (control_ && packet.get_string("mode", modes))
            switch_interface_mode(modes);
    } else if (kind == "set_task_context") {
        if (packet.get_string("name", name))
            set_task_context(name);
    }
}

// Needs a panel: on_custom_action checks control_ before calling. Asking for the state already in
// force does nothing, so the panel is not attached twice.
void NecessaryObjectsByContourSceneObject::switch_interface_mode(const std::string& modes)
{
    std::set<std::string> names;
    split_into_set(names, modes);
    if (names.count("item_by_contour") != 0) {
        if (!control_detached_)
            return;
        control_->mark_rebuild();
        logic::scene_object_dispatcher(*this).dispatch(logic::AttachControlAction(control_->control(), 1, 1));
        control_detached_ = false;
    } else if (!control_detached_) {
        // A panel without a control has nothing to detach, but the mode is still recorded as off.
        if (talvo::kiln::Control* panel = control_->control())
            panel->detach();
        control_detached_ = true;
    }
}

void NecessaryObjectsByContourSceneObject::set_task_context(const std::string& context)
{
    // Without this return the current list would be stored and fetched straight back, and the
    // panel rebuilt for nothing.
    if (context == task_context_)
        return;
    // Going from "a" to "b" stores the list and queue of a, and going back restores them in the
    // same order. A context entered for the first time starts empty and is filled by on_update.
    // in_flight_ and taken_ are shared by the contexts and stay where they are.
    stored_contexts_.insert_or_assign(task_context_, StoredContext{std::move(listed_), std::move(queue_)});
    // A moved-from container has no guaranteed content, so both are cleared explicitly.
    listed_.clear();
    queue_.clear();
    task_context_ = context;
    if (const auto found = stored_contexts_.find(context); found != stored_contexts_.end()) {
        listed_ = std::move(found->second.listed);
        queue_ = std::move(found->second.queue);
        // The live members now hold this context, so its stored entry goes and no second copy can
        // become stale.
        stored_contexts_.erase(found);
    }
    mark_rebuild();
}

// Update.

void NecessaryObjectsByContourSceneObject::on_update(float elapsed)
{
    logic::BaseScene* owner = scene();
    if (!owner)
        return;
    // A zero or negative size means an empty list. Converted directly, a negative one would become
    // a huge unsigned number.
    const std::size_t size = list_size_ > 0 ? static_cast<std::size_t>(list_size_) : 0;
    bool changed = false;
    if (!taken_.empty()) {
        // Kept alive until the update is over, whoever else lets them go.
        const std::list<Item> removed = std::move(taken_);
        // Emptied before the loop, so that objects taken by handlers during this update collect
        // here for the next one.
        taken_.clear();
        for (const Item& object : removed) {
            if (is_listed(object)) {
                erase_item(listed_, object);
                changed = true;
            }
            owner->remove_object(object.get());
        }
        // Tested only after a removal, so a scene that has run out of these objects does not send
        // the action at every update.
        if (!find_scene_object_of<ItemByContourSceneObject>(*owner))
            logic::scene_object_dispatcher(*this).dispatch(logic::BaseAction(actions::necessary_objects_by_contour_taked));
    }
    while (listed_.size() < size && !queue_.empty()) {
        listed_.push_back(queue_.front());
        queue_.pop_front();
        changed = true;
    }
    if (listed_.size() < size) {
        std::vector<Item> pool;
        for (std::size_t i = 0; i < owner->object_count(); ++i)
            if (auto object = std::dynamic_pointer_cast<ItemByContourSceneObject>(owner->object_at(i)))
                pool.push_back(std::move(object));
        while (listed_.size() < size && !pool.empty()) {
            // The value is made unsigned before the remainder, so a negative one still gives a
            // valid index: -1 becomes 4294967295, and with 10 in the pool that gives 5.
            const std::size_t index = static_cast<std::uint32_t>(Kiln::NextRandomInt()) % pool.size();
            // A copy, because its place in the pool is overwritten below.
            const Item candidate = pool[index];
            if (!is_listed(candidate) && candidate->task_context() == task_context_ &&
                enabled_groups_.count(candidate->contour_group()) != 0)
                listed_.push_back(candidate);
            // The last entry fills the gap, whether the candidate was accepted or not. Each object
            // is thus tried once, and the loop ends even when none qualifies.
            pool[index] = pool.back();
            pool.pop_back();
        }
        mark_rebuild();
    } else if (listed_.size() > size) {
        // Cuts from the end: with 5 listed and a size of 3 the first three stay. The others remain
        // in the scene and can be chosen again.
        listed_.resize(size);
        mark_rebuild();
    } else if (changed) {
        mark_rebuild();
    }
    // Comes after the list has settled, so the panel works with this update's entries.
    if (control_)
        control_->update_panel(elapsed);
    if (!skip_first_update_) {
        // Walks a copy, because take dispatches actions whose handlers may change in_flight_ and
        // invalidate its iterators.
        const InFlight walk = in_flight_;
        for (const auto& [object, done] : walk) {
            if (!done)
                continue;
            const Item held = object;
            const auto found = std::find_if(in_flight_.begin(), in_flight_.end(),
                                            [&held](const auto& entry) { return entry.first == held; });
            // An earlier take in this walk may have led to the entry's removal, and it must not be
            // taken again.
            if (found == in_flight_.end())
                continue;
            // Erased before the take, so the entry cannot be picked up twice. The object lands in
            // taken_, which was dealt with above, so it leaves the scene in the next update.
            in_flight_.erase(found);
            take(held);
        }
    }
    skip_first_update_ = false;
    if (added_renderables_)
        added_renderables_->purge_removed();
}

} // namespace talvo::kiln_game::kv_engine
