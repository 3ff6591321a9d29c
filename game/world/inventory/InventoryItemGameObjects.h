#pragma once
// The kinds of inventory entry: an item taken from a scene, an item shared
// between scenes, and the counter of an items-by-type task. Each names its
// owner scene, sub-scene, name, slot name and settings path; everything else
// is the entry's.

#include <cstdint>
#include <memory>
#include <string>

#include "game/world/inventory/InventorySlotGameObject.h"

namespace talvo::kiln_game::logic {
class BaseSceneObject;
}

namespace talvo::kiln_game::kv_engine {

class InventoryItemSceneObjectInterface;
class ItemsByType;

// An item taken from a scene. Its scene object is kept and saved with it.
class InventoryItemGameObject : public InventorySlotGameObject {
public:
    // For loading: no scene name, no object.
    InventoryItemGameObject();
    // The object must be an inventory item scene object
    // (std::invalid_argument otherwise); the scene name is that of the scene
    // that owns it now (empty when none does).
    explicit InventoryItemGameObject(std::shared_ptr<logic::BaseSceneObject> object);

    // int32 0, the entry's record, the scene name, the object by reference.
    void save(talvo::io::OStream& stream) const override;
    // Changes nothing unless the whole record was read. An object of
    // another kind reads as none.
    void load(talvo::io::IStream& stream) override;

    std::string owner_scene_name() const override { return scene_name_; }
    std::string sub_scene_name() const override;
    // Empty without an object.
    std::string name() const override;
    std::string slot_name() const override;
    std::string properties_path() const override;

    const std::shared_ptr<logic::BaseSceneObject>& scene_object() const noexcept { return object_; }
    // The object's inventory face; null without an object.
    InventoryItemSceneObjectInterface* item_object() const noexcept { return item_; }

protected:
    // The part after the version word.
    void save_body(talvo::io::OStream& stream) const;
    void load_body(talvo::io::IStream& stream);

private:
    void set_object(std::shared_ptr<logic::BaseSceneObject> object);

    std::string scene_name_;
    std::shared_ptr<logic::BaseSceneObject> object_;
    InventoryItemSceneObjectInterface* item_ = nullptr;
};

// An item that belongs to no scene; its settings are the global item's.
class GlobalInventoryItemGameObject : public InventoryItemGameObject {
public:
    GlobalInventoryItemGameObject() = default;
    // The object must be a global inventory item scene object
    // (std::invalid_argument otherwise).
    explicit GlobalInventoryItemGameObject(std::shared_ptr<logic::BaseSceneObject> object);

    // int32 0, then the whole record of an item.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;

    // "common_scene".
    std::string owner_scene_name() const override;
    std::string properties_path() const override;
};

// The inventory entry of an items-by-type task: named after the type.
class InventoryItemsByTypeGameObject : public InventorySlotGameObject {
public:
    InventoryItemsByTypeGameObject() = default;
    InventoryItemsByTypeGameObject(std::string scene_name, std::shared_ptr<ItemsByType> record);

    // int32 0, the entry's record, the scene name, the record by reference.
    void save(talvo::io::OStream& stream) const override;
    // Changes nothing unless the whole record was read.
    void load(talvo::io::IStream& stream) override;

    std::string owner_scene_name() const override { return scene_name_; }
    std::string sub_scene_name() const override { return {}; }
    // The type name; empty without a record.
    std::string name() const override;
    std::string slot_name() const override { return name(); }
    std::string properties_path() const override;

    const std::shared_ptr<ItemsByType>& items_by_type() const noexcept { return record_; }

private:
    std::string scene_name_;
    std::shared_ptr<ItemsByType> record_;
};

// The entry for a taken scene object: a global item for a global item
// scene object, else a scene item. Null for an object of neither kind.
std::shared_ptr<InventorySlotGameObject> make_inventory_item(const std::shared_ptr<logic::BaseSceneObject>& object);

} // namespace talvo::kiln_game::kv_engine
