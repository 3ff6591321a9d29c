/*
 * Waits in a scene until a matching packet sets fired_ or the conditions hold, then dispatches the
 * stored actions and removes itself. Attaching reads both lists from the properties and starts
 * listening; the firing itself happens in on_update. Only the name and the flag are saved, so
 * name_ must be set before attaching, as the property paths are built from it.
 */
#include "game/world/services/TriggerSceneObject.h"

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/BaseGame.h"
#include "game/logic/Conditions.h"
#include "game/world/services/ServiceStreams.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueUpdaters.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// Finds the scene's own shared pointer to the object by comparing addresses; null when the object
// has no scene or is not in its list.
std::shared_ptr<logic::BaseSceneObject> shared_self(const logic::BaseSceneObject& object)
{
    const logic::BaseScene* scene = object.scene();
    if (!scene)
        return nullptr;
    for (std::size_t i = 0; i < scene->object_count(); ++i)
        if (scene->object_at(i).get() == &object)
            return scene->object_at(i);
    return nullptr;
}

} // namespace

TriggerSceneObject::TriggerSceneObject() = default;

TriggerSceneObject::TriggerSceneObject(std::string name) : name_(std::move(name)) {}

TriggerSceneObject::~TriggerSceneObject() = default;

void TriggerSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(record_version);
    stream.write_string(name_);
    service_io::write_byte(stream, fired_);
}

void TriggerSceneObject::load(talvo::io::IStream& stream)
{
    const auto version = service_io::read<std::int32_t>(stream);
    name_ = service_io::read_string(stream);
    // A version-0 record ends after the name: the version test comes first so that no byte of the
    // data behind it is consumed.
    fired_ = version > 0 && service_io::read_byte(stream);
}

void TriggerSceneObject::on_game_attached()
{
    const logic::BaseScene* scene = this->scene();
    const std::string manager = scene ? scene->name() : std::string();
    // For scene "hall" and trigger "door" the actions node is
    // "root/scenes/hall/triggers/door/actions".
    const std::string node = "root/scenes/" + manager + "/triggers/" + name_;
    using TextUpdater = properties::PropertyValueUpdater<const std::string&>;
    // The holder is stored in the member before the value is read, because read_actions takes its
    // ids from there and clears the list when it is null.
    actions_holder_ = std::make_shared<kiln::KilnPropertyHolder>(node + "/actions", manager);
    actions_holder_->get_string("actions", "",
                                std::make_shared<TextUpdater>([this](const std::string& v) { read_actions(v); }));
    conditions_holder_ = std::make_shared<kiln::KilnPropertyHolder>(node + "/conditions", manager);
    conditions_holder_->get_string("conditions", "",
                                   std::make_shared<TextUpdater>([this](const std::string& v) { read_conditions(v); }));
    // The handler captures this, so the registrator is dropped again on detaching.
    registrator_ = std::make_shared<logic::PacketActionRegistrator>(&logic::scene_object_dispatcher(*this));
    registrator_->add(actions::custom_action, [this](const logic::BaseAction& action) { on_action(action); });
}

void TriggerSceneObject::on_game_detached()
{
    actions_.clear();
    actions_holder_.reset();
    conditions_holder_.reset();
    registrator_.reset();
}

void TriggerSceneObject::read_actions(const std::string& value)
{
    // An empty list needs no reader.
    if (value.empty() || !actions_holder_) {
        actions_.clear();
        return;
    }
    enum_actions(value, actions_holder_->id(), actions_holder_->property_manager_id(), actions_);
}

void TriggerSceneObject::read_conditions(const std::string& value)
{
    // Starts from a fresh set so that nothing of the former value remains. The text is only stored
    // here; on_update has it evaluated each time.
    condition_ = NamedProperties("condition");
    condition_.set_string_unchecked("conditions", value);
    condition_.set_string_unchecked("conditions_prop_base", conditions_holder_ ? conditions_holder_->id() : "");
    condition_.set_string_unchecked("property_manager_id", scene() ? scene()->name() : "");
}

void TriggerSceneObject::on_action(const logic::BaseAction& action)
{
    // The cast below relies on this check: only actions with the custom key are treated as
    // packets.
    if (action.key() != actions::custom_action)
        return;
    const NamedProperties& packet = static_cast<const ActionPacket&>(action).packet;
    std::string name;
    // Only the flag is set, so the actions run at the next update and not in the middle of this
    // dispatch. A packet without a "name" is ignored.
    if (packet.name() == "do_trigger" && packet.get_string("name", name) && name == name_)
        fired_ = true;
}

void TriggerSceneObject::on_update(float)
{
    auto* scene = dynamic_cast<KelvaneSceneFace*>(this->scene());
    // Without a scene of this kind nothing runs, and a set flag waits for a later update.
    if (!scene)
        return;
    // The flag is tested first: a fired trigger runs whether or not its conditions hold.
    if (!fired_ && !is_action_active(condition_, scene))
        return;
    // An action may remove the trigger and clear its lists: both stay
    // alive until the run is over.
    const std::shared_ptr<logic::BaseSceneObject> self = shared_self(*this);
    const ActionPacketList run = actions_;
    // With no actions stored, the trigger still leaves the scene below.
    if (!run.empty())
        dispatch_custom_actions(run, scene);
    // The scene is asked for again, since one of the actions may already have taken the trigger
    // out of it.
    if (this->scene())
        this->scene()->remove_object(this);
}

} // namespace talvo::kiln_game::kv_engine
