#pragma once

// What the group resource manager's sources share.

#include <string>

#include "talvo/Log.h"

namespace talvo::resources {

class GroupResourceManager;

// Marks the calling thread as loading a key of a manager for its lifetime;
// the previous mark comes back afterwards.
class LoadMarkerScope {
public:
    LoadMarkerScope(const GroupResourceManager* manager, const std::string* key);
    ~LoadMarkerScope();
    LoadMarkerScope(const LoadMarkerScope&) = delete;
    LoadMarkerScope& operator=(const LoadMarkerScope&) = delete;

    // Whether the calling thread is inside a load of the manager.
    static bool inside_load(const GroupResourceManager* manager);

private:
    const GroupResourceManager* previous_manager_;
    const std::string* previous_key_;
};

// The "resources" channel at error severity.
LogChannel& log_resources_error();

} // namespace talvo::resources
