/*
 * Keeps a resource's path and options, and its reload callbacks in a map by id that
 * callbacks_lock_ guards.
 */
#include "resources/Resource.h"

#include <utility>
#include <vector>

namespace talvo::resources {

Resource::Resource(std::string path, std::string options) : path_(std::move(path)), options_(std::move(options)) {}

Resource::~Resource() = default;

std::int32_t Resource::add_reload_callback(ReloadCallback callback)
{
    std::lock_guard hold(callbacks_lock_);
    // The count never goes back, so a removed id is not reused: after ids 0 and 1, removing 1 and
    // adding again gives 2.
    const std::int32_t id = callback_count_++;
    reload_callbacks_[id] = std::move(callback);
    return id;
}

void Resource::remove_reload_callback(std::int32_t id)
{
    std::lock_guard hold(callbacks_lock_);
    // An unknown id is ignored.
    reload_callbacks_.erase(id);
}

void Resource::fire_reload_callbacks()
{
    // Callbacks may register or remove callbacks, so they run on a copy.
    std::vector<ReloadCallback> callbacks;
    {
        std::lock_guard hold(callbacks_lock_);
        for (const auto& [id, callback] : reload_callbacks_)
            callbacks.push_back(callback);
    }
    for (const ReloadCallback& callback : callbacks)
        callback();
}

} // namespace talvo::resources
