/*
 * Implements the menu's popup screens: the choice between a new and a saved game, a picture that
 * fades away, and the choice of difficulty. The two choice screens build their controls from
 * property nodes in their constructors and take their size from the background picture when there
 * is one. The first stores an answer and pops itself off the screen system, and the fader pops
 * itself when its fade completes. The difficulty screen only stores the rules made for the clicked
 * mode and does not pop itself.
 */
#include "game/gui/menus/MenuPopups.h"

#include "framework/core/app/App.h"
#include "framework/graphics/Image.h"
#include "game/gui/buttons/ButtonSpots.h"
#include "game/gui/buttons/ButtonWithSpots.h"
#include "game/gui/buttons/GameResourcesLoaders.h"
#include "game/gui/dialogs/SpotsPanel.h"
#include "game/gui/menus/GameScreenSystem.h"
#include "game/gui/menus/MenuEngine.h"
#include "game/gui/menus/MenuRenderables.h"
#include "game/gui/menus/WindowButton.h"
#include "game/logic/BaseGame.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/GameResources.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueText.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "studio/kiln_gui/controls/FontLoader.h"
#include "studio/kiln_gui/controls/TextSpotProp.h"
#include "talvo/properties/PropertySet.h"

namespace talvo::kiln_game::kv_engine {

namespace {

const std::string new_or_continue_node = "root/gui/new_or_continue_game";

} // namespace

// Null when the system has no session, so a caller that uses the resources directly has to test
// the result.
std::shared_ptr<GameResources> resources_of(gui::GameScreenSystem& system)
{
    return system.session() ? system.session()->game_resources() : nullptr;
}

// Writes the size as property text, adding the key if the node lacks it, so the size passes
// through the property instead of being set on the control directly. Nothing is written when no
// property can be had.
void set_dimensions_property(talvo::properties::PropertyHolder& holder, const math::Dimensions2<int>& size)
{
    const std::string text = talvo::kiln::int_pair_text(size);
    if (talvo::properties::Property* property = holder.find_or_add_property("dimensions", text))
        property->set_value(text);
}

// New or continue. --------------------------------------------------------------

NewOrContinueGameScreen::NewOrContinueGameScreen(gui::GameScreenSystem& system) : talvo::kiln::BasicScreen(), system_(system)
{
    properties_ =
        std::make_unique<talvo::kiln::KilnPropertyHolder>(new_or_continue_node, talvo::kiln::common_property_manager_id);
    const std::shared_ptr<GameResources> resources = resources_of(system);
    title_ = std::make_unique<talvo::kiln::TextSpotProp>(
        &control(), new_or_continue_node + "/title", gui::make_game_resources_font_loader(resources),
        "root/screens/new_or_continue_game/@title", talvo::kiln::common_property_manager_id,
        talvo::kiln::lang_property_manager_id);
    new_button_ = gui::make_window_button(new_or_continue_node + "/new", "new_game", resources, &control());
    continue_button_ = gui::make_window_button(new_or_continue_node + "/continue", "continue_game", resources, &control());
    cancel_button_ = gui::make_window_button(new_or_continue_node + "/cancel", "cancel", resources, &control());
    push_effect_ = std::make_shared<gui::FaderPushScreenEffect>(this, &system, 0.25f);
    // This updater is registered before "background" is read, because set_background writes the
    // picture's size into "dimensions" and the control has to follow it. Without the key the size
    // is 640 by 480.
    talvo::properties::get_dimensions(*properties_, "dimensions", {640, 480},
                                      talvo::kiln::make_dimensions_value_updater(
                                          [this](const math::Dimensions2<int>& size) { control().set_dimensions(size); }));
    properties_->get_string(
        "background", "",
        talvo::properties::make_string_property_value_updater([this](const std::string& name) { set_background(name); }));
    new_button_->set_click_handler([this] { set_result(new_game); });
    continue_button_->set_click_handler([this] { set_result(continue_game); });
    cancel_button_->set_click_handler([this] { set_result(cancel); });
    control().set_heatmap_names("menu", "new_or_continue_game");
}

NewOrContinueGameScreen::~NewOrContinueGameScreen()
{
    // The updaters in properties_ capture this, so the holder is released while the screen's other
    // members still exist.
    title_.reset();
    properties_.reset();
}

gui::ButtonWithSpots& NewOrContinueGameScreen::button(Result which) const
{
    // Any value other than new_game and continue_game yields the cancel button.
    return which == new_game ? *new_button_ : which == continue_game ? *continue_button_ : *cancel_button_;
}

// Escape gives the same answer as the cancel button.
void NewOrContinueGameScreen::on_escape() { set_result(cancel); }

void NewOrContinueGameScreen::set_result(Result result)
{
    // The answer is stored before the pop, so code that runs because of the pop already finds it.
    // No member is touched after the pop.
    result_ = result;
    system_.pop();
}

void NewOrContinueGameScreen::set_background(const std::string& name)
{
    const std::shared_ptr<GameResources> resources = resources_of(system_);
    // Without resources or without the picture, the old background is dropped and "dimensions"
    // keeps its value.
    background_ = resources ? resources->image(name) : nullptr;
    if (background_ && properties_)
        set_dimensions_property(*properties_, {background_->GetWidth(), background_->GetHeight()});
}

void NewOrContinueGameScreen::draw(Kiln::Graphics* g)
{
    if (!g)
        return;
    if (background_)
        talvo::kiln::draw_image(background_.get(), g, 0, 0);
    // The title is drawn after the background so that it lies on top. The buttons are not drawn
    // here; they were created with this screen's control as parent.
    if (title_->spot())
        title_->spot()->draw(g);
}

// Image fader. --------------------------------------------------------------------

ImageFaderScreen::ImageFaderScreen(gui::GameScreenSystem& system, std::shared_ptr<Kiln::Image> image, float seconds)
    : talvo::kiln::BasicScreen(), system_(system)
{
    control().set_dims_background(false);
    const Kiln::KilnAppBase& app = system.application();
    // The screen covers the whole application area, whatever the size of the picture.
    control().set_dimensions({app.GetWidth(), app.GetHeight()});
    // Alpha runs from 1 to 0, so the picture starts opaque and ends invisible, at which point the
    // callback removes the screen.
    auto fader = std::make_shared<MenuAlphaFader>(std::move(image), 1.0f, 0.0f, seconds);
    fader->set_position(talvo::kiln::wide_screen_offset());
    fader->on_complete = [this] { system_.pop(); };
    // layers_ keeps the fader alive, while fader_ only observes it and has to be locked before
    // use. It is assigned first because the move in the next step empties the local pointer.
    fader_ = fader;
    layers_.add(std::move(fader), 0);
}

ImageFaderScreen::~ImageFaderScreen() = default;

// The fade advances only here, by the screen system's step time.
void ImageFaderScreen::update() { layers_.update(system_.step_seconds()); }

void ImageFaderScreen::draw(Kiln::Graphics* g)
{
    if (g)
        layers_.draw(*g);
}

float ImageFaderScreen::alpha() const
{
    // The locked pointer keeps the fader alive while its alpha is read. A fader that is gone gives
    // a null pointer, which the cast passes on, and the result is then 0, as it is for one marked
    // removed.
    const std::shared_ptr<BaseRenderable> fader = fader_.lock();
    const auto* image = dynamic_cast<const MenuAlphaFader*>(fader.get());
    return image && !image->is_removed() ? image->alpha() : 0.0f;
}

// Difficulty. ----------------------------------------------------------------------

BaseSelectDifficultScreen::BaseSelectDifficultScreen(gui::GameScreenSystem& system)
    : talvo::kiln::BasicScreen(), system_(system)
{
}

BaseSelectDifficultScreen::~BaseSelectDifficultScreen() = default;

namespace {
const std::string difficult_node = "root/gui/game_difficult";
}

KVSelectDifficultScreen::KVSelectDifficultScreen(gui::GameScreenSystem& system,
                                                 std::shared_ptr<talvo::kiln::ImageLoader> images,
                                                 std::shared_ptr<talvo::kiln::FontLoader> fonts)
    : BaseSelectDifficultScreen(system)
{
    casual_info_ = std::make_unique<gui::SpotsPanel>();
    expert_info_ = std::make_unique<gui::SpotsPanel>();
    title_ = std::make_unique<gui::SpotsPanel>();
    properties_ = std::make_unique<talvo::kiln::KilnPropertyHolder>(difficult_node, talvo::kiln::common_property_manager_id);
    push_effect_ = std::make_shared<gui::FaderPushScreenEffect>(this, &system, 0.25f);
    const std::string background = properties_->get_string("background", "game_difficult/background");
    // With no image loader or no picture the control keeps the size it already has, and draw
    // leaves the background out.
    background_ = images ? images->load(background) : nullptr;
    if (background_)
        control().set_dimensions({background_->GetWidth(), background_->GetHeight()});
    // The type given here is what the click handler later passes to choose as the mode of the
    // rules.
    casual_ = make_mode_button(difficult_node + "/casual/button", casual, images, fonts);
    expert_ = make_mode_button(difficult_node + "/expert/button", expert, images, fonts);
    casual_info_->add_spot(gui::make_spots_panel_text_spot(difficult_node + "/casual/info/text",
                                                           talvo::kiln::common_property_manager_id, fonts));
    expert_info_->add_spot(gui::make_spots_panel_text_spot(difficult_node + "/expert/info/text",
                                                           talvo::kiln::common_property_manager_id, fonts));
    title_->add_spot(
        gui::make_spots_panel_text_spot(difficult_node + "/title/text", talvo::kiln::common_property_manager_id, fonts));
    control().set_heatmap_names("menu", "select_difficult");
}

KVSelectDifficultScreen::~KVSelectDifficultScreen() { properties_.reset(); }

std::shared_ptr<gui::ButtonWithSpots>
KVSelectDifficultScreen::make_mode_button(const std::string& node, int type,
                                          const std::shared_ptr<talvo::kiln::ImageLoader>& images,
                                          const std::shared_ptr<talvo::kiln::FontLoader>& fonts)
{
    auto button = std::make_shared<gui::ButtonWithSpots>();
    // The holder ties the button to its node. It is shared with the button, so it outlives this
    // function, and the local pointer serves the design mode step below.
    auto holder = std::make_shared<talvo::kiln::PropertyControlHolder>(*button, node,
                                                                       std::string(talvo::kiln::common_property_manager_id));
    button->set_property_holder(holder);
    const std::string manager = talvo::kiln::common_property_manager_id;
    button->add_spot(gui::make_image_button_spot(node + "/back", manager, images), 0);
    button->add_spot(gui::make_text_key_button_spot(node + "/info", manager, fonts), 0);
    button->add_spot(gui::make_text_key_button_spot(node + "/text", manager, fonts), 0);
    // In design mode the button's size is taken from the extent of its spots, so this has to
    // follow the add_spot calls. Spots reaching from (-10, -5) to (190, 55) give 200 by 60.
    if (design_mode()) {
        const math::Point2<int> top_left = button->spots_top_left();
        const math::Point2<int> bottom_right = button->spots_bottom_right();
        holder->set_dimensions({bottom_right.x - top_left.x, bottom_right.y - top_left.y});
    }
    button->set_click_handler([this, type] { choose(type); });
    button->set_sound(menu_button_sound("default"));
    // The control receives a plain pointer, so the caller has to keep the returned shared pointer;
    // the constructor stores it in casual_ or expert_.
    control().add_control(button.get());
    return button;
}

// A second click replaces the rules of the first. With no engine installed the call throws
// std::logic_error and rules_ stays as it was.
void KVSelectDifficultScreen::choose(int type) { rules_ = menu_engine().make_difficulty_rules(type); }

void KVSelectDifficultScreen::draw(Kiln::Graphics* g)
{
    if (!g)
        return;
    if (background_)
        talvo::kiln::draw_image(background_.get(), g, 0, 0);
    // The texts follow the background so that they are drawn over it; the mode buttons are
    // children of the control and are not drawn here.
    title_->draw(g);
    casual_info_->draw(g);
    expert_info_->draw(g);
}

} // namespace talvo::kiln_game::kv_engine
