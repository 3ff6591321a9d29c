/*
 * Holds one text key and shows one of two buttons by whether that key is empty. A "set_game_info"
 * packet reaches on_action, which stores the key and calls show_buttons; a click then goes through
 * show_dialog, which sends a packet to the current scene. The listener is made on every attach,
 * the buttons only when the info node is enabled, so the code that touches them has to cope with
 * null pointers. The key outlives a detach and is the only state saved.
 */
#include "game/engine/interface/InfoGameObject.h"

#include <cstdint>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/world/common/InterfaceParts.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln_gui/controls/Control.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {
namespace {

const std::string info_path = "root/gui/interface/info";

// The button's rectangle at the info node, sized to its spots in design
// mode.
std::shared_ptr<talvo::kiln::PropertyControlHolder> bind_holder(SpotsButtonFace& button)
{
    // Both buttons are bound to the same node, so they share one rectangle and swap in place.
    auto holder = std::make_shared<talvo::kiln::PropertyControlHolder>(button.control(), info_path,
                                                                       talvo::kiln::common_property_manager_id);
    button.set_property_holder(holder);
    return holder;
}

} // namespace

InfoGameObject::InfoGameObject() = default;

InfoGameObject::~InfoGameObject() = default;

void InfoGameObject::save(talvo::io::OStream& stream) const
{
    stream.write_uint32(0);
    stream.write_string(info_text_key_);
}

// The number read first is not tested, and a key that can't be read leaves the old one standing.
// The buttons aren't refreshed here: on_attach does that through show_buttons for a key loaded
// before it.
void InfoGameObject::load(talvo::io::IStream& stream)
{
    std::uint32_t version = 0;
    stream.read_uint32(version);
    std::string key;
    if (stream.read_string(key))
        info_text_key_ = std::move(key);
}

void InfoGameObject::on_attach()
{
    // Registered before the "enabled" test, so the key is still tracked, and saved, when no
    // buttons are built.
    registrator_ = std::make_shared<logic::PacketActionRegistrator>(&logic::game_object_dispatcher(*this));
    registrator_->add(actions::custom_action, [this](const logic::BaseAction& action) { on_action(action); });

    talvo::kiln::KilnPropertyHolder holder(info_path, true);
    if (!holder.get_bool("enabled", false))
        return;
    InterfaceParts& parts = require_interface_parts("ButtonWithSpots (the info buttons)");
    const std::shared_ptr<GameResources> resources = game_resources(*game());

    info_button_ = parts.make_spots_button(resources);
    info_button_->set_click_handler([this] { on_info_click(); });
    info_button_->use_hand_cursor();
    const auto info_holder = bind_holder(*info_button_);
    info_button_->add_image_spot(info_path + "/button/back", talvo::kiln::common_property_manager_id);
    // Measured after the back image is added, since the size comes from the spots: corners 10, 5
    // and 74, 45 give 64 by 40.
    if (design_mode()) {
        const math::Point2<int> top_left = info_button_->spots_top_left();
        const math::Point2<int> bottom_right = info_button_->spots_bottom_right();
        info_holder->set_dimensions({bottom_right.x - top_left.x, bottom_right.y - top_left.y});
    }

    disabled_button_ = parts.make_spots_button(resources);
    disabled_button_->set_click_handler([this] { on_disabled_click(); });
    disabled_button_->use_hand_cursor();
    bind_holder(*disabled_button_);
    disabled_button_->add_image_spot(info_path + "/disabled_button/back", talvo::kiln::common_property_manager_id);

    // Visibility is settled before the controls are handed to the layer, so the two never appear
    // there together.
    show_buttons();
    attach_controls(*info_button_, *disabled_button_);
}

void InfoGameObject::on_detach()
{
    info_button_.reset();
    disabled_button_.reset();
    registrator_.reset();
}

void InfoGameObject::attach_controls(SpotsButtonFace& info_button, SpotsButtonFace& disabled_button)
{
    ActionDispatcher& dispatcher = logic::game_object_dispatcher(*this);
    dispatcher.dispatch(logic::AttachControlAction(&info_button.control(), 1, 1));
    dispatcher.dispatch(logic::AttachControlAction(&disabled_button.control(), 1, 1));
}

void InfoGameObject::on_action(const logic::BaseAction& action)
{
    if (action.key() != actions::custom_action)
        return;
    // The cast is unchecked and relies on the key test above.
    const NamedProperties& packet = static_cast<const ActionPacket&>(action).packet;
    if (packet.name() != "set_game_info")
        return;
    // Cleared first, so that a packet without "text_key" doesn't leave the previous key in place.
    info_text_key_.clear();
    packet.get_string("text_key", info_text_key_);
    show_buttons();
}

void InfoGameObject::on_info_click()
{
    if (!info_text_key_.empty())
        show_dialog(info_text_key_);
}

void InfoGameObject::on_disabled_click()
{
    if (info_text_key_.empty())
        show_dialog("root/game_info/@disabled");
}

void InfoGameObject::show_buttons()
{
    // True before the buttons are built, after a detach and while the node is disabled.
    if (!info_button_ || !disabled_button_)
        return;
    info_button_->control().set_visible(!info_text_key_.empty());
    disabled_button_->control().set_visible(info_text_key_.empty());
}

void InfoGameObject::show_dialog(const std::string& text_key)
{
    // With no game, a game of another type or no current scene, the click does nothing.
    const auto* game = dynamic_cast<const KelvaneGameFace*>(this->game());
    const std::shared_ptr<KelvaneSceneFace> scene = game ? game->current_scene() : nullptr;
    if (!scene)
        return;
    auto packet = std::make_shared<NamedProperties>("show_game_info_dialog");
    packet->set_string_unchecked("text_key", text_key);
    dispatch_custom_actions(ActionPackets{packet}, scene.get());
}

} // namespace talvo::kiln_game::kv_engine
