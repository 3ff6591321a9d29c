/*
 * Keeps the names of active tasks in activation order and of completed ones in a set, and moves
 * names between them as custom action packets arrive. Attaching registers the packet handler and
 * builds the panel, which is told of each change through mark_changed and reads the lists back
 * from this object. The hidden flag records whether the panel is left out of the interface, and it
 * decides at attach time whether the panel is placed. A hint request takes its own path: it checks
 * the charge, reads the task's node in the current scene, runs the actions found there and then
 * spends the charge.
 */
#include "game/engine/interface/TasksGameObject.h"

#include <algorithm>
#include <cstdint>

#include "game/engine/interface/HintCharge.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionLists.h"
#include "game/logic/ActionQueries.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/world/common/InterfaceParts.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln_gui/controls/Control.h"
#include "talvo/io/Containers.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {
namespace {

void run_on(const std::shared_ptr<KelvaneSceneFace>& scene, const ActionPackets& packets)
{
    dispatch_custom_actions(packets, scene.get());
}

} // namespace

TasksGameObject::TasksGameObject() : panel_hidden_(!read_enabled_interface_modes("tasks")) {}

TasksGameObject::~TasksGameObject() = default;

void TasksGameObject::save(talvo::io::OStream& stream) const
{
    stream.write_uint32(0);
    talvo::io::write_strings(stream, active_tasks_);
    talvo::io::write_string_set(stream, completed_tasks_);
    stream.write_value(panel_hidden_);
}

void TasksGameObject::load(talvo::io::IStream& stream)
{
    std::uint32_t version = 0;
    stream.read_uint32(version);
    // If either list fails to read, the hidden flag keeps its present value, and a failure in the
    // first list leaves the second unread.
    if (!talvo::io::read_strings(stream, active_tasks_) || !talvo::io::read_string_set(stream, completed_tasks_))
        return;
    // One byte; any value but 0 is set.
    std::uint8_t hidden = panel_hidden_ ? 1 : 0;
    // Only the flag changes here. The panel is placed by it in on_attach, so a load has to come
    // before attaching for the flag and the screen to agree.
    if (stream.read_value(hidden))
        panel_hidden_ = hidden != 0;
}

void TasksGameObject::on_attach()
{
    ActionDispatcher& dispatcher = logic::game_object_dispatcher(*this);
    // The handler captures this, so the registration is kept in a member and given up in
    // on_detach.
    registrator_ = std::make_shared<logic::PacketActionRegistrator>(&dispatcher);
    registrator_->add(actions::custom_action, [this](const logic::BaseAction& action) { on_action(action); });
    // The panel is built even when hidden, so that a later mode switch only has to attach it.
    panel_ = create_control();
    if (panel_ && !panel_hidden_)
        attach_control(dispatcher, *panel_);
}

void TasksGameObject::on_detach()
{
    panel_.reset();
    registrator_.reset();
}

std::shared_ptr<TaskPanelFace> TasksGameObject::create_control()
{
    return require_interface_parts("TasksControl").make_tasks_panel(*this);
}

void TasksGameObject::attach_control(ActionDispatcher& dispatcher, TaskPanelFace& panel)
{
    dispatcher.dispatch(logic::AttachControlAction(&panel.control(), 1, 1));
}

bool TasksGameObject::is_task_active(const std::string& name) const
{
    return std::find(active_tasks_.begin(), active_tasks_.end(), name) != active_tasks_.end();
}

void TasksGameObject::on_action(const logic::BaseAction& action)
{
    // This check is what allows the static_cast below: only an action with the custom_action key
    // is taken to be an ActionPacket.
    if (action.key() != actions::custom_action)
        return;
    const NamedProperties& packet = static_cast<const ActionPacket&>(action).packet;
    if (packet.name() == "activate_task") {
        std::string name;
        // A name is held once at most, in one of the two collections. Activating "a" twice leaves
        // one entry, and activating it after completion does nothing.
        if (!packet.get_string("name", name) || name.empty() || is_task_active(name) || is_task_complete(name))
            return;
        active_tasks_.push_back(name);
        if (panel_)
            panel_->mark_changed();
    } else if (packet.name() == "set_task_complete") {
        std::string name;
        if (!packet.get_string("name", name))
            return;
        const auto found = std::find(active_tasks_.begin(), active_tasks_.end(), name);
        // Completing a task that is not active is ignored and not remembered, so that task can
        // still be activated later.
        if (found == active_tasks_.end())
            return;
        active_tasks_.erase(found);
        completed_tasks_.insert(name);
        if (panel_)
            panel_->mark_changed();
    } else if (packet.name() == "switch_interface_mode") {
        std::string mode;
        if (!panel_ || !packet.get_string("mode", mode))
            return;
        std::set<std::string> modes;
        split_into_set(modes, mode);
        const bool wanted = modes.count("tasks") != 0;
        // Acts only when the wanted state differs from the flag, so repeating the same mode
        // neither attaches nor detaches the panel twice.
        if (!wanted && !panel_hidden_) {
            panel_->control().detach();
            panel_hidden_ = true;
        } else if (wanted && panel_hidden_) {
            attach_control(logic::game_object_dispatcher(*this), *panel_);
            panel_hidden_ = false;
        }
    }
}

void TasksGameObject::request_task_hint(const std::string& name)
{
    if (!this->game())
        return;
    const auto hint = std::dynamic_pointer_cast<HintChargeAccess>(find_hint_game_object(*this->game()));
    const auto* game = dynamic_cast<const KelvaneGameFace*>(this->game());
    const std::shared_ptr<KelvaneSceneFace> scene = game ? game->current_scene() : nullptr;
    if (!hint || !scene)
        return;
    // The comparison is exact: a charge of 0.99 still gives the low-battery hint, and that branch
    // leaves the charge as it is.
    if (hint->charge() != 1.0f) {
        auto packet = std::make_shared<NamedProperties>("set_hint");
        packet->set_string_unchecked("name", "root/hints/@cant_hint_low_battery");
        run_on(scene, ActionPackets{packet});
        return;
    }
    // For scene "attic" and task "key" this is "root/scenes/attic/tasks/key/hint".
    const std::string path = "root/scenes/" + scene->name() + "/tasks/" + name + "/hint";
    talvo::kiln::KilnPropertyHolder holder(path, scene->name());
    // In design mode, a node without its own "actions" is asked for them with "set_hint" as the
    // default. If the result is exactly one set_hint packet that names its property node, that
    // node's own "name" is pointed at the default hint text.
    if (design_mode() && holder.properties() && !holder.properties()->own_property("actions")) {
        const std::string seed = holder.get_string("actions", "set_hint");
        ActionPackets seeded;
        enum_actions(seed, path, scene->name(), seeded);
        std::string prop_base;
        std::string manager_id;
        if (seeded.size() == 1 && seeded[0]->name() == "set_hint" && seeded[0]->get_string("prop_base", prop_base) &&
            seeded[0]->get_string("property_manager_id", manager_id)) {
            talvo::kiln::KilnPropertyHolder set_hint(prop_base, manager_id);
            if (set_hint.properties() && set_hint.properties()->own_property("name"))
                set_hint.properties()->own_property("name")->set_value("root/hints/@default_task_hint");
        }
    }
    ActionPackets packets;
    enum_actions(holder.get_string("actions", ""), path, scene->name(), packets);
    // A task with no hint actions returns here, before the charge is touched, so asking for it
    // costs nothing.
    if (packets.empty())
        return;
    run_on(scene, packets);
    hint->add_charge(-1.0f);
}

} // namespace talvo::kiln_game::kv_engine
