#pragma once
// What the inventory needs of classes of other layers: the scene objects its
// items are taken from. The scene-object classes implement these; the
// inventory finds them with a dynamic cast.

#include <string>

#include "game/logic/EngineFaces.h"

namespace talvo::kiln_game::kv_engine {

// The scene object of an inventory item. Its name is the item's name.
class InventoryItemSceneObjectInterface : public virtual InventoryItemSceneObjectFace {
public:
    // Its "slot_name" property; empty by default.
    virtual std::string slot_name() const = 0;
    // The sub-scene part of its path; empty when it has none.
    virtual std::string sub_scene_name() const = 0;
};

// The scene object of an item shared between scenes, whose settings come
// from the global inventory items.
class GlobalInventoryItemSceneObjectInterface : public virtual InventoryItemSceneObjectInterface {};

} // namespace talvo::kiln_game::kv_engine
