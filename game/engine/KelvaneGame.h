#pragma once
// The game of one play session of the hidden-object engine: its scenario,
// the scenes it keeps (the current one is also one of its game objects),
// the story's global marks and counters, the custom actions stored for
// scenes not yet entered, its game objects (inventory, hint, zoomed
// content) and its difficulty rules. The session owns it; it is saved as
// one object of the saved game and read back from it.
//
// Not built yet, and failing with NotBuilt when reached: the action
// handler, the per-frame update, the preparation of the next scenes (also
// run after a saved game is read), the design-mode registration of the
// global inventory items, the global Lua scripts beyond an empty set, and
// the game objects of the later layers (inventory, hint, zoomed content).

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "game/logic/EngineFaces.h"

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

class GameDifficultRules;
class KelvaneGameScenario;

// The zoomed-content factory (a game object of the interface layer).
class ZoomedContentFactoryFace {
public:
    virtual ~ZoomedContentFactoryFace() = default;
};

class KelvaneGame : public KelvaneGameFace {
public:
    using Packets = std::list<std::shared_ptr<NamedProperties>>;
    struct SceneState {
        std::shared_ptr<logic::BaseScene> scene;
        bool visited = true;
    };

    // The version its save writes.
    static constexpr std::int32_t body_version = 7;

    KelvaneGame();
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
    // values). The scene names and the scene index must name the scenario's
    // entries; a body that does not, a newer one, and one whose counts do
    // not fit in the stream are refused (talvo::io::Failure or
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
    const std::shared_ptr<logic::BaseScene>& current_base_scene() const noexcept { return current_scene_; }
    const std::shared_ptr<logic::BaseScene>& next_scene() const noexcept { return next_scene_; }
    bool have_global_mark(const std::string& name) const override;
    // The game's Lua wrapper; none until the Lua game wrapper is built.
    const LuaGameWrapperFace* lua_wrapper() const override;
    // 0 for a counter that does not exist.
    std::int32_t counter_value(const std::string& name) const;
    // The kept scene when its state says visited, else empty.
    std::shared_ptr<logic::BaseScene> visited_scene(const std::string& name) const;
    // Copies the scene's stored actions; false when it has none.
    bool stored_actions(const std::string& scene, Packets& out) const;
    const std::shared_ptr<KelvaneGameScenario>& scenario() const noexcept { return scenario_; }
    const std::shared_ptr<GameDifficultRules>& difficulty_rules() const noexcept { return difficulty_rules_; }
    void set_difficulty_rules(std::shared_ptr<GameDifficultRules> rules) { difficulty_rules_ = std::move(rules); }
    const std::map<std::string, std::int32_t>& counters() const noexcept { return counters_; }
    const std::string& scenario_path() const noexcept { return scenario_path_; }
    std::int32_t scene_index() const noexcept { return scene_index_; }
    float play_time() const noexcept { return play_time_; }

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

    std::shared_ptr<GameDifficultRules> difficulty_rules_;
    std::string scenario_path_;
    std::int32_t scene_index_ = 0;
    float play_time_ = 0.0f;
    bool scenario_completed_ = false;
    bool survey_requested_ = false;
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

private:
    void load_body(talvo::io::IStream& stream, std::int32_t version);
    void check_scene_name(const std::string& name) const;
};

} // namespace talvo::kiln_game::kv_engine
