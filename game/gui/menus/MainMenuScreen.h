#pragma once
// The engine's main menu: background and foreground pictures, the product
// version, the start, high-score, options, exit and credits buttons and
// the logoff button, the menu music, and the road from "start" to a game:
// through the new-or-continue question when the player has a saved game,
// through the difficulty choice when the menu offers one, then a fade to
// black during which the game is made and attached to the session.
//
// A saved game that cannot be read when the player continues is reported
// in a message box and kept aside under another name before a new game
// starts, so the next save never rotates it out of the backups unseen.
//
// The engine's menus derive from it: Ambrith3MainMenu makes every button a
// 3-D animated one, makes the Ambrith3 game and offers the difficulty
// screen; KVMainMenu is the one the product derives from.
//
// Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/gui/menus/BaseMainMenuScreen.h"
#include "game/gui/menus/MenuEngine.h"
#include "game/gui/menus/MenuMusicTimer.h"
#include "game/gui/menus/MenuRenderables.h"

namespace talvo::kiln {
class BasicButton;
class Control;
class KilnPropertyHolder;
class PropertyControlHolder;
} // namespace talvo::kiln

namespace talvo::io {
class Object;
}

namespace talvo::kiln_game::logic {
class BaseAction;
class BaseGame;
class PacketActionRegistrator;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::gui {
class StringPushButtonProp;
}

namespace talvo::kiln_game::kv_engine {

class BaseSelectDifficultScreen;
class HighScoresScreen;
class ImageFaderScreen;
class LoadingProgressRenderable;
class NewOrContinueGameScreen;
class NewPlayerScreen;
class OptionsScreen;
class SelectPlayerScreen;

// The saved game of the player is kept aside as "game.sav.bad" (or
// "game.sav.bad2", ...); the name it got, empty when nothing was moved.
std::string keep_unreadable_save_aside(const std::string& player_id);

class MainMenuScreen : public gui::BaseMainMenuScreen {
public:
    using ProductVersion = MainMenuProductVersion;

    struct ButtonRecord {
        std::shared_ptr<talvo::kiln::BasicButton> button;
        std::shared_ptr<talvo::kiln::PropertyControlHolder> holder;
    };
    enum ButtonIndex { start_button = 0, high_scores_button, options_button, exit_button, credits_button };

    explicit MainMenuScreen(gui::GameScreenSystem& system);
    ~MainMenuScreen() override;

    // Hooks of the base.
    void build_menu(talvo::kiln::Control& parent) override;
    void on_intro_started() override;
    void on_menu_shown() override;
    std::shared_ptr<BaseProgressRenderable> create_progress_renderable() override;
    std::shared_ptr<BaseRenderable> create_background() override;
    void on_stop() override;
    void on_focus() override;
    void update() override;

    // The menu's own virtual operations.
    virtual std::shared_ptr<logic::BaseGame> create_game();
    virtual void on_game_attached();
    virtual void on_game_detached();
    virtual void create_buttons(talvo::kiln::Control& parent);
    virtual void create_start_button(talvo::kiln::Control& parent, ButtonRecord& record);
    virtual void create_high_scores_button(talvo::kiln::Control& parent, ButtonRecord& record);
    virtual void create_options_button(talvo::kiln::Control& parent, ButtonRecord& record);
    virtual void create_exit_button(talvo::kiln::Control& parent, ButtonRecord& record);
    virtual void create_credits_button(talvo::kiln::Control& parent, ButtonRecord& record);
    virtual std::shared_ptr<BaseSelectDifficultScreen> create_difficulty_screen();
    virtual std::shared_ptr<talvo::kiln::BasicScreen> create_credits_screen();
    virtual bool uses_menu_music_mode();

    // Button handlers and the start road.
    void on_start_pressed();
    void open_high_scores();
    void open_options();
    void exit_menu();
    void open_credits();
    void logoff();
    void start_new_game();
    void continue_game();
    bool push_difficulty_screen();
    void on_action(const logic::BaseAction& action);

    void refresh_logoff_button();
    void create_foreground(talvo::kiln::Control& parent);
    void create_version(talvo::kiln::Control* parent);
    void preload_start_scene();

    const ButtonRecord& button_record(ButtonIndex index) const { return buttons_[index]; }
    gui::StringPushButtonProp* logoff_button() const { return logoff_.get(); }
    MenuMusicTimer& music_timer() { return music_timer_; }
    const std::shared_ptr<NewOrContinueGameScreen>& new_or_continue_screen() const { return new_or_continue_; }
    const std::shared_ptr<BaseSelectDifficultScreen>& difficulty_screen() const { return difficulty_; }
    const std::shared_ptr<SelectPlayerScreen>& select_player_screen() const { return select_player_; }
    const std::shared_ptr<NewPlayerScreen>& new_player_screen() const { return new_player_; }
    const std::shared_ptr<ImageFaderScreen>& image_fader_screen() const { return image_fader_; }
    const std::shared_ptr<talvo::io::Object>& chosen_difficulty() const { return difficulty_rules_; }
    ProductVersion* version_control() const { return version_.get(); }
    bool survey_requested() const { return survey_requested_; }
    // The property window's editor commands, registered in design mode; -1
    // otherwise.
    int editor_commands() const { return editor_commands_; }
    float title_delay() const { return title_delay_; }

protected:
    // Seams of the road to a game; the engine's by default.
    virtual void count_new_game();
    virtual void send_statistics_event(const std::string& text);
    // A 3-D animated button of the path, given the game resources' loaders.
    void create_animated_button(talvo::kiln::Control& parent, const std::string& path, ButtonRecord& record);
    void push_fade(void (MainMenuScreen::*then)());

private:
    void create_image_button(talvo::kiln::Control& parent, const std::string& name, ButtonRecord& record);
    void set_cursors();
    void enter_music_mode(const std::string& mode);

    std::unique_ptr<gui::StringPushButtonProp> logoff_;
    std::array<ButtonRecord, 5> buttons_;
    MenuMusicTimer music_timer_;
    std::weak_ptr<MenuRenderable> background_;
    std::weak_ptr<MenuRenderable> foreground_;
    std::shared_ptr<StaticRenderable> foreground_control_;
    std::shared_ptr<talvo::kiln::PropertyControlHolder> foreground_holder_;
    std::unique_ptr<ProductVersion> version_;
    bool survey_requested_ = false;
    std::shared_ptr<NewOrContinueGameScreen> new_or_continue_;
    std::shared_ptr<SelectPlayerScreen> select_player_;
    std::shared_ptr<NewPlayerScreen> new_player_;
    std::shared_ptr<HighScoresScreen> high_scores_;
    std::shared_ptr<ImageFaderScreen> image_fader_;
    std::shared_ptr<OptionsScreen> options_;
    std::shared_ptr<BaseSelectDifficultScreen> difficulty_;
    std::shared_ptr<talvo::io::Object> difficulty_rules_;
    std::unique_ptr<logic::PacketActionRegistrator> registrator_;
    int editor_commands_ = -1;
    std::shared_ptr<LoadingProgressRenderable> loading_progress_;
    bool intro_running_ = false;
    float title_delay_ = -1;
    std::int32_t music_ = -1;
    std::unique_ptr<talvo::kiln::KilnPropertyHolder> properties_;
};

// Every button a 3-D animated one, the Ambrith3 game and the difficulty
// screen when its background exists.
class Ambrith3MainMenu : public MainMenuScreen {
public:
    explicit Ambrith3MainMenu(gui::GameScreenSystem& system);
    ~Ambrith3MainMenu() override;

    std::shared_ptr<logic::BaseGame> create_game() override;
    void create_high_scores_button(talvo::kiln::Control& parent, ButtonRecord& record) override;
    void create_options_button(talvo::kiln::Control& parent, ButtonRecord& record) override;
    void create_exit_button(talvo::kiln::Control& parent, ButtonRecord& record) override;
    void create_credits_button(talvo::kiln::Control& parent, ButtonRecord& record) override;
    std::shared_ptr<BaseSelectDifficultScreen> create_difficulty_screen() override;
};

class KVMainMenu : public Ambrith3MainMenu {
public:
    explicit KVMainMenu(gui::GameScreenSystem& system);
    ~KVMainMenu() override;
};

} // namespace talvo::kiln_game::kv_engine
