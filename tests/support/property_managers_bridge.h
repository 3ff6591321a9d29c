/*
 * Forwards the engine's property manager calls to a selecter owned by the test, so both sides work
 * on the same registrations; only holder() goes to a method of another name, property_holder().
 */
#pragma once
// The engine's view of a test's own property manager selecter.

#include <memory>
#include <string>

#include "game/logic/PropertyLevels.h"
#include "studio/kiln/properties/KilnPropertyManager.h"

namespace testsupport {

class PropertyManagersBridge : public talvo::kiln_game::kv_engine::PropertyManagerSelecterFace {
public:
    explicit PropertyManagersBridge(talvo::kiln::PropertyManagerSelecter& selecter) : selecter_(selecter) {}
    talvo::properties::PropertyManager* find_property_manager(const std::string& id) override
    {
        return selecter_.find_property_manager(id);
    }
    void register_property_manager(const std::string& id, const std::string& file) override
    {
        selecter_.register_property_manager(id, file);
    }
    void unregister_property_manager(const std::string& id) override { selecter_.unregister_property_manager(id); }
    std::shared_ptr<talvo::properties::PropertyHolder> holder(const std::string& path, const std::string& id) override
    {
        return selecter_.property_holder(path, id);
    }

private:
    // Kept by reference, so the selecter must outlive the bridge. Destroying the bridge
    // unregisters nothing.
    talvo::kiln::PropertyManagerSelecter& selecter_;
};

} // namespace testsupport
