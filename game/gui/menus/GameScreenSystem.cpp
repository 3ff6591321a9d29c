/*
 * Connects the game session to the screen stack: actions sent on the session's dispatcher arrive
 * in on_action, which changes the game screen, the attached flag, the pause count or the cursor.
 * on_calculated reads that state to decide whether the session advances and whether a detached
 * game's screen is let go. start has to run before the dispatcher can deliver anything here, since
 * it makes the session and registers the listener. Derived classes supply their own session, game
 * screen and cursors through virtual methods.
 */
#include "game/gui/menus/GameScreenSystem.h"

#include "framework/core/app/App.h"
#include "framework/d3d_interface/CursorImageDrawer.h"
#include "game/gui/menus/BaseGameScreen.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/GameResources.h"
#include "platform/win/win_constants.h"
#include "scripting/debug/DebugLuaWndCallback.h"
#include "studio/a3d/ImageDrawing.h"
#include "talvo/Log.h"

namespace talvo::kiln_game::gui {

// An unknown name is not an error: "Hand" or "arrow" gives 12, and set_cursor_by_name then looks
// for a custom cursor of that name.
int cursor_number_of(const std::string& name)
{
    if (name == "normal")
        return normal_cursor_number;
    if (name == "hand")
        return hand_cursor_number;
    if (name == "none")
        return no_cursor_number;
    return custom_cursor_number;
}

GameScreenSystem::GameScreenSystem(Kiln::KilnAppBase& application)
    : talvo::kiln::ScreenSystem(application.mWidgetManager.get(), 0), application_(application)
{
}

GameScreenSystem::~GameScreenSystem()
{
    // The registrator was built on the session's dispatcher and its listeners capture this, so it
    // goes while both still exist.
    registrator_.reset();
    // The screens go before the session whose dispatcher the game screen
    // listens to.
    if (game_screen_)
        game_screen_->detach();
    reset();
    game_screen_.reset();
    session_.reset();
}

// create_session is virtual, so this cannot move into the constructor, where a derived class's
// override would not be reached.
void GameScreenSystem::start()
{
    session_ = create_session();
    registrator_.reset();
    registrator_ = std::make_unique<logic::PacketActionRegistrator>(&session_->dispatcher());
    const ActionListener listener = [this](const logic::BaseAction& action) { on_action(action); };
    // Each key here needs a branch in on_action; a key without one is silently ignored there.
    for (const logic::ActionKey& key : {actions::attach_game, actions::detach_game, actions::pause, actions::resume,
                                        actions::set_cursor, actions::survey_screen_pushing})
        registrator_->add(key, listener);
}

void GameScreenSystem::on_calculated()
{
    talvo::kiln::ScreenSystem::on_calculated();
    // One rule for the session and the game screen's layers: paused while
    // the count is above 0.
    if (session_ && !is_paused())
        session_->update(step_seconds());
    // The detach_game action leaves game_screen_ set; the pointer is dropped here after the next
    // calculation, paused or not.
    if (!game_attached_ && game_screen_)
        game_screen_.reset();
}

void GameScreenSystem::process_message_hook(std::uint32_t message, platform::wparam_t wparam, platform::lparam_t lparam)
{
    talvo::kiln::ScreenSystem::process_message_hook(message, wparam, lparam);
    if (message != platform::WM_KEYDOWN || wparam != static_cast<platform::wparam_t>(platform::VK_F8))
        return;
    talvo::lua_debug_wnd::DebugLuaWndCallback* window = talvo::lua_debug_wnd::DebugLuaWndCallback::instance();
    if (window->is_shown())
        window->hide();
    else
        window->show();
}

// An override that returns 12 sends even a built-in name such as "hand" to the custom cursor
// lookup.
int GameScreenSystem::cursor_number(int number) { return number; }

std::shared_ptr<Kiln::BaseCursorDrawer> GameScreenSystem::custom_cursor_drawer(const std::string& name)
{
    const std::shared_ptr<GameResources> resources = session_ ? session_->game_resources() : nullptr;
    if (!resources)
        return nullptr;
    const std::string resource = "cursors/" + name;
    if (std::shared_ptr<Kiln::Image> image = resources->image(resource))
        return std::make_shared<Kiln::CursorImageDrawer>(std::move(image));
    if (std::shared_ptr<talvo::kiln::a3d::Animation> animation = resources->animation(resource))
        return std::make_shared<talvo::kiln::A3DCursorDrawer>(std::move(animation));
    return nullptr;
}

std::shared_ptr<logic::BaseGameSession> GameScreenSystem::create_session()
{
    return std::make_shared<logic::BaseGameSession>();
}

std::shared_ptr<BaseGameScreen> GameScreenSystem::create_game_screen() { return std::make_shared<BaseGameScreen>(*this); }

void GameScreenSystem::on_action(const logic::BaseAction& action)
{
    const logic::ActionKey key = action.key();
    if (key == actions::attach_game) {
        // The key alone decides the cast, so an action with this key must be an AttachGameAction;
        // set_cursor and SetCursorAction are bound in the same way.
        const auto& attach = static_cast<const logic::AttachGameAction&>(action);
        game_screen_ = create_game_screen();
        game_attached_ = true;
        // With show_now false the screen is made and held but not pushed; push_game_screen can
        // show it later.
        deferred_ = !attach.show_now;
        if (attach.show_now)
            push_game_screen();
    } else if (key == actions::detach_game) {
        if (!deferred_ && game_screen_) {
            game_screen_->detach();
            pop();
        }
        game_attached_ = false;
        deferred_ = false;
    } else if (key == actions::pause) {
        // Pauses nest: after two of them, one resume leaves the count at 1 and the session still
        // stopped.
        ++pause_count_;
    } else if (key == actions::resume) {
        // An unbalanced resume would leave the game stopped by the next
        // pause's balanced pair; it is refused instead.
        if (pause_count_ > 0)
            --pause_count_;
        else
            talvo::log_warning.write("ScreenSystem: \"resume\" without a \"pause\" is ignored") << '\n';
    } else if (key == actions::set_cursor) {
        set_cursor_by_name(static_cast<const logic::SetCursorAction&>(action).cursor);
    } else if (key == actions::survey_screen_pushing) {
        if (session_)
            session_->detach_game();
    }
}

void GameScreenSystem::set_cursor_by_name(const std::string& name)
{
    int number = cursor_number(cursor_number_of(name));
    if (number == custom_cursor_number) {
        // The drawer goes into slot 12 before the cursor is applied. When there is none, the hand
        // cursor, number 1, stands in.
        if (std::shared_ptr<Kiln::BaseCursorDrawer> drawer = custom_cursor_drawer(name))
            application_.mCursorDrawers[custom_cursor_number] = std::move(drawer);
        else
            number = hand_cursor_number;
    }
    application_.mCursorNum = number;
    application_.ApplyCursor();
}

void GameScreenSystem::push_game_screen()
{
    if (!game_screen_)
        return;
    push(game_screen_);
    game_screen_->attach(*this);
}

// UpdateStep counts milliseconds: a step of 10 gives 0.01.
float GameScreenSystem::step_seconds() const { return static_cast<float>(application_.Clock().UpdateStep()) / 1000.0f; }

GameScreenSystem* game_screen_system(const talvo::screens::Screen& screen)
{
    // A dynamic_cast of a null pointer is null, so a screen in no system needs no check of its
    // own.
    return dynamic_cast<GameScreenSystem*>(screen.system());
}

} // namespace talvo::kiln_game::gui
