#pragma once
// The developer property window's registry of value choosers, as the
// engine's readers fill it: for a key of a property set, the chooser the
// editor offers. The registry exists only while the editor tools are on;
// the program installs it then, and without it nothing is offered.

#include <array>
#include <string>

namespace talvo::kiln_game::kv_engine {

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
};

// Installs the registry (null: none exists) and returns the one before.
SelecterRegistryFace* set_selecter_registry(SelecterRegistryFace* registry);
// Null while the editor tools are off.
SelecterRegistryFace* selecter_registry();

} // namespace talvo::kiln_game::kv_engine
