#pragma once
// The dialog manager's saved state for its fuzz target and the seed writer:
// the queue and the showing dialog with the engine's resources and
// dispatchers, of both record versions and the long count.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/engine/screen/KVDialogs.h"
#include "game/gui/dialogs/DialogManager.h"
#include "talvo/io/SharedPtr.h"
#include "talvo/io/Stream.h"

namespace fuzz::dialog_records {

namespace gui = talvo::kiln_game::gui;
namespace kv = talvo::kiln_game::kv_engine;

inline std::unique_ptr<gui::DialogManager> make_manager()
{
    return std::make_unique<gui::DialogManager>(nullptr, nullptr, nullptr, false);
}

inline std::string write(gui::DialogManager& manager)
{
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    talvo::io::OStream out(&buffer, nullptr);
    gui::write_dialog_manager(out, manager);
    return buffer.str();
}

inline std::string u32(std::uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

inline std::vector<std::string> seeds()
{
    std::vector<std::string> out;
    auto empty = make_manager();
    out.push_back(write(*empty));

    auto queued = make_manager();
    auto resources = std::make_shared<kv::DialogResources>();
    gui::DialogManager::SpotChanges changes;
    changes.set_text("text", "root/inventory_item_dialog/@key");
    changes.set_image("image", "inventory/key_dialog");
    changes.set_baloon_text("baloon", "root/hints/@door");
    queued->push_dialog(resources, std::make_shared<kv::DialogPageSceneActionDispatcher>(), "root/scenes/hall/dialogs/intro",
                        "hall", nullptr);
    queued->push_dialog(resources, std::make_shared<kv::DialogPageInventoryItemActionDispatcher>(nullptr, "key"),
                        "root/scenes/hall/dialogs/inventory_item_dialog", "hall", &changes);
    queued->push_dialog_with_texts(std::make_shared<kv::DialogResources>(),
                                   "root/scenes/common_scene/dialogs/text_hint_dialog", "common_scene", "root/hints/@a");
    out.push_back(write(*queued));

    // A version-0 record (a dropped string for the changes) after the long
    // count, and a showing dialog on its third page.
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    talvo::io::OStream s(&buffer, nullptr);
    s.write_uint32(0);
    s.write_uint32(0xFFFFFFFE);
    s.write_uint32(1);
    s.write_uint32(0);
    talvo::io::write_shared_ref(s, resources);
    talvo::io::write_shared_ref(s, std::shared_ptr<kv::DialogPageSceneActionDispatcher>());
    s.write_string("root/scenes/hall/dialogs/old");
    s.write_string("hall");
    s.write_string("changes of old");
    s.write_value(std::int32_t{0});
    s.write_value(std::uint8_t{1});
    gui::DialogManager::PushedDialog showing{resources, nullptr, "root/scenes/hall/dialogs/intro", "hall", changes, 2};
    gui::write_pushed_dialog(s, showing);
    out.push_back(buffer.str());
    return out;
}

} // namespace fuzz::dialog_records
