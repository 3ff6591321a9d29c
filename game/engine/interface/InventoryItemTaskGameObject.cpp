/*
 * Keeps a collecting task as a list of item names with a remaining and a total count, and shows it
 * on a panel. Custom action packets replace the task or switch the interface mode, while take
 * actions lower the counts; all of them arrive through one listener that is registered on attach.
 * The panel reads the records back through the accessors, so changes here only mark it or notify
 * it. The hidden flag and the panel's attachment to the screen are changed together in
 * switch_mode, and save and load carry the task and the flag.
 */
#include "game/engine/interface/InventoryItemTaskGameObject.h"

#include <map>
#include <set>
#include <stdexcept>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionQueries.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/EngineFaces.h"
#include "game/world/common/InterfaceParts.h"
#include "studio/kiln/ListText.h"
#include "studio/kiln_gui/controls/Control.h"
#include "talvo/io/Containers.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

InventoryItemTaskGameObject::InventoryItemTaskGameObject()
    : panel_hidden_(!read_enabled_interface_modes("inventory_item_task"))
{
}

InventoryItemTaskGameObject::~InventoryItemTaskGameObject() = default;

void InventoryItemTaskGameObject::save(talvo::io::OStream& stream) const
{
    stream.write_uint32(0);
    stream.write_uint32(view_type_);
    stream.write_uint32(static_cast<std::uint32_t>(records_.size()));
    // Load reads fields by position, so both loops must keep the same order. Each record starts
    // with its own 0, which load reads into record_version.
    for (const ItemTask& record : records_) {
        stream.write_uint32(0);
        stream.write_string(record.name);
        stream.write_uint32(record.remaining);
        stream.write_uint32(record.total);
    }
    stream.write_value(panel_hidden_);
}

void InventoryItemTaskGameObject::load(talvo::io::IStream& stream)
{
    std::uint32_t version = 0;
    stream.read_uint32(version);
    // The local starts from the current value and is copied back only after a successful read, so
    // a stream that ends here leaves the old task whole.
    std::uint32_t view_type = view_type_;
    if (!stream.read_uint32(view_type))
        return;
    view_type_ = view_type;
    // From here on the old records are gone. A stream that ends later leaves the complete records
    // read so far, and the half-read one is dropped.
    records_.clear();
    std::uint32_t count = 0;
    if (!stream.read_uint32(count))
        return;
    // The escape value is not a count itself: it says that the real count follows in the next
    // uint32.
    if (count == talvo::io::long_count_escape && !stream.read_uint32(count))
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        ItemTask record;
        std::uint32_t record_version = 0;
        if (!stream.read_uint32(record_version) || !stream.read_string(record.name) ||
            !stream.read_uint32(record.remaining) || !stream.read_uint32(record.total))
            return;
        records_.push_back(std::move(record));
    }
    // One byte; any value but 0 is set.
    std::uint8_t hidden = panel_hidden_ ? 1 : 0;
    if (stream.read_value(hidden))
        panel_hidden_ = hidden != 0;
}

void InventoryItemTaskGameObject::on_attach()
{
    ActionDispatcher& dispatcher = logic::game_object_dispatcher(*this);
    // The listener captures this, so the registrator is held as a member and released in
    // on_detach.
    registrator_ = std::make_shared<logic::PacketActionRegistrator>(&dispatcher);
    const auto listener = [this](const logic::BaseAction& action) { on_action(action); };
    registrator_->add(actions::take_inventory_item, listener);
    registrator_->add(actions::custom_action, listener);
    // The panel is made even when it starts hidden, because switch_mode needs an existing panel to
    // show later.
    panel_ = require_interface_parts("InventoryItemTaskControl").make_inventory_item_task_panel(*this);
    if (panel_ && !panel_hidden_)
        attach_control(dispatcher, *panel_);
}

void InventoryItemTaskGameObject::on_detach()
{
    panel_.reset();
    registrator_.reset();
}

void InventoryItemTaskGameObject::attach_control(ActionDispatcher& dispatcher, ItemTaskPanelFace& panel)
{
    dispatcher.dispatch(logic::AttachControlAction(&panel.control(), 1, -2));
}

const InventoryItemTaskGameObject::ItemTask& InventoryItemTaskGameObject::item_task(std::size_t index) const
{
    if (index >= records_.size())
        throw std::out_of_range("invalid vector<T> subscript");
    return records_[index];
}

void InventoryItemTaskGameObject::on_action(const logic::BaseAction& action)
{
    // The key decides the static_cast below, so the key must be tested first. A taken object
    // without an inventory slot face is ignored.
    if (action.key() == actions::take_inventory_item) {
        const auto& record = static_cast<const logic::ObjectAction&>(action);
        if (const auto* item = dynamic_cast<const InventorySlotGameObjectFace*>(record.object.get()))
            on_item_taken(item->item_name());
        return;
    }
    if (action.key() != actions::custom_action)
        return;
    const NamedProperties& packet = static_cast<const ActionPacket&>(action).packet;
    if (packet.name() == "inventory_item_task") {
        std::string names;
        std::string view_type;
        if (packet.get_string("item_names", names) && packet.get_string("view_type", view_type))
            set_task(names, view_type);
    } else if (packet.name() == "switch_interface_mode") {
        std::string mode;
        if (panel_ && packet.get_string("mode", mode))
            switch_mode(mode);
    }
}

void InventoryItemTaskGameObject::on_item_taken(const std::string& name)
{
    bool matched = false;
    // The loop goes on after a match, so every record with this name counts down. A record at 0
    // stays at 0 instead of wrapping, yet it still counts as matched and the panel is told.
    for (ItemTask& record : records_) {
        if (record.name != name)
            continue;
        matched = true;
        if (record.remaining > 0)
            --record.remaining;
    }
    if (matched && panel_)
        panel_->on_item_taken(name);
}

void InventoryItemTaskGameObject::set_task(const std::string& item_names, const std::string& view_type)
{
    records_.clear();
    std::vector<std::string> names;
    kiln::split_list(names, item_names);
    // Repeated names become one record, in order of first appearance: key, coin, key gives key
    // with 2 of 2 remaining, then coin with 1 of 1. The map alone would sort them by name, so the
    // set drives the order.
    std::map<std::string, std::uint32_t> counts;
    for (const std::string& name : names)
        ++counts[name];
    std::set<std::string> added;
    for (const std::string& name : names)
        if (added.insert(name).second)
            records_.push_back(ItemTask{name, counts[name], counts[name]});
    // Any text other than "image" selects the view by name.
    view_type_ = view_type == "image" ? view_by_image : view_by_name;
    if (panel_)
        panel_->mark_changed();
}

void InventoryItemTaskGameObject::switch_mode(const std::string& mode)
{
    std::set<std::string> modes;
    split_into_set(modes, mode);
    const bool wanted = modes.count("inventory_item_task") != 0;
    // Only a real change acts, so a repeated mode neither detaches nor attaches twice. The caller
    // has already checked that panel_ exists.
    if (!wanted && !panel_hidden_) {
        panel_->control().detach();
        panel_hidden_ = true;
    } else if (wanted && panel_hidden_) {
        panel_->mark_changed();
        attach_control(logic::game_object_dispatcher(*this), *panel_);
        panel_hidden_ = false;
    }
}

} // namespace talvo::kiln_game::kv_engine
