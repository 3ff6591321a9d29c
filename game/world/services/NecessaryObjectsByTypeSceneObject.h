#pragma once
// The find-by-type task of a scene: each active type counts down in an
// inventory slot of its own; a click on an object of an active type flies
// its picture into that slot with stars behind it, and on arrival the
// object is taken ("take_object", "take_object_by_type") and leaves the
// scene at the next update. A finished type's slot becomes the item
// type + "_collected", the type's stored actions run, and when no type is
// left the list sends "necessary_objects_by_type_taked".
//
// A type still active when its scene is come back to gets its slot again
// (leaving the scene drops it from the inventory). An object still in the
// air when the scene is left has arrived: it is taken at the first update
// after coming back, as after loading.
//
// A click on an object whose type has no slot yet, or while the game has no
// inventory, is ignored. Objects in the air are kept in the order they were
// clicked, which is also the order of the saved record.
//
// Main thread only.

#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/logic/ActionLists.h"
#include "game/logic/BaseObjects.h"
#include "game/world/scene/ItemsByType.h"
#include "game/world/scene/SceneObjectCreation.h"

namespace talvo::kiln {
class KilnPropertyHolder;
}

namespace talvo::kiln_game {
class AddedRenderables;
}

namespace talvo::kiln_game::logic {
class BaseAction;
class PacketActionRegistrator;
} // namespace talvo::kiln_game::logic

namespace talvo::kiln_game::kv_engine {

class InventoryGameObject;
class ItemByTypeSceneObject;

class NecessaryObjectsByTypeSceneObject : public logic::BaseSceneObject, public NecessaryObjectsByTypeSceneObjectFace {
public:
    struct ActionsProp {
        ActionPackets actions;
        std::shared_ptr<talvo::kiln::KilnPropertyHolder> holder;
    };
    using Item = std::shared_ptr<ItemByTypeSceneObject>;
    // Keyed by object identity, in the order of entry.
    using InFlight = std::vector<std::pair<Item, bool>>;

    NecessaryObjectsByTypeSceneObject();
    ~NecessaryObjectsByTypeSceneObject() override;

    // Version 0, the entries, the new entries, the objects in the air with
    // their arrival flags, the taken objects.
    void save(talvo::io::OStream& stream) const override;
    // Every object read as in the air counts as arrived. Throws
    // talvo::io::Failure on a damaged record.
    void load(talvo::io::IStream& stream) override;
    void on_update(float elapsed) override;
    void on_game_attached() override;
    void on_game_detached() override;

    // Activates the type when the scene holds objects of it.
    void add_type(const std::string& type_name);
    void take(const Item& object);
    void on_arrived(const Item& object);

    const std::vector<std::shared_ptr<ItemsByType>>& entries() const noexcept { return entries_; }
    const std::vector<std::shared_ptr<ItemsByType>>& new_entries() const noexcept { return new_entries_; }
    const InFlight& in_flight() const noexcept { return in_flight_; }
    const std::list<Item>& taken() const noexcept { return taken_; }
    const std::map<std::string, std::shared_ptr<ActionsProp>>& type_actions() const noexcept { return type_actions_; }
    const std::list<float>& hold_timers() const noexcept { return hold_timers_; }

private:
    void on_action(const logic::BaseAction& action);
    void on_click(const Item& object);
    void on_custom_action(const NamedProperties& packet);
    void read_type_actions(const std::string& type_name);
    void complete_type(const std::string& type_name);
    std::shared_ptr<InventoryGameObject> inventory() const;
    void release_hold() const;
    std::string scene_name() const;

    std::vector<std::shared_ptr<ItemsByType>> entries_;
    std::vector<std::shared_ptr<ItemsByType>> new_entries_;
    InFlight in_flight_;
    std::list<Item> taken_;
    std::map<std::string, std::shared_ptr<ActionsProp>> type_actions_;
    std::shared_ptr<logic::PacketActionRegistrator> registrator_;
    std::list<float> hold_timers_;
    std::shared_ptr<AddedRenderables> added_renderables_;
    // Set on attaching: the next update with an inventory gives back the
    // slots of active types that it lacks.
    bool slots_check_pending_ = false;
};

// The entry of the type; empty when none.
std::shared_ptr<ItemsByType> find_items_by_type_entry(const std::vector<std::shared_ptr<ItemsByType>>& entries,
                                                      const std::string& type_name);

} // namespace talvo::kiln_game::kv_engine
