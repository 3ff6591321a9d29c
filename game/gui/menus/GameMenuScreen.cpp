/*
 * Builds the menu's texts, buttons and background from the session's game resources and turns
 * focus changes into pause and resume actions. Each button's click handler goes through choose,
 * which stores the choice and then pops the menu; escape and enter call close directly and leave
 * the choice as it was. The actions travel through the session's dispatcher, where
 * GameScreenSystem counts them.
 */
#include "game/gui/menus/GameMenuScreen.h"

#include "framework/graphics/Image.h"
#include "game/gui/buttons/ButtonWithSpots.h"
#include "game/gui/buttons/GameResourcesLoaders.h"
#include "game/gui/menus/GameScreenSystem.h"
#include "game/gui/menus/WindowButton.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/GameResources.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln_gui/controls/TextSpotProp.h"

namespace talvo::kiln_game::kv_engine {

namespace {
const std::string game_menu_node = "root/gui/game_menu";
}

GameMenuScreen::GameMenuScreen(gui::GameScreenSystem& system) : talvo::kiln::BasicScreen(), system_(system)
{
    // Without a session the resources are empty: the texts and buttons are still made, but
    // background_ stays null and the control gets no size here.
    const std::shared_ptr<GameResources> resources =
        system.session() ? system.session()->game_resources() : std::shared_ptr<GameResources>();
    title_ = std::make_unique<talvo::kiln::TextSpotProp>(
        &control(), game_menu_node + "/title", gui::make_game_resources_font_loader(resources),
        "root/screens/game_menu/@title", talvo::kiln::common_property_manager_id, talvo::kiln::lang_property_manager_id);
    pause_ = std::make_unique<talvo::kiln::TextSpotProp>(
        &control(), game_menu_node + "/pause", gui::make_game_resources_font_loader(resources),
        "root/screens/game_menu/@pause", talvo::kiln::common_property_manager_id, talvo::kiln::lang_property_manager_id);
    resume_ = gui::make_window_button(game_menu_node + "/resume", "resume", resources, &control());
    options_ = gui::make_window_button(game_menu_node + "/options", "options", resources, &control());
    save_and_exit_ = gui::make_window_button(game_menu_node + "/save_and_exit", "save_and_exit", resources, &control());
    push_effect_ = std::make_shared<gui::FaderPushScreenEffect>(this, &system, 0.25f);
    if (resources)
        background_ = resources->image("game_menu/background");
    if (background_)
        control().set_dimensions({background_->GetWidth(), background_->GetHeight()});
    resume_->set_click_handler([this] { choose_resume(); });
    options_->set_click_handler([this] { choose_options(); });
    save_and_exit_->set_click_handler([this] { choose_save_and_exit(); });
    control().set_heatmap_names("game", "menu");
}

GameMenuScreen::~GameMenuScreen()
{
    pause_.reset();
    title_.reset();
}

// The choice none has no button of its own and falls through to resume_.
gui::ButtonWithSpots& GameMenuScreen::button(Choice which) const
{
    return which == options ? *options_ : which == save_and_exit ? *save_and_exit_ : *resume_;
}

void GameMenuScreen::dispatch(const logic::ActionKey& key)
{
    // session() returns by value; the reference keeps that temporary alive through the dispatch.
    // Without a session the action is dropped.
    if (const std::shared_ptr<logic::BaseGameSession>& session = system_.session())
        session->dispatcher().dispatch(logic::BaseAction(key));
}

void GameMenuScreen::on_focus()
{
    talvo::kiln::BasicScreen::on_focus();
    // Raises the system's pause count by one, and on_unfocus lowers it by one, so the two must
    // stay paired: a count already at 1 goes to 2 and back to 1, and the game stays paused.
    dispatch(actions::pause);
}

void GameMenuScreen::on_unfocus()
{
    talvo::kiln::BasicScreen::on_unfocus();
    dispatch(actions::resume);
}

void GameMenuScreen::choose(Choice choice)
{
    // Stored before the pop, so that the choice can be read as soon as the menu is gone.
    choice_ = choice;
    close();
}

void GameMenuScreen::close() { system_.pop(this); }

void GameMenuScreen::draw(Kiln::Graphics* g)
{
    if (!g)
        return;
    if (background_)
        talvo::kiln::draw_image(background_.get(), g, 0, 0);
    // spot() can be null. The texts come after the background so that they lie over it.
    if (title_->spot())
        title_->spot()->draw(g);
    if (pause_->spot())
        pause_->spot()->draw(g);
}

} // namespace talvo::kiln_game::kv_engine
