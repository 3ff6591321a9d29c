/*
 * Carries a mini game in a scene from attaching, through showing its control, to leaving.
 * Attaching binds the settings and the action lists to the game's property node; show_control puts
 * the control on screen, and on_update notices a finished or left game and starts the leave once.
 * Both fades work on a snapshot: a ControlRenderable with a picture of the control stands in while
 * the real control is hidden or already detached. The snapshot pointer doubles as the sign that a
 * fade is running, so a leave waits until it is empty.
 */
#include "game/engine/mini_games/BaseMiniGameSceneObject.h"

#include <utility>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/EngineSelecters.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/renderables/ImageEffects.h"
#include "game/world/services/ServiceStreams.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/app/ScreenImages.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {
namespace {

const char* const common_node = "root/common/mini_games";

// The key of the time is a parameter because showing reads "show_time" and hiding "hide_time". The
// same 0.5 is passed to both faders below.
std::shared_ptr<NamedProperties> object_packet(const std::string& kind, const std::string& name, const char* time_key)
{
    auto packet = std::make_shared<NamedProperties>(kind);
    packet->set_string_unchecked("name", name);
    packet->set_float_unchecked(time_key, 0.5f);
    return packet;
}

} // namespace

// --- the snapshot control ----------------------------------------------------------

BaseMiniGameSceneObject::ControlRenderable::ControlRenderable(std::shared_ptr<BaseRenderable> renderable)
    : renderable_(std::move(renderable))
{
}

// Every event gets the same answer, as in process_event, and none is passed on to the control that
// the snapshot stands for.
talvo::kiln::EventFilterResult BaseMiniGameSceneObject::ControlRenderable::filter_event(const talvo::kiln::events::Event&)
{
    talvo::kiln::EventFilterResult result;
    result.set(true);
    return result;
}

talvo::kiln::EventProcessResult BaseMiniGameSceneObject::ControlRenderable::process_event(const talvo::kiln::events::Event&)
{
    talvo::kiln::EventProcessResult result;
    result.set(true);
    return result;
}

void BaseMiniGameSceneObject::ControlRenderable::on_update(float seconds)
{
    // A removed renderable is neither updated nor drawn; the snapshot itself stays until the
    // owner's on_update drops it.
    if (renderable_ && !renderable_->is_removed())
        renderable_->update(seconds);
}

void BaseMiniGameSceneObject::ControlRenderable::on_draw(Kiln::Graphics* g)
{
    if (g && renderable_ && !renderable_->is_removed())
        renderable_->draw(*g);
}

// --- the game object -------------------------------------------------------------------

BaseMiniGameSceneObject::BaseMiniGameSceneObject() = default;

BaseMiniGameSceneObject::BaseMiniGameSceneObject(const std::string& name) : name_(name) {}

BaseMiniGameSceneObject::~BaseMiniGameSceneObject() = default;

void BaseMiniGameSceneObject::save(talvo::io::OStream& stream) const
{
    // The order here is the order load reads in. A new field goes at the end with a raised
    // record_version, since load decides by version which fields are present.
    stream.write_value(record_version);
    KVSceneObject::save(stream);
    stream.write_string(name_);
    service_io::write_byte(stream, leave_);
    service_io::write_byte(stream, complete_);
    service_io::write_byte(stream, ready_);
    service_io::write_byte(stream, shown_);
}

void BaseMiniGameSceneObject::load(talvo::io::IStream& stream)
{
    const auto version = service_io::read<std::int32_t>(stream);
    // Versions from 0 to record_version are accepted; anything else throws before a field of this
    // object is changed.
    if (version < 0 || version > record_version)
        throw talvo::io::IOVersionException("Attempt to load a newer version (" + std::to_string(version) +
                                            ") of io-block BaseMiniGameSceneObject. The maximum supported loadable "
                                            "version: " +
                                            std::to_string(record_version));
    // Fields were added by version. A version 1 record has no base part, just the name, leave and
    // complete; version 0 has the name alone. The base part is read from 2, ready from 3 and shown
    // from 4. A flag missing from the record keeps its present value.
    if (version > 1)
        KVSceneObject::load(stream);
    name_ = service_io::read_string(stream);
    // Flags are bytes: any non-zero byte reads as set.
    if (version > 0) {
        leave_ = service_io::read_byte(stream);
        complete_ = service_io::read_byte(stream);
    }
    if (version > 2)
        ready_ = service_io::read_byte(stream);
    if (version > 3)
        shown_ = service_io::read_byte(stream);
}

void BaseMiniGameSceneObject::write_kind_version(talvo::io::OStream& stream) { stream.write_value(std::uint32_t{0}); }

// Reads past the word written by write_kind_version; its value is not used.
void BaseMiniGameSceneObject::read_kind_version(talvo::io::IStream& stream) { service_io::read<std::uint32_t>(stream); }

std::string BaseMiniGameSceneObject::node_path() const
{
    const logic::BaseScene* owner = scene();
    // Scene "attic" and name "pipes" give "root/scenes/attic/mini_games/pipes". Without a scene
    // the middle part is empty, which leaves two slashes in a row.
    return "root/scenes/" + (owner ? owner->name() : std::string()) + "/mini_games/" + name_;
}

void BaseMiniGameSceneObject::on_game_attached()
{
    KVSceneObject::on_game_attached();
    // This flag is not saved, so an object loaded with leave set begins its leave again on an
    // update after attaching.
    leave_begun_ = false;
    const std::string scene_name = scene() ? scene()->name() : std::string();
    const std::string node = node_path();
    properties_ = std::make_shared<talvo::kiln::KilnPropertyHolder>(node, scene_name);
    talvo::kiln::set_prop_base(*properties_, common_node, talvo::kiln::common_property_manager_id);
    // The updaters here hold the addresses of members, so the holder must not outlive this object;
    // on_game_detached lets go of it.
    time_to_skip_ =
        properties_->get_float("time_to_skip", 120.0f, talvo::properties::make_float_value_updater(&time_to_skip_));
    attached_mini_game_type_ = properties_->get_string(
        "attached_mini_game_type", "", talvo::properties::make_string_value_updater(&attached_mini_game_type_));
    attached_mini_game_name_ = properties_->get_string(
        "attached_mini_game_name", "", talvo::properties::make_string_value_updater(&attached_mini_game_name_));
    overed_objects_ =
        properties_->get_string("overed_objects", "", talvo::properties::make_string_value_updater(&overed_objects_));
    on_complete_holder_ = bind_list("/on_complete", on_complete_actions_);
    on_begin_leave_holder_ = bind_list("/on_begin_leave", on_begin_leave_actions_);
    on_leave_holder_ = bind_list("/on_leave", on_leave_actions_);
    not_ready_holder_ = bind_list("/not_ready", not_ready_actions_);
    if (design_mode())
        talvo::kiln::KilnPropertyHolder(common_node, true).get_float("time_to_skip", 120.0f);
    if (talvo::kiln::PropertyValueSelecterRegistry* registry = talvo::kiln::PropertyValueSelecterRegistry::instance())
        registry->set(node, "attached_mini_game_type", MiniGamePropertyValueSelecter::instance());
}

std::shared_ptr<talvo::kiln::KilnPropertyHolder> BaseMiniGameSceneObject::bind_list(const std::string& child,
                                                                                    ActionPackets& list)
{
    const std::string path = node_path() + child;
    const std::string manager = scene() ? scene()->name() : std::string();
    auto holder = std::make_shared<talvo::kiln::KilnPropertyHolder>(path, manager);
    // The returned string is ignored, because the list is filled by the updater. The updater keeps
    // the list by reference, so the list has to be a member, while the path and manager are copied
    // since they end with this function.
    holder->get_string("actions", "",
                       talvo::properties::make_string_property_value_updater(
                           [&list, path, manager](const std::string& text) { enum_actions(text, path, manager, list); }));
    return holder;
}

void BaseMiniGameSceneObject::on_game_detached()
{
    KVSceneObject::on_game_detached();
    // The fade-in's completion callback captures this, so the snapshot is given up along with the
    // bindings.
    fade_control_.reset();
    on_complete_holder_.reset();
    on_begin_leave_holder_.reset();
    on_leave_holder_.reset();
    not_ready_holder_.reset();
    properties_.reset();
    control_.reset();
    // Attaching again without a load fades the control in anew. A record saved while the control
    // was shown carries true instead, and the control then appears at once.
    shown_ = false;
}

bool BaseMiniGameSceneObject::use_inventory_item(const std::shared_ptr<InventorySlotGameObjectFace>&,
                                                 const math::Point2<int>&)
{
    return true;
}

void BaseMiniGameSceneObject::run_not_ready_actions() { run(not_ready_actions_); }

std::shared_ptr<BaseRenderable> BaseMiniGameSceneObject::create_fade_out_renderable(talvo::kiln::Control& control)
{
    // The picture is taken during this call, so it has to run while the control is still in place.
    // The range 1 to 0 is the reverse of the fade-in in show_control.
    return std::make_shared<AlphaFaderImageRenderable>(talvo::kiln::create_control_render_image(control), 0, 1.0f, 0.0f,
                                                       0.5f, true);
}

void BaseMiniGameSceneObject::run(const ActionPackets& packets)
{
    // Without a scene of this kind, or with an empty list, nothing is dispatched.
    auto* owner = dynamic_cast<KelvaneSceneFace*>(scene());
    if (owner && !packets.empty())
        dispatch_custom_actions(packets, owner);
}

void BaseMiniGameSceneObject::remove_from_inventory(const std::string& item_name)
{
    logic::BaseScene* owner = scene();
    logic::BaseGame* game = owner ? owner->game() : nullptr;
    if (game)
        if (auto inventory = std::dynamic_pointer_cast<InventoryGameObject>(find_inventory_game_object(*game)))
            inventory->remove_item(item_name);
}

void BaseMiniGameSceneObject::run_node_actions(const std::string& child)
{
    const std::string node = node_path() + child;
    const std::string manager = scene() ? scene()->name() : std::string();
    // The text is read and parsed on each call through a temporary holder, unlike the lists from
    // bind_list, which are kept in members.
    const std::string text = talvo::kiln::KilnPropertyHolder(node, manager).get_string("actions", "");
    ActionPackets actions;
    enum_actions(text, node, manager, actions);
    run(actions);
}

void BaseMiniGameSceneObject::dispatch_control(talvo::kiln::Control& control, int order)
{
    logic::scene_object_dispatcher(*this).dispatch(logic::AttachControlAction(&control, 1, order));
}

void BaseMiniGameSceneObject::show_control(const std::weak_ptr<talvo::kiln::Control>& weak)
{
    // The covered objects are shown before the control is checked, so this happens even if the
    // control has already gone.
    if (!overed_objects_.empty())
        run(ActionPackets{object_packet("show_object", overed_objects_, "show_time")});
    fade_control_.reset();
    const std::shared_ptr<talvo::kiln::Control> control = weak.lock();
    if (!control)
        return;
    const auto* owner = dynamic_cast<const KelvaneSceneFace*>(scene());
    const bool active = owner && owner->active_mini_game().get() == this;
    // The active game uses order -1, the same as the fade snapshots; any other game uses -2.
    dispatch_control(*control, active ? -1 : -2);
    // Must be set before reveal_control, which finds the control through this member.
    control_ = weak;
    // A game that is not active, or was already shown, for example after a load, appears at once
    // without a fade.
    if (!active || shown_) {
        reveal_control();
    } else {
        // The picture is taken before hiding, so that it shows the control as it looks when
        // visible.
        std::shared_ptr<Kiln::Image> image = talvo::kiln::create_control_render_image(*control);
        control->hide();
        auto fader = std::make_shared<AlphaFaderImageRenderable>(std::move(image), 0, 0.0f, 1.0f, 0.5f, true);
        // The real control comes back when the fade completes. If it has been destroyed by then,
        // reveal_control does nothing.
        fader->on_complete = [this] { reveal_control(); };
        fade_control_ = std::make_shared<ControlRenderable>(fader);
        fade_control_->set_position(control->position());
        fade_control_->set_dimensions(control->dimensions());
        dispatch_control(*fade_control_, -1);
    }
    // Also set for a game that is not active, so a later call for the same game skips the fade. An
    // expired control returns earlier and leaves the flag alone.
    shown_ = true;
}

void BaseMiniGameSceneObject::reveal_control()
{
    if (const std::shared_ptr<talvo::kiln::Control> control = control_.lock())
        control->set_visible(true);
}

void BaseMiniGameSceneObject::begin_leave()
{
    // Set before the actions run, so the leave starts only once even when one of the returns below
    // is taken.
    leave_begun_ = true;
    run(on_begin_leave_actions_);
    if (!overed_objects_.empty())
        run(ActionPackets{object_packet("hide_object", overed_objects_, "hide_time")});
    const std::shared_ptr<talvo::kiln::Control> control = control_.lock();
    // With no live control there is nothing to fade, but the leave actions and the hiding of
    // objects have already run.
    if (!control)
        return;
    std::shared_ptr<BaseRenderable> renderable = create_fade_out_renderable(*control);
    // Without a renderable the control stays attached and no fade starts.
    if (!renderable)
        return;
    fade_control_ = std::make_shared<ControlRenderable>(std::move(renderable));
    fade_control_->set_position(control->position());
    fade_control_->set_dimensions(control->dimensions());
    // Detached only after its picture, position and dimensions have been taken. Clearing the
    // pointer as well keeps reveal_control from acting on it again.
    control->detach();
    control_.reset();
    dispatch_control(*fade_control_, -1);
}

void BaseMiniGameSceneObject::on_update(float elapsed)
{
    KVSceneObject::on_update(elapsed);
    // Completion implies leaving, so the single leave check below serves both cases.
    if (complete_ && !leave_)
        leave_ = true;
    // Withdrawing the leave rearms it: if the flag is set again later, the begin-leave actions run
    // again.
    if (!leave_)
        leave_begun_ = false;
    // A fade-in in progress holds fade_control: the end waits for it.
    if (leave_ && !leave_begun_ && !fade_control_)
        begin_leave();
    // Comes after the leave check, so a leave that waited for a fade-in starts one update later:
    // this update drops the snapshot, and the next finds the pointer empty and calls begin_leave.
    if (fade_control_ && fade_control_->renderable() && fade_control_->renderable()->is_removed())
        fade_control_.reset();
}

} // namespace talvo::kiln_game::kv_engine
