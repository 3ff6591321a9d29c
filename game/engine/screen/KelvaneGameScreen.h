#pragma once
// The screen on which the engine's game is played: the game screen of the
// GUI layer with the in-game interface panel in control layer 1, the
// loading of an attached scene's resources on a thread of its own behind the
// loading animation, a balance of show and hide (and freeze) requests per
// control layer, the in-game menu (Escape or a lost focus) with its options
// and save-and-exit, the camera's flight to the panel, the designer's
// input-mask tool, and a keyboard control for the developer and cheat keys.
//
// Threads: the loading thread only calls the resource set's load step and
// reads the stop flag; everything else runs on the main thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "game/gui/menus/BaseGameScreen.h"

namespace talvo::screens {
class Screen;
}

namespace talvo::kiln_game {
class AddedRenderables;
class BaseProgressRenderable;
class BaseRenderable;
} // namespace talvo::kiln_game

namespace talvo::kiln_game::logic {
class BaseGame;
class BaseScene;
class BaseSceneObject;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::kv_engine {

class BaseInterfaceControl;
class SceneResourcesObject;

// The result a menu other than the menus' GameMenuScreen leaves when it
// closes.
class GameMenuResultFace {
public:
    virtual ~GameMenuResultFace() = default;
    // 1 resume, 2 options, 3 save and exit; 0 while none was chosen.
    virtual int result() const = 0;
};

// The designer's input-mask tool as the screen sees it.
class InputMaskToolFace {
public:
    virtual ~InputMaskToolFace() = default;
    virtual bool finished() const = 0;
};

// The routine of the loading thread: steps until the step reports nothing
// left or the flag is set. A step that throws is logged and ends the
// routine. Returns 0.
std::uint32_t scene_resources_thread(const std::atomic<bool>& stop, const std::function<bool()>& step);

class KelvaneGameScreen : public gui::BaseGameScreen {
public:
    // Turns key presses into the session's actions.
    class InputHandler : public talvo::kiln::Control {
    public:
        explicit InputHandler(KelvaneGameScreen& screen);
        ~InputHandler() override;

        // Key presses only.
        talvo::kiln::EventFilterResult filter_event(const talvo::kiln::events::Event& event) override;
        talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override;

        // Whether a virtual key is held now; the platform's key state unless
        // replaced (tests).
        static std::function<bool(int)>& key_held();

    private:
        void on_key(int key);

        KelvaneGameScreen& screen_;
    };

    explicit KelvaneGameScreen(gui::GameScreenSystem& system);
    // Ends a running loading thread before the members go.
    ~KelvaneGameScreen() override;

    void on_focus() override;
    void update() override;
    void attach(gui::GameScreenSystem& system) override;
    void detach() override;

    // A new interface panel attached with the game; null when none is made.
    virtual std::shared_ptr<BaseInterfaceControl> create_interface_control(logic::BaseGame* game);
    // Opens the in-game menu as a popup and keeps it.
    virtual void show_game_menu();

    void on_action(const logic::BaseAction& action);
    void start_scene_resources_loading(const std::shared_ptr<logic::BaseScene>& scene);
    // Safe to call when nothing loads.
    void finish_scene_resources_loading();
    // Sizes the control to the screen and puts it in control layer 1.
    void add_interface_control(talvo::kiln::Control& control);

    bool is_loading() const { return loading_ != nullptr; }
    // The balance of a layer; 0 when it was never counted.
    int shown_count(int layer) const;
    int frozen_count(int layer) const;
    bool want_game_menu() const { return want_game_menu_; }
    const std::shared_ptr<BaseInterfaceControl>& interface_control() const { return interface_; }
    const std::shared_ptr<talvo::screens::Screen>& game_menu() const { return game_menu_; }
    const std::shared_ptr<talvo::screens::Screen>& options_screen() const { return options_; }
    const std::shared_ptr<BaseRenderable>& progress() const { return progress_; }
    const std::shared_ptr<talvo::kiln::Control>& input_mask_tool() const { return input_mask_tool_; }
    AddedRenderables* added_renderables() const { return added_.get(); }
    InputHandler& key_handler() { return *keys_; }

protected:
    // The in-game menu and the options screen of the menus; the input-mask
    // tool of the object.
    virtual std::shared_ptr<talvo::screens::Screen> create_game_menu_screen();
    virtual std::shared_ptr<talvo::screens::Screen> create_options_screen();
    virtual std::shared_ptr<talvo::kiln::Control>
    create_input_mask_control(const std::shared_ptr<logic::BaseSceneObject>& object);
    // The loading animation; the menus' progress renderable.
    virtual std::shared_ptr<BaseRenderable> create_progress_renderable();
    // The group resource manager's state (no manager: idle).
    virtual bool resources_idle() const;
    virtual float resources_progress() const;
    // The developers' save-file mailer for the game.
    virtual void send_save_file(const std::shared_ptr<logic::BaseGame>& game);
    // The window title.
    virtual void set_window_title(const std::wstring& title);
    virtual std::wstring application_title() const;

private:
    void dispatch(const logic::BaseAction& action);
    void set_progress(float value);
    void show_layer(int layer, bool show);
    void take_camera(const logic::BaseAction& action);
    void stop_loading_thread();
    // What "detach_game" ends: the loading, the added renderables, the panel.
    void release_game();

    std::shared_ptr<BaseInterfaceControl> interface_;
    std::shared_ptr<InputHandler> keys_;
    std::shared_ptr<SceneResourcesObject> loading_;
    std::shared_ptr<BaseRenderable> progress_;
    std::map<int, int> shown_counts_;
    std::map<int, int> frozen_counts_;
    std::shared_ptr<talvo::screens::Screen> game_menu_;
    std::shared_ptr<talvo::screens::Screen> options_;
    bool want_game_menu_ = false;
    std::thread loading_thread_;
    // Written by the main thread, read by the loading thread.
    std::atomic<bool> stop_{false};
    std::unique_ptr<logic::PacketActionRegistrator> listeners_;
    std::unique_ptr<AddedRenderables> added_;
    std::shared_ptr<talvo::kiln::Control> input_mask_tool_;
};

// Switches the session's music to the mode "game" once, on the first
// update in which music_ready and may_enter_game_music both answer true.
class Ambrith3GameScreen : public KelvaneGameScreen {
public:
    using KelvaneGameScreen::KelvaneGameScreen;

    void update() override;
    virtual bool music_ready() const { return true; }
    // True once no scene is loading.
    virtual bool may_enter_game_music() const { return !is_loading(); }

    bool music_start_pending() const { return music_pending_; }

private:
    bool music_pending_ = true;
};

} // namespace talvo::kiln_game::kv_engine
