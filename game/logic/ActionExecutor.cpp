/*
 * Walks a list of action packets against a scene and sorts each into one of several fates:
 * skipped, stored for another scene, dispatched now, put on the scene's delayed list, or replaced
 * by its else list. The work sits in the template run, which calls itself for else lists; both
 * public overloads forward to it. ActionListSceneState keeps marks and delays, and its update
 * dispatches what has come due. StoredSceneActions files packets by scene name and feeds them back
 * through dispatch_custom_actions with a nonzero delay, so that they pass through the delayed
 * list.
 */
#include "game/logic/ActionExecutor.h"

#include <stdexcept>
#include <utility>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/BaseObjects.h"
#include "game/logic/Conditions.h"
#include "game/logic/DeveloperModules.h"
#include "game/logic/EngineFaces.h"
#include "game/logic/PropertyLevels.h"
#include "talvo/Exception.h"
#include "talvo/Profiler.h"
#include "talvo/io/Stream.h"
#include "talvo/properties/Holder.h"

namespace talvo::kiln_game::kv_engine {
namespace {

float delay_of(const NamedProperties& packet)
{
    std::string text;
    // A missing "action_delay" counts as 0, which run takes as "dispatch now".
    return packet.get_string("action_delay", text) ? talvo::properties::text_to_float(text) : 0.0f;
}

template <class List>
void check_room(const List& list)
{
    // Checked before the push, so a full list is left unchanged when this throws.
    if (list.size() >= list.max_size())
        throw std::length_error("list<T> too long");
}

KelvaneGameFace& game_of(KelvaneSceneFace& scene)
{
    // The cast gives null both for a scene without a game and for a game of another type, so both
    // end in the exception.
    auto* game = dynamic_cast<KelvaneGameFace*>(scene.game());
    if (!game)
        talvo::throw_logic_error(TALVO_SOURCE_LOCATION,
                                 ("The scene '" + scene.name() + "' is in no game that keeps packets").c_str());
    return *game;
}

// The else list of a packet whose conditions failed, read afresh from the
// property tree; nothing without "prop_base" or "property_manager_id".
template <class Packets>
bool read_else_actions(const NamedProperties& packet, Packets& output)
{
    std::string prop_base;
    std::string manager_id;
    if (!packet.get_string("prop_base", prop_base) || !packet.get_string("property_manager_id", manager_id))
        return false;
    const std::string else_id = prop_base + "/else_actions";
    PropertyManagerSelecterFace* selecter = property_manager_selecter();
    talvo::properties::PropertyHolder holder(selecter ? selecter->find_property_manager(manager_id) : nullptr, else_id);
    enum_actions(holder.get_string("actions", ""), else_id, manager_id, output);
    return true;
}

template <class Packets>
bool run(const Packets& packets, KelvaneSceneFace* scene)
{
    // A template over the container, so that an else list is read into the same kind of container
    // as its parent and can go through this function again, nested else lists included.
    talvo::ProfileBlock block("dispatch_custom_actions");
    ActionDispatcher& dispatcher = logic::game_object_dispatcher(*scene);
    bool result = false;
    for (const std::shared_ptr<NamedProperties>& held : packets) {
        const NamedProperties& packet = *held;
        std::string text;
        // A packet without "active" is on; with it, the exact text "true" is required, so "1" or
        // "True" switches the packet off.
        if (packet.get_string("active", text) && text != "true")
            continue;
        // A missing or empty "scene_name" binds the packet to no scene, and it runs here. A stored
        // packet leaves the result as it was, and its conditions are not tested until its own
        // scene runs it.
        if (packet.get_string("scene_name", text) && !text.empty() && text != scene->name()) {
            game_of(*scene).store_scene_action(held);
            continue;
        }
        if (is_action_active(packet, scene)) {
            // The mark is set after the conditions passed, so a failed condition does not use up
            // the single run. It is also set before the delay is looked at: a delayed packet
            // counts as executed from the moment it is scheduled, and a second run does not
            // schedule it again.
            bool once = false;
            packet.get_bool("execute_once", once);
            if (once && !scene->mark_executed_once(packet))
                continue;
            if (ActionsDebugger* debugger = ActionsDebugger::instance())
                debugger->report_action(packet);
            const float delay = delay_of(packet);
            // Compared with 0 rather than tested for being positive: a negative delay also goes to
            // the list and fires at the next update. run_stored_scene_actions relies on this with
            // its -1.
            if (delay != 0.0f) {
                scene->add_delayed_action(packet, delay);
            } else {
                const ActionPacket record(packet);
                dispatcher.dispatch(record);
            }
            result = true;
        } else {
            talvo::ProfileBlock else_block("dispatch_custom_actions::else_actions");
            Packets else_packets;
            // The else list's result replaces the one gathered so far. If the first packet
            // dispatched (true) and the second fails its conditions with an else list whose
            // packets are all inactive, the result becomes false; an empty else list would have
            // left it true.
            if (read_else_actions(packet, else_packets) && !else_packets.empty())
                result = run(else_packets, scene);
        }
    }
    return result;
}

template <class Count>
bool read_count(io::IStream& stream, Count& count, std::uint64_t least_bytes)
{
    std::uint32_t value = 0;
    if (!stream.read_uint32(value))
        return false;
    // A count that the bytes left cannot hold fails at once.
    const std::int64_t here = stream.tellg();
    // The product is taken in 64 bits, so a large count cannot wrap round. With 60 bytes left and
    // 16 per entry, a count of 5 needs 80 and fails, while 3 needs 48 and passes. A stream that
    // reports a negative position skips the check.
    if (here >= 0 && stream.seekg(0, std::ios_base::end)) {
        const std::int64_t end = stream.tellg();
        // Back to the first entry before anything else, since the caller goes on reading from
        // here.
        stream.seekg(here);
        if (end >= here && value * least_bytes > static_cast<std::uint64_t>(end - here)) {
            stream.fail_();
            return false;
        }
    }
    count = value;
    return true;
}

} // namespace

ActionPacket::ActionPacket(const NamedProperties& packet) : BaseAction(actions::custom_action), packet(packet) {}

bool dispatch_custom_actions(const ActionPackets& packets, KelvaneSceneFace* scene) { return run(packets, scene); }

bool dispatch_custom_actions(const ActionPacketList& packets, KelvaneSceneFace* scene) { return run(packets, scene); }

// The defaults for a scene that does not override them: those whose loss would change which
// actions run throw, while level changes and events are quietly ignored.
bool KelvaneSceneFace::mark_executed_once(const NamedProperties&)
{
    talvo::throw_logic_error(TALVO_SOURCE_LOCATION, ("The scene '" + name() + "' keeps no once-only marks").c_str());
}

void KelvaneSceneFace::add_delayed_action(const NamedProperties&, float)
{
    talvo::throw_logic_error(TALVO_SOURCE_LOCATION, ("The scene '" + name() + "' keeps no delayed actions").c_str());
}

void KelvaneSceneFace::object_deep_level_changed(const logic::BaseSceneObject*) {}

const std::shared_ptr<logic::BaseInputHandler>& KelvaneSceneFace::input_handler() const noexcept
{
    // A reference is returned, so the empty pointer has to outlive the call.
    static const std::shared_ptr<logic::BaseInputHandler> none;
    return none;
}

KVDialogManagerFace& KelvaneSceneFace::dialog_manager() const
{
    talvo::throw_logic_error(TALVO_SOURCE_LOCATION, ("The scene '" + name() + "' has no dialog manager").c_str());
}

// Goes with the empty add_event below: without an override, an event that was added is still
// reported as absent.
bool KelvaneSceneFace::has_event(const std::string&) const { return false; }

void KelvaneSceneFace::add_event(const std::string&) {}

void KelvaneSceneFace::remove_event(const std::string&) {}

void KelvaneGameFace::store_scene_action(const std::shared_ptr<NamedProperties>&)
{
    talvo::throw_logic_error(TALVO_SOURCE_LOCATION, "The game keeps no packets for other scenes");
}

// ActionListSceneState -----------------------------------------------------

bool ActionListSceneState::mark_executed_once(const NamedProperties& packet)
{
    std::string prop_base;
    // The insertion reports true for the first packet with a given "prop_base" and false for a
    // repeat. run skips the packet on false, which includes a packet without "prop_base".
    return packet.get_string("prop_base", prop_base) && executed_once_.insert(prop_base).second;
}

bool ActionListSceneState::was_executed_once(const NamedProperties& packet) const
{
    std::string prop_base;
    return packet.get_string("prop_base", prop_base) && executed_once_.count(prop_base) != 0;
}

void ActionListSceneState::add_delayed_action(const NamedProperties& packet, float delay)
{
    check_room(delayed_);
    delayed_.push_back({delay, packet});
}

void ActionListSceneState::update(float seconds, ActionDispatcher& dispatcher)
{
    // Only the entries present now count down: a packet that a listener
    // schedules meanwhile is appended behind them and waits its whole delay
    // from the next update on.
    std::size_t present = delayed_.size();
    // With delays 0.5 and 2.0 and a step of 0.5, the first reaches 0 and is dispatched, the second
    // stays with 1.5. A std::list keeps its iterators valid when entries are appended, so the loop
    // goes on correctly after a listener schedules more.
    for (auto entry = delayed_.begin(); present > 0 && entry != delayed_.end(); --present) {
        entry->delay -= seconds;
        if (entry->delay > 0.0f) {
            ++entry;
            continue;
        }
        // Out of the list first: a listener may add delayed packets.
        const NamedProperties packet = std::move(entry->packet);
        entry = delayed_.erase(entry);
        dispatcher.dispatch(ActionPacket(packet));
    }
}

std::vector<NamedProperties> ActionListSceneState::take_delayed_actions(const std::set<std::string>& kinds)
{
    std::vector<NamedProperties> taken;
    for (auto entry = delayed_.begin(); entry != delayed_.end();) {
        // The packet's name is its kind here. The order of the remaining entries matters, because
        // update dispatches in list order.
        if (kinds.count(entry->packet.name()) == 0) {
            ++entry;
            continue;
        }
        taken.push_back(std::move(entry->packet));
        entry = delayed_.erase(entry);
    }
    return taken;
}

void ActionListSceneState::save(io::OStream& stream) const
{
    // load reads the same sequence, so a change to the order or the fields here has to be made
    // there too. The set is written in sorted order, whatever order the marks were made in.
    stream.write_uint32(static_cast<std::uint32_t>(executed_once_.size()));
    for (const std::string& prop_base : executed_once_)
        stream.write_string(prop_base);
    stream.write_uint32(static_cast<std::uint32_t>(delayed_.size()));
    for (const Delayed& entry : delayed_) {
        stream.write_value(entry.delay);
        NamedProperties::write(stream, entry.packet);
    }
}

void ActionListSceneState::load(io::IStream& stream)
{
    // The old state goes before the first read, so a failure leaves just the entries read up to
    // that point, not a mix with earlier ones.
    executed_once_.clear();
    delayed_.clear();
    std::uint32_t count = 0;
    if (!read_count(stream, count, 4))
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string prop_base;
        if (!stream.read_string(prop_base))
            return;
        executed_once_.insert(std::move(prop_base));
    }
    // A delay, a version word, a name and a parameter count at least.
    if (!read_count(stream, count, 16))
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        Delayed entry;
        if (!stream.read_value(entry.delay))
            return;
        NamedProperties::read(stream, entry.packet);
        // Tested before the append, so a packet cut off midway does not enter the list.
        if (stream.bad())
            return;
        delayed_.push_back(std::move(entry));
    }
}

// StoredSceneActions -------------------------------------------------------

void StoredSceneActions::store_scene_action(const std::shared_ptr<NamedProperties>& packet)
{
    std::string scene_name;
    if (!packet || !packet->get_string("scene_name", scene_name) || scene_name.empty())
        return;
    // Creates the list when this is the first packet for that scene.
    ActionPacketList& list = stored_[scene_name];
    check_room(list);
    list.push_back(packet);
}

bool StoredSceneActions::run_stored_scene_actions(KelvaneSceneFace* scene)
{
    const auto found = stored_.find(scene->name());
    if (found == stored_.end())
        return false;
    // Taken out first: running may store packets again.
    ActionPacketList packets = std::move(found->second);
    stored_.erase(found);
    // This changes the shared packet itself, not a copy. A packet with a delay of 3 keeps it; one
    // with 0 gets -1, so run puts it on the delayed list instead of dispatching it during this
    // call.
    for (const std::shared_ptr<NamedProperties>& packet : packets)
        if (delay_of(*packet) == 0.0f)
            packet->set_float("action_delay", -1.0f);
    dispatch_custom_actions(packets, scene);
    // Tells that packets were waiting, not that one of them ran; the result of the run is dropped.
    return true;
}

} // namespace talvo::kiln_game::kv_engine
