/*
 * Brings the main menu up in steps: on_pushed may put a logo screen over it, on_start sets the
 * background and builds the menu into the overlay, on_resources_ready loads the intro and runs the
 * game's resource steps, and update then moves the intro into the intro control. That control
 * picks what is drawn and advanced, and its finished callback leads back to the screen's one-time
 * on_intro_finished. The intro loader must be set before on_resources_ready, which uses it once
 * and drops it. Loading progress takes another path, from the loading screen's on_progress to the
 * renderable.
 */
#include "game/gui/menus/BaseMainMenuScreen.h"

#include "framework/core/app/App.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/gui/menus/GameScreenSystem.h"
#include "game/gui/menus/MenuRenderables.h"
#include "game/logic/BaseGame.h"
#include "game/logic/GameResources.h"
#include "resources/GroupResourceManager.h"
#include "studio/a3d/Animation.h"
#include "studio/a3d/AnimationRender.h"
#include "studio/kiln/ResourceA3d.h"
#include "studio/kiln/ResourceManager.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/screens/DefaultLogoScreen.h"

namespace talvo::kiln_game::gui {

namespace {

const std::string main_menu_group = "main_menu";
const std::string intro_group = "main_menu_intro";

// Callers pair this with pop_group around the work that needs the group. Without a resource
// manager both do nothing, so the pair stays balanced.
void push_group(const std::string& name)
{
    if (resources::GroupResourceManager* manager = talvo::kiln::group_resource_manager())
        manager->push_group(name);
}

void pop_group()
{
    if (resources::GroupResourceManager* manager = talvo::kiln::group_resource_manager())
        manager->pop_group();
}

} // namespace

// Intros. ---------------------------------------------------------------------

BaseIntro::~BaseIntro() = default;

SimpleIntro::SimpleIntro(std::shared_ptr<talvo::kiln::a3d::Animation> animation)
    : render_(std::make_shared<talvo::kiln::a3d::AnimationRender>())
{
    render_->set_animation(std::move(animation));
}

SimpleIntro::~SimpleIntro() = default;

void SimpleIntro::update(float seconds) { render_->update(seconds); }

void SimpleIntro::draw(Kiln::Graphics& g) { render_->render(g); }

// Reaching the end exactly counts as finished. With a play time of 5.0, a time of 4.75 gives false
// and leaves past_end untouched, 5.0 gives true with 0, and 5.25 gives true with 0.25.
bool SimpleIntro::is_finished(float* past_end)
{
    const float difference = render_->time() - render_->play_time();
    if (difference < 0)
        return false;
    if (past_end)
        *past_end = difference;
    return true;
}

MainIntroLoader::~MainIntroLoader() = default;

MainIntroSimpleLoader::MainIntroSimpleLoader(std::string path, AnimationLoad load)
    : path_(std::move(path)), load_animation_(std::move(load))
{
    // Calling an empty std::function throws, so the engine's loader fills in when the caller
    // passes none.
    if (!load_animation_)
        load_animation_ = [](const std::string& name) { return talvo::kiln::load_a3d_animation(name); };
}

// The thread uses this object's members, and destroying a std::thread that is still joinable
// terminates the program, so it is joined first.
MainIntroSimpleLoader::~MainIntroSimpleLoader() { cancel(); }

// Runs on the caller's thread or, through start, on the loader's own. The stop flag is read only
// after the animation call returns, so a cancel waits for that call and the result is then
// dropped.
void MainIntroSimpleLoader::load()
{
    std::shared_ptr<talvo::kiln::a3d::Animation> animation = load_animation_(path_);
    if (stop_.load(std::memory_order_acquire))
        return;
    // Must come before the release store: intro() reads the pointer only after its acquire load
    // has seen the flag, which is why no lock is needed.
    intro_ = std::make_shared<SimpleIntro>(std::move(animation));
    loaded_.store(true, std::memory_order_release);
}

void MainIntroSimpleLoader::start()
{
    // A thread that has finished but was not joined is still joinable, so another start does
    // nothing until reset or cancel has joined it.
    if (thread_.joinable())
        return;
    // An earlier cancel leaves the flag set, and load would then drop its result.
    stop_.store(false, std::memory_order_release);
    thread_ = std::thread([this] { load(); });
}

// The thread is joined before the members are cleared, because load reads path_ and writes intro_.
// A loaded result needs no stop request, only the join. The path goes too, so a later load would
// pass an empty one.
void MainIntroSimpleLoader::reset()
{
    if (!is_loaded())
        cancel();
    else if (thread_.joinable())
        thread_.join();
    loaded_.store(false, std::memory_order_release);
    intro_.reset();
    path_.clear();
}

// Returns once the thread has ended. A load already past its stop check still publishes its intro,
// so is_loaded may be true afterwards.
void MainIntroSimpleLoader::cancel()
{
    if (!thread_.joinable())
        return;
    stop_.store(true, std::memory_order_release);
    thread_.join();
}

std::shared_ptr<BaseIntro> MainIntroSimpleLoader::intro() const { return is_loaded() ? intro_ : nullptr; }

// The intro and background control. -------------------------------------------

MenuIntroBackgoundControl::MenuIntroBackgoundControl() = default;
MenuIntroBackgoundControl::~MenuIntroBackgoundControl() = default;

void MenuIntroBackgoundControl::set_background(std::shared_ptr<BaseRenderable> background)
{
    background_ = std::move(background);
    // Runs before the progress is dropped, so the callback sees the new background together with
    // the old progress.
    if (finished_ && !intro_)
        finished_();
    progress_.reset();
    progress_drawn_.reset();
}

void MenuIntroBackgoundControl::set_progress(std::shared_ptr<BaseProgressRenderable> progress,
                                             std::shared_ptr<BaseRenderable> drawn)
{
    progress_ = std::move(progress);
    progress_drawn_ = std::move(drawn);
}

// While a progress is set the callback is held back; a later set_background makes the call, since
// no intro is left by then. The intro is still set while the callback runs.
void MenuIntroBackgoundControl::finish_intro()
{
    if (finished_ && !progress_)
        finished_();
    intro_.reset();
}

void MenuIntroBackgoundControl::advance(float seconds)
{
    if (intro_) {
        intro_->update(seconds);
        float past_end = 0;
        if (intro_->is_finished(&past_end)) {
            // The background takes over what is left of the intro's last step: a step of 0.1 that
            // ends 0.04 past the end moves it by 0.04. The return below keeps it from getting the
            // full step as well.
            if (background_)
                background_->call_update(past_end);
            finish_intro();
        }
        return;
    }
    if (progress_drawn_)
        progress_drawn_->call_update(seconds);
    else if (background_)
        background_->call_update(seconds);
}

void MenuIntroBackgoundControl::on_draw(Kiln::Graphics* g)
{
    if (!g)
        return;
    if (intro_) {
        // The background is drawn under the intro for one frame only. The flag stays set until an
        // intro and a background are present together.
        if (first_draw_ && background_) {
            first_draw_ = false;
            background_->draw_if_visible(*g);
        }
        intro_->draw(*g);
        return;
    }
    if (progress_ && progress_drawn_ && progress_->progress() > 0)
        progress_drawn_->draw_if_visible(*g);
    else if (background_)
        background_->draw_if_visible(*g);
}

talvo::kiln::EventFilterResult MenuIntroBackgoundControl::filter_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventFilterResult result;
    result.set(dynamic_cast<const talvo::kiln::SelectPressEvent*>(&event) != nullptr);
    return result;
}

talvo::kiln::EventProcessResult MenuIntroBackgoundControl::process_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventProcessResult result;
    if (!dynamic_cast<const talvo::kiln::SelectPressEvent*>(&event) || event.handled_by())
        return result;
    // The press counts as handled even when no intro plays or the intro refuses to be skipped.
    result.set(true);
    if (intro_ && intro_->on_click(background_ != nullptr))
        finish_intro();
    return result;
}

// Progress and loading. --------------------------------------------------------

void DefaultLoadProgressRenderable::draw(Kiln::Graphics& g) { kv_engine::draw_loading_bar(g, progress(), {0, 0}); }

LoadingScreen::LoadingScreen(std::shared_ptr<BaseProgressRenderable> progress, std::shared_ptr<BaseRenderable> drawn)
    : progress_(std::move(progress)), drawn_(std::move(drawn))
{
    if (const Kiln::KilnAppBase* app = Kiln::GetKilnApp())
        control().set_dimensions({app->GetWidth(), app->GetHeight()});
}

LoadingScreen::~LoadingScreen() = default;

void LoadingScreen::update()
{
    if (drawn_)
        drawn_->call_update(talvo::kiln::update_step_seconds());
    talvo::kiln::GrmLoadingScreen::update();
}

void LoadingScreen::on_progress(float value)
{
    if (progress_)
        progress_->set_progress(value);
}

void LoadingScreen::draw(Kiln::Graphics* g)
{
    if (g && drawn_)
        drawn_->draw_if_visible(*g);
}

// The menu's frame. -----------------------------------------------------------

BaseMainMenuScreen::BaseMainMenuScreen(GameScreenSystem& system) : talvo::kiln::BasicScreen(), system_(system)
{
    set_resource_group(main_menu_group);
    const Kiln::KilnAppBase& app = system.application();
    control().set_dimensions({app.GetWidth(), app.GetHeight()});
    overlay_.set_dimensions(dimensions());
    intro_control_ = std::make_shared<MenuIntroBackgoundControl>();
    intro_control_->set_dimensions(dimensions());
    // The control can call back more than once, from set_background and from the end of an intro;
    // the flag lets only the first call through.
    intro_control_->set_finished_callback([this] {
        if (intro_finished_notified_)
            return;
        intro_finished_notified_ = true;
        on_intro_finished();
    });
    control().add_control(intro_control_.get());
    control().add_control(&overlay_);
}

BaseMainMenuScreen::~BaseMainMenuScreen()
{
    // The loader is shared and may outlive the screen, so its thread is stopped here instead of
    // being left to the loader's destructor.
    if (intro_loader_)
        intro_loader_->cancel();
}

void BaseMainMenuScreen::set_intro(const std::string& path)
{
    intro_loader_ = std::make_shared<MainIntroSimpleLoader>(path);
}

void BaseMainMenuScreen::enable_intro(const std::string& path)
{
    show_logo_ = true;
    if (!path.empty())
        set_intro(path);
}

std::shared_ptr<BaseProgressRenderable> BaseMainMenuScreen::create_progress_renderable()
{
    return std::make_shared<DefaultLoadProgressRenderable>();
}

// Fills an image of the screen's size with one opaque colour, packed as 0xFF2075B6. When the image
// gives no pixel pointer the loop ends at once.
std::shared_ptr<BaseRenderable> BaseMainMenuScreen::create_background()
{
    auto image = std::make_shared<Kiln::MemoryImage>();
    const math::Dimensions2<int> size = dimensions();
    image->Create(size.width, size.height);
    std::uint32_t* bits = image->GetBits();
    const std::uint32_t blue = 0xFF000000u | (32u << 16) | (117u << 8) | 182u;
    for (int i = 0; bits && i < size.width * size.height; ++i)
        bits[i] = blue;
    image->MarkBitsChanged();
    return std::make_shared<kv_engine::MenuImageRenderable>(std::move(image));
}

void BaseMainMenuScreen::on_pushed()
{
    talvo::kiln::BasicScreen::on_pushed();
    if (!show_logo_)
        return;
    auto logo = std::make_shared<talvo::kiln::DefaultLogoScreen>();
    logo->add_resource_group(main_menu_group);
    logo->add_resource_group(intro_group);
    logo->set_default_fade_out_time(2.0f);
    logo->set_default_fade_in_time(1.5f);
    if (talvo::screens::ScreenSystem* screens = system())
        screens->push(logo);
    if (resources::GroupResourceManager* manager = talvo::kiln::group_resource_manager())
        manager->request("loading", 3);
}

void BaseMainMenuScreen::on_start()
{
    // Before the first on_resources_ready there are no game resources, which counts as not
    // loading, so the first start builds the menu. On a later start, 3 steps done out of 10 would
    // skip the build.
    const bool still_loading = game_resources_ && game_resources_->steps_done() != game_resources_->resource_count();
    if (!still_loading) {
        push_group(main_menu_group);
        // An override may return null; set_background, and with it the finished callback, is then
        // skipped.
        if (std::shared_ptr<BaseRenderable> background = create_background())
            intro_control_->set_background(std::move(background));
        build_menu(overlay_);
        pop_group();
    }
    // The screen's loading route: the groups, then on_resources_ready.
    talvo::kiln::BasicScreen::on_start();
}

void BaseMainMenuScreen::update()
{
    talvo::kiln::BasicScreen::update();
    // Comes before the hand-over below, so a new intro gets no time in the frame it arrives and
    // starts from its beginning.
    intro_control_->advance(system_.step_seconds());
    if (pending_intro_) {
        intro_control_->set_intro(std::move(pending_intro_));
        pending_intro_.reset();
        on_intro_started();
        return;
    }
    // Fires once, and only when a background is set with neither an intro nor a progress in front
    // of it.
    if (!intro_control_->intro() && !menu_shown_notified_ && intro_control_->shows_background_only()) {
        menu_shown_notified_ = true;
        on_menu_shown();
    }
}

void BaseMainMenuScreen::on_resources_ready()
{
    talvo::kiln::BasicScreen::on_resources_ready();
    if (intro_loader_) {
        push_group(intro_group);
        // Loads synchronously, so the result can be taken on the next line. If nothing was loaded
        // the pending intro stays null and update passes over it.
        intro_loader_->load();
        pending_intro_ = intro_loader_->intro();
        intro_loader_.reset();
        pop_group();
    }
    if (const std::shared_ptr<logic::BaseGameSession>& session = system_.session()) {
        if (const std::shared_ptr<GameResources>& resources = session->game_resources()) {
            // Kept so that on_start can compare the steps done with the resource count.
            game_resources_ = resources;
            game_resources_->step_all();
        }
    }
}

// The cast yields null for a progress renderable that cannot be drawn; the loading screen then
// still passes progress on but draws nothing. It must come before the moves, which empty the
// pointer.
std::shared_ptr<talvo::kiln::GrmLoadingScreen> BaseMainMenuScreen::create_loading_screen()
{
    std::shared_ptr<BaseProgressRenderable> progress = create_progress_renderable();
    auto drawn = std::dynamic_pointer_cast<BaseRenderable>(progress);
    return std::make_shared<LoadingScreen>(std::move(progress), std::move(drawn));
}

void BaseMainMenuScreen::collect_groups(std::set<std::string>& groups)
{
    // Asked for only while a loader is set, so once the intro has been loaded a later start no
    // longer requests its group.
    if (intro_loader_)
        groups.insert(intro_group);
    talvo::kiln::BasicScreen::collect_groups(groups);
}

} // namespace talvo::kiln_game::gui
