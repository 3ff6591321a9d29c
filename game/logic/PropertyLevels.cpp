/*
 * Loads and unloads scene property levels through the installed selecter, with one mutex around
 * both operations. The selecter and the design-mode checks are plain pointers held in atomics, so
 * installing either does not wait for that mutex. A load goes from lookup to registration and, in
 * design mode, on to the checks.
 */
#include "game/logic/PropertyLevels.h"

#include <atomic>
#include <mutex>

#include "game/logic/ConfigSwitches.h"
#include "talvo/Exception.h"

namespace talvo::kiln_game::kv_engine {

namespace {

std::atomic<PropertyManagerSelecterFace*> installed_selecter{nullptr};
std::atomic<DesignModeLevelChecks*> installed_checks{nullptr};

// Built at the first call, so a caller that runs during static initialisation still gets a
// constructed mutex.
std::mutex& levels_lock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

PropertyManagerSelecterFace* set_property_manager_selecter(PropertyManagerSelecterFace* selecter)
{
    return installed_selecter.exchange(selecter);
}

PropertyManagerSelecterFace* property_manager_selecter() { return installed_selecter.load(); }

DesignModeLevelChecks* set_design_mode_level_checks(DesignModeLevelChecks* checks)
{
    return installed_checks.exchange(checks);
}

void ensure_property_level_loaded(const std::string& id, const std::string& file_path)
{
    std::lock_guard<std::mutex> guard(levels_lock());
    PropertyManagerSelecterFace* selecter = property_manager_selecter();
    if (!selecter || selecter->find_property_manager(id))
        return;
    selecter->register_property_manager(id, file_path);
    if (!design_mode())
        return;
    DesignModeLevelChecks* checks = installed_checks.load();
    if (!checks)
        talvo::throw_logic_error(TALVO_SOURCE_LOCATION, "The design-mode property checks are not built");
    // The mutex is still held and is not recursive: watch and check_actions must not load or
    // unload a level on this thread.
    if (talvo::properties::PropertyManager* manager = selecter->find_property_manager(id))
        checks->watch(*manager);
    checks->check_actions(id);
}

void unload_property_level(const std::string& id)
{
    std::lock_guard<std::mutex> guard(levels_lock());
    if (PropertyManagerSelecterFace* selecter = property_manager_selecter())
        selecter->unregister_property_manager(id);
}

} // namespace talvo::kiln_game::kv_engine
