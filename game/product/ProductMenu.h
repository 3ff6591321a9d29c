#pragma once
// The product's main menu (the engine's menu that starts the product's game,
// has no high-scores button, opens the product's credits and leaves the
// music playlist's mode alone when a game is attached) and the credits
// screen: a full-screen background ("credits/background", a 3-D animation
// or a picture of the game resources) and one exit button; the button,
// Escape and Enter close it.

#include <memory>

#include "game/gui/menus/MainMenuScreen.h"
#include "studio/kiln_gui/screens/BasicScreen.h"

namespace talvo::kiln_game {
class GameResources;
namespace gui {
class ButtonWithSpots;
class FaderPushScreenEffect;
} // namespace gui
} // namespace talvo::kiln_game

namespace talvo::kiln_game::orvelle {

class OVMainMenu : public kv_engine::KVMainMenu {
public:
    explicit OVMainMenu(gui::GameScreenSystem& system);
    ~OVMainMenu() override;

    // An OVGame.
    std::shared_ptr<logic::BaseGame> create_game() override;
    // Makes nothing: the record stays empty.
    void create_high_scores_button(talvo::kiln::Control& parent, ButtonRecord& record) override;
    std::shared_ptr<talvo::kiln::BasicScreen> create_credits_screen() override;
    bool uses_menu_music_mode() override { return false; }
};

class OVCreditsScreen : public talvo::kiln::BasicScreen {
public:
    explicit OVCreditsScreen(gui::GameScreenSystem& system);
    ~OVCreditsScreen() override;

    // Pops this screen while it is the top one; a screen over it stays.
    void close();
    gui::ButtonWithSpots& exit_button() const { return *exit_button_; }
    // Whether the background shows the animation (else the picture, whose
    // renderable is made even without a picture).
    bool background_is_animation() const;

    void on_escape() override { close(); }
    void on_enter() override { close(); }

protected:
    std::shared_ptr<talvo::kiln::ScreenEffect> create_push_effect() override;

private:
    class BackgroundControl;

    gui::GameScreenSystem& system_;
    std::shared_ptr<BackgroundControl> background_;
    std::shared_ptr<gui::ButtonWithSpots> exit_button_;
    std::shared_ptr<gui::FaderPushScreenEffect> fader_;
};

} // namespace talvo::kiln_game::orvelle
