/*
 * Draws the interface panel and turns show and hide packets into visibility changes of the control
 * layer it lies in. Binding a game through attach runs create, which makes the menu button and the
 * listener; from then on on_action receives the packets. For a gradual change it installs a slide
 * effect on the parent layer and only then dispatches the layer action. Each accepted packet also
 * moves the game's interface counter by one, and create replays that counter so that a newly built
 * panel ends up in the same state.
 */
#include "game/engine/interface/InterfaceControl.h"

#include <cmath>
#include <utility>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/common/InterfaceParts.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/app/ScreenImages.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"

namespace talvo::kiln_game::kv_engine {
namespace {

const char* const interface_path = "root/gui/interface";

// For example "background" becomes "background_wide" on a wide screen; the same suffix is used for
// property names, image names and nodes.
std::string wide_variant(const std::string& text) { return is_wide_screen() ? text + "_wide" : text; }

} // namespace

// --- the slide -----------------------------------------------------------------

void ShowHideInterfaceEffect::prepare(bool)
{
    if (control)
        snapshot_ = talvo::kiln::create_control_render_image(*control);
}

void ShowHideInterfaceEffect::update(float seconds)
{
    // Clamped to the distance, so finished() turns true exactly at the end and the picture never
    // overshoots. At 1024 pixels a second a distance of 768 takes 0.75 seconds.
    progress_ += pps_ * seconds;
    if (progress_ > distance_)
        progress_ = distance_;
}

int ShowHideInterfaceEffect::offset() const
{
    // With distance 768 and progress 256 the top is at 512 while showing and at 256 while hiding.
    const float y = showing ? distance_ - progress_ : progress_;
    return static_cast<int>(std::lround(y));
}

void ShowHideInterfaceEffect::draw(Kiln::Graphics* g)
{
    if (g && snapshot_)
        g->DrawImage(snapshot_.get(), 0, offset());
}

// --- the panel -----------------------------------------------------------------

void BaseInterfaceControl::attach(logic::BaseGame* game)
{
    game_ = game;
    create();
}

InterfaceControl::InterfaceControl()
    : property_holder_(std::make_shared<talvo::kiln::KilnPropertyHolder>(interface_path, true))
{
    // The updaters write straight into these two members through their addresses. The holder is
    // declared after them in the class, so it is released first on destruction; keep that order.
    background_name_ = property_holder_->get_string(wide_variant("background"), wide_variant("interface/background"),
                                                    talvo::properties::make_string_value_updater(&background_name_));
    background_offset_ = talvo::properties::get_offset(*property_holder_, wide_variant("background_offset"), {0, 0},
                                                       talvo::kiln::make_vector_value_updater(&background_offset_));
}

InterfaceControl::~InterfaceControl() = default;

void InterfaceControl::create()
{
    background_.reset();
    // Without a game this only tears down: the old button and listener are dropped and nothing new
    // is made.
    if (!game_) {
        game_menu_button_.reset();
        registrator_.reset();
        return;
    }
    game_menu_button_ = create_game_menu_button();
    if (game_menu_button_) {
        game_menu_button_->set_click_handler([this] {
            if (game_)
                logic::game_dispatcher(*game_).dispatch(logic::BaseAction(actions::want_game_menu));
        });
        add_interface_control(game_menu_button_->control());
    }

    ActionDispatcher& dispatcher = logic::game_dispatcher(*game_);
    registrator_ = std::make_shared<logic::PacketActionRegistrator>(&dispatcher);
    registrator_->add(actions::custom_action, [this](const logic::BaseAction& action) { on_action(action); });

    // The sign gives the direction and the size the number of repeats: 3 sends three shows, -2 two
    // hides, 0 nothing. These are layer actions, not packets, so on_action isn't entered and the
    // counter doesn't change while it is replayed.
    if (auto* counter = dynamic_cast<InterfaceCounterFace*>(game_)) {
        const int n = counter->interface_counter();
        for (int i = 0; i < (n < 0 ? -n : n); ++i)
            dispatcher.dispatch(logic::ControlLayerAction(actions::show_control_layer, 1, n > 0));
    }
}

std::shared_ptr<SpotsButtonFace> InterfaceControl::create_game_menu_button()
{
    std::shared_ptr<SpotsButtonFace> button =
        require_interface_parts("ButtonWithSpots (the game-menu button)").make_spots_button(game_resources(*game_));
    button->set_sound(button_sound_pattern("game_menu"));
    const std::string node = wide_variant(std::string(interface_path) + "/menu");
    auto holder = std::make_shared<talvo::kiln::PropertyControlHolder>(button->control(), node,
                                                                       talvo::kiln::common_property_manager_id);
    button->set_property_holder(holder);
    button->add_image_spot(node + "/back", talvo::kiln::common_property_manager_id);
    // Done before the text spot is added, so the rectangle follows the back image alone. An empty
    // or inverted extent, as when no image gives the spots a size, leaves the stored rectangle as
    // it is.
    if (design_mode()) {
        const math::Point2<int> top_left = button->spots_top_left();
        const math::Point2<int> bottom_right = button->spots_bottom_right();
        const int width = bottom_right.x - top_left.x;
        const int height = bottom_right.y - top_left.y;
        if (width > 0 && height > 0)
            holder->set_dimensions({width, height});
    }
    button->add_text_spot(L"", node + "/text", talvo::kiln::common_property_manager_id);
    return button;
}

void InterfaceControl::add_interface_control(talvo::kiln::Control& control) { add_control(&control); }

std::shared_ptr<ShowHideInterfaceEffect> InterfaceControl::create_show_hide_effect()
{
    // The holder is local, so both values are read afresh for each slide.
    talvo::kiln::KilnPropertyHolder holder(interface_path, true);
    const int distance = holder.get_int("show_hide_distance", 768);
    const int pps = holder.get_int("show_hide_pps", 1024);
    return std::make_shared<ShowHideInterfaceEffect>(static_cast<float>(pps), static_cast<float>(distance));
}

void InterfaceControl::on_draw(Kiln::Graphics* g)
{
    // Looked up on demand because create drops the picture; while the lookup yields nothing it is
    // tried again at the next draw.
    if (!background_ && game_) {
        if (std::shared_ptr<GameResources> resources = game_resources(*game_))
            background_ = resources->named_image(background_name_, "the interface's background");
    }
    if (background_ && g)
        g->DrawImage(background_.get(), background_offset_.x, background_offset_.y);
}

void InterfaceControl::on_action(const logic::BaseAction& action)
{
    if (action.key() != actions::custom_action || !game_)
        return;
    const NamedProperties& packet = static_cast<const ActionPacket&>(action).packet;
    const bool show = packet.name() == "show_interface";
    if (!show && packet.name() != "hide_interface")
        return;
    bool instantly = true;
    // A packet whose "instantly" can't be read is ignored as a whole: neither the layer nor the
    // counter changes.
    if (!packet.get_bool("instantly", instantly))
        return;

    // A slide still under way is cut short first. Its effect is taken off before set_visible, so
    // the layer jumps to the state that slide was heading for without starting it again, and the
    // new change begins from a settled state.
    if (talvo::kiln::Control* layer = parent()) {
        const std::shared_ptr<talvo::kiln::ControlVisibilityChangeEffect> running = layer->visibility_change_effect();
        layer->set_visibility_change_effect(nullptr);
        if (running && !running->finished()) {
            if (running->showing)
                layer->set_visible(true);
            else if (running->hiding)
                layer->set_visible(false);
        }
        if (!instantly)
            layer->set_visibility_change_effect(create_show_hide_effect());
    }
    // Has to follow the effect setup above, as this action is what starts the change.
    logic::game_dispatcher(*game_).dispatch(logic::ControlLayerAction(actions::show_control_layer, 1, show));
    // Shows and hides cancel out: two hides and one show from 0 leave -1, which create replays as
    // a single hide.
    if (auto* counter = dynamic_cast<InterfaceCounterFace*>(game_))
        counter->set_interface_counter(counter->interface_counter() + (show ? 1 : -1));
}

} // namespace talvo::kiln_game::kv_engine
