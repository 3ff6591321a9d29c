/*
 * Turns property text into take conditions and drop targets, keeps both in saved games, and
 * settles what happens when the carried object is let go. On attach, property holders are made
 * whose updaters feed read_conditions, read_targets and the list of refusal actions. The release
 * logic in use_on_objects then works from the parsed records and not from the holders. Detaching
 * drops the holders but keeps the records, so the object can still be asked and saved afterwards.
 * A design-time layering check runs on the first update.
 */
#include "game/world/objects/ObjectInHandSceneObject.h"

#include <algorithm>

#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionQueries.h"
#include "game/logic/BaseGame.h"
#include "game/logic/Conditions.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/EngineSelecters.h"
#include "game/logic/GameResources.h"
#include "game/logic/PictureTests.h"
#include "platform/posix/utf.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "studio/kiln/SplitList.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "talvo/io/Containers.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

namespace {

using TextUpdater = properties::PropertyValueUpdater<const std::string&>;

// About 3 percent of full opacity (8 of 255), so soft picture edges still count as touching while
// nearly clear pixels do not.
constexpr std::uint8_t overlap_alpha = 8;

// The layout has to stay the mirror of read_packets: a count, then each packet through the shared
// form.
void write_packets(talvo::io::OStream& stream, const ActionPackets& packets)
{
    stream.write_uint32(static_cast<std::uint32_t>(packets.size()));
    for (const auto& packet : packets)
        NamedProperties::write_shared(stream, packet);
}

bool read_packets(talvo::io::IStream& stream, ActionPackets& packets)
{
    // Emptied before the first read, so a failure leaves just the packets read so far and never a
    // mix with the old ones.
    packets.clear();
    std::uint32_t count = 0;
    if (!stream.read_uint32(count))
        return false;
    // The escape value in the first word announces that the real count follows in a second one.
    if (count == talvo::io::long_count_escape && !stream.read_uint32(count))
        return false;
    // The stream is tested on each round as well, so a damaged count cannot keep the loop going
    // once the data has run out.
    for (std::uint32_t i = 0; i < count && stream; ++i) {
        std::shared_ptr<NamedProperties> packet;
        NamedProperties::read_shared(stream, packet);
        // A packet joins the list only after it was read completely.
        if (stream)
            packets.push_back(std::move(packet));
    }
    return static_cast<bool>(stream);
}

// Whether the game's resources hold the "dragging" cursor; asked once.
bool dragging_cursor_exists(const logic::BaseSceneObject& object)
{
    // -1 means not asked yet, 0 no and 1 yes. The answer is shared by all objects for the rest of
    // the run.
    static int known = -1;
    if (known < 0) {
        // Without resources the answer is no, but known stays at -1, so a later call asks again
        // instead of being stuck with that no.
        const std::shared_ptr<GameResources> resources = object_game_resources(&object);
        if (!resources)
            return false;
        known = (resources->image("cursors/dragging") || resources->animation("cursors/dragging")) ? 1 : 0;
    }
    return known == 1;
}

} // namespace

ObjectInHandSceneObject::ObjectInHandSceneObject() = default;

ObjectInHandSceneObject::ObjectInHandSceneObject(const std::string& name, std::int32_t deep_level)
    : MaterialSceneObject(name, deep_level)
{
}

ObjectInHandSceneObject::~ObjectInHandSceneObject() = default;

const std::string& ObjectInHandSceneObject::in_hand_state()
{
    // A function-local static keeps the returned reference valid for the whole run and is built at
    // the first call, whatever the order of static initialisation.
    static const std::string state = "in_hand";
    return state;
}

void ObjectInHandSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(record_version);
    MaterialSceneObject::save(stream);
    NamedProperties::write(stream, can_take_packet_);
    stream.write_uint32(static_cast<std::uint32_t>(targets_.size()));
    // The holders inside the records are not written; read_targets makes new ones from the
    // properties.
    for (const auto& [name, data] : targets_) {
        stream.write_string(name);
        // load reads this word and ignores it, but it is part of the layout: leaving it out on one
        // side would shift each field that follows.
        stream.write_value(std::int32_t{0});
        write_packets(stream, data->actions);
        stream.write_value(static_cast<std::uint8_t>(data->keep_in_hand ? 1 : 0));
    }
}

void ObjectInHandSceneObject::load(talvo::io::IStream& stream)
{
    std::int32_t version = 0;
    if (!stream.read_value(version))
        return;
    MaterialSceneObject::load(stream);
    // A version of zero or less ends here and leaves the current conditions and targets untouched.
    if (!stream || version <= 0)
        return;
    if (!NamedProperties::read(stream, can_take_packet_))
        return;
    targets_.clear();
    std::uint32_t count = 0;
    if (!stream.read_uint32(count))
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name;
        std::int32_t unused = 0;
        auto data = std::make_shared<ObjectData>();
        std::uint8_t keep = 0;
        // The record enters the map only when all four parts were read. A cut-off entry is dropped
        // while the ones before it stay.
        if (!stream.read_string(name) || !stream.read_value(unused) || !read_packets(stream, data->actions) ||
            !stream.read_value(keep))
            return;
        data->keep_in_hand = keep != 0;
        targets_[name] = std::move(data);
    }
}

void ObjectInHandSceneObject::on_game_attached()
{
    // RenderableSceneObject::on_game_attached is where prop_holder_ is made, so the base has to
    // run before the first use of it below.
    MaterialSceneObject::on_game_attached();
    // The holders are ours and go before we do.
    if (prop_holder_)
        prop_holder_->get_bool("place_back", true, properties::make_bool_value_updater(&place_back_));
    const std::string manager = scene_name();
    can_take_holder_ = std::make_shared<kiln::KilnPropertyHolder>(property_path() + "/can_take", manager);
    can_take_holder_->get_string("conditions", "",
                                 std::make_shared<TextUpdater>([this](const std::string& text) { read_conditions(text); }));
    // Stored in the member before its text is asked for, because read_targets takes the property
    // manager's id from it.
    use_on_objects_holder_ = std::make_shared<kiln::KilnPropertyHolder>(property_path() + "/use_on_objects", manager);
    use_on_objects_holder_->get_string(
        "objects", "", std::make_shared<TextUpdater>([this](const std::string& text) { read_targets(text); }));
    const std::string cant_take_path = property_path() + "/cant_take_actions";
    cant_take_holder_ = std::make_shared<kiln::KilnPropertyHolder>(cant_take_path, manager);
    // The path and the manager are captured by value, since the updater is still needed after this
    // function has returned.
    cant_take_holder_->get_string("actions", "",
                                  std::make_shared<TextUpdater>([this, cant_take_path, manager](const std::string& names) {
                                      enum_actions(names, cant_take_path, manager, cant_take_actions_);
                                  }));
    // The registry may be absent; the conditions property then simply gets no selecter of its own.
    if (kiln::PropertyValueSelecterRegistry* registry = kiln::PropertyValueSelecterRegistry::instance())
        registry->set(can_take_holder_->id(), "conditions", ConditionsPropertyValueSelecter::instance());
}

void ObjectInHandSceneObject::on_game_detached()
{
    // From here on the properties can no longer change the object. The packets, flags and target
    // records stay for save, can_take and use_on_objects.
    MaterialSceneObject::on_game_detached();
    for (auto& [name, data] : targets_)
        data->holder.reset();
    use_on_objects_holder_.reset();
    can_take_holder_.reset();
    cant_take_holder_.reset();
}

void ObjectInHandSceneObject::read_conditions(const std::string& text)
{
    // Built as a fresh packet and moved in whole, so no key of the previous conditions survives.
    // The base path and manager id go with the text because the conditions have properties of
    // their own below can_take.
    NamedProperties packet;
    packet.set_string("conditions", text);
    packet.set_string("conditions_prop_base", property_path() + "/can_take");
    packet.set_string("property_manager_id", scene_name());
    can_take_packet_ = std::move(packet);
}

// Replaces the whole target map, including records that came from a saved game. A list naming door
// and lamp gives four records: door, lamp, default and any_click, each with its own holder at
// use_on_objects/ plus the name.
void ObjectInHandSceneObject::read_targets(const std::string& text)
{
    targets_.clear();
    std::vector<std::string> names;
    kiln::split_list(names, text);
    // These two are added even when the list is empty, so their actions can always be set through
    // properties.
    names.push_back("default");
    names.push_back("any_click");
    const std::string base = property_path() + "/use_on_objects";
    const std::string manager = use_on_objects_holder_ ? use_on_objects_holder_->property_manager_id() : scene_name();
    for (const std::string& name : names) {
        auto data = std::make_shared<ObjectData>();
        const std::string path = base + "/" + name;
        data->holder = std::make_shared<kiln::KilnPropertyHolder>(path, manager);
        // The updaters see the record weakly: a change that arrives after the map was rebuilt
        // finds no record and does nothing.
        std::weak_ptr<ObjectData> record = data;
        data->holder->get_string("actions", "",
                                 std::make_shared<TextUpdater>([record, path, manager](const std::string& names) {
                                     if (auto alive = record.lock())
                                         enum_actions(names, path, manager, alive->actions);
                                 }));
        data->holder->get_bool("keep_in_hand", false,
                               std::make_shared<properties::PropertyValueUpdater<bool>>([record](bool keep) {
                                   if (auto alive = record.lock())
                                       alive->keep_in_hand = keep;
                               }));
        // A name listed twice ends up with one record, the one made last.
        targets_[name] = std::move(data);
    }
}

bool ObjectInHandSceneObject::can_take() const
{
    // The result may be null, when there is no scene or it is of another kind, and is passed on as
    // it is.
    auto* owner = dynamic_cast<KelvaneSceneFace*>(scene());
    return is_action_active(can_take_packet_, owner);
}

bool ObjectInHandSceneObject::run_cant_take_actions()
{
    auto* owner = dynamic_cast<KelvaneSceneFace*>(scene());
    if (!owner)
        return false;
    // The actions run from a copy, because one of them may change the properties and so rewrite
    // the member during the dispatch.
    const ActionPackets run = cant_take_actions_;
    return dispatch_custom_actions(run, owner);
}

void ObjectInHandSceneObject::target_names(std::vector<std::string>& out) const
{
    out.clear();
    for (const auto& entry : targets_)
        out.push_back(entry.first);
}

bool ObjectInHandSceneObject::has_hint_action(const std::string& target)
{
    const auto found = targets_.find(target);
    if (found == targets_.end())
        return false;
    // The namespace is spelled out because this method's own name hides the free function.
    return kv_engine::has_hint_action(found->second->actions, dynamic_cast<KelvaneSceneFace*>(scene()));
}

bool ObjectInHandSceneObject::overlaps(const RenderableSceneObject& other) const
{
    return objects_overlap(*this, other, overlap_alpha, 1);
}

// Remembers the found object weakly per name, so repeated releases need no search and the cache
// does not keep a removed object alive.
std::shared_ptr<RenderableSceneObject> ObjectInHandSceneObject::target_object(const std::string& name)
{
    // Indexing adds an empty entry for a name not asked before; it locks to null and leads to the
    // search below.
    std::weak_ptr<RenderableSceneObject>& cached = target_cache_[name];
    std::shared_ptr<RenderableSceneObject> object = cached.lock();
    // A remembered object that left the scene is looked up again too.
    if (object && object->scene() != scene())
        object.reset();
    if (!object && scene()) {
        // A failed search stores null, so the name is searched again at the next call and an
        // object that appears later is found.
        object = std::dynamic_pointer_cast<RenderableSceneObject>(find_renderable_object(*scene(), name));
        cached = object;
    }
    return object;
}

// Runs in three steps: the top-most overlapped target, or the default record when nothing was hit,
// then any_click in both cases. With door at deep level 3 and lamp at 7 both overlapped, only the
// lamp's actions run, followed by those of any_click.
bool ObjectInHandSceneObject::use_on_objects()
{
    auto* owner = dynamic_cast<KelvaneSceneFace*>(scene());
    // Stands when nothing was hit and there is no default record: the object then leaves the hand.
    bool leaves = true;
    struct Candidate {
        std::shared_ptr<RenderableSceneObject> object;
        std::shared_ptr<ObjectData> data;
    };
    // Gathered with strong references before anything is dispatched, so actions that change the
    // scene or the targets cannot invalidate the list being walked.
    std::vector<Candidate> candidates;
    for (const auto& [name, data] : targets_) {
        std::shared_ptr<RenderableSceneObject> object = target_object(name);
        if (object && object.get() != this && object->shown())
            candidates.push_back({std::move(object), data});
    }
    // Sorted from low to high and walked from the back. Among equal levels the stable sort keeps
    // the map order, so the alphabetically last name wins.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.object->deep_level() < b.object->deep_level(); });
    bool hit = false;
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        if (!overlaps(*it->object))
            continue;
        const std::shared_ptr<ObjectData> data = it->data;
        // The action list is copied, and keep_in_hand is read after the dispatch, so a change the
        // actions make to this same record counts.
        if (owner)
            dispatch_custom_actions(ActionPackets(data->actions), owner);
        leaves = !data->keep_in_hand;
        hit = true;
        break;
    }
    if (!hit) {
        if (const auto found = targets_.find("default"); found != targets_.end()) {
            const std::shared_ptr<ObjectData> data = found->second;
            if (owner)
                dispatch_custom_actions(ActionPackets(data->actions), owner);
            leaves = !data->keep_in_hand;
        }
    }
    // Looked up only now, since the actions above may have rebuilt the map. Its keep_in_hand flag
    // is not consulted; it cannot change the result.
    if (const auto found = targets_.find("any_click"); found != targets_.end() && owner)
        dispatch_custom_actions(ActionPackets(found->second->actions), owner);
    return leaves;
}

const std::string& ObjectInHandSceneObject::cursor() const
{
    static const std::string normal = "normal";
    static const std::string dragging = "dragging";
    // Tested first, so an object whose conditions fail shows the plain cursor even while it is
    // carried.
    if (!can_take())
        return normal;
    if (state_ == in_hand_state() && dragging_cursor_exists(*this))
        return dragging;
    return MaterialSceneObject::cursor();
}

void ObjectInHandSceneObject::on_update(float elapsed)
{
    MaterialSceneObject::on_update(elapsed);
    if (!check_pending_)
        return;
    // Cleared before the check and whatever its outcome: the check is made at most once per
    // object, and switching place_back off later does not bring it back.
    check_pending_ = false;
    if (!place_back_ && design_mode())
        check_layering();
}

// Looks for the first renderable object on the same or a higher deep level. With this object at 5,
// another at 5 or 6 is reported and one at 4 is not.
void ObjectInHandSceneObject::check_layering()
{
    const logic::BaseScene* owner = scene();
    if (!owner)
        return;
    for (std::size_t i = 0; i < owner->object_count(); ++i) {
        auto* other = dynamic_cast<RenderableSceneObject*>(owner->object_at(i).get());
        if (!other || other == this || other->deep_level() < deep_level_)
            continue;
        // Another carried object that is not put back either is exempt from the warning.
        if (auto* carried = dynamic_cast<ObjectInHandSceneObject*>(other); carried && !carried->place_back())
            continue;
        // Tells the designer that the named object lies above the carried one, which could
        // therefore be dropped beneath it and become unreachable.
        const std::string text = "Объект: " + other->name() + " выше чем перемещаемый объект( " + name_ + " ).\n" +
                                 "есть возможность случайно безвозвратно переместить один объект под другой.";
        platform::message_box(nullptr, platform::utf16_from_utf8(text), u"Warning",
                              platform::MB_OK | platform::MB_ICONWARNING);
        // One warning is enough; further objects above this one are not listed.
        return;
    }
}

} // namespace talvo::kiln_game::kv_engine
