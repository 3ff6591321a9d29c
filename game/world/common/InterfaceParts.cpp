/*
 * Holds one pointer to the installed parts without owning them, so they must outlive their
 * installation.
 */
#include "game/world/common/InterfaceParts.h"

#include <utility>

#include "game/world/common/NotInstalled.h"

namespace talvo::kiln_game::kv_engine {
namespace {

// Returned by reference so that set_interface_parts can swap it in place; null until the first
// install.
InterfaceParts*& installed_parts()
{
    static InterfaceParts* parts = nullptr;
    return parts;
}

} // namespace

InterfaceParts* set_interface_parts(InterfaceParts* parts) { return std::exchange(installed_parts(), parts); }

InterfaceParts* interface_parts() { return installed_parts(); }

InterfaceParts& require_interface_parts(const char* what)
{
    if (!installed_parts())
        not_installed(what);
    return *installed_parts();
}

} // namespace talvo::kiln_game::kv_engine
