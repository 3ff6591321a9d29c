/*
 * Builds a set of inventories and entries in memory and turns each into a byte string of its own.
 * The entries wrap small scene objects that carry just a name and a slot, so the records need no
 * real scene. install() gives those classes their persistent names and belongs before any record
 * is written or read. seeds() then puts the objects into their varied states first and passes them
 * to write() at the end.
 */
#pragma once
// The inventory records that the seed writer makes and the fuzz target
// reads: the inventory (also the intermediate layer's) with stacked, flying
// and removed items, take blocks and its fields, and each kind of entry, written by reference with the
// scene objects of a class of the fuzzer's own.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/logic/ActionExecutor.h"
#include "game/world/inventory/Ambrith3InventoryGameObject.h"
#include "game/world/inventory/InventoryFaces.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/inventory/InventoryItemGameObjects.h"
#include "game/world/inventory/InventorySlotGameObject.h"
#include "game/world/scene/ItemsByType.h"
#include "studio/kiln/NamedProperties.h"
#include "talvo/Factory.h"
#include "talvo/io/SharedPtr.h"
#include "talvo/io/Stream.h"

namespace fuzz::inventory_records {

namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;

// Only the name and the slot are stored; the other answers are constants or derived from these
// two, so a loaded item behaves like the saved one.
class Item : public logic::BaseSceneObject, public virtual kv::InventoryItemSceneObjectInterface {
public:
    // Leaves both strings empty, for load() to fill.
    Item() = default;
    Item(std::string name, std::string slot) : name_(std::move(name)), slot_(std::move(slot)) {}
    void save(talvo::io::OStream& s) const override
    {
        s.write_string(name_);
        s.write_string(slot_);
    }
    // Reads in the order save() writes, name before slot; the strings carry no field tags here, so
    // a change to one method needs the same change in the other.
    void load(talvo::io::IStream& s) override
    {
        s.read_string(name_);
        s.read_string(slot_);
    }
    const std::string& name() const override { return name_; }
    std::int32_t deep_level() const override { return 0; }
    int render_layer() const override { return 0; }
    bool visible() const override { return true; }
    bool shown() const override { return true; }
    std::shared_ptr<kv::SceneObjectRenderableInterface> renderable() const override { return nullptr; }
    Kiln::IntPoint rounded_position() const override { return {}; }
    // Returns a reference, so it needs a string that lives as long as the item; the name serves as
    // the state too.
    const std::string& state_name() const override { return name_; }
    bool can_take() const override { return true; }
    std::string slot_name() const override { return slot_; }
    std::string sub_scene_name() const override { return {}; }

private:
    std::string name_;
    std::string slot_;
};

// Inherits save() and load(), so its body has the same two strings as an Item and the class name
// has to tell them apart.
class GlobalItem : public Item, public kv::GlobalInventoryItemSceneObjectInterface {
public:
    using Item::Item;
};

// The fuzzer's scene-object classes under names of their own.
inline void install()
{
    // Function statics register on the first call; later calls do nothing, and the registrations
    // last until the process exits.
    static const talvo::PersistentClass<Item> item("class fuzz::InventoryItem");
    static const talvo::PersistentClass<GlobalItem> global_item("class fuzz::GlobalInventoryItem");
}

inline std::string write(const std::shared_ptr<logic::BaseGameObject>& object)
{
    // Each call has its own buffer and stream, so a record stands alone even when its object is
    // also part of another record.
    std::stringbuf buffer(std::ios::in | std::ios::out | std::ios::binary);
    talvo::io::OStream out(&buffer, nullptr);
    talvo::io::write_shared_ref(out, object);
    return buffer.str();
}

// Each entry kind, and an inventory holding them all.
inline std::vector<std::string> seeds()
{
    // Lamp and oil name the same slot, "light", which gives the inventory its stacked items.
    auto lamp = std::make_shared<kv::InventoryItemGameObject>(std::make_shared<Item>("lamp", "light"));
    auto oil = std::make_shared<kv::InventoryItemGameObject>(std::make_shared<Item>("oil", "light"));
    oil->set_state("full");
    auto map = std::make_shared<kv::GlobalInventoryItemGameObject>(std::make_shared<GlobalItem>("map", "map"));
    auto coins =
        std::make_shared<kv::InventoryItemsByTypeGameObject>("attic", std::make_shared<kv::ItemsByType>("coin", 5, 3));
    auto inventory = std::make_shared<kv::InventoryGameObject>();
    inventory->add_item(lamp);
    inventory->add_item(oil);
    inventory->add_item(map);
    inventory->add_item(coins);
    // The key goes in as flying only and the rope as a pending removal only; neither is passed to
    // add_item().
    inventory->add_item_in_flight(std::make_shared<kv::InventoryItemGameObject>(std::make_shared<Item>("key", "key")));
    inventory->add_pending_scene_removal(std::make_shared<Item>("rope", "rope"));
    // "coin" is the type given to ItemsByType above, not the "attic" name, and the entry has to be
    // added before it can be removed.
    inventory->remove_item("coin");
    // One block names two items, the flying key and the rope awaiting removal.
    talvo::kiln_game::NamedProperties block("inventory_item_takeable");
    block.set_string("name", "key; rope");
    block.set_string("takeable", "false");
    inventory->on_action(kv::ActionPacket(block));
    inventory->set_first_visible_slot(1);
    inventory->hold_open();
    auto intermediate = std::make_shared<kv::Ambrith3InventoryGameObject>();
    intermediate->add_item(std::make_shared<kv::InventoryItemGameObject>(std::make_shared<Item>("lamp", "light")));
    intermediate->add_item_in_flight(std::make_shared<kv::InventoryItemGameObject>(std::make_shared<Item>("key", "key")));
    intermediate->set_first_visible_slot(2);
    // Writing comes last, so the records hold the final states. Oil has no record of its own and
    // appears through the inventory; an empty inventory of both classes is included.
    return {write(lamp),
            write(map),
            write(coins),
            write(inventory),
            write(std::make_shared<kv::InventoryGameObject>()),
            write(intermediate),
            write(std::make_shared<kv::Ambrith3InventoryGameObject>())};
}

} // namespace fuzz::inventory_records
