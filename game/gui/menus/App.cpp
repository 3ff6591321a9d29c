/*
 * Connects the studio application to the game session: it creates the screen system and turns
 * window creation and focus changes into session actions. An action needs both a screen system and
 * a session; if either is absent it is dropped, not queued.
 */
#include "game/gui/menus/App.h"

#include "game/gui/menus/GameScreenSystem.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"

namespace talvo::kiln_game::gui {

App::App() = default;

App::~App() = default;

void App::MakeWindow()
{
    talvo::kiln::App::MakeWindow();
    dispatch_app_action(actions::make_app_window);
}

void App::Init() { talvo::kiln::App::Init(); }

void App::OnGotFocus() { dispatch_app_action(actions::app_got_focus); }

void App::OnLostFocus() { dispatch_app_action(actions::app_lost_focus); }

bool App::is_finished()
{
    const talvo::kiln::ScreenSystem* system = talvo::kiln::App::screen_system();
    return !system || system->stack_empty();
}

std::unique_ptr<talvo::kiln::ScreenSystem> App::create_and_start_screen_system()
{
    // Derived classes choose the kind of system by overriding create_screen_system; starting it
    // stays here.
    std::unique_ptr<GameScreenSystem> system = create_screen_system();
    system->start();
    return system;
}

std::unique_ptr<GameScreenSystem> App::create_screen_system() { return std::make_unique<GameScreenSystem>(*this); }

// Null both when there is no system and when it is not a GameScreenSystem.
GameScreenSystem* App::screen_system() const { return dynamic_cast<GameScreenSystem*>(talvo::kiln::App::screen_system()); }

void App::dispatch_app_action(const logic::ActionKey& key)
{
    GameScreenSystem* system = screen_system();
    if (!system || !system->session())
        return;
    system->session()->dispatcher().dispatch(logic::BaseAction(key));
}

} // namespace talvo::kiln_game::gui
