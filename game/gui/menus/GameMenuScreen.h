#pragma once
// The pause menu over the game: resume, options, save and exit. It pauses
// the game while it holds the focus ("pause" on focus, "resume" when it
// loses it); a button records its choice and pops the menu, and the game
// screen acts on the choice when it has the focus again.

#include <memory>

#include "game/gui/buttons/FaderPushScreenEffect.h"
#include "game/logic/ActionKey.h"
#include "studio/kiln_gui/screens/BasicScreen.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln {
class TextSpotProp;
}

namespace talvo::kiln_game::gui {
class ButtonWithSpots;
class GameScreenSystem;
} // namespace talvo::kiln_game::gui

namespace talvo::kiln_game::kv_engine {

class GameMenuScreen : public talvo::kiln::BasicScreen {
public:
    enum Choice { none = 0, resume = 1, options = 2, save_and_exit = 3 };

    explicit GameMenuScreen(gui::GameScreenSystem& system);
    ~GameMenuScreen() override;

    void on_focus() override;
    void on_unfocus() override;
    void on_escape() override { close(); }
    void on_enter() override { close(); }
    void draw(Kiln::Graphics* g) override;
    std::shared_ptr<talvo::kiln::ScreenEffect> create_push_effect() override { return push_effect_; }

    void choose_resume() { choose(resume); }
    void choose_options() { choose(options); }
    void choose_save_and_exit() { choose(save_and_exit); }
    // Pops this menu; the choice stays.
    void close();

    Choice choice() const { return choice_; }
    gui::ButtonWithSpots& button(Choice which) const;

private:
    void choose(Choice choice);
    void dispatch(const logic::ActionKey& key);

    gui::GameScreenSystem& system_;
    Choice choice_ = none;
    std::shared_ptr<Kiln::Image> background_;
    std::unique_ptr<talvo::kiln::TextSpotProp> title_;
    std::unique_ptr<talvo::kiln::TextSpotProp> pause_;
    std::shared_ptr<gui::ButtonWithSpots> resume_;
    std::shared_ptr<gui::ButtonWithSpots> options_;
    std::shared_ptr<gui::ButtonWithSpots> save_and_exit_;
    std::shared_ptr<gui::FaderPushScreenEffect> push_effect_;
};

} // namespace talvo::kiln_game::kv_engine
