#pragma once
// The game of one play session of the hidden-object engine: its scenario,
// the scenes it keeps (the current one is also one of its game objects),
// the story's global marks and counters, the custom actions stored for
// scenes not yet entered, its game objects (inventory, hint, zoomed
// content) and its difficulty rules. The session owns it; it is saved as
// one object of the saved game and read back from it.
//
// In play it handles its actions, enters its first scene and changes scenes
// (on a worker thread that only loads the next scene's resources, while the
// game is disabled), and prepares the scenes reachable from the current one
// on preparer threads.

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "game/engine/session/NextScenePreparer.h"
#include "game/logic/Actions.h"
#include "game/logic/EditorFaces.h"
#include "game/logic/EngineFaces.h"
#include "game/world/common/GamePlayFaces.h"
#include "game/world/renderables/SceneChangeRenderables.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln {
class Control;
}

namespace talvo::kiln::xml {
struct Node;
}

namespace talvo::kiln_game {
class NamedProperties;
namespace logic {
class BaseAction;
class PacketActionRegistrator;
} // namespace logic
} // namespace talvo::kiln_game

namespace talvo::kiln_game::kv_engine {

class AmbientSoundsManager;
class DesignMarksRenderable;
class GameDifficultRules;
class KelvaneGameLua;
class KelvaneGameScenario;
class SceneResourcesObject;

// "scenario_complete" as the game sends it when the scenario ends: the
// record of the menus with the capture of the screen at the end.
struct ScenarioCompleteRecord : logic::ScenarioCompleteAction {
    ScenarioCompleteRecord(float play_time, std::shared_ptr<logic::User> user, std::shared_ptr<logic::BaseGame> game,
                           std::shared_ptr<Kiln::Image> screen)
        : ScenarioCompleteAction(play_time, std::move(user), std::move(game)), screen(std::move(screen))
    {
    }

    std::shared_ptr<Kiln::Image> screen;
};

// The names of the scenes reachable from the scene: the "name" of every
// property set of its level whose path ends in exactly "change_scene", and
// the scene of each of its exits (out cleared first).
void collect_next_scene_names(const logic::BaseScene& scene, std::set<std::string>& out);

// The maker of the renderable that shows the capture while the scene changes.
class GamePlayParts {
public:
    virtual ~GamePlayParts() = default;
    // The renderable that shows the capture (seconds of the picture's fade
    // and of the black veil's, the play area's offset); it waits to fade
    // while worker_running answers true.
    virtual std::shared_ptr<BaseChangeSceneRenderable> make_show_scene_renderable(std::shared_ptr<Kiln::Image> capture,
                                                                                  float scale, float seconds, int x, int y,
                                                                                  std::function<bool()> worker_running) = 0;
};

// Installs the parts (null: none) and returns the ones before.
GamePlayParts* set_game_play_parts(GamePlayParts* parts);
GamePlayParts* game_play_parts();
// The parts that make a ShowSceneRenderable; the composition installs them.
GamePlayParts& scene_change_play_parts();

class KelvaneGame : public KelvaneGameFace, public GameMarksFace, public GameInPlayFace {
public:
    using Packets = std::list<std::shared_ptr<NamedProperties>>;
    struct SceneState {
        std::shared_ptr<logic::BaseScene> scene;
        bool visited = true;
    };

    // The version its save writes.
    static constexpr std::int32_t body_version = 7;

    KelvaneGame();
    // Stops the preparers and waits for a running worker.
    ~KelvaneGame() override;

    // Reads the scenario at the path ("root/kv_engine/scenario" for a new
    // game) and adds the game objects; false, with no scenario and no
    // objects, when the scenario file has no path + "/scenes".
    bool init(const std::string& scenario_path);
    // Makes the scenario from "xml/scenario.xml" at the scenario path.
    bool load_scenario();
    // The scene of the scenario's index becomes the next scene (the change
    // happens in an update); false without a scenario or a scene.
    bool start_scene(std::uint32_t index);

    // Adds the inventory, the hint object, the tasks object when there is
    // one, and the zoomed-content factory.
    virtual void create_game_objects();
    // Removes the first inventory, hint, tasks object and zoomed-content
    // factory among the game objects.
    virtual void remove_game_objects();

    // The saved-game body (version 7).
    void save(talvo::io::OStream& stream) const override;
    // Reads a body of version 0 to 7 (fields a version lacks keep their
    // values). A scene the scenario no longer names is left out with a line
    // in the log; when it was the game's scene, the scene a new game starts
    // in is the next one. A scene index past the scenario, a scene name that
    // leads out of the content, a newer body and one whose counts do not fit
    // in the stream are refused (talvo::io::Failure or
    // talvo::io::IOVersionException).
    void load(talvo::io::IStream& stream) override;

    void on_update(float elapsed) override;
    // The objects become live, the listeners are registered, "attach_scene"
    // is sent for the current scene.
    void on_session_attached() override;
    // The objects stop being live, "detach_scene" is sent for the current
    // scene, the listeners go, the preloaded groups are released.
    void on_session_detached() override;

    // Listener of "scene_complete", "restart_current_scene",
    // "import_scene_from_psd", "draw_marks" and "custom_action".
    virtual void handle_action(const logic::BaseAction& action);

    // Queries.
    std::shared_ptr<KelvaneSceneFace> current_scene() const override;
    const std::shared_ptr<logic::BaseScene>& current_base_scene() const noexcept override { return current_scene_; }
    const std::shared_ptr<logic::BaseScene>& next_scene() const noexcept { return next_scene_; }
    bool have_global_mark(const std::string& name) const override;
    // The game's Lua object, made with the game.
    const LuaGameWrapperFace* lua_wrapper() const override;
    // Its Lua object and its global scripts.
    KelvaneGameLua& lua() { return *lua_; }
    void pointer_to_lua(Pointer what) override;
    // A restart of the current scene waits for the next update, so that the
    // scene and the listener that asked for it are not destroyed in use.
    bool restart_pending() const noexcept { return restart_pending_; }
    // The design marks overlay while shown ("draw_marks" toggles it).
    const std::shared_ptr<DesignMarksRenderable>& design_marks() const noexcept { return design_marks_; }
    // 0 for a counter that does not exist.
    std::int32_t counter_value(const std::string& name) const;
    // The kept scene when its state says visited, else empty.
    std::shared_ptr<logic::BaseScene> visited_scene(const std::string& name) const;
    // Copies the scene's stored actions; false when it has none.
    bool stored_actions(const std::string& scene, Packets& out) const;
    // Keeps the packet for the scene of its "scene_name" (nothing when that
    // is missing or empty).
    void store_action_for_scene(const std::shared_ptr<NamedProperties>& packet);
    void store_scene_action(const std::shared_ptr<NamedProperties>& packet) override { store_action_for_scene(packet); }
    // Runs and forgets the packets kept for the scene; those without a delay
    // get "-1.00" so that they run at the scene's next update.
    void dispatch_stored_actions(KelvaneSceneFace* scene);
    const std::shared_ptr<KelvaneGameScenario>& scenario() const noexcept { return scenario_; }
    const std::shared_ptr<GameDifficultRules>& difficulty_rules() const noexcept override { return difficulty_rules_; }
    void set_difficulty_rules(std::shared_ptr<GameDifficultRules> rules) { difficulty_rules_ = std::move(rules); }
    // GameMarksFace.
    const std::set<std::string>& global_marks() const noexcept override { return global_marks_; }
    const std::map<std::string, std::int32_t>& counters() const noexcept override { return counters_; }
    const std::string& scenario_path() const noexcept { return scenario_path_; }
    std::int32_t scene_index() const noexcept { return scene_index_; }
    float play_time() const noexcept { return play_time_; }

    // A change of scene is under way (its effect or its capture is shown).
    // While the demo is suspended (a change of scene, a loading, a fade) the
    // objects wait: the number of updates such a stretch lasts differs
    // between a recorded and a replayed run, and the scenes must come out of
    // it as they went in. Only a scene just entered sets itself up under the
    // change's own hold, in one update once its resources are in.
    bool objects_held() const override;
    // The steps of a suspended demo follow real time, so the game's time
    // stands still through them: a scene's setup under the change's hold
    // runs with no elapsed time, and what the scene shows comes out of the
    // hold as it went in.
    bool time_held() const override;
    void on_objects_updated() override;
    bool is_changing_scene() const noexcept override { return change_scene_effect_ || show_scene_renderable_; }
    bool is_scene_change_thread_running() const noexcept override
    {
        return scene_change_thread_running_.load(std::memory_order_acquire);
    }
    // Ends a change of scene whose worker has finished: joins it, attaches
    // the new scene, runs what follows and gives the game its update back.
    // The session calls it every frame; nothing when no worker ran.
    void finish_scene_change();
    // The pending change.
    void change_scene();

    // Links from each scene to the scenes reachable from it.
    const std::map<std::string, std::set<std::string>>& scenes_scheme() const noexcept { return scenes_scheme_; }
    const std::map<std::string, std::shared_ptr<NextScenePreparer>>& preparers() const noexcept { return preparers_; }

    // Requests a scene's group at level 2 once until the groups are released.
    void request_preload_group(const std::string& name);
    // Releases every requested group, in name order.
    void release_preload_groups();
    const std::set<std::string>& preload_groups() const noexcept { return preload_groups_; }

protected:
    virtual std::shared_ptr<logic::BaseGameObject> create_inventory();
    virtual std::shared_ptr<logic::BaseGameObject> create_hint_object();
    // None in this game.
    virtual std::shared_ptr<logic::BaseGameObject> create_tasks_object();
    virtual std::shared_ptr<logic::BaseGameObject> create_zoomed_content_factory();
    virtual std::shared_ptr<KelvaneGameScenario> create_scenario();
    // Requests the groups of the scenes reachable from the current one and
    // prepares those scenes.
    virtual void prepare_next_scenes_resources();
    // Design mode, on attachment: the global inventory items' properties.
    virtual void add_global_inventory_items_properties();
    // A scene read from a saved game whose resource set has no loader yet.
    virtual void prepare_scene_resources(KelvaneSceneFace& scene);
    // The effect that hides the old scene; it may change the layer and
    // sub-layer it is added at. None in this game.
    virtual std::shared_ptr<BaseChangeSceneRenderable>
    create_change_scene_effect(const std::shared_ptr<logic::BaseScene>& current,
                               const std::shared_ptr<logic::BaseScene>& next, int& layer, int& sub_layer);
    // The capture of the screen shown while the worker changes the scene.
    virtual std::shared_ptr<BaseChangeSceneRenderable>
    create_scene_change_renderable(const std::shared_ptr<logic::BaseScene>& current,
                                   const std::shared_ptr<logic::BaseScene>& next);
    virtual bool use_scene_change_thread() { return true; }
    virtual float ambients_fade_out_time() { return 1.0f; }
    // The current screen drawn into an image of the screen's size.
    virtual std::shared_ptr<Kiln::Image> capture_screen();
    // A new scene of the scenario (empty when the scenario makes none).
    std::shared_ptr<logic::BaseScene> create_scenario_scene(std::uint32_t index);
    // Saves the session's game for its player. When that fails the player
    // is told and may choose to leave for the menu, which the next update
    // does.
    virtual void save_after_scene_change();
    // Reads the current scene's level again, makes the game objects and the
    // global scripts anew and has the new scene replace the old one in this
    // update; with reload_conditions the conditions dialog, when present,
    // reconciles the game's state.
    virtual void restart_current_scene(bool reload_conditions);
    // A Yes/No question of design mode (true for Yes) and a notice.
    virtual bool ask(const std::string& text, const std::string& caption);
    virtual void notify(const std::string& text, const std::string& caption, bool warning);

    std::shared_ptr<GameDifficultRules> difficulty_rules_;
    std::string scenario_path_;
    std::int32_t scene_index_ = 0;
    float play_time_ = 0.0f;
    bool scenario_completed_ = false;
    bool survey_requested_ = false;
    bool leave_requested_ = false;
    bool game_start_actions_pending_ = true;
    std::map<std::string, Packets> stored_actions_;
    std::set<std::string> global_marks_;
    std::map<std::string, std::int32_t> counters_;
    std::map<std::string, SceneState> scene_states_;
    std::set<std::string> no_auto_load_scenes_;
    std::set<std::string> preload_groups_;
    std::shared_ptr<logic::BaseScene> current_scene_;
    std::shared_ptr<logic::BaseScene> next_scene_;
    std::shared_ptr<KelvaneGameScenario> scenario_;
    std::unique_ptr<logic::PacketActionRegistrator> action_registrator_;
    std::map<std::string, std::shared_ptr<NextScenePreparer>> preparers_;
    std::map<std::string, std::set<std::string>> scenes_scheme_;
    std::shared_ptr<BaseChangeSceneRenderable> change_scene_effect_;
    std::shared_ptr<BaseChangeSceneRenderable> show_scene_renderable_;
    std::shared_ptr<AmbientSoundsManager> fading_ambients_;
    std::shared_ptr<SceneResourcesObject> fading_scene_resources_;
    std::string change_effect_name_;

private:
    std::unique_ptr<KelvaneGameLua> lua_;
    bool restart_pending_ = false;
    bool restart_reload_conditions_ = false;
    // The restarted scene takes the imported layers' layout.
    bool reread_layout_after_restart_ = false;
    // The conditions are reconciled once the restarted scene is current.
    bool pending_conditions_ = false;
    std::shared_ptr<DesignMarksRenderable> design_marks_;

    // Re-imports the current scene from its layered picture through the
    // outside export tool, after asking.
    void import_scene_from_psd();
    // After a restart with Ctrl: the level's conditions through the
    // developer's dialog; nothing without it.
    void reconcile_conditions();

    void load_body(talvo::io::IStream& stream, std::int32_t version);
    // Whether the scenario has an entry of that name.
    bool names_scene(const std::string& name) const;
    // One line per scene of a saved game that the scenario no longer names.
    static void log_left_out_scene(const std::string& name, std::set<std::string>& left_out);
    // The line of a kept state whose scene carries another name than the
    // state's own.
    void log_misnamed_scene(const std::string& key, const std::string& name, std::set<std::string>& left_out) const;
    // A loaded game whose scene is gone: the scene a new game starts in (its
    // kept state when there is one) becomes the next scene.
    void enter_start_scene();
    // A next scene the scenario does not name is refused with a line in the
    // log and forgotten; true when it may be entered.
    bool may_enter_next_scene();
    // Refuses a saved scene name that would lead out of the content folders.
    static void check_scene_path(const std::string& name);

    void handle_custom_action(const NamedProperties& packet);
    void request_scene_change(const NamedProperties& packet);
    void remove_from_visited(const NamedProperties& packet);
    void run_game_start_actions();
    void collect_prepared_scenes();
    void start_scene_change();
    // The change in three parts: the old scene leaves and the level of the
    // new one is set up; its resources load; it enters and what follows runs.
    void leave_old_scene();
    void load_next_scene_resources() noexcept;
    void enter_new_scene();
    void end_game(bool survey);
    // Back to the menu without a save: the session lets the game go.
    void leave_game();
    // Once the picture shown after a change is finished: the hold on the
    // demo ends (unless the new scene is not set up yet) and the picture
    // goes. Nothing while a worker's change is not finished.
    void end_shown_scene_change();
    void remove_renderable(std::shared_ptr<BaseChangeSceneRenderable>& renderable);
    // The change of scene holds the demo suspended from its request until
    // the new scene is in place with its resources and its picture has
    // faded.
    void hold_demo(bool hold);
    // The new scene shows while the hold lasts: the player's input waits
    // for the hold's end (a hold's start or end, or leaving the session,
    // lets it go).
    void hold_input(bool hold);

    std::thread scene_change_thread_;
    bool demo_held_ = false;
    // The scene just entered has not run its setup update under the hold.
    bool scene_setup_pending_ = false;
    std::atomic<bool> scene_change_thread_running_{false};
    std::string old_scene_name_;
};

} // namespace talvo::kiln_game::kv_engine
