#pragma once
// The developer property window's registry of value choosers, as the
// engine's readers fill it: for a key of a property set, the chooser the
// editor offers. The registry exists only while the editor tools are on;
// the program installs it then, and without it nothing is offered.

#include <array>
#include <string>

namespace talvo::kiln_game::kv_engine {

// The choosers whose values come from the running game.
enum class EngineSelecter {
    material_objects,       // names of the current scene's material objects
    renderable_objects,     // ... of its renderable scene objects
    containers,             // ... of its containers
    circles,                // ... of its circles objects
    items_in_inventory,     // the items in the inventory
    global_inventory_items, // the global inventory item resources
    cursors,                // "none" and the cursor resources
    scripts,                // the Lua classes of the scripts
    task_contexts,          // the task contexts of the current scene
    mini_games,             // the mini-game kinds
    visited_scenes,         // "current", "all" and the level names
};

class SelecterRegistryFace {
public:
    virtual ~SelecterRegistryFace() = default;
    // The shared chooser of the condition kinds (condition_kinds()).
    virtual void set_conditions_selecter(const std::string& set_id, const std::string& key) = 0;
    // The shared chooser of the scene names.
    virtual void set_scenes_selecter(const std::string& set_id, const std::string& key) = 0;
    // A new chooser of the trimmed items of the ";"-separated list, with its
    // three option flags.
    virtual void set_strings_selecter(const std::string& set_id, const std::string& key, const std::string& items,
                                      const std::array<bool, 3>& flags) = 0;
    // The shared chooser of the action names (ActionsPropertyValueSelecter).
    virtual void set_actions_selecter(const std::string& /*set_id*/, const std::string& /*key*/) {}
    // A new chooser whose values come from the running game.
    virtual void set_engine_selecter(const std::string& /*set_id*/, const std::string& /*key*/, EngineSelecter /*kind*/,
                                     const std::array<bool, 3>& /*flags*/)
    {
    }
};

// Installs the registry (null: none exists) and returns the one before.
SelecterRegistryFace* set_selecter_registry(SelecterRegistryFace* registry);
// Null while the editor tools are off.
SelecterRegistryFace* selecter_registry();

} // namespace talvo::kiln_game::kv_engine
