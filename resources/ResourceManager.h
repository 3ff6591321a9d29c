#pragma once

// The plain resource manager: a registry of loaders by type name and the
// path localizer. Every load loads anew; the group resource manager derives
// from it and caches.

#include <map>
#include <memory>
#include <string>

#include "resources/PathLocalizer.h"
#include "resources/Resource.h"

namespace talvo::resources {

class ResourceManager {
public:
    ResourceManager() = default;
    // Deletes the localizer, then releases the loaders.
    virtual ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // The resource of the type for the name; never null.
    virtual std::shared_ptr<Resource> load(const std::string& type, const std::string& name, const std::string& options);

    // Registration happens during start-up, before any load runs on another
    // thread. A later loader of a type replaces the earlier one.
    void register_loader(const std::string& type, std::shared_ptr<ResourceLoader> loader);
    // Takes ownership; the previous localizer is deleted.
    void set_localizer(PathLocalizer* localizer);
    PathLocalizer* localizer() const { return localizer_.get(); }

    // Loads through the type's loader from the localised path; an empty
    // result from a localised path that differs from the name is loaded once
    // more from the name itself, and that result is the answer (an empty
    // answer is reported to the loader). A type without a loader, or a loader
    // that gives no resource at all, throws LoadError.
    std::shared_ptr<Resource> do_load(const std::string& type, const std::string& name, const std::string& options);

private:
    std::map<std::string, std::shared_ptr<ResourceLoader>> loaders_;
    std::unique_ptr<PathLocalizer> localizer_;
};

} // namespace talvo::resources
