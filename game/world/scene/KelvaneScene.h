#pragma once
// The hidden-object scene: one location of the game with its services, the
// objects that play a role in it, the draw order of its clickable objects
// and the state its action lists keep across updates and saves (delayed and
// run-once packets, events, pending removals, stopped scripts, mini-game
// slots). It is saved with the game (body version 16; older bodies load by
// their version gates).
//
// Role members and the draw order follow the object list through the add
// and remove hooks; a role is cleared only when the object that leaves is
// the one it holds. The weak lists never keep an object alive.
//
// Threads: the main thread; a preparer thread while it builds a scene no
// other thread sees yet; the scene-change worker while the game's update
// lock is held.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/logic/ActionExecutor.h"
#include "game/logic/EditorFaces.h"
#include "game/logic/EngineFaces.h"
#include "game/world/scene/SceneServices.h"

namespace talvo::kiln {
class KilnPropertyHolder;
}

namespace talvo::properties {
class PropertyValueUpdaterBase;
}

namespace talvo::kiln_game::logic {
class PacketActionRegistrator;
}

namespace talvo::kiln_game {
class AddedRenderables;
}

namespace talvo::kiln_game::kv_engine {

class DeepLevelMapControl;
class KVSceneObject;
class KelvaneSceneLuaSource;
class LuaSceneFace;
class LuaSceneWrapper;
class SceneResourcesObject;

using WeakSceneObjects = std::vector<std::weak_ptr<logic::BaseSceneObject>>;

class KelvaneScene : public KelvaneSceneFace, public EditableSceneFace {
public:
    // The version its save writes.
    static constexpr std::int32_t body_version = 16;

    KelvaneScene();
    explicit KelvaneScene(const std::string& name);
    ~KelvaneScene() override;

    void save(talvo::io::OStream& stream) const override;
    // Reads a body of version 0 to 16; a newer one throws
    // talvo::io::IOVersionException, a damaged one talvo::io::Failure (the
    // scene keeps what was read so far).
    void load(talvo::io::IStream& stream) override;

    // Nothing while resources load; else the objects' updates, the
    // sub-scenes, the pending removals, the delayed packets that fall due,
    // the services and the mini games.
    void on_update(float elapsed) override;
    // Creates and adds the input handler.
    void on_attached() override;
    // Removes and drops the input handler.
    void on_detached() override;
    void on_game_attached() override;
    // Rebuilds the cover mask, detaches the objects and the services and
    // drops the listeners; saved state stays.
    void on_game_detached() override;

    void on_object_added(const std::shared_ptr<logic::BaseSceneObject>& object) override;
    void on_object_removed(const std::shared_ptr<logic::BaseSceneObject>& object) override;
    void on_object_game_attached(const std::shared_ptr<logic::BaseSceneObject>& object) override;

    virtual std::shared_ptr<logic::BaseInputHandler> create_input_handler();

    // Restores the draw order around an object whose deep level changed.
    void object_deep_level_changed(const logic::BaseSceneObject* object) override;
    // The owning shared reference of the pointer; a part of a multi-part
    // object stands for the whole. Empty when none.
    static std::shared_ptr<logic::BaseSceneObject> find_shared_object(const KelvaneScene& scene,
                                                                      const logic::BaseSceneObject* object);
    // The object leaves the scene at its next update.
    void remove_object_later(const std::shared_ptr<logic::BaseSceneObject>& object);
    void flush_removed_objects();

    // Action bookkeeping.
    void add_delayed_action(const NamedProperties& packet, float delay) override;
    bool mark_executed_once(const NamedProperties& packet) override;
    bool was_executed_once(const NamedProperties& packet) const override;
    // A packet that runs at the scene's next update ("execute" with the
    // name, delay 0).
    void queue_execute(const std::string& name);
    // Takes out the delayed packets that end a passing change of the
    // interface or of the input ("show_interface", "hide_interface",
    // "enable_input"), in order; an interface packet is made instant.
    std::vector<NamedProperties> take_passing_changes();
    // Carries those out at once: the scene is being left, and a change the
    // player would have seen undone by staying must not outlive the visit.
    void finish_passing_changes();
    bool has_event(const std::string& name) const override { return events_.count(name) != 0; }
    void add_event(const std::string& name) override { events_.insert(name); }
    void remove_event(const std::string& name) override { events_.erase(name); }
    const std::set<std::string>& events() const noexcept { return events_; }
    const ActionListSceneState& action_state() const noexcept { return action_state_; }

    // The dialog manager's callbacks.
    void attach_dialog_control();
    std::uint32_t play_dialog_sound(const std::string& name, bool common);
    // Rebuild the on-hint and user-defined lists from a list text.
    void on_on_hint_actions_changed(const std::string& actions);
    void on_user_defined_actions_changed(const std::string& actions);
    // Binds the on-hint and user-defined lists to the property sets of the
    // path (path + "/on_hint", path + "/user_defined") of the manager, read
    // now and again at every edit; released when the scene leaves the game.
    void bind_action_lists(const std::string& path, const std::string& manager_id);

    // Accessors; those of services throw NotInstalled without them.
    KVDialogManagerFace& dialog_manager() const override;
    DropManagerFace& drop_manager() const;
    // The close-ups; the hint asks it whether hints are allowed.
    ZoomObjectsManagerFace& zoom_manager() const;
    // False while an open zoomed view forbids hints; true without zoomed views.
    bool zoomed_views_allow_hints() const;
    ShowHideObjectManagerFace& show_hide_manager() const;
    SceneRotationsFace& rotations() const;
    const SkipableBlocksManagerFace& skipable_blocks() const override;
    SceneExitRectsHolderFace& exit_rects() const;
    ObjectsCoverMaskFace& cover_mask() const;
    std::string current_sub_scene() const;
    // The scene's layer order, compared before deep levels when objects of
    // different scenes are ordered. Nothing sets it yet: every scene is 0.
    std::int32_t scene_order() const noexcept { return 0; }
    SubSceneManagerFace& sub_scenes() const;
    SkipableBlocksManagerBody& skipable_blocks_manager() const;
    bool has_services() const noexcept override { return services_.dialog_manager != nullptr; }

    std::weak_ptr<KeyHolderSceneObjectFace> key_holder() const override;
    std::shared_ptr<ItemsByNameGroupManagerSceneObjectFace> items_by_name_group_manager() const override;
    std::shared_ptr<SceneResourcesObject> resources_object() const override { return resources_; }
    // EditableSceneFace.
    std::string sub_scene_name() const override { return current_sub_scene(); }
    std::shared_ptr<logic::BaseSceneObject> resources_scene_object() const override;
    std::shared_ptr<logic::BaseSceneObject> make_resources_object() const override;
    std::shared_ptr<logic::BaseSceneObject> active_mini_game() const override { return active_mini_game_; }
    const std::shared_ptr<logic::BaseSceneObject>& blinks() const noexcept { return blinks_; }
    const std::shared_ptr<logic::BaseInputHandler>& input_handler() const noexcept override { return input_handler_; }
    const ActionPacketList& on_hint_actions() const noexcept { return on_hint_actions_; }
    const ActionPacketList& user_defined_actions() const noexcept { return user_defined_actions_; }
    bool visit_once() const noexcept { return visit_once_; }
    void set_visit_once(bool visit_once) noexcept { visit_once_ = visit_once; }
    std::uint32_t reserved() const noexcept { return reserved_; }

    std::size_t ordered_objects_count() const override { return ordered_.size(); }
    std::weak_ptr<RenderableSceneObjectFace> ordered_object(std::size_t index) const override;
    const WeakSceneObjects& ordered_objects() const noexcept { return ordered_; }
    const WeakSceneObjects& script_objects() const noexcept { return script_objects_; }
    const std::list<std::shared_ptr<logic::BaseSceneObject>>& pending_removals() const noexcept { return pending_removals_; }

    // Whether the group resource manager has urgent work; the input handler
    // and the game wait meanwhile.
    static bool resources_loading();

    // The scene as scripts see it ("Scene"), made on first use; Lua may keep
    // it after the scene has gone, then it answers as an empty scene.
    std::shared_ptr<LuaSceneFace> lua_scene();

    // The scene's action handler: the objects' clicks and takes and the
    // custom actions of its kinds (KelvaneSceneActions.cpp).
    void handle_action(const logic::BaseAction& action);
    // Registers handle_action on the session's dispatcher for the scene's
    // keys, replacing the listeners registered before.
    void register_action_handler();
    const std::map<std::string, std::shared_ptr<logic::BaseSceneObject>>& stopped_scripts() const noexcept
    {
        return stopped_scripts_;
    }
    const std::map<std::string, std::shared_ptr<logic::BaseSceneObject>>& stopped_mini_games() const noexcept
    {
        return stopped_mini_games_;
    }
    const std::string& active_mini_game_name() const noexcept { return active_mini_game_name_; }

    // Copies the entries of the objects folder's "layer_positions.xml" into
    // the own properties of the objects of their names (DeveloperExports.cpp).
    void reread_layer_positions();

    // The developer commands: the deep-level map, the input-mask overlay, the
    // layered-image export, crop and glue, the names report and the layout
    // re-read (the play's SceneDeveloperActions.cpp). The scene reaches them
    // through set_scene_developer_actions.
    void handle_developer_action(const logic::BaseAction& action);
    const std::shared_ptr<DeepLevelMapControl>& deep_level_map() const noexcept { return deep_level_map_; }
    const std::shared_ptr<AddedRenderables>& input_mask_renderables() const noexcept { return input_mask_renderables_; }

protected:
    std::uint32_t reserved_ = 0;
    WeakSceneObjects ordered_;
    std::list<std::shared_ptr<logic::BaseSceneObject>> pending_removals_;
    WeakSceneObjects script_objects_;
    std::map<std::string, std::shared_ptr<logic::BaseSceneObject>> stopped_scripts_;
    std::set<std::string> events_;
    std::shared_ptr<logic::BaseSceneObject> blinks_;
    SceneServices services_;
    std::shared_ptr<logic::BaseSceneObject> active_mini_game_;
    std::shared_ptr<logic::BaseSceneObject> next_mini_game_;
    std::string active_mini_game_name_;
    std::map<std::string, std::shared_ptr<logic::BaseSceneObject>> stopped_mini_games_;
    ActionListSceneState action_state_;
    std::weak_ptr<logic::BaseSceneObject> key_holder_;
    std::shared_ptr<logic::BaseSceneObject> group_manager_;
    std::shared_ptr<SceneResourcesObject> resources_;
    std::shared_ptr<logic::BaseInputHandler> input_handler_;
    std::unique_ptr<logic::PacketActionRegistrator> action_registrator_;
    bool visit_once_ = true;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> params_holder_;
    ActionPacketList on_hint_actions_;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> on_hint_holder_;
    ActionPacketList user_defined_actions_;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> user_defined_holder_;
    std::shared_ptr<KelvaneSceneLuaSource> lua_source_;
    std::shared_ptr<LuaSceneWrapper> lua_wrapper_;
    std::shared_ptr<DeepLevelMapControl> deep_level_map_;
    std::shared_ptr<AddedRenderables> input_mask_renderables_;

private:
    void handle_custom_action(const NamedProperties& packet);
    // The dialog, hint and skippable-block kinds; false for another kind.
    bool handle_dialog_action(const NamedProperties& packet);
    void make_services();
    // The services' updates, in their order.
    void update_services(float elapsed);
    // The running mini game: its skippable block entered while it is ready
    // with a skip time; once it has left, its actions, its block and the
    // successor it names; a waiting successor starts.
    void update_mini_games();
    void load_body(talvo::io::IStream& stream, std::int32_t version);
    void rebuild_list(const std::shared_ptr<talvo::kiln::KilnPropertyHolder>& holder, const std::string& actions,
                      ActionPacketList& list);
};

// Inserts the entry after every object of its deep level and before the
// first deeper one.
void insert_by_deep_level(WeakSceneObjects& list, const std::weak_ptr<logic::BaseSceneObject>& entry);
// The deep level of a renderable object; 0 for any other object.
std::int32_t deep_level_of(const logic::BaseSceneObject& object);
// Orders by the scene order of the objects' scenes, then by deep level;
// ascending puts the smaller pair first. For stable sorts.
bool scene_object_order_less(bool ascending, const logic::BaseSceneObject& a, const logic::BaseSceneObject& b);

// Every renderable object of the scene in the scene's order (out cleared first).
void collect_renderable_scene_objects(std::vector<std::shared_ptr<logic::BaseSceneObject>>& out,
                                      const logic::BaseScene& scene);
// The first Lua script object, or trigger, of exactly that name; empty when none.
std::shared_ptr<logic::BaseSceneObject> find_lua_script_object(const logic::BaseScene& scene, const std::string& name);
std::shared_ptr<logic::BaseSceneObject> find_trigger_object(const logic::BaseScene& scene, const std::string& name);

// A property updater that hands every new value to the scene member.
std::shared_ptr<talvo::properties::PropertyValueUpdaterBase>
make_scene_string_updater(KelvaneScene& scene, void (KelvaneScene::*member)(const std::string&));

// What runs a scene's developer command; the play installs it. A command
// with none installed fails with NotInstalled.
using SceneDeveloperActions = void (*)(KelvaneScene& scene, const logic::BaseAction& action);
// Installs the handler (null: none) and returns the one before.
SceneDeveloperActions set_scene_developer_actions(SceneDeveloperActions actions);

} // namespace talvo::kiln_game::kv_engine
