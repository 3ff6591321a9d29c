/*
 * Runs the screen a game is played on. attach subscribes on_action to the session's dispatcher,
 * and the actions arriving there create and replace the interface control, count the layers' shows
 * and freezes, and start or end the loading of a scene's resources. Loading runs on a worker
 * thread while update polls its progress and finishes it. The game menu and the options are pushed
 * as popups, and on_focus reads the menu's result when the screen is back in front. InputHandler
 * turns keys into actions, and the game's objects are let go through release_game.
 */
#include "game/engine/screen/KelvaneGameScreen.h"

#include "framework/core/app/App.h"
#include "framework/graphics/MemoryImage.h"
#include "game/engine/developer/CreateInputMaskControl.h"
#include "game/engine/developer/SaveFileMailer.h"
#include "game/engine/interface/InterfaceControl.h"
#include "game/engine/session/KelvaneGame.h"
#include "game/engine/session/KelvaneGameSession.h"
#include "game/engine/session/SavedGames.h"
#include "game/gui/menus/GameMenuScreen.h"
#include "game/gui/menus/GameScreenSystem.h"
#include "game/gui/menus/MenuRenderables.h"
#include "game/gui/menus/OptionsScreen.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseObjects.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/DeveloperModules.h"
#include "game/logic/EngineAccess.h"
#include "game/world/renderables/AddedRenderables.h"
#include "game/world/renderables/ImageEffects.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_title.h"
#include "platform/win/win_window.h"
#include "resources/GroupResourceManager.h"
#include "scripting/host/LuaGarbage.h"
#include "studio/kiln/ConfigStore.h"
#include "studio/kiln/ResourceManager.h"
#include "studio/kiln/WebStatistics.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln_game/GameHelpers.h"
#include "studio/kiln_gui/app/ScreenImages.h"
#include "studio/kiln_gui/controls/Events.h"
#include "talvo/Log.h"
#include "talvo/Profiler.h"
#include "talvo/Text.h"

namespace talvo::kiln_game::kv_engine {

namespace {

constexpr int interface_layer = 1;
constexpr int progress_layer = 2;

bool saved_game_mailer_enabled() { return talvo::kiln::app_config().get_value<bool>("debug/@saved_game_mailer", false); }

} // namespace

// Body of the loading thread. The stop flag is looked at between steps, so a stop waits for the
// step in progress. The exception is caught because one leaving a std::thread function ends the
// program.
std::uint32_t scene_resources_thread(const std::atomic<bool>& stop, const std::function<bool()>& step)
{
    try {
        while (!stop.load(std::memory_order_acquire)) {
            if (!step())
                break;
        }
    } catch (const std::exception& error) {
        talvo::log_error << "Loading the scene's resources stopped: " << error.what() << std::endl;
    }
    return 0;
}

// --- keys ----------------------------------------------------------------------------

KelvaneGameScreen::InputHandler::InputHandler(KelvaneGameScreen& screen) : screen_(screen) {}

KelvaneGameScreen::InputHandler::~InputHandler() = default;

// Hands out a reference to one shared function, so the key test can be replaced for every handler
// at once. The 0x8000 bit is the one the platform sets while a key is down.
std::function<bool(int)>& KelvaneGameScreen::InputHandler::key_held()
{
    static std::function<bool(int)> held = [](int key) { return (platform::get_async_key_state(key) & 0x8000) != 0; };
    return held;
}

talvo::kiln::EventFilterResult KelvaneGameScreen::InputHandler::filter_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventFilterResult result;
    const auto* key = dynamic_cast<const talvo::kiln::KeyPressEvent*>(&event);
    result.set(key != nullptr && key->down());
    return result;
}

talvo::kiln::EventProcessResult KelvaneGameScreen::InputHandler::process_event(const talvo::kiln::events::Event& event)
{
    // Returned on each path, so a key acted on here still goes to the other listeners. Keys
    // already handled elsewhere and keys pressed during loading are left alone.
    const talvo::kiln::EventProcessResult not_handled;
    const auto* key = dynamic_cast<const talvo::kiln::KeyPressEvent*>(&event);
    if (!key || !key->down() || event.handled_by() != nullptr || screen_.is_loading())
        return not_handled;
    on_key(key->key());
    return not_handled;
}

// Keys are the platform's virtual-key codes; a letter's code is its capital.
void KelvaneGameScreen::InputHandler::on_key(int key)
{
    const bool design = design_mode();
    // The keys of this first switch work without cheats, though some have a condition of their
    // own.
    switch (key) {
    case platform::VK_ESCAPE:
        screen_.dispatch(logic::BaseAction(actions::want_game_menu));
        break;
    case 'U':
        if (design)
            screen_.dispatch(logic::BaseAction(actions::user_defined));
        break;
    case platform::VK_F1:
        if (saved_game_mailer_enabled() && Kiln::GetKilnApp() && Kiln::GetKilnApp()->mWindowed) {
            const std::shared_ptr<logic::BaseGameSession> session = screen_.game_system().session();
            if (session && session->game())
                screen_.send_save_file(session->game());
        }
        break;
    case platform::VK_F10:
        if (ActionsDebugger* debugger = ActionsDebugger::instance()) {
            if (debugger->is_shown())
                debugger->hide();
            else
                debugger->show();
        }
        break;
    default:
        break;
    }
    // Everything below needs cheats, and K and M need design mode besides.
    if (!cheat_enabled())
        return;
    const bool control = key_held()(platform::VK_CONTROL);
    switch (key) {
    case 'F':
        talvo::Profiler::write_report(0.1f);
        talvo::Profiler::reset();
        break;
    case 'G':
        collect_lua_garbage();
        break;
    case 'I':
        screen_.dispatch(logic::BaseAction(control ? actions::draw_deep_level_map : actions::draw_input_masks));
        break;
    case 'K':
        if (design)
            screen_.dispatch(logic::BaseAction(actions::draw_marks));
        break;
    case 'L':
        screen_.dispatch(logic::BaseAction(actions::load_game));
        break;
    case 'M':
        if (design)
            screen_.dispatch(logic::BaseAction(actions::reread_layer_positions));
        break;
    case 'N':
        screen_.dispatch(logic::BaseAction(actions::make_scene_objects_name_html));
        break;
    case 'P':
        // Ctrl+P glues the scene's objects, with Alt as the flag. Without Ctrl, P and T both make
        // a PSD and differ only in the flag: false for P, true for T.
        if (control)
            screen_.dispatch(logic::FlagAction(actions::glue_scene_objects, key_held()(platform::VK_MENU)));
        else
            screen_.dispatch(logic::FlagAction(actions::make_psd_from_scene, false));
        break;
    case 'R':
        screen_.dispatch(logic::FlagAction(actions::restart_current_scene, control));
        break;
    case 'S':
        screen_.dispatch(logic::BaseAction(actions::save_game));
        break;
    case 'T':
        if (control)
            screen_.dispatch(logic::BaseAction(actions::import_scene_from_psd));
        else
            screen_.dispatch(logic::FlagAction(actions::make_psd_from_scene, true));
        break;
    case platform::VK_F11:
        screen_.dispatch(logic::BaseAction(actions::cheat_start_next_scene));
        break;
    default:
        break;
    }
}

// --- the screen ----------------------------------------------------------------------

KelvaneGameScreen::KelvaneGameScreen(gui::GameScreenSystem& system)
    : gui::BaseGameScreen(system), keys_(std::make_shared<InputHandler>(*this))
{
}

KelvaneGameScreen::~KelvaneGameScreen()
{
    // The thread holds a raw pointer to the resource set.
    stop_loading_thread();
    // The demo hold is kept under this screen's pointer, so it has to be given back before the
    // screen goes.
    if (Kiln::KilnAppBase* app = Kiln::GetKilnApp())
        app->SetDemoSuspended(false, this);
}

int KelvaneGameScreen::shown_count(int layer) const
{
    // Looks without inserting; a layer not yet counted stands at 0, which means shown.
    const auto found = shown_counts_.find(layer);
    return found == shown_counts_.end() ? 0 : found->second;
}

int KelvaneGameScreen::frozen_count(int layer) const
{
    const auto found = frozen_counts_.find(layer);
    return found == frozen_counts_.end() ? 0 : found->second;
}

void KelvaneGameScreen::dispatch(const logic::BaseAction& action)
{
    // Without a session the action is dropped, so callers need no check.
    if (const std::shared_ptr<logic::BaseGameSession> session = game_system().session())
        session->dispatcher().dispatch(action);
}

void KelvaneGameScreen::attach(gui::GameScreenSystem& system)
{
    gui::BaseGameScreen::attach(system);
    // The control gets a plain pointer while the screen keeps ownership; detach undoes the link.
    control().add_control(keys_.get());
    // Cleared before the session check, so attaching without a session leaves no listener of an
    // earlier one.
    listeners_.reset();
    added_.reset();
    const std::shared_ptr<logic::BaseGameSession> session = system.session();
    if (!session)
        return;
    // The in-game menu is the player's way out of a game: made once here,
    // before any play, a picture it cannot go without ends the program
    // while there is no progress to lose. Its buttons' pictures are read
    // from the properties every game menu uses; without the main skin no
    // menu can be made at all.
    if (talvo::kiln::skin()) {
        const GameMenuScreen checked(system);
    }
    listeners_ = std::make_unique<logic::PacketActionRegistrator>(&session->dispatcher());
    const ActionListener listener = [this](const logic::BaseAction& action) { on_action(action); };
    for (const logic::ActionKey& key :
         {actions::attach_game, actions::detach_game, actions::attach_scene, actions::detach_scene,
          actions::restart_current_scene, actions::make_app_window, actions::show_control_layer,
          actions::freeze_control_layer, actions::set_sub_layer_min_priority, actions::want_game_menu,
          actions::app_lost_focus, actions::take_camera, actions::create_input_mask})
        listeners_->add(key, listener);
    added_ = std::make_unique<AddedRenderables>(&session->dispatcher());
}

// Reached both from the detach_game action and from detach; a second call finds nothing left to
// release.
void KelvaneGameScreen::release_game()
{
    // The loading ends first: its thread and animation belong to the game
    // that goes.
    finish_scene_resources_loading();
    if (added_)
        added_->remove_all();
    if (interface_) {
        interface_->detach();
        interface_.reset();
    }
}

void KelvaneGameScreen::detach()
{
    // The screen system takes the screen down on "detach_game" before the
    // screen's own listener would hear it.
    release_game();
    gui::BaseGameScreen::detach();
    keys_->detach();
    // Dropped after release_game, which still needs added_ to remove the game's renderables.
    added_.reset();
    listeners_.reset();
}

std::shared_ptr<BaseInterfaceControl> KelvaneGameScreen::create_interface_control(logic::BaseGame* game)
{
    auto control = std::make_shared<InterfaceControl>();
    control->attach(game);
    return control;
}

void KelvaneGameScreen::add_interface_control(talvo::kiln::Control& control)
{
    control.set_dimensions(dimensions());
    attach_control(&control, interface_layer, 0);
}

void KelvaneGameScreen::show_layer(int layer, bool show)
{
    // Goes through the dispatcher instead of calling show_control_layer, so the request is counted
    // in on_action along with everyone else's.
    dispatch(logic::ControlLayerAction(actions::show_control_layer, layer, show));
}

void KelvaneGameScreen::on_action(const logic::BaseAction& action)
{
    // Each key comes with its own action type; the static casts below depend on that pairing, so a
    // sender using another type would break them.
    const logic::ActionKey key = action.key();
    if (key == actions::attach_game) {
        // A new game starts with no hides or freezes carried over from the last.
        shown_counts_.clear();
        frozen_counts_.clear();
        const auto& attach = static_cast<const logic::AttachGameAction&>(action);
        interface_ = create_interface_control(attach.object.get());
        if (interface_)
            add_interface_control(*interface_);
    } else if (key == actions::detach_game) {
        release_game();
    } else if (key == actions::attach_scene) {
        const auto& attach = static_cast<const logic::ObjectAction&>(action);
        const auto scene = std::dynamic_pointer_cast<logic::BaseScene>(attach.object);
        if (!scene)
            return;
        if (design_mode())
            set_window_title(application_title() + L" - " + talvo::to_wstring(scene->name()));
        start_scene_resources_loading(scene);
        talvo::kiln::WebStatistics::instance().add_event("location&name=" + scene->name());
        control().set_heatmap_names("game", scene->name());
    } else if (key == actions::detach_scene) {
        if (design_mode())
            set_window_title(application_title());
        finish_scene_resources_loading();
    } else if (key == actions::restart_current_scene) {
        // The count is put back to 0 as well, so hides still outstanding from before the restart
        // do not keep the interface away.
        shown_counts_[interface_layer] = 0;
        show_control_layer(interface_layer, true);
    } else if (key == actions::make_app_window) {
        const std::shared_ptr<logic::BaseGameSession> session = game_system().session();
        logic::BaseGame* game = session ? session->game().get() : nullptr;
        if (!interface_ || !dynamic_cast<KelvaneGame*>(game))
            return;
        shown_counts_[interface_layer] = 0;
        // The new interface is made while the old one is still attached, and the swap happens only
        // afterwards.
        std::shared_ptr<BaseInterfaceControl> replacement = create_interface_control(game);
        interface_->detach();
        interface_ = std::move(replacement);
        if (interface_)
            add_interface_control(*interface_);
    } else if (key == actions::show_control_layer) {
        const auto& layer = static_cast<const logic::ControlLayerAction&>(action);
        // Hides and shows are balanced: two hides take the count from 0 to -2, one show to -1,
        // still hidden, and the second to 0, which shows the layer. A show with no hide gives 1,
        // and then two hides are needed.
        const int count = shown_count(layer.layer) + (layer.on ? 1 : -1);
        shown_counts_[layer.layer] = count;
        show_control_layer(layer.layer, count >= 0);
    } else if (key == actions::freeze_control_layer) {
        const auto& layer = static_cast<const logic::ControlLayerAction&>(action);
        // The sign is turned round: freezing counts down. Two freezes give -2, one release gives
        // -1, still frozen, and the next gives 0 and frees the layer.
        const int count = frozen_count(layer.layer) + (layer.on ? -1 : 1);
        frozen_counts_[layer.layer] = count;
        freeze_control_layer(layer.layer, count < 0);
    } else if (key == actions::set_sub_layer_min_priority) {
        const auto& floor = static_cast<const logic::LayerFloorAction&>(action);
        set_sub_layer_min_priority(floor.layer, floor.sub_layer, floor.min_priority);
    } else if (key == actions::want_game_menu) {
        show_game_menu();
    } else if (key == actions::app_lost_focus) {
        // Only noted here; update opens the menu once no loading is running.
        if (!game_menu_ && pause_on_lost_focus())
            want_game_menu_ = true;
    } else if (key == actions::take_camera) {
        take_camera(action);
    } else if (key == actions::create_input_mask) {
        const auto& create = static_cast<const logic::ObjectAction&>(action);
        // The old tool goes before the new one is made. The screen owns the tool, and the attach
        // action carries only its plain pointer.
        input_mask_tool_.reset();
        input_mask_tool_ = create_input_mask_control(std::dynamic_pointer_cast<logic::BaseSceneObject>(create.object));
        if (input_mask_tool_)
            dispatch(logic::AttachControlAction(input_mask_tool_.get(), 2, 0));
    }
}

// Flies a picture of the interface from the camera object to the interface's own place and then
// shows the real layer. Without an interface or the added renderables, or for an object of another
// kind, nothing happens.
void KelvaneGameScreen::take_camera(const logic::BaseAction& action)
{
    const auto& take = static_cast<const logic::ObjectPointerAction&>(action);
    const auto* camera = dynamic_cast<const RenderableSceneObjectFace*>(take.object);
    if (!camera || !interface_ || !added_)
        return;
    std::shared_ptr<Kiln::Image> image(talvo::kiln::create_control_image(*interface_));
    Kiln::IntPoint start = camera->rounded_position();
    if (const std::shared_ptr<SceneObjectRenderableInterface> renderable = camera->renderable()) {
        // The flight starts from the middle of the object: at (300, 200) with a size of 80 by 60
        // it begins at (340, 230).
        const IntSize size = renderable->dimensions();
        start.x += size.width / 2;
        start.y += size.height / 2;
    }
    const math::Point2<int> end = interface_->position();
    auto flight = std::make_shared<ComeUpFromPointImageRenderable>(std::move(image), PointI{start.x, start.y},
                                                                   PointI{end.x, end.y}, 500.0f);
    flight->set_acceleration(5000.0f);
    // One show is added to the layer's count, so the layer appears only if that brings the count
    // to 0 or more.
    flight->set_on_complete([this] { show_layer(interface_layer, true); });
    added_->add(flight, interface_layer, 0, std::string());
}

void KelvaneGameScreen::show_game_menu()
{
    // Kept in the member because on_focus reads the result from it after the popup closes.
    game_menu_ = create_game_menu_screen();
    if (game_menu_)
        game_system().push_popup(game_menu_);
}

void KelvaneGameScreen::on_focus()
{
    gui::BaseGameScreen::on_focus();
    options_.reset();
    if (!game_menu_)
        return;
    // Menus report in one of two ways; one that offers neither leaves the result at 0.
    int result = 0;
    if (const auto* menu = dynamic_cast<const GameMenuScreen*>(game_menu_.get()))
        result = menu->choice();
    else if (const auto* face = dynamic_cast<const GameMenuResultFace*>(game_menu_.get()))
        result = face->result();
    // Let go before acting, so the next focus does not act on the same result again.
    game_menu_.reset();
    if (result == GameMenuScreen::options) {
        options_ = create_options_screen();
        if (options_)
            game_system().push_popup(options_);
    } else if (result == GameMenuScreen::save_and_exit) {
        if (const std::shared_ptr<logic::BaseGameSession> session = game_system().session()) {
            // A save that fails is told before the game goes: the player may
            // stay and try again later.
            talvo::kiln::WriteFailure failure;
            // A true goes_on_after_failed_save keeps the player in the game. A save that returned
            // false with no write failure recorded does not hold up the leaving.
            if (!save_game(session->game(), session->user(), &failure) && failure.failed() &&
                goes_on_after_failed_save(failure, LeaveTo::menu))
                return;
            session->detach_game();
        }
    }
}

void KelvaneGameScreen::update()
{
    gui::BaseGameScreen::update();
    // The tool is owned here, so this is where a finished one ends; a control without
    // InputMaskToolFace is dropped at once.
    if (input_mask_tool_) {
        const auto* tool = dynamic_cast<const InputMaskToolFace*>(input_mask_tool_.get());
        if (!tool || tool->finished())
            input_mask_tool_.reset();
    }
    if (is_loading()) {
        // Polled here, so the thread is joined and the closing actions are sent from update and
        // not from the worker.
        if (resources_idle())
            finish_scene_resources_loading();
        else
            set_progress(resources_progress());
    }
    if (want_game_menu_ && !is_loading()) {
        want_game_menu_ = false;
        show_game_menu();
    }
    if (added_)
        added_->purge_removed();
}

void KelvaneGameScreen::set_progress(float value)
{
    if (auto* progress = dynamic_cast<BaseProgressRenderable*>(progress_.get()))
        progress->set_progress(value);
}

void KelvaneGameScreen::start_scene_resources_loading(const std::shared_ptr<logic::BaseScene>& scene)
{
    const auto* kelvane = dynamic_cast<const KelvaneSceneFace*>(scene.get());
    std::shared_ptr<SceneResourcesObject> resources = kelvane ? scene_resources(kelvane) : nullptr;
    // With an idle manager there is nothing to wait for: no thread, no progress picture, and no
    // resources_loaded action later.
    if (!resources || resources_idle())
        return;
    // One loading at a time; a scene is detached before the next comes.
    finish_scene_resources_loading();
    if (Kiln::KilnAppBase* app = Kiln::GetKilnApp())
        app->SetDemoSuspended(true, this);
    // This shared pointer keeps the set alive for the worker, which uses only the raw one.
    loading_ = resources;
    progress_ = create_progress_renderable();
    set_progress(resources_progress());
    // The last stop left the flag true; a thread started before this store could end at once.
    stop_.store(false, std::memory_order_release);
    SceneResourcesObject* raw = loading_.get();
    loading_thread_ = std::thread([this, raw] { scene_resources_thread(stop_, [raw] { return raw->load_step(); }); });
    // The scene's dispatcher is its session's.
    dispatch(AddRenderableAction(progress_, progress_layer, 0));
    // Balanced by the show in finish_scene_resources_loading.
    dispatch(logic::ControlLayerAction(actions::show_control_layer, interface_layer, false));
    dispatch(logic::BaseAction(actions::start_resources_loading));
}

void KelvaneGameScreen::stop_loading_thread()
{
    // Joining a thread that is not joinable would throw, so a call with nothing running ends here.
    if (!loading_thread_.joinable())
        return;
    stop_.store(true, std::memory_order_release);
    loading_thread_.join();
}

void KelvaneGameScreen::finish_scene_resources_loading()
{
    stop_loading_thread();
    // progress_ is set only between a start and its finish, so the hold on the demo and the hide
    // are each undone once.
    if (progress_) {
        // The change of scene holds the demo for itself.
        if (Kiln::KilnAppBase* app = Kiln::GetKilnApp())
            app->SetDemoSuspended(false, this);
        progress_->remove();
        progress_.reset();
        show_layer(interface_layer, true);
    }
    // Taken out of the member before the dispatch below, so a listener of resources_loaded finds
    // the loading already over.
    const std::shared_ptr<SceneResourcesObject> loaded = std::move(loading_);
    loading_.reset();
    // A loading cut short, say at 38 of 40 resources, sends nothing.
    if (loaded && loaded->loaded_count() == loaded->resources_count())
        dispatch(logic::BaseAction(actions::resources_loaded));
}

std::shared_ptr<talvo::screens::Screen> KelvaneGameScreen::create_game_menu_screen()
{
    return std::make_shared<GameMenuScreen>(game_system());
}

std::shared_ptr<talvo::screens::Screen> KelvaneGameScreen::create_options_screen()
{
    return std::make_shared<OptionsScreen>(game_system());
}

std::shared_ptr<talvo::kiln::Control>
KelvaneGameScreen::create_input_mask_control(const std::shared_ptr<logic::BaseSceneObject>& object)
{
    return std::make_shared<CreateInputMaskControl>(object);
}

std::shared_ptr<BaseRenderable> KelvaneGameScreen::create_progress_renderable()
{
    return std::make_shared<LoadingProgressRenderable>();
}

bool KelvaneGameScreen::resources_idle() const
{
    const resources::GroupResourceManager* manager = talvo::kiln::group_resource_manager();
    // With no manager the answers are idle here and 1.0 from resources_progress, so a scene's
    // loading is not started.
    return !manager || manager->is_idle();
}

float KelvaneGameScreen::resources_progress() const
{
    const resources::GroupResourceManager* manager = talvo::kiln::group_resource_manager();
    return manager ? manager->progress() : 1.0f;
}

void KelvaneGameScreen::send_save_file(const std::shared_ptr<logic::BaseGame>& game)
{
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    if (!app)
        return;
    // The qualifier selects the free function; the bare name would find this member.
    if (!kv_engine::send_save_file(game, app->mProductName, app->mProductVersion))
        talvo::log_warning.write("The save file was not put in the outbox") << '\n';
}

void KelvaneGameScreen::set_window_title(const std::wstring& title)
{
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    if (!app)
        return;
    // The window text goes to the platform as UTF-16, whatever the width of wchar_t.
    platform::set_window_text(app->mMainWindow.load(), Kiln::WideToUtf16(title));
}

std::wstring KelvaneGameScreen::application_title() const
{
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    return app ? app->mTitle : std::wstring();
}

// --- the intermediate layer's screen ----------------------------------------------------

void Ambrith3GameScreen::update()
{
    KelvaneGameScreen::update();
    // Tried again on each update until the music is ready and the game music may start.
    if (!music_pending_ || !music_ready() || !may_enter_game_music())
        return;
    // Cleared before the session is looked at, so the wait ends even when there is no
    // KelvaneGameSession to play it.
    music_pending_ = false;
    const std::shared_ptr<logic::BaseGameSession> session = game_system().session();
    if (auto* kelvane = dynamic_cast<KelvaneGameSession*>(session.get()))
        kelvane->music()->enter_music_mode("game");
}

} // namespace talvo::kiln_game::kv_engine
