/*
 * Wraps what the player has taken as inventory entries: a scene object, a global scene object, or
 * a shared record of items of one type. The entries answer name and settings path queries from
 * what they wrap and give empty names when it is absent. Saving writes a version, the slot state,
 * a scene name and a shared reference, and loading reads them in that same order. A factory at the
 * end picks the entry class from the interfaces a scene object implements.
 */
#include "game/world/inventory/InventoryItemGameObjects.h"

#include <stdexcept>

#include "game/logic/BaseGame.h"
#include "game/logic/InventoryChapters.h"
#include "game/logic/ObjectRefs.h"
#include "game/logic/PropertyPaths.h"
#include "game/world/inventory/InventoryFaces.h"
#include "game/world/scene/ItemsByType.h"
#include "talvo/io/SharedPtr.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

namespace {

constexpr std::int32_t record_version = 0;

// Moves the stream past the version number; the result tells only whether the read succeeded.
bool read_version(talvo::io::IStream& stream)
{
    std::int32_t version = 0;
    stream.read_value(version);
    return !logic::detail::failed(stream);
}

} // namespace

// InventoryItemGameObject

InventoryItemGameObject::InventoryItemGameObject() = default;

InventoryItemGameObject::InventoryItemGameObject(std::shared_ptr<logic::BaseSceneObject> object)
{
    // A null object fails the cast too, so it throws as well.
    if (!object || !dynamic_cast<InventoryItemSceneObjectInterface*>(object.get()))
        throw std::invalid_argument("An inventory item is made of an inventory item scene object");
    // The scene name is copied now, before the object is moved away, so the entry keeps it after
    // the object leaves its scene. An object without a scene leaves the name as it was.
    if (const logic::BaseScene* scene = object->scene())
        scene_name_ = scene->name();
    set_object(std::move(object));
}

// Keeps object_ and item_ in step: both are set, or both are null. item_ points into the object
// that object_ keeps alive, so the two must change together. A null object, or one without the
// item interface, leaves the entry empty.
void InventoryItemGameObject::set_object(std::shared_ptr<logic::BaseSceneObject> object)
{
    object_ = std::move(object);
    item_ = dynamic_cast<InventoryItemSceneObjectInterface*>(object_.get());
    if (!item_)
        object_.reset();
}

std::string InventoryItemGameObject::sub_scene_name() const { return item_ ? item_->sub_scene_name() : std::string(); }

std::string InventoryItemGameObject::name() const { return item_ ? item_->name() : std::string(); }

std::string InventoryItemGameObject::slot_name() const { return item_ ? item_->slot_name() : std::string(); }

std::string InventoryItemGameObject::properties_path() const
{
    return scene_object_path(owner_scene_name(), sub_scene_name(), name());
}

void InventoryItemGameObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(record_version);
    save_body(stream);
}

void InventoryItemGameObject::load(talvo::io::IStream& stream)
{
    if (read_version(stream))
        load_body(stream);
}

void InventoryItemGameObject::save_body(talvo::io::OStream& stream) const
{
    InventorySlotGameObject::save(stream);
    stream.write_string(scene_name_);
    talvo::io::write_shared_ref(stream, object_);
}

// Everything is read into locals first, so a record that breaks off midway leaves the entry's
// state, scene name and object unchanged.
void InventoryItemGameObject::load_body(talvo::io::IStream& stream)
{
    std::string state;
    std::string scene_name;
    std::shared_ptr<logic::BaseSceneObject> object;
    if (!read_entry_record(stream, state) || !stream.read_string(scene_name))
        return;
    talvo::io::read_shared_ref(stream, object);
    // The reference read above gives no result here, so the stream itself is asked before anything
    // is taken over.
    if (logic::detail::failed(stream))
        return;
    restore_state(std::move(state));
    scene_name_ = std::move(scene_name);
    set_object(std::move(object));
}

// GlobalInventoryItemGameObject

GlobalInventoryItemGameObject::GlobalInventoryItemGameObject(std::shared_ptr<logic::BaseSceneObject> object)
    : InventoryItemGameObject(
          dynamic_cast<GlobalInventoryItemSceneObjectInterface*>(object.get())
              ? object
              : throw std::invalid_argument("A global item is made of a global inventory item scene object"))
{
}

// The base save writes its own version as well, so the record starts with two numbers, 0 and 0,
// before the body. Loading must take off both.
void GlobalInventoryItemGameObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(record_version);
    InventoryItemGameObject::save(stream);
}

void GlobalInventoryItemGameObject::load(talvo::io::IStream& stream)
{
    if (read_version(stream))
        InventoryItemGameObject::load(stream);
}

// Replaces the scene name captured at construction, which is still saved with the entry.
std::string GlobalInventoryItemGameObject::owner_scene_name() const { return common_scene_name(); }

std::string GlobalInventoryItemGameObject::properties_path() const { return global_inventory_item_path(name()); }

// InventoryItemsByTypeGameObject

InventoryItemsByTypeGameObject::InventoryItemsByTypeGameObject(std::string scene_name, std::shared_ptr<ItemsByType> record)
    : scene_name_(std::move(scene_name)), record_(std::move(record))
{
}

std::string InventoryItemsByTypeGameObject::name() const { return record_ ? record_->type_name() : std::string(); }

std::string InventoryItemsByTypeGameObject::properties_path() const
{
    // The sub-scene part is empty because the entry stands for a type rather than for one placed
    // object.
    return scene_object_path(owner_scene_name(), std::string(), name());
}

void InventoryItemsByTypeGameObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(record_version);
    InventorySlotGameObject::save(stream);
    stream.write_string(scene_name_);
    talvo::io::write_shared_ref(stream, record_);
}

void InventoryItemsByTypeGameObject::load(talvo::io::IStream& stream)
{
    std::string state;
    std::string scene_name;
    std::shared_ptr<ItemsByType> record;
    if (!read_version(stream) || !read_entry_record(stream, state) || !stream.read_string(scene_name))
        return;
    talvo::io::read_shared_ref(stream, record);
    if (logic::detail::failed(stream))
        return;
    restore_state(std::move(state));
    scene_name_ = std::move(scene_name);
    record_ = std::move(record);
}

std::shared_ptr<InventorySlotGameObject> make_inventory_item(const std::shared_ptr<logic::BaseSceneObject>& object)
{
    // The global interface is tested first, since the global entry's base constructor also demands
    // the plain item interface; in the other order such objects would become plain entries. Null
    // or any other object gives null.
    if (dynamic_cast<GlobalInventoryItemSceneObjectInterface*>(object.get()))
        return std::make_shared<GlobalInventoryItemGameObject>(object);
    if (dynamic_cast<InventoryItemSceneObjectInterface*>(object.get()))
        return std::make_shared<InventoryItemGameObject>(object);
    return nullptr;
}

} // namespace talvo::kiln_game::kv_engine
