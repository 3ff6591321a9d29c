#pragma once
// The engine-independent frame of the main menu: the root holds the intro
// and background control under the overlay into which the menu builds
// itself; the menu's resource group "main_menu"; the start-up logo screen
// and the intro played before the menu; and the loading screen with its
// progress renderable.
//
// The menu's start step takes the screen's loading route: the groups
// ("main_menu", and "main_menu_intro" with an intro) load behind a loading
// screen when needed, then the resources-ready step loads the intro on the
// main thread and makes the loaded intro pending; the next update hands it
// to the intro control.
//
// Main thread only, except the intro loader's own thread.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "game/logic/RenderLayers.h"
#include "studio/kiln_game/GameHelpers.h"
#include "studio/kiln_gui/screens/BasicScreen.h"
#include "studio/kiln_gui/screens/GrmLoadingScreen.h"

namespace talvo::kiln::a3d {
class Animation;
class AnimationRender;
} // namespace talvo::kiln::a3d

namespace talvo::kiln_game {
class GameResources;
}

namespace talvo::kiln_game::gui {

class GameScreenSystem;

class BaseIntro {
public:
    virtual ~BaseIntro();
    virtual void update(float seconds) = 0;
    virtual void draw(Kiln::Graphics& g) = 0;
    // True when finished; past_end receives the seconds past the end.
    virtual bool is_finished(float* past_end) = 0;
    // Whether a click may skip the intro.
    virtual bool on_click(bool has_background) = 0;
};

// One 3-D animation played once.
class SimpleIntro : public BaseIntro {
public:
    explicit SimpleIntro(std::shared_ptr<talvo::kiln::a3d::Animation> animation);
    ~SimpleIntro() override;
    void update(float seconds) override;
    void draw(Kiln::Graphics& g) override;
    bool is_finished(float* past_end) override;
    // Skippable exactly when a background is set.
    bool on_click(bool has_background) override { return has_background; }

private:
    std::shared_ptr<talvo::kiln::a3d::AnimationRender> render_;
};

class MainIntroLoader {
public:
    virtual ~MainIntroLoader();
    // Loads where it is called.
    virtual void load() = 0;
    // Loads on a thread of its own.
    virtual void start() = 0;
    virtual void reset() = 0;
    virtual void cancel() = 0;
    virtual bool is_loaded() const = 0;
    // The loaded intro; none before.
    virtual std::shared_ptr<BaseIntro> intro() const = 0;
};

// The intro of one 3-D animation path. Its thread publishes the intro with
// a release store of the loaded flag; cancelling asks the thread to stop
// and joins it (nothing can kill a thread safely).
class MainIntroSimpleLoader : public MainIntroLoader {
public:
    using AnimationLoad = std::function<std::shared_ptr<talvo::kiln::a3d::Animation>(const std::string&)>;

    explicit MainIntroSimpleLoader(std::string path, AnimationLoad load = {});
    // Cancels a running thread.
    ~MainIntroSimpleLoader() override;

    void load() override;
    void start() override;
    void reset() override;
    void cancel() override;
    bool is_loaded() const override { return loaded_.load(std::memory_order_acquire); }
    std::shared_ptr<BaseIntro> intro() const override;
    const std::string& path() const { return path_; }
    bool stop_requested() const { return stop_.load(std::memory_order_acquire); }

private:
    std::string path_;
    AnimationLoad load_animation_;
    std::atomic<bool> loaded_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::shared_ptr<BaseIntro> intro_;
};

// Shows a playing intro, else a loading progress above 0, else the
// background; the finished callback runs when the intro ends or is
// skipped, or when a background is set while no intro plays.
class MenuIntroBackgoundControl : public talvo::kiln::Control {
public:
    MenuIntroBackgoundControl();
    ~MenuIntroBackgoundControl() override;

    void set_intro(std::shared_ptr<BaseIntro> intro) { intro_ = std::move(intro); }
    void set_background(std::shared_ptr<BaseRenderable> background);
    void set_progress(std::shared_ptr<BaseProgressRenderable> progress, std::shared_ptr<BaseRenderable> drawn);
    void set_finished_callback(std::function<void()> callback) { finished_ = std::move(callback); }
    bool shows_background_only() const { return !progress_ && !intro_ && background_; }

    const std::shared_ptr<BaseIntro>& intro() const { return intro_; }
    const std::shared_ptr<BaseRenderable>& background() const { return background_; }

    // The menu advances the control by its update step.
    void advance(float seconds);
    void on_draw(Kiln::Graphics* g) override;
    talvo::kiln::EventFilterResult filter_event(const talvo::kiln::events::Event& event) override;
    talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override;

private:
    void finish_intro();

    std::shared_ptr<BaseProgressRenderable> progress_;
    std::shared_ptr<BaseRenderable> progress_drawn_;
    std::shared_ptr<BaseIntro> intro_;
    std::shared_ptr<BaseRenderable> background_;
    std::function<void()> finished_;
    bool first_draw_ = true;
};

// The plain progress bar: a fill in the current colour, a white bar of
// progress x 200 by 20 in a red frame, centred.
class DefaultLoadProgressRenderable : public BaseRenderable, public BaseProgressRenderable {
public:
    void draw(Kiln::Graphics& g) override;
};

// Loads the groups of the screen it serves behind a progress renderable.
class LoadingScreen : public talvo::kiln::GrmLoadingScreen {
public:
    // The renderable is both the progress and what is drawn.
    template <class R>
    explicit LoadingScreen(std::shared_ptr<R> progress)
        : LoadingScreen(std::static_pointer_cast<BaseProgressRenderable>(progress),
                        std::static_pointer_cast<BaseRenderable>(progress))
    {
    }
    LoadingScreen(std::shared_ptr<BaseProgressRenderable> progress, std::shared_ptr<BaseRenderable> drawn);
    ~LoadingScreen() override;

    void update() override;
    void on_progress(float value) override;
    void draw(Kiln::Graphics* g) override;

    const std::shared_ptr<BaseProgressRenderable>& progress() const { return progress_; }

private:
    std::shared_ptr<BaseProgressRenderable> progress_;
    std::shared_ptr<BaseRenderable> drawn_;
};

class BaseMainMenuScreen : public talvo::kiln::BasicScreen {
public:
    explicit BaseMainMenuScreen(GameScreenSystem& system);
    ~BaseMainMenuScreen() override;

    void set_show_logo(bool show) { show_logo_ = show; }
    bool show_logo() const { return show_logo_; }
    // A simple loader of the 3-D animation path, replacing any other.
    void set_intro(const std::string& path);
    void set_intro_loader(std::shared_ptr<MainIntroLoader> loader) { intro_loader_ = std::move(loader); }
    // Sets show logo; a path also sets the intro.
    void enable_intro(const std::string& path);

    virtual void build_menu(talvo::kiln::Control& parent) = 0;
    virtual void on_intro_started() {}
    virtual void on_intro_finished() {}
    virtual void on_menu_shown() {}
    // A progress renderable that is also drawn (a BaseRenderable).
    virtual std::shared_ptr<BaseProgressRenderable> create_progress_renderable();
    virtual std::shared_ptr<BaseRenderable> create_background();

    void on_pushed() override;
    // Builds the menu unless the game resources are still loading, then
    // takes the loading route of the screen.
    void on_start() override;
    void update() override;
    void on_resources_ready() override;
    std::shared_ptr<talvo::kiln::GrmLoadingScreen> create_loading_screen() override;
    void collect_groups(std::set<std::string>& groups) override;

    GameScreenSystem& game_system() const { return system_; }
    talvo::kiln::Control& overlay() { return overlay_; }
    MenuIntroBackgoundControl& intro_control() { return *intro_control_; }
    const std::shared_ptr<MainIntroLoader>& intro_loader() const { return intro_loader_; }
    const std::shared_ptr<GameResources>& game_resources() const { return game_resources_; }
    bool intro_finished_notified() const { return intro_finished_notified_; }
    bool menu_shown_notified() const { return menu_shown_notified_; }

private:
    GameScreenSystem& system_;
    talvo::kiln::Control overlay_;
    bool show_logo_ = false;
    bool intro_finished_notified_ = false;
    bool menu_shown_notified_ = false;
    std::shared_ptr<GameResources> game_resources_;
    std::shared_ptr<MenuIntroBackgoundControl> intro_control_;
    std::shared_ptr<MainIntroLoader> intro_loader_;
    std::shared_ptr<BaseIntro> pending_intro_;
};

} // namespace talvo::kiln_game::gui
