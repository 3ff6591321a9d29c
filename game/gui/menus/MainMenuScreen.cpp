/*
 * Builds the main menu's controls, answers their presses with popups or a game start, and follows
 * the session's actions. build_menu() makes the controls and settles the user. A press on start
 * pushes popups whose answers come back by polling: on_focus() reads the new-or-continue result,
 * update() the difficulty rules. Both lead through push_fade() to start_new_game() or
 * continue_game(), which attach the game to the session. Actions sent through the session's
 * dispatcher then reach on_action(), which switches music, redoes the version text or notes a
 * survey for the next focus.
 */
#include "game/gui/menus/MainMenuScreen.h"

#include "framework/core/app/App.h"
#include "framework/graphics/Image.h"
#include "game/gui/buttons/GameResourcesLoaders.h"
#include "game/gui/menus/FadeScreen.h"
#include "game/gui/menus/GameScreenSystem.h"
#include "game/gui/menus/HighScores.h"
#include "game/gui/menus/MenuButton.h"
#include "game/gui/menus/MenuPopups.h"
#include "game/gui/menus/OptionsScreen.h"
#include "game/gui/menus/PlayerScreens.h"
#include "game/gui/menus/SurveyScreen.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/ConfigOptions.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EditorCommands.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/FileLayout.h"
#include "game/logic/GameResources.h"
#include "game/logic/User.h"
#include "platform/win/win_dialogs.h"
#include "resources/GroupResourceManager.h"
#include "studio/kiln/ResourceManager.h"
#include "studio/kiln/Sounds.h"
#include "studio/kiln/WebStatistics.h"
#include "studio/kiln/XmlDocument.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln_gui/controls/Animation3dButton.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "studio/kiln_gui/controls/ImagePushButton.h"
#include "talvo/Exception.h"
#include "talvo/File.h"
#include "talvo/Folder.h"
#include "talvo/LeftOutFiles.h"
#include "talvo/Log.h"
#include "talvo/Text.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// Parent node of the menu's property paths. The image buttons and the constructor's holder read it
// from the language's property manager, the animated buttons, logoff button and foreground from
// the common one, so a moved setting has to land in the matching set.
const std::string menu_node = "root/gui/main_menu";
constexpr float fade_seconds = 0.5f;
// MB_OK | MB_ICONWARNING
constexpr std::uint32_t warning_box = 0x00000030u;

std::string intro_sound(const std::string& name) { return data_folder() + "/intro_sound/" + name; }

std::u16string utf16_of(const std::string& text) { return std::u16string(text.begin(), text.end()); }

} // namespace

// An empty result has two causes: there was no file, or the move failed. The log tells them apart,
// as just the failed move is written there. continue_game() uses the empty result to leave the
// file name out of its message.
std::string keep_unreadable_save_aside(const std::string& player_id)
{
    const std::string path = save_file_path(player_id, 0);
    if (!talvo::file_exists(path.c_str()))
        return {};
    const std::string aside = talvo::move_aside(path, ".bad");
    if (aside.empty())
        talvo::log_error.write("The unreadable saved game could not be kept aside: ") << path << '\n';
    else
        talvo::log_error.write("The unreadable saved game is kept as ") << aside << '\n';
    return aside;
}

MainMenuScreen::MainMenuScreen(gui::GameScreenSystem& system) : gui::BaseMainMenuScreen(system)
{
    properties_ = std::make_unique<talvo::kiln::KilnPropertyHolder>(menu_node, talvo::kiln::lang_property_manager_id);
    editor_commands_ = register_editor_commands();
    // Without a session there is no dispatcher to listen to, and the menu then gets no actions at
    // all.
    if (const std::shared_ptr<logic::BaseGameSession>& session = system.session()) {
        registrator_ = std::make_unique<logic::PacketActionRegistrator>(&session->dispatcher());
        auto listener = [this](const logic::BaseAction& action) { on_action(action); };
        for (const logic::ActionKey& key : {actions::attach_game, actions::detach_game, actions::make_app_window,
                                            actions::scenario_complete, actions::survey, actions::survey_screen_pushing})
            registrator_->add(key, listener);
    }
    // A negative delay, the default here, means that no title sound is due.
    title_delay_ = properties_->get_float("intro_show_title_time", -1.0f);
    // The first extension that exists wins, so an .ogg hides a .wav of the same name. With
    // neither, music_ keeps its -1.
    for (const char* extension : {".ogg", ".wav"}) {
        const std::string path = intro_sound("main_menu_music") + extension;
        if (talvo::kiln::ResourceManager::exists(path)) {
            music_ = talvo::kiln::load_music(path);
            break;
        }
    }
    if (title_delay_ > 0)
        talvo::kiln::load_sound(intro_sound("intro_show_title"), true);
    control().set_heatmap_names("menu", "main_menu");
}

MainMenuScreen::~MainMenuScreen()
{
    unregister_editor_commands(editor_commands_);
    // The listener holds a bare this, so the registrator goes before the controls that on_action()
    // works with, such as version_.
    registrator_.reset();
    logoff_.reset();
    version_.reset();
    properties_.reset();
}

// Building. ------------------------------------------------------------------------

void MainMenuScreen::set_cursors()
{
    Kiln::KilnAppBase& app = game_system().application();
    app.mCustomCursorsEnabled = custom_cursor_option();
    // The drawers below are installed whether or not the option is on; just the enabled flag
    // follows it.
    app.mCustomCursorChanged = true;
    const std::pair<int, const char*> cursors[] = {{0, "normal"}, {1, "hand"}, {2, "hand"}};
    for (const auto& [number, name] : cursors)
        app.mCursorDrawers[number] = game_system().custom_cursor_drawer(name);
}

// The controls come first, then the user, then the logoff button, whose caption needs the user's
// name. If a player popup is pushed here, the button stays hidden until on_focus() refreshes it
// with the user chosen there.
void MainMenuScreen::build_menu(talvo::kiln::Control& parent)
{
    set_cursors();
    create_buttons(parent);
    create_foreground(parent);
    create_version(&parent);
    const std::shared_ptr<logic::BaseGameSession>& session = game_system().session();
    logic::Users* users = session_users(game_system());
    // The last user is loaded only into a session that has none. An empty last name or a failed
    // load leaves the session without a user, and the player is asked below.
    if (session && !session->user() && users) {
        const std::wstring last = users->last_user();
        if (!last.empty())
            if (std::shared_ptr<logic::User> user = users->load_user(last))
                session->set_user(user);
    }
    // Fast start needs a user and goes directly to a new game, with no fade, no new-or-continue
    // question and no difficulty choice.
    if (session && session->user() && fast_start()) {
        start_new_game();
    } else if (session && !session->user()) {
        // With known players the list is offered; with none, or without a users object, a new
        // player has to be named.
        if (users && !users->names().empty()) {
            select_player_ = std::make_shared<SelectPlayerScreen>(game_system(), false);
            game_system().push_popup(select_player_);
        } else {
            new_player_ = std::make_shared<NewPlayerScreen>(game_system(), false);
            game_system().push_popup(new_player_);
        }
    }
    refresh_logoff_button();
    if (!fast_start())
        preload_start_scene();
}

void MainMenuScreen::create_buttons(talvo::kiln::Control& parent)
{
    const std::shared_ptr<GameResources> resources = resources_of(game_system());
    logoff_ = gui::make_menu_button(&parent, menu_node + "/logoff", "root/gui/button_styles/logoff",
                                    talvo::kiln::common_property_manager_id);
    logoff_->set_font_loader(gui::make_game_resources_font_loader(resources));
    logoff_->set_click_handler([this] { logoff(); });
    logoff_->set_sound(menu_button_sound("in_game_menu"));
    // Cleared first, because a creation hook may leave its record empty, as the credits hook of
    // this class does. The loop at the end takes a null button as "not offered", so a record from
    // an earlier build must not remain.
    for (ButtonRecord& record : buttons_)
        record = {};
    create_start_button(parent, buttons_[start_button]);
    create_high_scores_button(parent, buttons_[high_scores_button]);
    create_options_button(parent, buttons_[options_button]);
    create_exit_button(parent, buttons_[exit_button]);
    create_credits_button(parent, buttons_[credits_button]);
    // The handlers stand in the order of ButtonIndex: 0 start, 1 high scores, 2 options, 3 exit, 4
    // credits. A new button or a changed order has to be made in both places, or a press runs
    // another button's handler.
    const std::function<void()> handlers[5] = {[this] { on_start_pressed(); }, [this] { open_high_scores(); },
                                               [this] { open_options(); }, [this] { exit_menu(); },
                                               [this] { open_credits(); }};
    for (int i = 0; i < 5; ++i) {
        if (!buttons_[i].button)
            continue;
        buttons_[i].button->set_sound(menu_button_sound("default"));
        buttons_[i].button->set_click_handler(handlers[i]);
    }
}

void MainMenuScreen::create_animated_button(talvo::kiln::Control& parent, const std::string& path, ButtonRecord& record)
{
    const std::shared_ptr<GameResources> resources = resources_of(game_system());
    auto button = std::make_shared<talvo::kiln::Animation3dButtonProp>(
        path, gui::make_game_resources_animation_loader(resources), talvo::kiln::common_property_manager_id);
    button->set_image_loader(gui::make_game_resources_image_loader(resources));
    // The main menu cannot go without its buttons: the game could not start.
    const std::string normal = button->holder().get_string("animation_normal", "");
    // A named animation that did not load is an error, while an empty name is accepted as a button
    // set up without one. Without game resources nothing is checked.
    if (resources && !normal.empty() && !button->animation(0))
        TALVO_THROW(resources->unusable_gui_animation(normal));
    button->set_animated(true);
    // The parent gets a raw pointer, so the record is what owns the button. Its holder stays
    // empty, since this kind of button brings its own.
    record.button = button;
    parent.add_control(button.get());
}

void MainMenuScreen::create_start_button(talvo::kiln::Control& parent, ButtonRecord& record)
{
    create_animated_button(parent, menu_node + "/start", record);
}

void MainMenuScreen::create_image_button(talvo::kiln::Control& parent, const std::string& name, ButtonRecord& record)
{
    const std::shared_ptr<GameResources> resources = resources_of(game_system());
    // Picture names are put together from the button and its state: "exit" with "active" asks for
    // "buttons/exit_active". Without resources every picture is null.
    auto image = [&](const char* state) { return resources ? resources->image("buttons/" + name + "_" + state) : nullptr; };
    auto button = std::make_shared<talvo::kiln::ImagePushButton>(&parent, "", talvo::kiln::lang_property_manager_id);
    const std::shared_ptr<Kiln::Image> normal = image("normal");
    button->set_normal_image(normal);
    button->set_active_image(image("active"));
    button->set_selected_image(image("selected"));
    button->set_disabled_image(image("disabled"));
    button->set_input_mask(image("input"));
    // The holder works on the button by reference, so the record keeps both together.
    record.holder = std::make_shared<talvo::kiln::PropertyControlHolder>(*button, menu_node + "/" + name,
                                                                         std::string(talvo::kiln::lang_property_manager_id));
    // The normal picture sets the button's size. Without it the button keeps the size it already
    // has, and unlike an animated button a missing picture does not throw.
    if (normal)
        record.holder->set_dimensions({normal->GetWidth(), normal->GetHeight()});
    record.button = button;
}

void MainMenuScreen::create_high_scores_button(talvo::kiln::Control& parent, ButtonRecord& record)
{
    create_image_button(parent, "high_scores", record);
}

void MainMenuScreen::create_options_button(talvo::kiln::Control& parent, ButtonRecord& record)
{
    create_image_button(parent, "options", record);
}

void MainMenuScreen::create_exit_button(talvo::kiln::Control& parent, ButtonRecord& record)
{
    create_image_button(parent, "exit", record);
}

void MainMenuScreen::create_credits_button(talvo::kiln::Control&, ButtonRecord&) {}

void MainMenuScreen::refresh_logoff_button()
{
    // on_focus() calls this as well as build_menu(), and logoff_ is null until create_buttons()
    // has run.
    if (!logoff_)
        return;
    const std::shared_ptr<logic::BaseGameSession>& session = game_system().session();
    if (!session || !session->user()) {
        logoff_->set_visible(false);
        return;
    }
    // Without a skin the caption is the bare name. With a skin text of "Bye, %name%" and a user
    // shown as "Ann" the label becomes "Bye, Ann".
    std::wstring caption = L"%name%";
    if (talvo::kiln::Skin* skin = talvo::kiln::skin())
        caption = skin->text("root/main_menu/@logoff");
    // A long name from an edited player list is shown as the list shows it.
    const std::wstring name = shown_player_name(session->user()->name(), player_name_chars());
    talvo::replace_all_by_map_w(caption, talvo::WTextMap().set(L"%name%", name));
    logoff_->set_label(caption);
    logoff_->set_visible(true);
    // Centred after the label is set, as the caption's length changes with the name.
    logoff_->center();
}

void MainMenuScreen::create_foreground(talvo::kiln::Control& parent)
{
    auto control = std::make_shared<StaticRenderable>();
    auto holder = std::make_shared<talvo::kiln::PropertyControlHolder>(*control, menu_node + "/foreground",
                                                                       math::Point2<int>{0, 0}, parent.dimensions(),
                                                                       std::string(talvo::kiln::common_property_manager_id));
    const std::string name = holder->get_string("resource_id", "");
    auto renderable = std::make_shared<MenuRenderable>(name, resources_of(game_system()));
    // The foreground is optional: when the picture does not load, the control and its holder are
    // dropped with this scope and nothing has been added to the parent yet.
    if (!renderable->load())
        return;
    // The member is a weak pointer, so it does not keep the picture alive; on_stop() uses it to
    // unload the picture if it still exists.
    foreground_ = renderable;
    control->set_renderable(renderable);
    parent.add_control(control.get());
    foreground_control_ = control;
    foreground_holder_ = holder;
}

void MainMenuScreen::create_version(talvo::kiln::Control* parent)
{
    // A null parent means "rebuild where it was", as the make_app_window action asks. The parent
    // has to be read before the reset below destroys the control that knows it. If no version was
    // made yet, there is no parent and nothing happens.
    if (!parent && version_)
        parent = version_->parent();
    version_.reset();
    if (!parent)
        return;
    // The path is chosen anew on each call, so a rebuild after a change between normal and wide
    // screen takes the other node.
    const std::string path = menu_node + "/version" + (is_wide_screen() ? "_wide" : "");
    version_ =
        std::make_unique<ProductVersion>(path, game_system().application().mProductVersion, resources_of(game_system()));
    parent->add_control(version_.get());
}

void MainMenuScreen::preload_start_scene()
{
    // A configured start level comes first, as in start_new_game(). Otherwise the first child of
    // the scenario's scenes is taken by its "name" attribute; if that child has no name, later
    // children are not tried and nothing is requested.
    std::string scene = start_level();
    if (scene.empty()) {
        talvo::kiln::xml::Document scenario(scenario_xml_path());
        if (const talvo::kiln::xml::NodePtr scenes =
                talvo::kiln::xml::select_node(scenario.nodes(), "root/kv_engine/scenario/scenes"))
            if (!scenes->children.empty())
                if (const talvo::kiln::xml::Attribute* name = scenes->children.front()->attribute("name"))
                    talvo::to_narrow(name->value(), scene, talvo::CP_ACP);
    }
    if (scene.empty())
        return;
    if (resources::GroupResourceManager* manager = talvo::kiln::group_resource_manager())
        manager->request(scene, 2);
}

std::shared_ptr<BaseRenderable> MainMenuScreen::create_background()
{
    const std::string name = "main_menu/background";
    const std::shared_ptr<GameResources> resources = resources_of(game_system());
    auto background = std::make_shared<MenuRenderable>(name, resources);
    // The menu is nothing without its picture.
    if (!background->load() && resources)
        TALVO_THROW(resources->unusable_gui_picture(name));
    background_ = background;
    return background;
}

std::shared_ptr<BaseProgressRenderable> MainMenuScreen::create_progress_renderable()
{
    // Made on the first call and shared by later ones, so repeated calls get the same progress
    // object.
    if (!loading_progress_)
        loading_progress_ = std::make_shared<LoadingProgressRenderable>();
    return loading_progress_;
}

// The start road. ------------------------------------------------------------------

void MainMenuScreen::push_fade(void (MainMenuScreen::*then)())
{
    // The member pointer lets a new and a continued game share one fade. FadeScreen is handed the
    // call, so code after push_fade() must not expect the game to exist.
    game_system().push_popup(std::make_shared<FadeScreen>(
        *this, fade_seconds, [this, then] { (this->*then)(); }, true));
}

// The press has three ways on. With a saved game the question is pushed and on_focus() acts on its
// result; with a difficulty screen update() waits for the rules; with neither the fade starts
// here.
void MainMenuScreen::on_start_pressed()
{
    const std::shared_ptr<logic::BaseGameSession>& session = game_system().session();
    if (session && session->user() && menu_engine().save_exists(session->user())) {
        new_or_continue_ = std::make_shared<NewOrContinueGameScreen>(game_system());
        game_system().push_popup(new_or_continue_);
        return;
    }
    if (push_difficulty_screen())
        return;
    push_fade(&MainMenuScreen::start_new_game);
}

// True means that a screen is up and update() will start the game once rules are chosen. False
// means that no choice is offered and the caller has to start the game itself.
bool MainMenuScreen::push_difficulty_screen()
{
    std::shared_ptr<BaseSelectDifficultScreen> screen = create_difficulty_screen();
    if (!screen)
        return false;
    difficulty_ = std::move(screen);
    game_system().push_popup(difficulty_);
    return true;
}

void MainMenuScreen::on_focus()
{
    // Undoes the true set by start_new_game() and continue_game() once the menu has the focus
    // again.
    set_stop_when_inactive(false);
    gui::BaseMainMenuScreen::on_focus();
    refresh_logoff_button();
    // The question has been answered or left by the time the focus returns. A result that is
    // neither of the two below starts nothing, and the player is back at the menu. The screen is
    // dropped afterwards so that the next focus does not act on the same answer again.
    if (new_or_continue_) {
        const NewOrContinueGameScreen::Result result = new_or_continue_->result();
        if (result == NewOrContinueGameScreen::new_game) {
            if (!push_difficulty_screen())
                push_fade(&MainMenuScreen::start_new_game);
        } else if (result == NewOrContinueGameScreen::continue_game) {
            push_fade(&MainMenuScreen::continue_game);
        }
        new_or_continue_.reset();
    }
    // These popups are done with once the menu has the focus. difficulty_ is not among them,
    // because update() polls it and drops it itself.
    select_player_.reset();
    new_player_.reset();
    high_scores_.reset();
    image_fader_.reset();
    options_.reset();
    if (survey_requested_) {
        // Cleared before the push, so the focus coming back from the survey does not push it a
        // second time.
        survey_requested_ = false;
        gui::push_survey_screen(game_system());
    }
}

void MainMenuScreen::update()
{
    gui::BaseMainMenuScreen::update();
    const float dt = game_system().step_seconds();
    music_timer_.update(dt);
    // The delay runs only during the intro. With 1.0 left and steps of 0.5 it goes to 0.5, then to
    // 0, where the sound is played; the -1 set then keeps it from playing again.
    if (intro_running_ && title_delay_ >= 0) {
        title_delay_ -= dt;
        if (title_delay_ <= 0) {
            title_delay_ = -1;
            talvo::kiln::play_sound_by_name(intro_sound("intro_show_title"), false, true);
        }
    }
    if (difficulty_) {
        // Non-null rules are the sign that the player has chosen. They are kept before the screen
        // goes, the screen is closed before the fade is pushed on top, and dropping difficulty_
        // makes this happen once per choice.
        if (std::shared_ptr<talvo::io::Object> rules = difficulty_->rules()) {
            difficulty_rules_ = std::move(rules);
            difficulty_->close();
            difficulty_.reset();
            push_fade(&MainMenuScreen::start_new_game);
        }
    }
}

void MainMenuScreen::count_new_game() { talvo::kiln::WebStatistics::instance().new_game(); }

void MainMenuScreen::send_statistics_event(const std::string& text)
{
    talvo::kiln::WebStatistics::instance().add_event(text);
}

void MainMenuScreen::start_new_game()
{
    set_stop_when_inactive(true);
    MenuEngine& engine = menu_engine();
    std::shared_ptr<logic::BaseGame> game = create_game();
    bool started = false;
    if (game) {
        // The rules may be null, when the menu offers no choice or fast start skipped it. They are
        // set before the scenario is loaded, and the scene is looked up by name after that load.
        engine.set_difficulty_rules(*game, difficulty_rules_);
        engine.load_scenario(*game);
        std::uint32_t index = 0;
        const std::string level = start_level();
        if (!level.empty()) {
            // An unknown level name falls back to scene 0 instead of stopping the start.
            const std::uint32_t found = engine.scene_index(*game, level);
            index = found == MenuEngine::no_scene ? 0 : found;
        }
        started = engine.start_scene(*game, index);
    }
    // A game whose scene did not start is not attached; it is released when this function returns.
    if (started)
        game_system().session()->attach_game(game, true);
    count_new_game();
    if (difficulty_rules_)
        send_statistics_event("difficulty&mode=" + engine.difficulty_mode_name(*difficulty_rules_));
}

void MainMenuScreen::continue_game()
{
    const std::shared_ptr<logic::BaseGameSession>& session = game_system().session();
    // Without a session the result is an empty one with no game, which takes the same road as an
    // unreadable save.
    const logic::SavedGameLoad found = session ? menu_engine().load_game(session->user()) : logic::SavedGameLoad{};
    if (found.game) {
        // The player is told when the newest progress does not come back.
        if (found.skipped_newer_version)
            platform::message_box(nullptr,
                                  u"The newest saved game needs a newer version of the game, so an older one was "
                                  u"loaded. The newer one is kept for that version.",
                                  u"Saved game", warning_box);
        else if (found.skipped_damaged)
            platform::message_box(nullptr,
                                  u"The newest saved game could not be read, so an older one was loaded. The latest "
                                  u"progress may be missing.",
                                  u"Saved game", warning_box);
        set_stop_when_inactive(true);
        session->attach_game(found.game, true);
        return;
    }
    talvo::log_error.write("\nCan't load game, start new\n\n");
    // A save of a newer version stays where that version looks for it.
    std::string aside;
    // The move has to come before start_new_game(), while the file is still the old save.
    if (!found.current_needs_newer_version && session && session->user())
        aside = keep_unreadable_save_aside(session->user()->id());
    // The wording follows skipped_newer_version, the move above follows
    // current_needs_newer_version, and the two can differ. With just the first set, the text
    // speaks of a newer version and still adds the name of the save kept aside.
    std::string text = found.skipped_newer_version ? "The saved game needs a newer version of the game, so a new game "
                                                     "starts. The saved game is kept for that version."
                                                   : "The saved game cannot be read, so a new game starts.";
    if (!aside.empty())
        text += " The damaged save is kept as " + aside + ".";
    platform::message_box(nullptr, utf16_of(text), u"Saved game", warning_box);
    // This road does not ask for a difficulty: the new game takes whatever difficulty_rules_
    // holds, which is null if nothing was chosen since the menu was made.
    start_new_game();
}

std::shared_ptr<logic::BaseGame> MainMenuScreen::create_game()
{
    return menu_engine().create_game(MenuEngine::GameKind::kelvane);
}

// Other buttons. ---------------------------------------------------------------------

void MainMenuScreen::open_high_scores()
{
    high_scores_ = std::make_shared<HighScoresScreen>(game_system());
    game_system().push_popup(high_scores_);
}

void MainMenuScreen::open_options()
{
    send_statistics_event("main_menu&to=options");
    options_ = std::make_shared<OptionsScreen>(game_system());
    game_system().push_popup(options_);
}

void MainMenuScreen::open_credits()
{
    // A menu without a credits screen ignores the call, and no event is sent. Besides the button,
    // the scenario_complete action comes this way.
    std::shared_ptr<talvo::kiln::BasicScreen> credits = create_credits_screen();
    if (!credits)
        return;
    send_statistics_event("main_menu&to=credits");
    game_system().push_popup(credits);
}

void MainMenuScreen::exit_menu()
{
    // The menu is popped first; a survey pushed before would be the top screen and would be popped
    // in its place.
    game_system().pop();
    gui::push_survey_screen(game_system());
}

void MainMenuScreen::logoff()
{
    // The user is cleared before the refresh, which hides the button when it finds none.
    if (const std::shared_ptr<logic::BaseGameSession>& session = game_system().session())
        session->set_user(nullptr);
    refresh_logoff_button();
    select_player_ = std::make_shared<SelectPlayerScreen>(game_system(), true);
    game_system().push_popup(select_player_);
}

// Null makes push_difficulty_screen() return false, so this menu starts games without asking. A
// derived menu turns the question on by returning a screen.
std::shared_ptr<BaseSelectDifficultScreen> MainMenuScreen::create_difficulty_screen() { return nullptr; }

std::shared_ptr<talvo::kiln::BasicScreen> MainMenuScreen::create_credits_screen() { return nullptr; }

bool MainMenuScreen::uses_menu_music_mode() { return true; }

// Actions, music and stop. ------------------------------------------------------------

void MainMenuScreen::on_action(const logic::BaseAction& action)
{
    const logic::ActionKey& key = action.key();
    if (key == actions::attach_game) {
        on_game_attached();
    } else if (key == actions::detach_game) {
        on_game_detached();
    } else if (key == actions::make_app_window) {
        create_version(nullptr);
    } else if (key == actions::scenario_complete) {
        // The credits go in first and the picture on top of them, so the player sees the picture
        // and finds the credits when it is gone.
        open_credits();
        std::shared_ptr<Kiln::Image> image = menu_engine().scenario_complete_image(action);
        image_fader_ = std::make_shared<ImageFaderScreen>(game_system(), std::move(image), 2.0f);
        game_system().push_popup(image_fader_);
    } else if (key == actions::survey) {
        // Just noted here, as the action may come while another screen is on top; on_focus()
        // pushes the survey when the menu is back.
        survey_requested_ = true;
    } else if (key == actions::survey_screen_pushing) {
        enter_music_mode("survey");
    }
}

void MainMenuScreen::enter_music_mode(const std::string& mode)
{
    if (const std::shared_ptr<logic::BaseGameSession>& session = game_system().session())
        menu_engine().enter_music_mode(*session, mode);
}

void MainMenuScreen::on_game_attached()
{
    music_timer_.fade_out();
    // A derived menu that answers false keeps the current music mode when a game is attached; the
    // fade-out happens either way.
    if (uses_menu_music_mode())
        enter_music_mode("");
}

void MainMenuScreen::on_game_detached() { music_timer_.fade_in(); }

void MainMenuScreen::on_intro_started()
{
    music_timer_.set_music(music_);
    // Lets update() count down the title delay. on_menu_shown() clears it, so a title sound still
    // waiting when the menu appears is not played.
    intro_running_ = true;
}

void MainMenuScreen::on_menu_shown()
{
    music_timer_.set_music(music_);
    enter_music_mode("menu");
    intro_running_ = false;
}

void MainMenuScreen::on_stop()
{
    if (resources::GroupResourceManager* manager = talvo::kiln::group_resource_manager())
        manager->release_group("main_menu");
    // Both pictures are held weakly and may be gone already, or in the foreground's case may not
    // have loaded, so each is locked and tested before it is unloaded.
    if (const std::shared_ptr<MenuRenderable> background = background_.lock())
        background->unload();
    if (const std::shared_ptr<MenuRenderable> foreground = foreground_.lock())
        foreground->unload();
    gui::BaseMainMenuScreen::on_stop();
}

// The engine's menus. -----------------------------------------------------------------

Ambrith3MainMenu::Ambrith3MainMenu(gui::GameScreenSystem& system) : MainMenuScreen(system) {}
Ambrith3MainMenu::~Ambrith3MainMenu() = default;

std::shared_ptr<logic::BaseGame> Ambrith3MainMenu::create_game()
{
    return menu_engine().create_game(MenuEngine::GameKind::ambrith3);
}

// This override and the three after it replace image buttons, or no button for credits, with
// animated ones. The start button needs none, as the base already makes it animated.
void Ambrith3MainMenu::create_high_scores_button(talvo::kiln::Control& parent, ButtonRecord& record)
{
    create_animated_button(parent, menu_node + "/high_scores", record);
}

void Ambrith3MainMenu::create_options_button(talvo::kiln::Control& parent, ButtonRecord& record)
{
    create_animated_button(parent, menu_node + "/options", record);
}

void Ambrith3MainMenu::create_exit_button(talvo::kiln::Control& parent, ButtonRecord& record)
{
    create_animated_button(parent, menu_node + "/exit", record);
}

void Ambrith3MainMenu::create_credits_button(talvo::kiln::Control& parent, ButtonRecord& record)
{
    create_animated_button(parent, menu_node + "/credits", record);
}

std::shared_ptr<BaseSelectDifficultScreen> Ambrith3MainMenu::create_difficulty_screen()
{
    // The choice has no back button and ignores Escape: one whose buttons
    // the common property file does not place could not be left (its
    // picture may come without them, from another archive). It is asked
    // before a screen is made, whose holders add the keys they read.
    const std::string node = "root/gui/game_difficult";
    // A choice already left out is not checked again, and no screen is made for it.
    if (talvo::left_out_file_named(node, talvo::FileSense::read))
        return nullptr;
    const talvo::properties::PropertyManager* const manager = talvo::kiln::common_property_manager();
    // For "casual" the node asked for is "root/gui/game_difficult/casual/button". Without a
    // property manager, the node or its "dimensions", the button counts as not placed.
    const auto placed = [&](const char* mode) {
        talvo::properties::Properties* const set = manager ? manager->find(node + "/" + mode + "/button") : nullptr;
        return set && set->own_property("dimensions");
    };
    const bool buttons = placed("casual") && placed("expert");
    const std::shared_ptr<GameResources> resources = resources_of(game_system());
    auto screen = std::make_shared<KVSelectDifficultScreen>(game_system(), gui::make_game_resources_image_loader(resources),
                                                            gui::make_game_resources_font_loader(resources));
    // A missing background is tested first and ends without a log entry, as the menu then simply
    // offers no choice. Unplaced buttons are reported only when the picture is there.
    if (!screen->has_background())
        return nullptr;
    if (buttons)
        return screen;
    // The claim uses the same node and sense as the test at the top, so later starts return there.
    // The entry is written only if the claim succeeds and the log gives a stream.
    if (talvo::claim_left_out_file(node, talvo::FileSense::read))
        if (talvo::LogEntry e = talvo::log_error.open_entry(); e.stream)
            *e.stream << "The difficulty choice is left out: the common property file \"" << properties_xml_path()
                      << "\" does not place both its buttons (\"" << node << "\"); a new game starts without asking"
                      << std::endl;
    return nullptr;
}

// Adds nothing to Ambrith3MainMenu here: buttons, game and difficulty choice are all inherited.
KVMainMenu::KVMainMenu(gui::GameScreenSystem& system) : Ambrith3MainMenu(system) {}
KVMainMenu::~KVMainMenu() = default;

} // namespace talvo::kiln_game::kv_engine
