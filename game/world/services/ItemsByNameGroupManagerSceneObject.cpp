/*
 * Counts taken items per group against a needed number and dispatches a group's action list when
 * the count reaches it. Actions from the dispatcher enter at on_action, which raises a count,
 * enables a group or moves items to another group. The enabled, collected and completed groups are
 * saved, while the needed numbers and action lists are derived by rebuild() from the scene's
 * objects and the properties. Completion is tested when an item is taken, so rebuild() by itself
 * starts no actions.
 */
#include "game/world/services/ItemsByNameGroupManagerSceneObject.h"

#include <vector>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/PropertyPaths.h"
#include "game/world/scene/SceneServices.h"
#include "game/world/services/ServiceStreams.h"
#include "platform/posix/utf.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "studio/kiln/ListText.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "talvo/Text.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// Goes through wide characters, each passed on as one code point. Where wchar_t has 32 bits, a
// character above U+FFFF is a single step of this loop but takes two UTF-16 units.
std::u16string utf16(const std::string& text)
{
    std::u16string out;
    for (wchar_t c : talvo::to_wstring(text))
        platform::append_utf16(out, static_cast<char32_t>(c));
    return out;
}

void warn(const std::string& text)
{
    platform::message_box(nullptr, utf16(text), u"Warning", platform::MB_OK | platform::MB_ICONINFORMATION);
}

// Scene "attic" and group "keys" give "root/scenes/attic/collect_in_groups/by_name/keys", the node
// whose "need_objects" is read.
std::string group_path(const std::string& scene, const std::string& group)
{
    return "root/scenes/" + scene + "/collect_in_groups/by_name/" + group;
}

// The count goes first, as read_names expects. A set iterates in sorted order, so equal sets are
// written alike whatever the order of insertion.
void write_names(talvo::io::OStream& stream, const std::set<std::string>& names)
{
    stream.write_uint32(static_cast<std::uint32_t>(names.size()));
    for (const std::string& name : names)
        stream.write_string(name);
}

std::set<std::string> read_names(talvo::io::IStream& stream)
{
    std::set<std::string> names;
    for (std::uint32_t n = service_io::read_count(stream, 4); n > 0; --n)
        names.insert(service_io::read_string(stream));
    return names;
}

} // namespace

ItemsByNameGroupManagerSceneObject::ItemsByNameGroupManagerSceneObject() = default;

ItemsByNameGroupManagerSceneObject::~ItemsByNameGroupManagerSceneObject() = default;

void ItemsByNameGroupManagerSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    write_names(stream, enabled_groups_);
    stream.write_uint32(static_cast<std::uint32_t>(collected_.size()));
    for (const auto& [group, count] : collected_) {
        stream.write_string(group);
        stream.write_value(count);
    }
    write_names(stream, completed_groups_);
}

void ItemsByNameGroupManagerSceneObject::load(talvo::io::IStream& stream)
{
    service_io::read<std::int32_t>(stream);
    std::set<std::string> enabled = read_names(stream);
    std::map<std::string, std::int32_t> collected;
    // An entry here is a name followed by a 32-bit number, hence 8 where a bare name passes 4.
    for (std::uint32_t n = service_io::read_count(stream, 8); n > 0; --n) {
        std::string group = service_io::read_string(stream);
        collected[std::move(group)] = service_io::read<std::int32_t>(stream);
    }
    std::set<std::string> completed = read_names(stream);
    // Members change only after the whole record has been read, so a throw on a damaged one leaves
    // the earlier state intact.
    enabled_groups_ = std::move(enabled);
    collected_ = std::move(collected);
    completed_groups_ = std::move(completed);
    // The needed numbers depend on the collected counts just replaced, so the next update has to
    // derive them again.
    groups_built_ = false;
}

// A group without a needed number has no item left in the scene at the last rebuild; it counts as
// collected if at least one of its items was ever taken. Otherwise the counts decide: 2 taken of 3
// needed is false, 3 of 3 is true.
bool ItemsByNameGroupManagerSceneObject::group_collected(const std::string& group) const
{
    const auto needed = needed_.find(group);
    const auto collected = collected_.find(group);
    if (needed == needed_.end())
        return collected != collected_.end();
    if (collected == collected_.end())
        return false;
    return needed->second <= collected->second;
}

std::int32_t ItemsByNameGroupManagerSceneObject::needed_count(const std::string& group) const
{
    const auto found = needed_.find(group);
    return found == needed_.end() ? 0 : found->second;
}

std::int32_t ItemsByNameGroupManagerSceneObject::collected_count(const std::string& group) const
{
    const auto found = collected_.find(group);
    return found == collected_.end() ? 0 : found->second;
}

void ItemsByNameGroupManagerSceneObject::on_game_attached()
{
    groups_built_ = false;
    registrator_ = std::make_shared<logic::PacketActionRegistrator>(&logic::scene_object_dispatcher(*this));
    registrator_->add(actions::custom_action, [this](const logic::BaseAction& action) { on_action(action); });
    registrator_->add(actions::take_object_by_name, [this](const logic::BaseAction& action) { on_action(action); });
}

// Drops only what rebuild() can derive again. The enabled, collected and completed groups stay, so
// a later attach continues from them.
void ItemsByNameGroupManagerSceneObject::on_game_detached()
{
    needed_.clear();
    group_actions_.clear();
    groups_built_ = false;
    registrator_.reset();
}

void ItemsByNameGroupManagerSceneObject::on_update(float)
{
    if (groups_built_)
        return;
    // Set before the work, so a rebuild that throws is not tried again at every update.
    groups_built_ = true;
    rebuild();
}

// Can run at any time, also in the middle of a group's actions through change_group. Without a
// scene no group is found, and both the needed numbers and the action records end up empty.
void ItemsByNameGroupManagerSceneObject::rebuild()
{
    needed_.clear();
    const logic::BaseScene* scene = this->scene();
    const std::string scene_name = scene ? scene->name() : std::string();
    if (scene)
        for (std::size_t i = 0; i < scene->object_count(); ++i)
            if (const auto* item = dynamic_cast<const ItemByNameGroupFace*>(scene->object_at(i).get()))
                ++needed_[item->group()];
    for (auto& [group, needed] : needed_) {
        kiln::KilnPropertyHolder holder(group_path(scene_name, group), scene_name);
        const int need_objects = holder.get_int("need_objects", 0);
        // A positive "need_objects" sets the goal directly unless whole groups are demanded: with
        // 5 items and a value of 2, the second take completes the group. With the value 0, 2 items
        // still in the scene and 1 already taken give 2 + 1 = 3.
        if (!collect_whole_group() && need_objects > 0) {
            needed = need_objects;
        } else if (const auto collected = collected_.find(group); collected != collected_.end()) {
            // Taken items have left the scene: the whole group is needed.
            needed += collected->second;
        }
    }
    // Records are replaced, not updated. One that take() is still running from survives through
    // its own shared pointer.
    group_actions_.clear();
    using TextUpdater = properties::PropertyValueUpdater<const std::string&>;
    for (const auto& [group, needed] : needed_) {
        auto record = std::make_shared<ActionsProp>();
        record->holder = std::make_shared<kiln::KilnPropertyHolder>(
            scene_stored_actions_path(scene_name) + "/on_group_complete/" + group, scene_name);
        // The record owns the holder that receives the updater, so the lambda gets a plain
        // pointer; a shared one could make the record keep itself alive.
        ActionsProp* target = record.get();
        // The returned text is not used: the list reaches the record through the updater, which
        // calls read_actions.
        record->holder->get_string("actions", "", std::make_shared<TextUpdater>([this, target](const std::string& value) {
                                       read_actions(value, *target);
                                   }));
        group_actions_[group] = record;
    }
    // The check reports through message boxes, so it is kept to design mode, where it runs after
    // each rebuild.
    if (design_mode())
        check_multi_items();
}

// Warns of two settings: a multi-part item in a group with a partial goal, and a part inside such
// an item whose own group is enabled. It only reports and changes neither the items nor the
// groups.
void ItemsByNameGroupManagerSceneObject::check_multi_items()
{
    const logic::BaseScene* scene = this->scene();
    if (!scene)
        return;
    for (std::size_t i = 0; i < scene->object_count(); ++i) {
        const logic::BaseSceneObject* object = scene->object_at(i).get();
        const auto* multi = dynamic_cast<const MultiItemByNameSceneObjectFace*>(object);
        const auto* multi_item = dynamic_cast<const ItemByNameGroupFace*>(object);
        const auto* named = dynamic_cast<const RenderableSceneObjectFace*>(object);
        if (!multi || !multi_item || !named)
            continue;
        kiln::KilnPropertyHolder holder(group_path(scene->name(), multi_item->group()), scene->name());
        if (holder.get_int("need_objects", 0) != 0)
            warn("Multi item group must be whole collected.\nMulti item name - " + named->name() + "\nGroup name - " +
                 multi_item->group());
        for (const std::weak_ptr<logic::BaseSceneObject>& weak : multi->parts()) {
            // A part that is gone gives a null pointer, the casts below then give null too, and
            // the part is skipped.
            const auto part = weak.lock();
            const auto* part_item = dynamic_cast<const ItemByNameGroupFace*>(part.get());
            const auto* part_named = dynamic_cast<const RenderableSceneObjectFace*>(part.get());
            if (part_item && part_named && group_enabled(part_item->group()))
                warn("Nested multi item object group can't be enabled.\nNested Object name - " + part_named->name() +
                     "\nNested Object group - " + part_item->group() + "\nOwner multi item name - " + named->name());
        }
    }
}

// Called with the property's text for one group. Empty text clears the list, so actions read
// earlier do not stay behind and take() finds nothing to run.
void ItemsByNameGroupManagerSceneObject::read_actions(const std::string& value, ActionsProp& record)
{
    // An empty list needs no reader.
    if (value.empty() || !record.holder) {
        record.actions.clear();
        return;
    }
    enum_actions(value, record.holder->id(), record.holder->property_manager_id(), record.actions);
}

void ItemsByNameGroupManagerSceneObject::on_action(const logic::BaseAction& action)
{
    // The key decides the type: the static casts below are unchecked, so each must stay behind its
    // own key test.
    if (action.key() == actions::take_object_by_name) {
        const auto& taken = static_cast<const logic::ObjectAction&>(action);
        if (const auto* item = dynamic_cast<const ItemByNameGroupFace*>(taken.object.get()))
            take(*item);
        return;
    }
    if (action.key() != actions::custom_action)
        return;
    const NamedProperties& packet = static_cast<const ActionPacket&>(action).packet;
    if (packet.name() == "enable_group") {
        std::string name;
        if (packet.get_string("name", name))
            enabled_groups_.insert(name);
    } else if (packet.name() == "item_by_name_change_group") {
        change_group(packet);
    }
}

// Counts one taken item and, the first time the group reaches its goal, runs its actions. With 3
// needed, the third take runs them; a fourth still raises the count but stops at the completed
// set.
void ItemsByNameGroupManagerSceneObject::take(const ItemByNameGroupFace& item)
{
    // A copy, because the actions run below may move this very item to another group and change
    // the text behind the reference.
    const std::string group = item.group();
    ++collected_[group];
    if (!group_collected(group) || completed_groups_.count(group) != 0)
        return;
    // Held for the whole run: an action that moves items rebuilds the
    // groups meanwhile.
    std::shared_ptr<ActionsProp> record;
    if (const auto found = group_actions_.find(group); found != group_actions_.end())
        record = found->second;
    // Marked before the actions run, so a take of the same group that they cause does not start
    // them again. A group without actions is marked as well.
    completed_groups_.insert(group);
    auto* scene = dynamic_cast<KelvaneSceneFace*>(this->scene());
    if (record && scene && !record->actions.empty()) {
        // The list is copied because the property updater can rewrite the record's own list while
        // the actions run.
        const ActionPackets run = record->actions;
        dispatch_custom_actions(run, scene);
    }
}

// Moves the named items to one group. For each name the first matching object in scene order is
// changed and the search stops, so a second object of that name keeps its group. Names that match
// nothing are passed over.
void ItemsByNameGroupManagerSceneObject::change_group(const NamedProperties& packet)
{
    std::string items;
    std::string group;
    if (!packet.get_string("items", items) || !packet.get_string("group_name", group))
        return;
    logic::BaseScene* scene = this->scene();
    if (!scene)
        return;
    std::vector<std::string> names;
    kiln::split_list(names, items);
    bool changed = false;
    for (const std::string& name : names) {
        for (std::size_t i = 0; i < scene->object_count(); ++i) {
            logic::BaseSceneObject* object = scene->object_at(i).get();
            auto* item = dynamic_cast<ItemByNameGroupFace*>(object);
            const auto* named = dynamic_cast<const ItemByNameSceneObjectFace*>(object);
            if (item && named && named->name() == name) {
                item->set_group(group);
                changed = true;
                break;
            }
        }
    }
    // Once after all names, since each rebuild walks the whole scene and reads every group's
    // properties again.
    if (changed)
        rebuild();
}

} // namespace talvo::kiln_game::kv_engine
