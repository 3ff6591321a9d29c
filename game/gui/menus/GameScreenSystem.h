#pragma once
// The game's screen system: the screen stack of the GUI layer plus the one
// game session of the program. It feeds the session the fixed update step
// after every calculation while the game is not paused, shows the game
// screen when a game is attached to the session and takes it down when the
// game is detached, counts pauses and sets the mouse cursor on request. The
// engine and the product derive from it to make their own session and game
// screen.
//
// Main thread only.

#include <memory>
#include <string>

#include "game/logic/EngineFaces.h"
#include "studio/kiln_gui/screens/ScreenSystem.h"

namespace Kiln {
class BaseCursorDrawer;
class KilnAppBase;
} // namespace Kiln

namespace talvo::screens {
class Screen;
}

namespace talvo::kiln_game::logic {
class BaseAction;
class BaseGameSession;
class PacketActionRegistrator;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::gui {

class BaseGameScreen;

// The framework cursor numbers the game names: "normal" 0, "hand" 1,
// "none" 11, anything else 12 (a custom cursor). Exact, case-sensitive.
constexpr int normal_cursor_number = 0;
constexpr int hand_cursor_number = 1;
constexpr int no_cursor_number = 11;
constexpr int custom_cursor_number = 12;
int cursor_number_of(const std::string& name);

class GameScreenSystem : public talvo::kiln::ScreenSystem, public GameScreenSystemFace {
public:
    // Over the application's widget manager; no session until start.
    explicit GameScreenSystem(Kiln::KilnAppBase& application);
    // Drops the listeners, then the game screen, then the session.
    ~GameScreenSystem() override;

    // Once, right after construction: makes the session and listens to
    // "attach_game", "detach_game", "pause", "resume", "set_cursor" and
    // "survey_screen_pushing" on its dispatcher.
    void start();

    // After the queued commands and screen updates of a calculation: the
    // session advances by the update step unless the game is paused; a game
    // screen held without an attached game is let go.
    void on_calculated() override;
    // F8 shows or hides the Lua debug window (nothing without its module).
    void process_message_hook(std::uint32_t message, platform::wparam_t wparam, platform::lparam_t lparam) override;

    // Maps the number of a cursor name; the engine layers override.
    virtual int cursor_number(int number);
    // The drawer of a custom cursor: the game resources' image "cursors/" +
    // name, else their 3-D animation of that name; none when neither exists.
    virtual std::shared_ptr<Kiln::BaseCursorDrawer> custom_cursor_drawer(const std::string& name);
    virtual std::shared_ptr<logic::BaseGameSession> create_session();
    virtual std::shared_ptr<BaseGameScreen> create_game_screen();

    // The listener of the session's actions.
    void on_action(const logic::BaseAction& action);
    // Queues an exclusive push of the held game screen and attaches it.
    void push_game_screen();

    // The application's update step in seconds.
    float step_seconds() const;
    // "pause" raises the count, "resume" lowers it; never below 0.
    bool is_paused() const { return pause_count_ > 0; }
    int pause_count() const { return pause_count_; }

    Kiln::KilnAppBase& application() const { return application_; }
    std::shared_ptr<logic::BaseGameSession> session() const override { return session_; }
    const std::shared_ptr<BaseGameScreen>& game_screen() const { return game_screen_; }
    bool game_attached() const { return game_attached_; }
    bool deferred() const { return deferred_; }

private:
    void set_cursor_by_name(const std::string& name);

    Kiln::KilnAppBase& application_;
    std::shared_ptr<logic::BaseGameSession> session_;
    std::shared_ptr<BaseGameScreen> game_screen_;
    bool game_attached_ = false;
    bool deferred_ = false;
    std::unique_ptr<logic::PacketActionRegistrator> registrator_;
    int pause_count_ = 0;
};

// The game screen system that shows the screen; null when the screen is in
// no system or in another kind.
GameScreenSystem* game_screen_system(const talvo::screens::Screen& screen);

} // namespace talvo::kiln_game::gui
