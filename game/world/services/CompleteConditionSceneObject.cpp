/*
 * Collects completion keys as they arrive and handles them in the update, so stored actions run
 * from on_update and not from inside the dispatch that delivered the key. Attaching loads an
 * action list for each required key and registers a listener; on_action notes an arrival, and
 * on_update runs that key's list and strikes the key off. The required keys must be in place
 * before attaching, because add_key neither loads actions nor listens.
 */
#include "game/world/services/CompleteConditionSceneObject.h"

#include <algorithm>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/EngineFaces.h"
#include "game/logic/PropertyPaths.h"
#include "game/world/services/ServiceStreams.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueUpdaters.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// A version word and a name length.
constexpr std::uint32_t min_key_bytes = 8;

void write_keys(talvo::io::OStream& stream, const std::vector<logic::ActionKey>& keys, bool long_form)
{
    if (long_form)
        stream.write_uint32(talvo::io::long_count_escape);
    stream.write_uint32(static_cast<std::uint32_t>(keys.size()));
    for (const logic::ActionKey& key : keys)
        logic::write_action_key(stream, key);
}

// The keys; long_form tells whether the count came in its long form.
std::vector<logic::ActionKey> read_keys(talvo::io::IStream& stream, bool& long_form)
{
    std::uint32_t count = service_io::read<std::uint32_t>(stream);
    long_form = count == talvo::io::long_count_escape;
    if (long_form)
        count = service_io::read<std::uint32_t>(stream);
    // The count is checked against the stream before any key is read: at 8 bytes a key at least, a
    // count of 3 needs 24 bytes.
    if (count != 0 && logic::detail::room_for(stream, count, min_key_bytes) < 0)
        service_io::check(stream);
    std::vector<logic::ActionKey> keys;
    for (; count > 0; --count) {
        logic::ActionKey key;
        logic::read_action_key(stream, key);
        // Checked after every key, so a record cut short does not add a half-read key.
        service_io::check(stream);
        keys.push_back(key);
    }
    return keys;
}

} // namespace

CompleteConditionSceneObject::CompleteConditionSceneObject() = default;

CompleteConditionSceneObject::~CompleteConditionSceneObject() = default;

void CompleteConditionSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    // The completed mark is written only with both lists empty, so it never stands before actual
    // keys.
    write_keys(stream, required_keys_, completed_ && required_keys_.empty() && arrived_keys_.empty());
    write_keys(stream, arrived_keys_, false);
}

void CompleteConditionSceneObject::load(talvo::io::IStream& stream)
{
    service_io::read<std::int32_t>(stream);
    bool completed = false;
    std::vector<logic::ActionKey> required = read_keys(stream, completed);
    // Only the first list's form carries the completed mark; the form of the second is read and
    // ignored.
    bool unused = false;
    std::vector<logic::ActionKey> arrived = read_keys(stream, unused);
    // Assigned only after both lists have been read, so a throw above leaves the object as it was.
    required_keys_ = std::move(required);
    arrived_keys_ = std::move(arrived);
    completed_ = completed && required_keys_.empty() && arrived_keys_.empty();
}

void CompleteConditionSceneObject::on_game_attached()
{
    registrator_ = std::make_shared<logic::PacketActionRegistrator>(&logic::scene_object_dispatcher(*this));
    complete_actions_.clear();
    const std::string scene_name = scene() ? scene()->name() : std::string();
    using TextUpdater = properties::PropertyValueUpdater<const std::string&>;
    for (const logic::ActionKey& key : required_keys_) {
        auto data = std::make_shared<CompleteActionsData>();
        data->holder =
            std::make_shared<kiln::KilnPropertyHolder>(scene_stored_actions_path(scene_name) + "/" + key.name(), scene_name);
        // A raw pointer on purpose: data owns the holder and the holder is given this updater, so
        // a shared pointer captured here would close a cycle.
        CompleteActionsData* target = data.get();
        // The returned text is not used; data->actions is filled only when the updater calls
        // read_actions.
        data->holder->get_string("actions", "", std::make_shared<TextUpdater>([this, target](const std::string& value) {
                                     read_actions(value, *target);
                                 }));
        complete_actions_[key] = data;
        registrator_->add(key, [this](const logic::BaseAction& action) { on_action(action); });
    }
}

void CompleteConditionSceneObject::on_game_detached()
{
    complete_actions_.clear();
    registrator_.reset();
}

void CompleteConditionSceneObject::read_actions(const std::string& value, CompleteActionsData& data)
{
    // An empty list needs no reader.
    if (value.empty() || !data.holder) {
        data.actions.clear();
        return;
    }
    enum_actions(value, data.holder->id(), data.holder->property_manager_id(), data.actions);
}

void CompleteConditionSceneObject::on_action(const logic::BaseAction& action)
{
    const logic::ActionKey key = action.key();
    if (std::find(required_keys_.begin(), required_keys_.end(), key) == required_keys_.end())
        return;
    // A key that arrives twice before an update is recorded once and its actions run once.
    if (std::find(arrived_keys_.begin(), arrived_keys_.end(), key) != arrived_keys_.end())
        return;
    arrived_keys_.push_back(key);
}

void CompleteConditionSceneObject::on_update(float)
{
    auto* scene = dynamic_cast<KelvaneSceneFace*>(this->scene());
    if (!scene)
        return;
    // Completion is tested only in an update that finds nothing arrived. If the last key arrives
    // now, the next update runs its actions and strikes it off, and the one after that sends
    // scene_complete.
    if (arrived_keys_.empty()) {
        if (!completed_ && required_keys_.empty()) {
            // Set before the dispatch, so an update entered from a handler cannot send it again.
            completed_ = true;
            logic::game_object_dispatcher(*scene).dispatch(logic::ObjectPointerAction(actions::scene_complete, scene));
        }
        return;
    }
    // Keys that arrive while these run wait for the next update.
    const std::vector<logic::ActionKey> arrived = std::move(arrived_keys_);
    arrived_keys_.clear();
    for (const logic::ActionKey& key : arrived) {
        // A key struck off meanwhile (it arrived again during its own run) runs nothing.
        if (std::find(required_keys_.begin(), required_keys_.end(), key) == required_keys_.end())
            continue;
        // Held for the run: a stored action may rebuild the lists.
        std::shared_ptr<CompleteActionsData> data;
        if (const auto found = complete_actions_.find(key); found != complete_actions_.end())
            data = found->second;
        if (data && !data->actions.empty()) {
            // Copied because read_actions can rewrite data->actions while the packets are being
            // run.
            const ActionPackets run = data->actions;
            dispatch_custom_actions(run, scene);
        }
        // Searched again since the actions just run may have changed the list. One entry is
        // erased, so a key required twice must arrive in two separate rounds.
        if (const auto required = std::find(required_keys_.begin(), required_keys_.end(), key);
            required != required_keys_.end())
            required_keys_.erase(required);
    }
}

} // namespace talvo::kiln_game::kv_engine
