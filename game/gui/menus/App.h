#pragma once
// The game framework's application: the studio application that creates
// the game screen system, turns the window's creation and focus changes
// into the session's actions "make_app_window", "app_got_focus" and
// "app_lost_focus", and ends the program once the screen stack is empty.
// The engine and the product derive from it to build their own screen
// system.

#include <memory>

#include "game/gui/menus/GameScreenSystem.h"
#include "game/logic/ActionKey.h"
#include "game/logic/EngineFaces.h"
#include "studio/kiln_gui/app/App.h"

namespace talvo::kiln_game::gui {

class App : public talvo::kiln::App, public virtual GameAppFace {
public:
    App();
    ~App() override;

    // The studio application's window, then "make_app_window" when a
    // screen system with a session exists (not during Init, which makes
    // the window before the screen system).
    void MakeWindow() override;
    void Init() override;
    // The framework's focus changes.
    void OnGotFocus() override;
    void OnLostFocus() override;
    // No screen system, or an empty screen stack.
    bool is_finished() override;
    // create_screen_system, then its start.
    std::unique_ptr<talvo::kiln::ScreenSystem> create_and_start_screen_system() override;
    virtual std::unique_ptr<GameScreenSystem> create_screen_system();

    // Null before Init made it.
    GameScreenSystem* screen_system() const override;

private:
    void dispatch_app_action(const logic::ActionKey& key);
};

} // namespace talvo::kiln_game::gui
