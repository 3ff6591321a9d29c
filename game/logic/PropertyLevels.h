#pragma once
// Scene property levels: the property manager of one scene's XML, loaded on
// demand and unloaded when the game leaves the scene. The levels live in the
// property manager selecter (the registry of property managers by id); the
// engine reaches it through a face that the program installs, and without
// one there is no selecter: nothing is loaded and nothing is found.

#include <memory>
#include <string>

namespace talvo::properties {
class PropertyHolder;
class PropertyManager;
} // namespace talvo::properties

namespace talvo::kiln_game::kv_engine {

// The property manager selecter as the engine uses it.
class PropertyManagerSelecterFace {
public:
    virtual ~PropertyManagerSelecterFace() = default;
    // The manager registered under the id, or null.
    virtual talvo::properties::PropertyManager* find_property_manager(const std::string& id) = 0;
    // Creates a manager, loads the file into it and registers it under the
    // id; load errors pass to the caller.
    virtual void register_property_manager(const std::string& id, const std::string& file_path) = 0;
    // Removes the manager of the id and destroys it.
    virtual void unregister_property_manager(const std::string& id) = 0;
    // The holder of the set path in the manager of the id, kept per manager
    // and path: made at the first request, the same one afterwards. Empty
    // when no manager is registered under the id.
    virtual std::shared_ptr<talvo::properties::PropertyHolder> holder(const std::string& path,
                                                                      const std::string& manager_id) = 0;
};

// The design-mode tools run on a level that has just been registered: the
// engine's property-events listener joins the manager's listeners, and the
// action lists of the level are read once so that their errors show.
class DesignModeLevelChecks {
public:
    virtual ~DesignModeLevelChecks() = default;
    virtual void watch(talvo::properties::PropertyManager& manager) = 0;
    virtual void check_actions(const std::string& id) = 0;
};

// Installs the selecter (null: none exists) and returns the one before.
PropertyManagerSelecterFace* set_property_manager_selecter(PropertyManagerSelecterFace* selecter);
PropertyManagerSelecterFace* property_manager_selecter();
// Installs the design-mode checks (null: not built) and returns the ones
// before.
DesignModeLevelChecks* set_design_mode_level_checks(DesignModeLevelChecks* checks);

// Registers the level under the id unless a manager is registered under it
// already; in design mode the new manager then gets the design-mode checks
// (std::logic_error when none are installed: the level stays registered).
// The check and the registration are one step under a lock, so a preloading
// thread and the main thread may ask for the same id at once. Errors of
// loading pass to the caller.
void ensure_property_level_loaded(const std::string& id, const std::string& file_path);
// Removes the level's manager; nothing without a selecter.
void unload_property_level(const std::string& id);

} // namespace talvo::kiln_game::kv_engine
