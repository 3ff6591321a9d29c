#pragma once
// The find-by-name task list of a hidden-object scene: a window of at most
// list_size findable objects whose names the panel shows, filled first from
// pushed objects and then at random from the eligible ones (task context,
// groups, scene marks, dependencies). A click on a listed object starts its
// take effect; when the effect ends the name's slot strikes the name out,
// the object is taken ("take_object", "take_object_by_name") and leaves the
// list and the scene at the next update, and the window refills. Task
// contexts keep their own shown and pushed objects. Saved with the scene.
// Main thread only.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/core/types/DrawTypes.h"
#include "game/logic/BaseObjects.h"
#include "game/logic/EngineFaces.h"
#include "game/world/scene/ObjectsInFlight.h"

namespace talvo::kiln {
class Control;
class KilnPropertyHolder;
} // namespace talvo::kiln

namespace talvo::kiln_game {
class ActionDispatcher;
class AddedRenderables;
} // namespace talvo::kiln_game

namespace talvo::kiln_game::logic {
class BaseAction;
class PacketActionRegistrator;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::kv_engine {

class ItemsByNameGroupManagerSceneObject;
class NecessaryObjectByNameSlot;
class TakeItemByNameRenderable;

// Where a panel slot is sliding to, in panel coordinates, with the
// sub-pixel carries of the slide.
struct SlotTarget {
    std::int32_t x = 0;
    std::int32_t y = 0;
    float carry_x = 0.0f;
    float carry_y = 0.0f;
};

// What the list needs of its word-list panel.
class NecessaryObjectsByNameControlFace {
public:
    static constexpr std::uint32_t no_slot = 0xFFFFFFFF;

    virtual ~NecessaryObjectsByNameControlFace() = default;
    // The control handed to the game screen.
    virtual talvo::kiln::Control* control() = 0;
    // The panel rebuilds its slots before it next draws.
    virtual void invalidate() = 0;
    virtual void update_slots(float elapsed) = 0;
    // The slot whose object is exactly the entry; no_slot when none.
    virtual std::uint32_t slot_index(const logic::BaseSceneObject* entry) const = 0;
    virtual std::uint32_t slot_count() const = 0;
    virtual std::shared_ptr<NecessaryObjectByNameSlot> slot(std::uint32_t index) const = 0;
    virtual SlotTarget slot_target(std::uint32_t index) const = 0;
    virtual IntSize slot_size(std::uint32_t index) const = 0;
    // The entry of the name asks for its title again.
    virtual void refresh_title(const std::string& name) = 0;
    virtual Kiln::IntPoint absolute_position() const = 0;
    virtual void detach() = 0;
};

class NecessaryObjectsByNameSceneObject : public logic::BaseSceneObject, public NecessaryObjectsByNameSceneObjectFace {
public:
    using Item = std::shared_ptr<logic::BaseSceneObject>;

    struct TaskContextState {
        std::vector<Item> shown;
        std::list<Item> pushed;
    };

    using PanelMaker = std::function<std::shared_ptr<NecessaryObjectsByNameControlFace>(NecessaryObjectsByNameSceneObject&)>;
    // Installs the maker of the engine's panel (empty: none) and returns the
    // one before.
    static PanelMaker set_panel_maker(PanelMaker maker);

    NecessaryObjectsByNameSceneObject();
    ~NecessaryObjectsByNameSceneObject() override;

    // Version 1: shown, pushed, taken and in-flight objects, the list size,
    // the current and stored task contexts, the panel's detached flag.
    void save(talvo::io::OStream& stream) const override;
    // Throws talvo::io::Failure on a damaged record; every count must fit
    // the bytes left.
    void load(talvo::io::IStream& stream) override;
    void on_update(float elapsed) override;
    void on_game_attached() override;
    void on_game_detached() override;

    // Called just before a taken entry is erased from the shown ones.
    virtual void on_entry_removed(std::size_t position);
    // The engine's panel through the installed maker; NotInstalled without one.
    virtual std::shared_ptr<NecessaryObjectsByNameControlFace> create_control();
    // Dispatches "attach_control" with the panel, the control layer and
    // the deep level.
    virtual void attach_control(ActionDispatcher& dispatcher, NecessaryObjectsByNameControlFace& panel);
    // The flight of the object into its name's place.
    virtual std::shared_ptr<TakeItemByNameRenderable>
    create_take_renderable(const Item& object, const Kiln::IntPoint& target_position, const IntSize& target_size);
    virtual void on_control_created() {}

    // NecessaryObjectsByNameSceneObjectFace.
    std::size_t task_objects_count() const override { return shown_items_.size(); }
    std::string task_object_name(std::size_t index) const override;
    // Objects taken since the last update, or names still striking out.
    bool busy() const;

    // What the tutorial asks: the shown entries and the panel's slots; none
    // without a panel. Every slot of the panel stands at its target place.
    virtual std::size_t items_count() const { return shown_items_.size(); }
    virtual std::size_t panel_entries_count() const;
    virtual bool entries_in_place() const;

    std::size_t entries_count() const { return shown_items_.size(); }
    // Throws std::out_of_range "invalid vector<T> subscript" past the end.
    const Item& entry_at(std::size_t index) const;
    // The entry that is the object, else the first multi-part entry that
    // has it as a part; empty when it is not listed.
    Item find_listed_entry(const logic::BaseSceneObject* object) const;
    bool is_being_removed(const logic::BaseSceneObject* object) const;
    bool is_in_flight(const logic::BaseSceneObject* object) const;

    void on_action(const logic::BaseAction& action);
    void take_item_by_name(const Item& object, std::uint32_t slot_index);
    void finish_take(const Item& object);

    const std::vector<Item>& shown_items() const { return shown_items_; }
    const std::list<Item>& pushed_items() const { return pushed_items_; }
    const std::list<Item>& taken_items() const { return taken_items_; }
    const ObjectsInFlight<Item>& items_in_flight() const { return items_in_flight_; }
    const std::string& current_context() const { return current_context_; }
    const std::map<std::string, TaskContextState>& stored_contexts() const { return stored_contexts_; }
    std::int32_t list_size() const { return list_size_; }
    std::uint32_t default_list_size() const { return default_list_size_; }
    bool size_follows_default() const { return size_follows_default_; }
    bool panel_detached() const { return panel_detached_; }
    int control_layer() const { return control_layer_; }
    int deep_level() const { return deep_level_; }
    bool just_loaded() const { return just_loaded_; }
    const std::shared_ptr<NecessaryObjectsByNameControlFace>& panel() const { return panel_; }
    const std::shared_ptr<talvo::kiln::KilnPropertyHolder>& gui_properties() const { return gui_properties_; }

protected:
    void mark_panel_dirty();

private:
    bool below_list_size(std::size_t count) const;
    bool is_shown(const logic::BaseSceneObject* object) const;
    bool is_eligible(const Item& candidate, const KeyHolderSceneObjectFace* marks,
                     const ItemsByNameGroupManagerSceneObject* groups) const;
    void on_click(const Item& object);
    void on_take_renderable_finished(const Item& object);
    void on_custom_action(const NamedProperties& packet);
    void take_objects(const std::string& names, bool instantly);
    void push_items(const std::string& names);
    void switch_interface_mode(const std::string& modes);
    void set_task_context(const std::string& name);
    void recreate_control();
    void play_take_sound();

    std::vector<Item> shown_items_;
    std::list<Item> pushed_items_;
    std::list<Item> taken_items_;
    std::string current_context_;
    std::map<std::string, TaskContextState> stored_contexts_;
    ObjectsInFlight<Item> items_in_flight_;
    bool just_loaded_ = false;
    // Sent once per task: an update that removes taken objects while
    // nothing remains does not announce the end again.
    bool completion_sent_ = false;
    std::shared_ptr<NecessaryObjectsByNameControlFace> panel_;
    bool panel_detached_;
    std::uint32_t default_list_size_ = 4;
    std::int32_t list_size_ = 4;
    bool size_follows_default_ = true;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> scene_properties_;
    int control_layer_ = 1;
    int deep_level_ = 1;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> gui_properties_;
    std::shared_ptr<logic::PacketActionRegistrator> registrator_;
    std::shared_ptr<AddedRenderables> added_renderables_;
    // Objects whose names are striking out in their slots.
    std::set<const logic::BaseSceneObject*> striking_;
    // Held by the list alone; completions that outlive it see it expired.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The draw of the list and its take effects: Kiln::NextRandomInt, or the
// source a test installs.
std::int32_t task_list_random_int();

} // namespace talvo::kiln_game::kv_engine
