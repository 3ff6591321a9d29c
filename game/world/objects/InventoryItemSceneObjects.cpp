/*
 * Turns a click on a scene picture into a pick-up action or into the item's refusal actions.
 * Attaching to the game opens property holders whose updaters fill the slot name, the can-take
 * packet and the refusal list. can_take() judges that packet in the scene and then asks the
 * inventory about the object's name, and click() branches on its answer. The packet is also part
 * of the save record, so a loaded item can have conditions before the properties are read.
 */
#include "game/world/objects/InventoryItemSceneObjects.h"

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/Conditions.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "talvo/Profiler.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

namespace {

using TextUpdater = properties::PropertyValueUpdater<const std::string&>;

// The weak pointer watches a shared cell that holds the object's address, so both the lock and the
// cast must succeed. Callers get null otherwise and have to leave without touching the item.
InventoryItemSceneObject* alive_item(const std::weak_ptr<RenderableSceneObject* const>& self)
{
    const auto alive = self.lock();
    return alive ? dynamic_cast<InventoryItemSceneObject*>(*alive) : nullptr;
}

} // namespace

InventoryItemSceneObject::InventoryItemSceneObject() = default;

// The name doubles as the slot name until the "slot_name" property or a loaded record replaces it.
InventoryItemSceneObject::InventoryItemSceneObject(const std::string& name, std::int32_t deep_level)
    : MaterialSceneObject(name, deep_level), slot_name_(name)
{
}

InventoryItemSceneObject::~InventoryItemSceneObject() = default;

void InventoryItemSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(record_version);
    MaterialSceneObject::save(stream);
    stream.write_string(slot_name_);
    // This byte tells load() whether a packet follows; with no packet a 0 ends the record.
    stream.write_value(static_cast<std::uint8_t>(can_take_packet_ ? 1 : 0));
    if (can_take_packet_)
        NamedProperties::write(stream, *can_take_packet_);
}

void InventoryItemSceneObject::load(talvo::io::IStream& stream)
{
    std::int32_t version = 0;
    if (!stream.read_value(version))
        return;
    MaterialSceneObject::load(stream);
    // Leaving here for version 0 keeps the packet the object already has, whereas a version 1
    // record replaces or clears it.
    if (!stream || !stream.read_string(slot_name_) || version <= 0)
        return;
    std::uint8_t present = 0;
    if (!stream.read_value(present))
        return;
    // Cleared before the byte is judged, so neither a 0 nor a packet that fails to read leaves old
    // conditions behind.
    can_take_packet_.reset();
    if (present == 0)
        return;
    auto packet = std::make_shared<NamedProperties>();
    if (NamedProperties::read(stream, *packet))
        can_take_packet_ = std::move(packet);
}

void InventoryItemSceneObject::on_game_attached()
{
    MaterialSceneObject::on_game_attached();
    // The updaters capture this weak handle instead of the object, so a call that comes after its
    // end does nothing.
    std::weak_ptr<RenderableSceneObject* const> self = weak_self();
    // The current slot name is the default, so an object without the property keeps the name it
    // was built or loaded with.
    slot_name_ =
        prop_holder_->get_string("slot_name", slot_name_, std::make_shared<TextUpdater>([self](const std::string& text) {
                                     if (auto* item = alive_item(self))
                                         item->slot_name_ = text;
                                 }));
    const std::string manager = scene_name();
    const std::string can_take_path = property_path() + "/can_take";
    can_take_holder_ = std::make_shared<kiln::KilnPropertyHolder>(can_take_path, manager);
    can_take_holder_->get_string(
        "conditions", "", std::make_shared<TextUpdater>([self, can_take_path, manager](const std::string& conditions) {
            auto* item = alive_item(self);
            if (!item)
                return;
            // A new packet replaces the old one whenever the conditions text arrives. It carries
            // the property path and manager id with the text, because can_take() passes on nothing
            // else that says where the conditions belong.
            auto packet = std::make_shared<NamedProperties>("fake");
            packet->set_string("conditions", conditions);
            packet->set_string("conditions_prop_base", can_take_path);
            packet->set_string("property_manager_id", manager);
            item->can_take_packet_ = std::move(packet);
        }));
    const std::string cant_take_path = property_path() + "/cant_take_actions";
    cant_take_holder_ = std::make_shared<kiln::KilnPropertyHolder>(cant_take_path, manager);
    cant_take_holder_->get_string("actions", "",
                                  std::make_shared<TextUpdater>([self, cant_take_path, manager](const std::string& names) {
                                      if (auto* item = alive_item(self))
                                          enum_actions(names, cant_take_path, manager, item->cant_take_actions_);
                                  }));
}

// Only the holders go; the packet and the refusal actions stay with the object.
void InventoryItemSceneObject::on_game_detached()
{
    MaterialSceneObject::on_game_detached();
    can_take_holder_.reset();
    cant_take_holder_.reset();
}

bool InventoryItemSceneObject::can_take() const
{
    ProfileBlock block("InventoryItemSceneObject::can_take");
    if (!can_take_packet_)
        return false;
    auto* owner = dynamic_cast<KelvaneSceneFace*>(scene());
    if (!is_action_active(*can_take_packet_, owner))
        return false;
    // Without an inventory nothing blocks the name.
    const logic::BaseGame* game = owner ? owner->game() : nullptr;
    const auto inventory = game ? logic::find_game_object_of<InventoryGameObject>(*game) : nullptr;
    return !inventory || inventory->is_takeable(name());
}

void InventoryItemSceneObject::click()
{
    // Runs before the take check, so whatever the material click sets off can still change the
    // answer of can_take().
    MaterialSceneObject::click();
    if (!can_take()) {
        // A copy, because the updater may refill cant_take_actions_ while the actions run, and the
        // list being walked must not change.
        const ActionPackets run = cant_take_actions_;
        run_actions(run);
        return;
    }
    // The object is not removed or marked as taken here; that is left to whoever handles the
    // action.
    logic::scene_object_dispatcher(*this).dispatch(logic::ObjectAction(actions::click_inventory_item, shared_self()));
}

GlobalInventoryItemSceneObject::GlobalInventoryItemSceneObject() = default;

GlobalInventoryItemSceneObject::GlobalInventoryItemSceneObject(const std::string& name, std::int32_t deep_level)
    : InventoryItemSceneObject(name, deep_level)
{
}

GlobalInventoryItemSceneObject::~GlobalInventoryItemSceneObject() = default;

// The record starts with two version numbers: this class's 0, then the 1 that the inherited save
// writes.
void GlobalInventoryItemSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    InventoryItemSceneObject::save(stream);
}

void GlobalInventoryItemSceneObject::load(talvo::io::IStream& stream)
{
    std::int32_t version = 0;
    if (stream.read_value(version))
        InventoryItemSceneObject::load(stream);
}

} // namespace talvo::kiln_game::kv_engine
