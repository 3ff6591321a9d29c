#pragma once
// The player's inventory: the game object that holds every taken item in
// ordered slots (each a stack of entries of one slot name, the last one on
// top), owns the inventory panel and the show controller that slides it,
// keeps the items flying towards the panel, the removals due at the next
// update, the take blocks by item name and the panel's first visible slot.
// Every stacked entry is also a game object of the inventory's game. It is
// saved with the game.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/BaseObjects.h"
#include "game/logic/EngineFaces.h"
#include "game/world/scene/ObjectsInFlight.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln_game {
class ActionDispatcher;
class AddedRenderables;
class BaseRenderable;
namespace logic {
class BaseAction;
class PacketActionRegistrator;
} // namespace logic
} // namespace talvo::kiln_game

namespace talvo::kiln_game::kv_engine {

class InventoryControl;
class InventoryShowController;
class InventorySlotGameObject;

class InventoryGameObject : public logic::BaseGameObject, public InventoryGameObjectFace {
public:
    using Item = std::shared_ptr<InventorySlotGameObject>;
    using Slot = std::vector<Item>;
    using ItemsInFlight = ObjectsInFlight<Item>;

    // The version its save writes.
    static constexpr std::int32_t record_version = 3;

    // hidden_by_mode is set when "inventory" is not an enabled interface
    // mode.
    InventoryGameObject();
    ~InventoryGameObject() override;

    // Version 3: slots, items in flight, pending game and scene removals,
    // take blocks, hidden by mode, first visible slot, hold count.
    void save(talvo::io::OStream& stream) const override;
    // Reads versions 0 to 3 into temporaries and takes them only when the
    // whole record was read; every count must fit in the bytes left. Items
    // in flight are marked arrived, so their takes complete at the first
    // update.
    void load(talvo::io::IStream& stream) override;
    // Removals, arrived takes, release timers, the show controller, finished
    // flights.
    void on_update(float elapsed) override;
    // Every stacked item joins the game.
    void on_attached() override;
    // Every stacked item leaves the game.
    void on_detached() override;
    // Drops the items of other scenes, listens to the inventory's actions
    // and makes the panel.
    void on_game_attached() override;
    // Lets go of the flights, the show controller, the panel and the
    // listeners.
    void on_game_detached() override;

    // The panel, its show controller, its placement and the flights.
    virtual std::shared_ptr<InventoryControl> create_control();
    virtual std::shared_ptr<InventoryShowController> create_show_controller(InventoryControl* panel);
    // "attach_control" with the panel, control layer 1, order -1.
    virtual void attach_control(ActionDispatcher& dispatcher, InventoryControl* panel);
    // None here: the take flies straight.
    virtual std::shared_ptr<BaseRenderable> create_take_flight(const std::shared_ptr<Kiln::Image>& image,
                                                               const math::Point2<int>& start,
                                                               const std::shared_ptr<InventoryControl>& panel, int place);
    virtual std::shared_ptr<BaseRenderable> create_dialog_flight(const std::shared_ptr<Kiln::Image>& image,
                                                                 const math::Point2<int>& start,
                                                                 const std::shared_ptr<InventoryControl>& panel, int place);

    // Queries.
    std::size_t slots_count() const override { return slots_.size(); }
    // Both throw std::out_of_range ("invalid vector<T> subscript") past the
    // last slot.
    std::size_t slot_size(std::size_t index) const override;
    // The top entry of the slot.
    Item item_at(int index) const;
    std::weak_ptr<InventorySlotGameObjectFace> item_at(std::size_t index) const override;
    // The first slot whose top entry has the name; -1 when none.
    int find_item_index(const std::string& name) const;
    // Whether an entry of the name lies in any slot at any depth.
    bool contains_item(const std::string& name) const override;
    // The slot the item will join: the first whose top entry has its slot
    // name, else the slot count plus the items in flight.
    int target_slot_index(const InventorySlotGameObject& item) const;
    bool is_takeable(const std::string& name) const { return take_blocks_.count(name) == 0; }
    bool is_held_open() const noexcept { return hold_count_ != 0; }
    const std::shared_ptr<InventoryControl>& control() const noexcept { return control_; }
    const std::shared_ptr<InventoryShowController>& show_controller() const noexcept { return show_controller_; }
    const std::vector<Slot>& slots() const noexcept { return slots_; }
    int first_visible_slot() const noexcept { return first_visible_slot_; }
    bool hidden_by_mode() const noexcept { return hidden_by_mode_; }
    int hold_count() const noexcept { return hold_count_; }
    const ItemsInFlight& items_in_flight() const noexcept { return items_in_flight_; }
    const std::list<Item>& pending_game_removals() const noexcept { return pending_game_removals_; }
    const std::list<std::shared_ptr<logic::BaseSceneObject>>& pending_scene_removals() const noexcept
    {
        return pending_scene_removals_;
    }
    const std::map<std::string, std::int32_t>& take_blocks() const noexcept { return take_blocks_; }
    const std::list<float>& release_timers() const noexcept { return release_timers_; }
    const std::shared_ptr<AddedRenderables>& added_renderables() const noexcept { return added_renderables_; }

    // Changes.
    // Stacks the item on the first slot of its slot name or appends a slot;
    // returns the slot's index.
    int add_item(const Item& item);
    // Removes the lowest entry of the name in the first slot holding one; it
    // leaves the game at the next update.
    void remove_item(const std::string& name);
    // Takes the slot out and puts it back so that it ends at the index.
    // Indices past the slots are ignored.
    void move_slot(int from, int to);
    // Shows the slot and turns the index into its place in the panel.
    void scroll_to_slot(int& index);
    void set_first_visible_slot(int first) noexcept { first_visible_slot_ = first; }
    // One more hold of the panel; the panel opens for all slots.
    void hold_open();
    void release_hold();
    // The item joins its slot, its take actions run, "take_inventory_item"
    // is dispatched and the statistics event sent.
    void complete_take(const Item& item);
    // A flight's arrival: the take completes and the panel is released a
    // second later.
    void on_item_arrived(const Item& item);
    // Taken scene objects leave their scenes, removed entries the game.
    void flush_removals();
    // Drops each slot holding an item of another scene that is not global.
    void drop_foreign_items(const std::string& scene_name);
    // The panel and its controller made again; holds apply to the new one.
    void create_panel();
    // The inventory's actions.
    void on_action(const logic::BaseAction& action);

    // A click's take of the scene object: the entry made, its slot chosen
    // and shown, the panel opened and the picture flown; the object leaves
    // its scene at the next update.
    void take_by_click(const std::shared_ptr<logic::BaseSceneObject>& object);
    // The item dialog's hand-over of the global item of the name: flown from
    // the dialog's picture when there is one, else taken at once.
    void take_from_dialog(const std::string& name);

    // A take under way (for the take flows and tests).
    void add_item_in_flight(const Item& item) { items_in_flight_[item] = false; }
    void add_pending_scene_removal(std::shared_ptr<logic::BaseSceneObject> object);

protected:
    // The inventory's custom actions; true when the packet's kind is one.
    virtual bool on_custom_action(const NamedProperties& packet);
    // A new global item scene object of the name.
    virtual std::shared_ptr<logic::BaseSceneObject> create_global_item_object(const std::string& name);
    // The picture of the current dialog's "image" spot and its screen
    // position; false without a dialog, such a spot or a picture.
    virtual bool find_dialog_image(std::shared_ptr<Kiln::Image>& image, math::Point2<int>& position) const;

private:
    void set_first_visible_clamped();
    // The global item of the name, made through a scene object that joins
    // the current scene (reading its settings) and leaves it again.
    Item make_global_item(const std::string& name);
    // The flight is put on the game screen in the group; its arrival
    // completes the take.
    void start_flight(const Item& item, const std::shared_ptr<BaseRenderable>& flight, int group);
    void take_object(const std::string& names, bool instantly);
    // The current scene of the inventory's game; null when none.
    KelvaneSceneFace* current_scene() const;
    ActionDispatcher& dispatcher() const;

    std::vector<Slot> slots_;
    std::list<Item> pending_game_removals_;
    std::list<std::shared_ptr<logic::BaseSceneObject>> pending_scene_removals_;
    std::map<std::string, std::int32_t> take_blocks_;
    ItemsInFlight items_in_flight_;
    std::shared_ptr<InventoryControl> control_;
    std::shared_ptr<InventoryShowController> show_controller_;
    bool hidden_by_mode_ = false;
    std::int32_t hold_count_ = 0;
    std::int32_t first_visible_slot_ = 0;
    std::shared_ptr<logic::PacketActionRegistrator> listeners_;
    std::shared_ptr<AddedRenderables> added_renderables_;
    std::list<float> release_timers_;
};

} // namespace talvo::kiln_game::kv_engine
